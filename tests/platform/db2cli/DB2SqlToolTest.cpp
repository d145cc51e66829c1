#include "DB2ProviderTestSupport.h"

namespace {

// Runs marrowgate-sql with the password in the environment, never on the command line; stderr joins
// stdout.
TCommandResult RunTool(const std::string& args, const std::string& password) {
    TEnvironmentOverride environment;
    environment.Set("MARROWGATE_PASSWORD", password.c_str());
    return RunCommand(std::string(MG_BIN_DIR) + "/marrowgate-sql " + args + " 2>&1");
}

TEST_F(DB2ProviderTest, SqlToolRunsStatementsByAliasAndByHostName) {
    const std::string db = "--provider DB2 --database TESTDB --user alice ";
    EXPECT_EQ(RunTool(db + "'create table T (ID integer, NAME varchar(10))'", TestPassword).Status, 0);
    EXPECT_EQ(RunTool(db + "\"insert into T values (1, 'a,b'), (2, null)\"", TestPassword).Output,
              "Rows affected: 2\n");
    EXPECT_EQ(
        RunTool(db + "--hostname localhost --port 50000 'select * from T order by ID'", TestPassword).Output,
        "ID,NAME\n1,\"a,b\"\n2,\n");
    EXPECT_EQ(RunTool(db + "--metadata Columns --table T", TestPassword).Output.substr(0, 12),
              "TABLE_SCHEMA");

    TCommandResult wrong = RunTool(db + "'select * from T'", "wrong-secret");
    EXPECT_NE(wrong.Status, 0);
    EXPECT_NE(wrong.Output.find("SQL30082N"), std::string::npos) << wrong.Output;
    EXPECT_EQ(wrong.Output.find("wrong-secret"), std::string::npos) << wrong.Output;
}

// Each SELECT of a script writes its rows; --types names the columns' types as DB2 does.
TEST_F(DB2ProviderTest, SqlToolScriptWritesEachSelectWithDB2TypeNames) {
    TTempDir dir;
    WriteFileText(
        dir.File("load.sql"),
        "create table T (ID integer, NAME varchar(10), CODE char(2), PRICE decimal(5,2), AT date);\n"
        "insert into T values (1, 'a', 'x', 1.5, '2024-02-29');\n"
        "select * from T;\n"
        "update T set NAME = 'b';\n"
        "select NAME, count(*) as N from T group by NAME;\n");
    TCommandResult run = RunTool(
        "--provider DB2 --database TESTDB --user alice --types --file " + dir.File("load.sql"), TestPassword);
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(run.Output,
              "ID,NAME,CODE,PRICE,AT\nINTEGER,VARCHAR,CHARACTER,DECIMAL,DATE\n1,a,x ,1.50,2024-02-29\n"
              "NAME,N\nVARCHAR,INTEGER\nb,1\n"
              "Statements run: 5\n");
}

TEST_F(DB2ProviderTest, SqlToolCreatesADatabaseOnlyWhenAsked) {
    const std::string db = "--provider DB2 --database NEWDB --user alice ";
    TCommandResult typo = RunTool(db + "'create table T (ID integer)'", TestPassword);
    EXPECT_NE(typo.Status, 0);
    EXPECT_NE(typo.Output.find("SQL1013N"), std::string::npos) << typo.Output;
    EXPECT_EQ(RunTool(db + "--option CreateDatabase=True 'create table T (ID integer)'", TestPassword).Status,
              0);
    EXPECT_EQ(RunTool(db + "'select count(*) from T'", TestPassword).Output, "1\n0\n");
}

}  // namespace
