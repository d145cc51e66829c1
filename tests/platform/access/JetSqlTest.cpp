#include <gtest/gtest.h>

#include "platform/access/UJetSql.h"
#include "platform/dal/DalTestSupport.h"

using Rows = std::vector<std::string>;
using enum TFieldType;

TEST(JetSqlRewrite, TurnsJetIntoSqlite) {
    struct Case {
        const char* Jet;
        const char* Sqlite;
    };
    const Case cases[] = {
        {"select * from [Order Details]", "select * from \"Order Details\""},
        {"select top 10 [a] from [T] order by [a];", "select \"a\" from \"T\" order by \"a\" limit 10"},
        {"SELECT DISTINCT TOP 5 a FROM t", "SELECT DISTINCT a FROM t limit 5"},
        {"select count(1) from (select top 3 * from [T]) a", "select count(1) from (select * from \"T\" limit 3) a"},
        {"select * from t where d > #1/31/2001# and e < #2001-02-03 10:20:30#",
         "select * from t where d > '2001-01-31 00:00:00' and e < '2001-02-03 10:20:30'"},
        {"select #10:20 PM# from t", "select '1899-12-30 22:20:00' from t"},
        {"select [a] & \"-\" & [b] from t", "select \"a\" || '-' || \"b\" from t"},
        {"select * from t where a like \"ab*c?\" or b not like 'x[*]%'", "select * from t where a like 'ab%c_' or b not like 'x*%'"},
        {"select * from t where f = True or g = false", "select * from t where f = -1 or g = 0"},
        {"select IIf(a, Left$(b, 2), Nz(c, 'z')), mid(d, 2), a mod 3 from t",
         "select iif(a, jet_left(b, 2), jet_nz(c, 'z')), jet_mid(d, 2), a % 3 from t"},
        {"select distinctrow a from t where x = ?", "select distinct a from t where x = ?"},
        {"select 'it''s [not] a #name#' from t", "select 'it''s [not] a #name#' from t"},
        {"select t.left, year from t", "select t.left, year from t"},
    };
    for (const auto& c : cases) EXPECT_EQ(RewriteJetSql(c.Jet, "f.mdb"), c.Sqlite) << c.Jet;
}

TEST(JetSqlRewrite, RefusesNonQueriesAndBadSyntax) {
    for (const char* sql : {"insert into t values (1)", "select a into t2 from t", "alter table t add b int"}) {
        try {
            RewriteJetSql(sql, "/data/f.mdb");
            ADD_FAILURE() << sql;
        } catch (const EUniError& e) {
            EXPECT_NE(std::string(e.what()).find("on Access database /data/f.mdb: the statement is not supported"),
                      std::string::npos)
                << e.what();
        }
    }
    for (const char* sql : {"select [a from t", "select 'open from t", "select #13/45/2001# from t",
                            "select top x * from t", "select top 5 percent * from t", "vacuum"})
        EXPECT_THROW(RewriteJetSql(sql, "f.mdb"), EUniError) << sql;
}

class JetQuery : public ::testing::Test {
protected:
    void SetUp() override { ConnectAccess(Conn, "V2000/test.mdb"); }
    std::string One(const std::string& expression) {
        Rows rows = QueryRows(Conn, "select " + expression + " from [Table1] where [A] = 'abcdefg'");
        return rows.size() == 1 ? rows[0] : "<" + std::to_string(rows.size()) + " rows>";
    }
    TUniConnection Conn;
};

