/*
 * Exercises the data access layer, first as free functions and then against the Access fixture
 * that ConnectAccess opens. Marker rewriting, script splitting and value text are checked
 * directly. TUniConnection, TUniQuery, TUniScript and TUniMetaData are then driven in the order
 * the layer needs: set the connection, the SQL text and the parameter values, then call Open or
 * Execute and read until Eof. Results come back through RowsOf as text rows, so every expectation
 * compares strings. The last test binds the lifetime of data sets to their connection:
 * disconnecting or destroying it leaves them inactive and unprepared.
 */
#include <gtest/gtest.h>

#include "DalTestSupport.h"
#include "TestSupport.h"
#include "platform/dal/UUniMetaData.h"
#include "platform/dal/UUniScript.h"
#include "platform/os/UTextUtil.h"

using Rows = std::vector<std::string>;

TEST(ParamMarkers, OnlyNamesOutsideQuotesBracketsAndComments) {
    struct Case {
        const char* Sql;
        const char* Expected;
        std::vector<std::string> Names;
    };
    const Case cases[] = {
        {"select * from t where a=:a and b = :b_2", "select * from t where a=? and b = ?", {"a", "b_2"}},
        {"where x = ':no' and y=:yes", "where x = ':no' and y=?", {"yes"}},
        {"where x = 'it''s :no' or y=:p", "where x = 'it''s :no' or y=?", {"p"}},
        {"select [a:b] from t where c = :c", "select [a:b] from t where c = ?", {"c"}},
        {"-- :c\nselect :d /* :e */", "-- :c\nselect ? /* :e */", {"d"}},
        {"where d = #10:20:30# and v::int = 1", "where d = #10:20:30# and v::int = 1", {}},
        {"where a = :p or b = :P", "where a = ? or b = ?", {"p", "P"}},
        {"values (:p_Größe_0, :x)", "values (?, ?)", {"p_Größe_0", "x"}},
    };
    for (const auto& c : cases) {
        // A fresh vector for each case, since the names of one case must not carry over into the
        // next.
        std::vector<std::string> names;
        EXPECT_EQ(ReplaceParamMarkers(c.Sql, names), c.Expected) << c.Sql;
        EXPECT_EQ(names, c.Names) << c.Sql;
    }
}

// Empty statements between ;; are dropped, and the space before a separator is trimmed, as "select
// 'a;b' ;" shows. A statement that begins with a line comment keeps that comment, and the
// semicolon inside it does not split. The last statement needs no closing semicolon.
TEST(ScriptSplit, SplitsAtSemicolonsOutsideTextAndNames) {
    EXPECT_EQ(
        TUniScript::SplitStatements("select 1; select 'a;b' ;; select [x;y] from t;\n-- c;d\nselect 2"),
        (std::vector<std::string>{"select 1", "select 'a;b'", "select [x;y] from t", "-- c;d\nselect 2"}));
    // Text made only of separators and whitespace gives no statements at all.
    EXPECT_TRUE(TUniScript::SplitStatements(" ;\n ; ").empty());
}

// The field type picks the text form: integer 1 read as ftBoolean gives "True", and one date-time
// value gives three forms for ftDateTime, ftDate and ftTime. The optional third argument replaces
// the decimal point. A decimal keeps the trailing zeros it was given. A value that was never set
// reads as "".
TEST(DalValueText, TextFormsByType) {
    using enum TFieldType;
    TDalValue i, b, d, s, dec, dt, nul;
    i.SetInteger(-42);
    b.SetInteger(1);
    d.SetDouble(444.555);
    // The double holds the float's rounding of 1.1, so ftSingle must print the float's shortest
    // form "1.1" rather than every digit of the widened double.
    s.SetDouble(static_cast<float>(1.1));
    dec.SetDecimal("-12.3400");
    dt.SetDateTime({1899, 12, 29, 6, 5, 4, 0});
    EXPECT_EQ(DalValueText(i, ftInteger), "-42");
    EXPECT_EQ(DalValueText(b, ftBoolean), "True");
    EXPECT_EQ(DalValueText(d, ftFloat), "444.555");
    EXPECT_EQ(DalValueText(d, ftFloat, ','), "444,555");
    EXPECT_EQ(DalValueText(s, ftSingle), "1.1");
    EXPECT_EQ(DalValueText(dec, ftCurrency, ','), "-12,3400");
    EXPECT_EQ(DalValueText(dt, ftDateTime), "1899-12-29 06:05:04");
    EXPECT_EQ(DalValueText(dt, ftDate), "1899-12-29");
    EXPECT_EQ(DalValueText(dt, ftTime), "06:05:04");
    EXPECT_EQ(DalValueText(nul, ftString), "");
    // Each byte becomes two upper-case hex digits, high nibble first, so the bytes 0x0A and 0xFF
    // give "0AFF".
    EXPECT_EQ(BytesToHex(std::string("\x0A\xFF", 2)), "0AFF");
}

