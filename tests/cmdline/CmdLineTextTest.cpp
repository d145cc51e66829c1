/*
 * Tests the command line's text handling: parsing name=value arguments, ranking run outcomes
 * against each other, and masking password values in SQL before it is logged and in database error
 * texts that quote that SQL.
 */
#include "TestSupport.h"
#include "cmdline/UCmdLineProcessor.h"
#include "cmdline/USqlPasswordMask.h"

TEST(CmdLineTextTest, ParametersFirstMatchAnyCaseTrimmed) {
    // Each case below pins one parsing rule: names match in any case, spaces around name and value
    // and a trailing CR are cut, and the " db2_server =S1" argument shows the name is trimmed as
    // well as the value.
    TNameValueList params =
        ParseCmdLineParams({"C:\\bare\\path.uld", "SESSION= /jobs/a b.uld \r", "session=/other.uld",
                            "LogFile=/tmp/x.log\r", "sql=select a=1", " db2_server =S1"});
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"session", "/jobs/a b.uld"},  // the first of the name wins, blanks and CR trimmed
        {"logfile", "/tmp/x.log"},
        {"sql", "select a=1"},  // only the first "=" splits
        {"db2_server", "S1"},
        {"C:\\bare\\path.uld", ""},  // an argument without "=" is no parameter
        {"workspace", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(params.Value(c.name), c.value) << c.name;
    // Of six arguments only four count: the bare path has no "=", and the second session repeats a
    // name already taken.
    EXPECT_EQ(params.Count(), 4u);
}

TEST(CmdLineTextTest, OutcomeOrder) {
    struct Case {
        TRunOutcome a, b, worse;
    } cases[] = {
        {TRunOutcome::Success, TRunOutcome::Partly, TRunOutcome::Partly},
        {TRunOutcome::Partly, TRunOutcome::Failed, TRunOutcome::Failed},
        {TRunOutcome::Failed, TRunOutcome::Partly, TRunOutcome::Failed},
        {TRunOutcome::Usage, TRunOutcome::Failed, TRunOutcome::Usage},
    };
    // The pairs rank Success below Partly below Failed below Usage, and the Failed/Partly case
    // checks that argument order does not change the result.
    for (const Case& c : cases) EXPECT_EQ(WorseOutcome(c.a, c.b), c.worse);
}

TEST(CmdLineTextTest, PasswordLiteralsMaskedInLoggedSql) {
    struct Case {
        const char* sql;
        const char* logged;
    } cases[] = {
        {"CONNECT TO SAMPLE USER alice USING s3cret;", "CONNECT TO SAMPLE USER alice USING ******;"},
        {"connect to db user bob using 'a b''c'", "connect to db user bob using ******"},
        {"ALTER USER x WITH PASSWORD 'p;w'", "ALTER USER x WITH PASSWORD ******"},
        {"create server s options (password = \"q\")", "create server s options (password = ******)"},
        {"MERGE INTO T USING (VALUES 1) AS M (A) ON 1=1", "MERGE INTO T USING (VALUES 1) AS M (A) ON 1=1"},
        {"select password_hint from users", "select password_hint from users"},
    };
    // Only a value after CONNECT's USING or after PASSWORD is replaced, whether bare,
    // single-quoted with a doubled quote, or double-quoted; a following ";" or ")" survives,
    // MERGE's USING stays, and password_hint is not the keyword.
    for (const Case& c : cases) EXPECT_EQ(MaskSqlPasswords(c.sql), c.logged) << c.sql;
}

// A database's error about the SQL repeats no password value of it, quoted or bare.
TEST(CmdLineTextTest, PasswordValuesMaskedInErrorTexts) {
    // The values to hide come from this SQL: the quoted 'TopSecret-3' and the bare s3cret after
    // USING.
    const std::string sql =
        "select * from T where PASSWORD = 'TopSecret-3' x;\nconnect to db user bob using s3cret";
    EXPECT_EQ(
        MaskSqlPasswordValues("token \"x\" was found following \"'TopSecret-3'\". s3cret, TopSecret-3", sql),
        "token \"x\" was found following \"******\". ******, ******");
    // SQL without any password value leaves the error text unchanged.
    EXPECT_EQ(MaskSqlPasswordValues("SQL0204N \"T\" is an undefined name.", "select * from T"),
              "SQL0204N \"T\" is an undefined name.");
}
