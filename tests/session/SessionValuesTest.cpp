/*
 * Tests the text helpers for session values: joining and splitting delimited lists with quoting,
 * reading truth and integer values from map strings, carrying SQL line breaks as markers, and
 * parsing the table maps.
 */
#include "TestSupport.h"
#include "session/USessionValues.h"

// Items with a space, comma or quote are wrapped in quotes, and inner quotes are doubled; an empty
// list joins to "" and splits back to an empty list.
TEST(SessionValuesTest, DelimitedListsRoundTripAndQuoteWhatNeedsIt) {
    struct Case {
        std::vector<std::string> items;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{"Orders", "Items"}, "Orders,Items"},
        {{"Order Details", "a,b", "say \"hi\""}, "\"Order Details\",\"a,b\",\"say \"\"hi\"\"\""},
        {{"x=-1;a;A;auto detect;0"}, "\"x=-1;a;A;auto detect;0\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JoinDelimited(c.items), c.text);
        // Each case is checked in both directions, so join and split stay inverses.
        EXPECT_EQ(SplitDelimited(c.text), c.items) << c.text;
    }
    // Hand-written lists: blanks around items go.
    EXPECT_EQ(SplitDelimited(" Table1 , Table2"), (std::vector<std::string>{"Table1", "Table2"}));
}

// Any integer other than 0 is true, "TRUE" and "false" match in any case and blanks are trimmed;
// other text, the empty string included, is an error.
TEST(SessionValuesTest, TruthValuesOfMapStrings) {
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {{"-1", true}, {"0", false}, {"5", true}, {"TRUE", true}, {"false", false}, {" 0 ", false}};
    for (const Case& c : cases) EXPECT_EQ(MapTextToBool(c.text), c.expected) << c.text;
    EXPECT_EQ(ErrorOf([] { MapTextToBool("yes"); }), "'yes' is not a valid boolean value");
    EXPECT_EQ(ErrorOf([] { MapTextToBool(""); }), "'' is not a valid boolean value");
    EXPECT_EQ(MapBoolText(true), std::string("-1"));
    EXPECT_EQ(ErrorOf([] { TextToInt("2x"); }), "'2x' is not a valid integer value");
    EXPECT_EQ(TextToInt(" 7"), 7);
}

TEST(SessionValuesTest, SqlLineBreaksTravelAsMarkers) {
    // "\r\n", a lone "\n" and a lone "\r" each become one marker; turning back always gives
    // "\r\n".
    EXPECT_EQ(SqlToValue("select *\r\nfrom t\nwhere a = 1\r"), "select *{<br>}from t{<br>}where a = 1{<br>}");
    EXPECT_EQ(ValueToSql("select *{<br>}from t"), "select *\r\nfrom t");
}

TEST(SessionValuesTest, TableMapsKeepIncludedItemsInBothForms) {
    std::vector<TItemMapItem> expected = {{true, "A", "B"}, {true, "D", "To Be Created"}};
    // Both the ';' and the '#' separators are accepted, items whose flag is false are dropped, and
    // the flag may also be "True".
    EXPECT_EQ(ParseTableMaps("-1;A;B|0;C;C|-1;D;To Be Created"), expected);
    EXPECT_EQ(ParseTableMaps("-1#A#B|0#C#C|True#D#To Be Created"), expected);
    EXPECT_EQ(ErrorOf([] { ParseTableMaps(""); }), "'' is not a valid boolean value");
    EXPECT_EQ(ErrorOf([] { ParseTableMaps("yes;A;B"); }), "'yes' is not a valid boolean value");
}
