#include <gtest/gtest.h>

#include "platform/db2cli/UDB2SqlText.h"

namespace {

struct TMarkerCase {
    const char* Sql;
    const char* Expected;
    std::vector<std::string> Names;
};

TEST(DB2ParamSqlTest, ReplacesOnlyRealMarkers) {
    const TMarkerCase cases[] = {
        {"insert into T values (:a, :b)", "insert into T values (?, ?)", {"a", "b"}},
        {"select ':a', \"x:b\" from T where c = :c", "select ':a', \"x:b\" from T where c = ?", {"c"}},
        {"select 'it''s :a' from T where c=:c", "select 'it''s :a' from T where c=?", {"c"}},
        {"select 1 -- :a\nfrom T /* :b */ where d=:d", "select 1 -- :a\nfrom T /* :b */ where d=?", {"d"}},
        {"values time('12:30:00'), :p_Größe_0", "values time('12:30:00'), ?", {"p_Größe_0"}},
        {"select a::int, b:c, x : y from T", "select a::int, b:c, x : y from T", {}},
        {"set :p1=:p_2$x#", "set ?=?", {"p1", "p_2$x#"}},
        {"select 'open :a", "select 'open :a", {}},
    };
    for (const auto& c : cases) {
        TDB2ParamSql sql(c.Sql);
        EXPECT_EQ(sql.Sql(), c.Expected) << c.Sql;
        EXPECT_EQ(sql.Names(), c.Names) << c.Sql;
    }
}

TEST(DB2ParamSqlTest, NameUsedTwiceBindsAtEveryPosition) {
    TDB2ParamSql sql("update T set ID=:p_ID_0, NAME=:p_NAME_0 where ID=:P_id_0");
    EXPECT_EQ(sql.Sql(), "update T set ID=?, NAME=? where ID=?");
    ASSERT_EQ(sql.Names().size(), 2u);
    EXPECT_EQ(sql.MarkerCount(), 3);
    EXPECT_EQ(sql.Positions(0), (std::vector<int>{1, 3}));
    EXPECT_EQ(sql.Positions(1), (std::vector<int>{2}));
    EXPECT_EQ(sql.IndexOf("P_NAME_0"), 1);
    EXPECT_EQ(sql.IndexOf("missing"), -1);
}

TEST(DB2ScriptSplitTest, SplitsAtTerminatorsOutsideLiteralsAndComments) {
    const std::string script =
        "create table \"A;B\" (x varchar(10));\n"
        "insert into \"A;B\" values ('1;2'); insert into \"A;B\" values ('it''s;');\n"
        "-- a comment; with a semicolon\n"
        "/* block; comment */ select * from \"A;B\"\n"
        ";\n  ;\n-- trailing comment only\n";
    EXPECT_EQ(SplitDB2Script(script),
              (std::vector<std::string>{"create table \"A;B\" (x varchar(10))",
                                        "insert into \"A;B\" values ('1;2')",
                                        "insert into \"A;B\" values ('it''s;')",
                                        "-- a comment; with a semicolon\n/* block; comment */ select * from \"A;B\""}));
}

TEST(DB2ScriptSplitTest, LastStatementNeedsNoTerminator) {
    EXPECT_EQ(SplitDB2Script("values 1;values 2"), (std::vector<std::string>{"values 1", "values 2"}));
    EXPECT_TRUE(SplitDB2Script(" \n-- nothing\n/* here */").empty());
}

TEST(DB2ScriptSplitTest, TerminatorDirectiveChangesTheTerminator) {
    const std::string script =
        "create table T (x int);\n"
        "--#SET TERMINATOR @\n"
        "create trigger TR after insert on T for each row begin atomic insert into U values (1); end@\n"
        "--#set terminator ;\n"
        "drop table U;";
    EXPECT_EQ(SplitDB2Script(script),
              (std::vector<std::string>{
                  "create table T (x int)",
                  "create trigger TR after insert on T for each row begin atomic insert into U values (1); end",
                  "drop table U"}));
}

}  // namespace