// The digit writer for usual dates must give what printf gives, and printf must still take the rest.
TEST(DalValueText, DateTimeTextAtTheEdgesOfItsWidths) {
    // The last member (123 in the leap-day case) never appears in the text. -44 prints as "-044",
    // because the sign takes one of the four places, as %04d gives. The five-digit year and hour
    // 100 simply widen their fields.
    const std::pair<TDalDateTime, const char*> cases[] = {
        {{1, 1, 1, 0, 0, 0, 0}, "0001-01-01 00:00:00"},
        {{9999, 12, 31, 23, 59, 59, 0}, "9999-12-31 23:59:59"},
        {{2024, 2, 29, 9, 8, 7, 123}, "2024-02-29 09:08:07"},
        {{0, 0, 0, 0, 0, 0, 0}, "0000-00-00 00:00:00"},
        {{10000, 1, 2, 3, 4, 5, 0}, "10000-01-02 03:04:05"},
        {{-44, 3, 15, 0, 0, 0, 0}, "-044-03-15 00:00:00"},
        {{2000, 1, 1, 100, 0, 0, 0}, "2000-01-01 100:00:00"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(DalDateTimeText(value), expected) << expected;
}

// A provider name that is not registered makes Connect throw a message naming it, and the
// connection stays unconnected. A query on that connection then fails in Open with EUniError.
TEST(UniConnection, UnknownProviderAndClosedConnectionFailClearly) {
    TUniConnection c;
    c.ProviderName = "NoSuchProvider";
    try {
        c.Connect();
        FAIL() << "connected";
    } catch (const EUniError& e) {
        EXPECT_STREQ(e.what(), "Provider is not registered: NoSuchProvider");
    }
    EXPECT_FALSE(c.Connected());
    TUniQuery q(&c);
    q.SetSQL("select 1");
    EXPECT_THROW(q.Open(), EUniError);
}

TEST(UniQuery, NamedParamsBindEveryMarkerAndKeepValuesAcrossTextChanges) {
    TUniConnection c;
    ConnectAccess(c, "V2000/test.mdb");
    TUniQuery q(&c);
    q.SetSQL("select [A] from [Table1] where [D] = :d or [E] = :D order by [A]");
    // :d and :D are counted as one parameter here, so the query matches names without regard to
    // case, even though ReplaceParamMarkers records both. The single value 222 then binds both
    // markers.
    ASSERT_EQ(q.ParamCount(), 1);
    q.ParamByName("d").SetAsInteger(222);
    q.Open();
    EXPECT_EQ(RowsOf(q), Rows{"abcdefg"});
    // Changing the text keeps the value of a name that both texts use: d is still 222 after the
    // new SetSQL.
    q.SetSQL("select [A] from [Table1] where [D] = :d and [A] = :a");
    EXPECT_EQ(q.ParamByName("d").Value.Int, 222);
    q.ParamByName("a").SetAsString("abcdefg");
    q.Open();
    EXPECT_EQ(RowsOf(q), Rows{"abcdefg"});
    // After Clear the parameter is Null, so [A] = Null matches no row and the query opens at Eof.
    q.ParamByName("a").Clear();
    q.Open();
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.ParamByName("nope"), EUniError);
}

TEST(UniQuery, FetchesInBlocksAndCountsRows) {
    TUniConnection c;
    ConnectAccess(c, "V2000/test.mdb");
    // The block sizes are smaller than, equal to and larger than the two rows of Table1, so every
    // kind of block boundary gets crossed.
    for (int fetchRows : {1, 2, 50}) {
        TUniQuery q(&c);
        q.FetchRows = fetchRows;
        q.SetSQL("select [A], [G] from [Table1] order by [A]");
        q.Open();
        // RecordCount is 1 for every block size, even when one block of 50 has already taken both
        // rows.
        EXPECT_EQ(q.RecordCount(), 1) << "without QueryRecCount: rows fetched so far";
        EXPECT_EQ(q.RecNo(), 1);
        // The lower-case name "a" finds field A, so FieldByName lookups ignore case.
        EXPECT_EQ(q.FieldByName("a").AsString(), "a");
        q.Next();
        EXPECT_FALSE(q.Eof());
        EXPECT_EQ(q.RecNo(), 2);
        EXPECT_EQ(q.Fields(1).AsDateTime(), (TDalDateTime{1974, 9, 21, 0, 0, 0, 0}));
        q.Next();
        // Eof comes on the Next after the second row. Fields read there are Null, and a further
        // Next stays at Eof.
        EXPECT_TRUE(q.Eof()) << fetchRows;
        EXPECT_TRUE(q.Fields(0).IsNull());
        q.Next();
        EXPECT_TRUE(q.Eof());
    }
    TUniQuery counted(&c);
    counted.QueryRecCount = true;
    // A trailing ";\n" is accepted. With QueryRecCount set, RecordCount gives the full 2 right
    // after Open, before any Next.
    counted.SetSQL("select * from [Table1] where [C] >= :c;\n");
    counted.ParamByName("c").SetAsInteger(0);
    counted.Open();
    EXPECT_EQ(counted.RecordCount(), 2);
    EXPECT_EQ(counted.FieldNames(), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
    EXPECT_THROW(counted.FieldByName("Z"), EUniError);
}

TEST(UniQuery, PreparedStatementRunsAgainWithNewValues) {
    TUniConnection c;
    ConnectAccess(c, "V2000/test.mdb");
    TUniQuery q(&c);
    q.SetSQL("select [A] from [Table1] where [C] = :c");
    // The statement is prepared once and run twice. Each Execute binds the current value of c, and
    // the rows of the select are readable through RowsOf afterwards.
    q.Prepare();
    EXPECT_TRUE(q.Prepared());
    q.ParamByName("c").SetAsInteger(0);
    q.Execute();
    EXPECT_EQ(RowsOf(q), Rows{"a"});
    q.ParamByName("c").SetAsInteger(2);
    q.Execute();
    EXPECT_EQ(RowsOf(q), Rows{"abcdefg"});
    q.UnPrepare();
    EXPECT_FALSE(q.Prepared());
}

TEST(UniField, ConversionsAndTheirErrors) {
    TUniConnection c;
    ConnectAccess(c, "V2000/test.mdb");
    TUniQuery q(&c);
    q.SetSQL("select [A], [E], [F], [H], [I] from [Table1] where [A] = 'abcdefg'");
    q.Open();
    EXPECT_EQ(q.FieldByName("E").AsInteger(), 333333333);
    EXPECT_DOUBLE_EQ(q.FieldByName("F").AsFloat(), 444.555);
    EXPECT_DOUBLE_EQ(q.FieldByName("H").AsFloat(), 3.5);
    EXPECT_TRUE(q.FieldByName("I").AsBoolean());
    try {
        q.FieldByName("A").AsInteger();
        FAIL();
    } catch (const EUniError& e) {
        // The message names the field and the target type. Text "abcdefg" cannot become an
        // integer, and an integer does not become a date-time.
        EXPECT_STREQ(e.what(), "Cannot access field 'A' as type LargeInt");
    }
    EXPECT_THROW(q.FieldByName("E").AsDateTime(), EUniError);
}

TEST(UniScript, RunsStatementsAndLetsTheErrorHandlerDecide) {
    TUniConnection c;
    ConnectAccess(c, "V2000/test.mdb");
    TUniQuery result(&c);
    TUniScript script(&c);
    // The script's rows go to result. Only the rows of its last select remain there, which is why
    // the expectation below shows B of the row where C = 2.
    script.DataSet = &result;
    std::vector<std::string> ran;
    script.AfterExecute = [&](const std::string& statement, int64_t) { ran.push_back(statement); };
    script.SQL = "select [A] from [Table1] where [C] = 0;\nselect [B] from [Table1] where [C] = 2;";
    script.Execute();
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_EQ(RowsOf(result), Rows{"hijklmnop"});

    // The first statement fails on a missing table. OnError receives the error and the statement
    // and chooses what happens next. eaContinue runs the second statement, so AfterExecute fires
    // once. eaAbort stops quietly with no statement run. eaFail stops and throws EUniError.
    script.SQL = "select 1 from [Missing]; select [A] from [Table1] where [C] = 0";
    struct Case {
        TErrorAction Action;
        size_t Ran;
        bool Raises;
    };
    for (const Case& k : {Case{TErrorAction::eaContinue, 1, false}, Case{TErrorAction::eaAbort, 0, false},
                          Case{TErrorAction::eaFail, 0, true}}) {
        ran.clear();
        std::string failed;
        // The handler is replaced on each pass, so each one sets the action of its own case only.
        script.OnError = [&](const EError& e, const std::string& statement, TErrorAction& action) {
            failed = statement + ": " + e.what();
            action = k.Action;
        };
        if (k.Raises)
            EXPECT_THROW(script.Execute(), EUniError);
        else
            script.Execute();
        // A failed statement never reaches AfterExecute, so each Ran value counts only the
        // statements that succeeded.
        EXPECT_EQ(ran.size(), k.Ran);
        EXPECT_TRUE(StartsWith(failed,
                               "select 1 from [Missing]: The Access database engine cannot find the input "
                               "table or query 'Missing'"))
            << failed;
    }
}

TEST(UniMetaData, ReadsKindsWithRestrictions) {
    TUniConnection c;
    ConnectAccess(c, "V2000/test.mdb");
    TUniMetaData meta(&c);
    // The TABLE_TYPE restriction filters the Tables kind to the four user tables, listed by name.
    // This fixture has no views, so the VIEW restriction opens at Eof.
    meta.MetaDataKind = "Tables";
    meta.Restrictions["TABLE_TYPE"] = "TABLE";
    meta.Open();
    std::vector<std::string> tables;
    for (; !meta.Eof(); meta.Next()) tables.push_back(meta.FieldByName("TABLE_NAME").AsString());
    EXPECT_EQ(tables, (std::vector<std::string>{"Table1", "Table2", "Table3", "Table4"}));
    // Close comes before the restriction changes so that the next Open reads it anew. An unknown
    // kind fails only when Open is called.
    meta.Close();
    meta.Restrictions["TABLE_TYPE"] = "VIEW";
    meta.Open();
    EXPECT_TRUE(meta.Eof());
    meta.MetaDataKind = "Nonsense";
    EXPECT_THROW(meta.Open(), EUniError);
}

TEST(UniConnection, DisconnectClosesItsQueriesAndOutlivingQueriesAreSafe) {
    auto c = std::make_unique<TUniConnection>();
    ConnectAccess(*c, "V2000/test.mdb");
    TUniQuery q(c.get());
    TUniMetaData meta(c.get());
    q.SetSQL("select [A] from [Table1] order by [A]");
    q.Prepare();
    q.Open();
    meta.MetaDataKind = "Tables";
    meta.Open();
    // Disconnect closes both the open query and the metadata set, and unprepares the query.
    c->Disconnect();
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(q.Prepared());
    EXPECT_FALSE(meta.Active());
    c->Connect();
    // After reconnecting, Open works again without a new Prepare.
    q.Open();
    EXPECT_EQ(RowsOf(q), (Rows{"a", "abcdefg"}));
    // The query is open again when its connection is destroyed, so reset has to close an active
    // data set. The query's connection is then null, and Open throws EUniError.
    q.Open();
    c.reset();
    EXPECT_EQ(q.Connection(), nullptr);
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.Open(), EUniError);
}
