/*
 * Runs the marrowgate-sql binary through a shell and checks its stdout, stderr and exit status
 * against Access fixture files. Tool puts the binary from MG_BIN_DIR in front of the given words,
 * and Fixture resolves a path under the access fixture folder. Tests that write first copy a
 * fixture into a TTempDir, so the fixture itself is never touched, and they pass their scripts as
 * files with --file. The expected text pins down CSV quoting, the optional row of type names, the
 * closing statement count of a script, and which failures exit 1 and which exit 2.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/os/UTextUtil.h"

namespace {

// Runs marrowgate-sql with the arguments, after the environment settings `env` (shell words).
TCommandResult Tool(const std::vector<std::string>& args, const std::string& env = "") {
    std::vector<std::string> words = {std::string(MG_BIN_DIR) + "/marrowgate-sql"};
    words.insert(words.end(), args.begin(), args.end());
    // env goes in front of the command, so the shell takes its assignments as the tool's
    // environment only, e.g. "MARROWGATE_PASSWORD=secret"; an empty env leaves just a leading
    // space.
    return RunCommand(env + " " + ShellWords(words));
}

std::string Fixture(const char* relative) {
    // Paths are relative to the access fixtures, e.g. "V2000/test.mdb" becomes
    // FixturePath("access/V2000/test.mdb").
    return FixturePath(std::string("access/") + relative);
}

}  // namespace

// The first column appends a comma and a double quote to [A], so each value needs CSV quoting: the
// field is wrapped in quotes and its inner quote doubled. --types adds a second heading row, where
// Null as n reads as varchar with an empty field, currency shows four decimals and bit shows
// False/True.
TEST(SqlTool, PrintsCsvWithTypesInReaderTextForms) {
    TCommandResult r =
        Tool({"--provider=Access", "--database=" + Fixture("V2000/test.mdb"), "--types",
              "select [A] & ',\"x' as q, [F], [G], [H], [I], Null as n from [Table1] order by [A]"});
    EXPECT_EQ(r.Status, 0) << r.Errors;
    EXPECT_EQ(r.Output,
              "q,F,G,H,I,n\n"
              "varchar,double,datetime,currency,bit,varchar\n"
              "\"a,\"\"x\",0,1981-12-12 00:00:00,0.0000,False,\n"
              "\"abcdefg,\"\"x\",444.555,1974-09-21 00:00:00,3.5000,True,\n");
}

// A script writes the rows of each SELECT, each with its own heading.
TEST(SqlTool, ScriptWritesTheRowsOfEachSelect) {
    TTempDir dir;
    WriteFileText(dir.File("load.sql"),
                  "create table T (ID integer, NAME text(10));\n"
                  "insert into T values (1, 'a');\ninsert into T values (2, 'b');\n");
    WriteFileText(dir.File("report.sql"),
                  "select NAME from T where ID = 1;\nselect * from T order by ID;\n"
                  "select count(*) as n from T;\n");
    // Both runs must name the same new file, so with() puts these four words in front of each
    // call's own arguments.
    const std::vector<std::string> database{"--provider", "Access", "--database", dir.File("new.mdb")};
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.begin(), database.begin(), database.end());
        return args;
    };
    // CreateIfMissing=True lets the first run create new.mdb; a script of only writes prints
    // nothing but its count of three statements.
    TCommandResult load = Tool(with({"--option", "CreateIfMissing=True", "--file", dir.File("load.sql")}));
    EXPECT_EQ(load.Status, 0) << load.Errors;
    EXPECT_EQ(load.Output, "Statements run: 3\n");
    // Each of the three SELECTs prints its own heading and type row, and the count line comes
    // once, after all of them.
    TCommandResult report = Tool(with({"--types", "--file", dir.File("report.sql")}));
    EXPECT_EQ(report.Status, 0) << report.Errors;
    EXPECT_EQ(report.Output,
              "NAME\nvarchar\na\n"
              "ID,NAME\ninteger,varchar\n1,a\n2,b\n"
              "n\ninteger\n2\n"
              "Statements run: 3\n");
}

// A script's SELECT sees the changes made before it in the same transaction; a script that fails
// leaves the file as it was, byte for byte. On copies of files Access made, of both formats.
TEST(SqlTool, ScriptReadsItsOwnChangesAndFailingScriptLeavesTheFile) {
    struct Case {
        const char* Fixture;
        std::string Changes;  // an UPDATE, an INSERT, a DELETE, then a SELECT: four statements
        std::string Rows;     // what the SELECT gives
    };
    // One fixture per format. In the .accdb the inserted row gets ID 5 after the four existing
    // ones, and deleting ID 1 leaves IDs 2 to 5.
    const Case cases[] = {
        {"access-made/V2000/testV2000.mdb",
         "update [Table1] set [B] = 'changed', [D] = [D] + 1 where [A] = 'a';\n"
         "insert into [Table1] ([A], [B], [C], [D], [E], [F], [G], [H], [I]) "
         "values ('new', 'row', 1, 7, 3, 4.5, #2001-02-03#, 6.25, true);\n"
         "delete from [Table1] where [A] = 'abcdefg';\n"
         "select [A], [B], [D], [G] from [Table1] order by [A];\n",
         "A,B,D,G\na,changed,1,1981-12-12 00:00:00\nnew,row,7,2001-02-03 00:00:00\n"},
        {"access-made/V2007/oldDatesV2007.accdb",
         "update [Table1] set [DateField] = #2001-02-03# where [ID] = 2;\n"
         "insert into [Table1] ([DateField]) values (#1999-12-31 10:00#);\n"
         "delete from [Table1] where [ID] = 1;\n"
         "select * from [Table1] order by [ID];\n",
         "ID,DateField\n2,2001-02-03 00:00:00\n3,1492-01-10 00:00:00\n4,1392-01-10 00:00:00\n"
         "5,1999-12-31 10:00:00\n"},
    };
    for (const Case& c : cases) {
        TTempDir dir;
        const std::string file = dir.File(std::filesystem::path(c.Fixture).filename().string());
        // The tool writes to a copy in the temp dir, so the fixture stays as checked in.
        std::filesystem::copy_file(Fixture(c.Fixture), file);
        const std::string original = ReadFileText(file);
        auto run = [&](const std::string& script) {
            WriteFileText(dir.File("s.sql"), script);
            return Tool({"--provider", "Access", "--database", file, "--file", dir.File("s.sql")});
        };

        // The appended insert into a missing table is a fifth statement that fails after the
        // SELECT has printed. So the run exits 1, the error names Statement 5, and the file must
        // still equal the original bytes even though four changes ran before the failure.
        TCommandResult failed = run(c.Changes + "insert into [Nowhere] values (1);\n");
        EXPECT_EQ(failed.Status, 1) << c.Fixture;
        EXPECT_EQ(failed.Output, c.Rows) << c.Fixture;  // the SELECT before the failure saw the changes
        EXPECT_NE(failed.Errors.find("Statement 5"), std::string::npos) << failed.Errors;
        EXPECT_TRUE(ReadFileText(file) == original) << c.Fixture << ": the failed script changed the file";

        // Without the failing statement the same four statements commit, and the count line
        // follows the SELECT's rows.
        TCommandResult done = run(c.Changes);
        EXPECT_EQ(done.Status, 0) << c.Fixture << ": " << done.Errors;
        EXPECT_EQ(done.Output, c.Rows + "Statements run: 4\n") << c.Fixture;
        // rfind finds the last "select", so the substring is the SELECT statement alone. Run by
        // itself on the committed file, it must give the same rows, which shows the changes were
        // stored.
        const std::string select = c.Changes.substr(c.Changes.rfind("select"));
        EXPECT_EQ(run(select).Output, c.Rows + "Statements run: 1\n") << c.Fixture;
    }
}

TEST(SqlTool, BytesAsUpperCaseHexAndMetadataRows) {
    TCommandResult r = Tool({"--provider", "Access", "--database", Fixture("V2007/numeric.accdb"),
                             "select ErrorRecid from MSysCompactError"});
    EXPECT_EQ(r.Status, 0) << r.Errors;
    EXPECT_EQ(r.Output.substr(0, 10), "ErrorRecid");
    // The heading "ErrorRecid" takes 10 characters and its newline is at offset 10, so from offset
    // 11 only upper-case hex digits and newlines may follow.
    EXPECT_EQ(r.Output.find_first_not_of("0123456789ABCDEF\n", 11), std::string::npos) << r.Output;
    r = Tool({"--provider", "Access", "--database", Fixture("V2000/test.mdb"), "--metadata", "SpecialColumns",
              "--table", "Table1"});
    EXPECT_EQ(r.Status, 0) << r.Errors;
    EXPECT_EQ(r.Output, "TABLE_SCHEMA,TABLE_NAME,COLUMN_NAME,COLUMN_POSITION\n,Table1,A,1\n");
    // System tables stay out of the list even where libmdb takes them for user tables.
    r = Tool({"--provider", "Access", "--database", Fixture("V2007/numeric.accdb"), "--metadata", "Tables"});
    // TABLE_CATALOG repeats the database path as given, so the expected line is built from the
    // fixture path; only the user table test is listed.
    EXPECT_EQ(r.Output, "TABLE_CATALOG,TABLE_SCHEMA,TABLE_NAME,TABLE_TYPE\n" +
                            Fixture("V2007/numeric.accdb") + ",,test,TABLE\n");
}

// Failures of the database exit 1, usage errors 2.
TEST(SqlTool, ErrorsGoToStderrWithNonZeroStatus) {
    struct Case {
        std::vector<std::string> Args;
        std::string Message;
        int Status;
    };
    // Open and run failures, an unknown provider among them, exit 1; a missing --provider, an
    // unknown option or --password on the command line are usage errors and exit 2.
    const Case cases[] = {
        {{"--provider", "Access", "--database", "/no/such.mdb", "select 1"},
         "Cannot open Access database /no/such.mdb: file not found",
         1},
        {{"--provider", "Access", "--database", Fixture("V2000/test.mdb"),
          "alter table [Table1] add [X] int"},
         "Cannot run ALTER on Access database",
         1},
        {{"--provider", "Access", "--database", Fixture("V2000/test.mdb"), "--password", "x", "select 1"},
         "not taken from the command line",
         2},
        {{"--provider", "Nope", "--database", "x", "select 1"}, "Provider is not registered: Nope", 1},
        {{"--database", "x", "select 1"}, "Missing --provider", 2},
        {{"--provider=Access", "--database", "x", "--colour", "select 1"}, "Unknown option --colour", 2},
    };
    for (const auto& c : cases) {
        TCommandResult r = Tool(c.Args);
        EXPECT_EQ(r.Status, c.Status) << c.Message;
        // In every case stdout stays empty and only stderr carries the message.
        EXPECT_TRUE(r.Output.empty()) << r.Output;
        EXPECT_NE(r.Errors.find(c.Message), std::string::npos) << r.Errors;
    }
}

TEST(SqlTool, PasswordComesFromTheEnvironmentWithoutAPrompt) {
    TCommandResult r = Tool({"--provider", "Access", "--database", Fixture("V2000/test.mdb"), "--user",
                             "admin", "select count(*) as n from [Table1]"},
                            "MARROWGATE_PASSWORD=secret");
    EXPECT_EQ(r.Status, 0) << r.Errors;
    EXPECT_EQ(r.Output, "n\n2\n");
    // The password is taken silently: stderr must hold no "Password" prompt.
    EXPECT_EQ(r.Errors.find("Password"), std::string::npos);
}

// An encrypted file opens with the password from the environment; without it, or with another,
// the tool exits 1 saying why, and never repeats the password given.
TEST(SqlTool, EncryptedFileTakesThePasswordFromTheEnvironment) {
    const std::string file = Fixture("encryption/agile.accdb");
    // The password holds non-ASCII characters, so it is shell-quoted to reach the tool's
    // environment whole.
    TCommandResult r = Tool({"--provider", "Access", "--database", file, "select count(*) as n from [data]"},
                            "MARROWGATE_PASSWORD=" + ShellQuote("Pässwörd-€"));
    EXPECT_EQ(r.Status, 0) << r.Errors;
    EXPECT_EQ(r.Output, "n\n80\n");
    // An empty env gives no password and a wrong one gives another; each has its own message, and
    // stderr must not echo the wrong password, which is checked by its prefix.
    const struct {
        std::string Env, Message;
    } failures[] = {
        {"", "the file is encrypted with a password and none was given"},
        {"MARROWGATE_PASSWORD=Secret-Guess-17",
         "the file is encrypted with a password and the password given is not it"},
    };
    for (const auto& f : failures) {
        r = Tool({"--provider", "Access", "--database", file, "select count(*) as n from [data]"}, f.Env);
        EXPECT_EQ(r.Status, 1);
        EXPECT_TRUE(r.Output.empty()) << r.Output;
        EXPECT_NE(r.Errors.find("Cannot open Access database " + file + ": " + f.Message), std::string::npos)
            << r.Errors;
        EXPECT_EQ(r.Errors.find("Secret-Guess"), std::string::npos) << r.Errors;
    }
}