TEST_F(JetQuery, FunctionsGiveJetResults) {
    struct Case {
        const char* Expression;
        const char* Expected;
    };
    // Row: A abcdefg, B hijklmnop, C 2, D 222, E 333333333, F 444.555, G 1974-09-21, H 3.5, I True.
    const Case cases[] = {
        {"IIf([I], 'yes', 'no')", "yes"},       {"Nz(Null, 5)", "5"},
        {"Nz([A], 'x')", "abcdefg"},            {"Len([B])", "9"},
        {"Left([A], 3) & Right([A], 2)", "abcfg"}, {"Mid([A], 3, 2) & Mid([A], 6)", "cdfg"},
        {"UCase([A]) & LCase('XY')", "ABCDEFGxy"}, {"'[' & Trim('  a b  ') & ']'", "[a b]"},
        {"InStr([A], 'CD')", "3"},              {"InStr(4, 'abcabc', 'b')", "5"},
        {"InStr(1, 'abc', 'B', 0)", "0"},       {"Format([G], 'yyyy/mm/dd')", "1974/09/21"},
        {"Format([G], 'd mmm yy')", "21 Sep 74"}, {"Format([F], '0.00')", "444.56"},
        {"Format(1234567.891, '#,##0.0')", "1,234,567.9"}, {"Format(0.256, 'Percent')", "25.60%"},
        {"Year([G]) & '-' & Month([G]) & '-' & Day([G])", "1974-9-21"},
        {"DateSerial(2020, 13, 1)", "2021-01-01 00:00:00"}, {"DateSerial(2020, 3, 0)", "2020-02-29 00:00:00"},
        {"CStr([F])", "444.555"},               {"CLng(2.5) & CInt(3.5) & CLng('7')", "247"},
        {"CDbl('1.5') * 2", "3"},               {"Int(-1.5) & ' ' & Fix(-1.5)", "-2 -1"},
        {"Val(' 12 3abc') + Val('x')", "123"},  {"[H] * 2", "7"},
        {"[A] & [C]", "abcdefg2"},              {"[I] = True", "1"},
        {"Year(Now()) >= 2024 and Date() <= Now()", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(One(c.Expression), c.Expected) << c.Expression;
}

TEST_F(JetQuery, WhereClausesInJetForms) {
    struct Case {
        const char* Where;
        Rows Expected;
    };
    const Case cases[] = {
        {"[G] < #1/1/1980#", {"abcdefg"}},
        {"[G] between #1981-12-01# and #12/31/1981#", {"a"}},
        {"[A] like 'ABC*'", {"abcdefg"}},
        {"[A] like '?'", {"a"}},
        {"[I] = False", {"a"}},
        {"[H] > 1 and [F] > 400.5", {"abcdefg"}},
        {"[B] in (select [B] from [Table1] where [C] = 0)", {"a"}},
        {"1=0", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QueryRows(Conn, std::string("select [A] from [Table1] where ") + c.Where + " order by [A]"), c.Expected)
            << c.Where;
}

TEST_F(JetQuery, TopGroupByJoinAndCounts) {
    EXPECT_EQ(QueryRows(Conn, "select top 1 [A] from [Table1] order by [A] desc"), Rows{"abcdefg"});
    EXPECT_EQ(QueryRows(Conn, "select [I], count(*), sum([D]) from [Table1] group by [I] order by [I]"),
              (Rows{"True|1|222", "False|1|0"}));
    EXPECT_EQ(QueryRows(Conn, "select count(1) from (select * from [Table1]) a"), Rows{"2"});
    EXPECT_EQ(QueryRows(Conn, "select t.[A], s.[b] from [Table1] t left join [Table3] s on s.[a] = t.[C] order by t.[A]"),
              (Rows{"a|", "abcdefg|"}));
}

TEST_F(JetQuery, ResultTypesFollowColumnsAndExpressions) {
    TUniQuery q(&Conn);
    q.SetSQL("select [H], [G], Year([G]) as y, Format([G], 'yyyy') as f, DateSerial(2000, 1, 1) as d, [F] * 2 as g, "
             "[A] & 'x' as t, count(*) as n from [Table1] where 1=0 or [C] = 2");
    q.Open();
    std::vector<TFieldType> types;
    for (int i = 0; i < q.FieldCount(); ++i) types.push_back(q.Fields(i).DataType());
    EXPECT_EQ(types, (std::vector<TFieldType>{ftCurrency, ftDateTime, ftInteger, ftString, ftDateTime, ftFloat,
                                              ftString, ftInteger}));
    EXPECT_EQ(q.FieldByName("d").AsDateTime(), (TDalDateTime{2000, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(q.FieldByName("H").Value().Kind, TDalValueKind::Decimal);

    TUniQuery empty(&Conn);
    empty.SetSQL("select * from [Table1] where 1=0");
    empty.Open();
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.FieldCount(), 9);
    EXPECT_EQ(empty.Fields(6).DataType(), ftDateTime);
}

TEST_F(JetQuery, ErrorsNameTheProblem) {
    TUniQuery q(&Conn);
    q.SetSQL("select * from [Nope]");
    EXPECT_THROW(q.Open(), EUniError);
    q.SetSQL("alter table [Table1] add [X] int");
    try {
        q.Execute();
        FAIL();
    } catch (const EUniError& e) {
        EXPECT_NE(std::string(e.what()).find("ALTER on Access database"), std::string::npos) << e.what();
    }
}
