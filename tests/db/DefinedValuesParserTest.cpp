/*
 * Tests script macros: collecting DEFINE values, replacing &&name markers, the single-ampersand
 * helpers that skip quoted text and "--" comments, and the check for statements that return rows.
 */
#include <sstream>

#include "TestSupport.h"
#include "db/UDefinedValuesParser.h"

namespace {

// getline splits at '\n' only, so a CRLF script leaves '\r' at line ends. CollectDefinedValues
// must run before Substitute, which rewrites the whole original text.
std::string Substituted(const std::string& script) {
    std::vector<std::string> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    TDefinedValuesParser parser(lines);
    parser.CollectDefinedValues();
    return parser.Substitute(script);
}

}  // namespace

// Only the uppercase keyword counts, so "define lower" is ignored. A quoted token keeps spaces in
// its value, an empty quoted token adds nothing, and a bare name gets an empty value.
TEST(DefinedValuesParserTest, DefineLinesGiveValues) {
    std::vector<std::string> lines = {"DEFINE X = 5", "  DEFINE  \"name=a b\" \"\" other=1",
                                      "define lower = no", "select 1", "DEFINE single"};
    TDefinedValuesParser parser(lines);
    parser.CollectDefinedValues();
    EXPECT_EQ(
        parser.DefinedValues().Entries(),
        (std::vector<TNameValueList::TEntry>{{"X", "5"}, {"name", "a b"}, {"other", "1"}, {"single", ""}}));
}

// Markers match names in any case and are still replaced when followed by '.'. A marker for an
// undefined or empty-valued name is left in place.
TEST(DefinedValuesParserTest, Substitution) {
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"DEFINE tab = ORDERS\nselect * from &&tab", "DEFINE tab = ORDERS\nselect * from ORDERS"},
        {"DEFINE tab = ORDERS\r\nselect &&tab.a, &&TAB.b from &&tab",
         "DEFINE tab = ORDERS\r\nselect ORDERS.a, ORDERS.b from ORDERS"},
        // A longer marker that starts with a defined name is a different name.
        {"DEFINE tab = T\nselect * from &&table, &&tab", "DEFINE tab = T\nselect * from &&table, T"},
        {"select * from &&tab", "select * from &&tab"},  // nothing defined
        {"DEFINE empty=\nselect &&empty", "DEFINE empty=\nselect &&empty"},
    };
    for (const Case& c : cases) EXPECT_EQ(Substituted(c.script), c.expected) << c.script;
}

TEST(DefinedValuesParserTest, MacrosOutsideQuotesAndComments) {
    std::string sql =
        "select &cols from &tab where a = '&notme' -- &nor\n and b = &tab and c = &&undefined and d = a & b";
    // Names come once each, in order of first use. "&&undefined" and "a & b" are not
    // single-ampersand macros.
    EXPECT_EQ(FindMacroNames(sql), (std::vector<std::string>{"cols", "tab"}));
    TNameValueList values;
    values.SetValue("cols", "a, b");
    values.SetValue("TAB", "T1");
    // Value lookup ignores case, since "TAB" fills &tab.
    EXPECT_EQ(
        SetMacroValues(sql, values),
        "select a, b from T1 where a = '&notme' -- &nor\n and b = T1 and c = &&undefined and d = a & b");
}

TEST(DefinedValuesParserTest, ResultStatements) {
    struct Case {
        const char* sql;
        bool result;
    } cases[] = {
        {"  SELECT * FROM T", true},
        {"\n\tpragma table_info(t)", true},
        {"update T set A=1", false},
        {"with x as (select 1) select * from x", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsResultStatement(c.sql), c.result) << c.sql;
}
