/*
 * Checks that the SQL-script writer gives the same result as the DB2 writer. The rows are first
 * loaded directly with Replace and read back. Then TSqlWriter writes them as a script with literal
 * values, whose opening text is checked. The command-line SQL tool from the build's binary
 * directory runs it against a changed table, which must end with the same rows.
 */
#include "DB2WriteTest.h"
#include "write/USqlWriter.h"

// The statements of a Replace load written to a script file, run back through marrowgate-sql.
TEST_F(DB2WriterTest, SqlFileOfAReplaceLoadRunsBackToTheSameTable) {
    const std::vector<std::string> columns = {"ID", "NAME", "AMOUNT", "BORN"};
    // The rows carry a quote, a line break with a semicolon, marker-like text and comment dashes.
    // They also hold a parenthesised negative, a 1900-01-01 date and an empty date.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "O'Brien", "12.5", "2014-05-06 10:20:30"},
        {"2", "two\r\nlines; x", "(3)", "1900-01-01"},
        {"3", "'& :p_NAME_0 --", "1,234.5", ""},
    };
    const std::string all = "ID, NAME, AMOUNT, BORN";
    Exec(Destination(), "insert into S.T (ID, NAME) values (9, 'old')");
    auto writer = Writer(columns, "Replace");
    writer->BeforeWork();
    for (const auto& row : rows) WriteRow(*writer, row);
    writer->AfterWork();
    const std::string loaded = Rows(all);

    // The #yyyy# placeholder is resolved by the writer, so later steps use sql.FileName() instead
    // of this text.
    const std::string script = Home.File("out/load_#yyyy#.sql");
    TSqlWriter sql;
    sql.SetFileName(script);
    sql.SetEncoding("UTF-8");
    sql.SetTableStruct(&Struct(columns, "Replace"));
    EXPECT_TRUE(sql.NeedsSourceSample());
    sql.BeforeWork();
    for (const auto& row : rows) WriteRow(sql, row);
    sql.AfterWork();
    // The script writer counts all three rows once AfterWork has written them.
    EXPECT_EQ(sql.CommittedRows(), 3);
    EXPECT_EQ(
        sql.TakeReportLines(),
        std::vector<std::string>{"1 date values written as NULL (1899-12-31, 1900-01-01 or a zero date)"});

    const std::string text = ReadFileText(sql.FileName());
    // Replace starts the script with a delete. Each insert ends in " ;", and literals are built as
    // ValueLiteral builds them.
    EXPECT_EQ(
        text.substr(0, text.find("\r\n", text.find("values"))),
        "delete from \"S\".\"T\";\r\n"
        "insert into \"S\".\"T\" (\"ID\",\"NAME\",\"AMOUNT\",\"BORN\") \r\n"
        "  values (1,'O''Brien',12.5,TIMESTAMP_FORMAT('2014-05-06 10:20:30','YYYY-MM-DD HH24:MI:SS')) ;");
    EXPECT_NE(text.find("values (2,'two\r\nlines; x',-3,null) ;\r\n"), std::string::npos) << text;

    // The table now holds a different row, so matching the first load proves the script's delete
    // and inserts both ran.
    Exec(Destination(), "delete from S.T");
    Exec(Destination(), "insert into S.T (ID, NAME) values (8, 'other')");
    TEnvironmentOverride environment;
    // The password reaches the tool through the environment, not the command line.
    environment.Set("MARROWGATE_PASSWORD", TestPassword);
    const TCommandResult run = RunCommand(
        std::string(MG_BIN_DIR) + "/marrowgate-sql --provider DB2 --database TESTDB --user alice --file '" +
        sql.FileName() + "'");
    EXPECT_EQ(run.Status, 0) << run.Output << run.Errors;
    EXPECT_EQ(Rows(all), loaded);
}
