// The db2embed processor's DB2 habits: option flags, CONNECT and its kin, the catalog commands, and
// EXPORT, IMPORT and LOAD of DEL files.
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "ClpTestFixture.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// db2embed on a terminal of its own, for what only a terminal shows.
class TTerminalRun {
  public:
    // `password`: MARROWGATE_PASSWORD, or none at all.
    TTerminalRun(const std::string& home, const std::vector<std::string>& args, const char* password) {
        FPid = forkpty(&FTerminal, nullptr, nullptr, nullptr);
        if (FPid != 0) return;
        setenv("DB2EMBED_HOME", home.c_str(), 1);
        if (password) setenv("MARROWGATE_PASSWORD", password, 1);
        std::string program = std::string(MG_BIN_DIR) + "/db2embed";
        std::vector<char*> argv{const_cast<char*>("db2embed")};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ~TTerminalRun() {
        if (FTerminal >= 0) close(FTerminal);
        if (FPid > 0 && !FEnded) waitpid(FPid, nullptr, 0);
    }
    pid_t Pid() const { return FPid; }
    void Type(const std::string& text) {
        ASSERT_EQ(static_cast<ssize_t>(text.size()), write(FTerminal, text.data(), text.size()));
    }
    // Types once the program has turned the echo off (and flushed what was typed before).
    void TypePassword(const std::string& text) {
        for (termios mode{}; tcgetattr(FTerminal, &mode) == 0 && (mode.c_lflag & ECHO);) usleep(1000);
        Type(text);
    }
    // What the program wrote, once `text` is among it or the program ended.
    const std::string& ReadUntil(const std::string& text) {
        char buffer[4096];
        for (ssize_t n; !Contains(FOut, text) && (n = read(FTerminal, buffer, sizeof buffer)) > 0;)
            FOut.append(buffer, n);
        return FOut;
    }
    const std::string& ReadToEnd() {
        char buffer[4096];
        for (ssize_t n; (n = read(FTerminal, buffer, sizeof buffer)) > 0;) FOut.append(buffer, n);
        return FOut;
    }
    int Status() {
        int status = 0;
        waitpid(FPid, &status, 0);
        FEnded = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t FPid = -1;
    int FTerminal = -1;
    bool FEnded = false;
    std::string FOut;
};

TEST_F(ClpTest, OptionFlagsCombineAsDb2sProcessorTakesThem) {
    ASSERT_EQ(0, Run("-u dev SHELLDB 'CREATE TABLE t (s VARCHAR(10))'").Status);
    // With -td@ a ";" is only text; -v echoes each statement before its output.
    WriteFileText(Home.File("at.sql"), "INSERT INTO t VALUES ('a;b')@\n\nSELECT s\n  FROM t@\n");
    TCommandResult at = Run("-u dev -td@ -vf '" + Home.File("at.sql") + "' SHELLDB");
    EXPECT_EQ(0, at.Status) << at.Output;
    EXPECT_TRUE(Contains(at.Output,
                         "INSERT INTO t VALUES ('a;b')\nDB20000I  The SQL command completed successfully.\n\n"
                         "SELECT s\n  FROM t\nS"))
        << at.Output;

    WriteFileText(Home.File("semi.sql"), "SELECT s FROM t;\n");
    TCommandResult tvf = Run("-u dev -tvf '" + Home.File("semi.sql") + "' SHELLDB");
    EXPECT_EQ(0, tvf.Status) << tvf.Output;
    EXPECT_TRUE(Contains(tvf.Output, "SELECT s FROM t\nS")) << tvf.Output;

    // -x: the rows alone, aligned or as CSV.
    EXPECT_EQ("a;b\n", Run("-u dev -x SHELLDB 'SELECT s FROM t'").Output);
    EXPECT_EQ("a;b\n", Run("-u dev -cx SHELLDB 'SELECT s FROM t'").Output);
    EXPECT_EQ("S\na;b\n", Run("-u dev -c -x- SHELLDB 'SELECT s FROM t'").Output);

    struct TCase {
        const char* Args;
        const char* Message;
    } usage[] = {{"-q SHELLDB", "DB21001E  The option \"-q\" specified"},
                 {"-tvq SHELLDB", "DB21001E  The option \"-q\" specified"},
                 {"--verbose SHELLDB", "DB21001E  The option \"--verbose\" specified"},
                 {"+f x.sql SHELLDB", "DB21001E  The option \"+f\" specified"},
                 {"-tf", "DB21002E  The parameter for option \"-f\""},
                 {"-td", "DB21002E  The parameter for option \"-t\""}};
    for (const TCase& c : usage) {
        TCommandResult r = Run(c.Args);
        EXPECT_EQ(2, r.Status) << c.Args;
        EXPECT_TRUE(Contains(r.Output, c.Message)) << c.Args << "\n" << r.Output;
    }
}

TEST_F(ClpTest, StopOnErrorEndsTheRunAndItsUnitOfWork) {
    ASSERT_EQ(0, Run("-u dev SHELLDB 'CREATE TABLE t (n INT)'").Status);
    WriteFileText(Home.File("s.sql"),
                  "INSERT INTO t VALUES (1);\nINSERT INTO nowhere VALUES (2);\nINSERT INTO t VALUES (3);\n");
    TCommandResult stopped = Run("-u dev +c -s -f '" + Home.File("s.sql") + "' SHELLDB");
    EXPECT_EQ(4, stopped.Status);
    EXPECT_TRUE(Contains(stopped.Output, "Line 2: SQL0204N")) << stopped.Output;
    EXPECT_EQ("N\n", Run("-u dev -c SHELLDB 'SELECT n FROM t ORDER BY n'").Output);

    TCommandResult onward = Run("-u dev +c -f '" + Home.File("s.sql") + "' SHELLDB");
    EXPECT_EQ(4, onward.Status);
    EXPECT_EQ("N\n1\n3\n", Run("-u dev -c SHELLDB 'SELECT n FROM t ORDER BY n'").Output);
}

TEST_F(ClpTest, CopyFileGetsAllOutputAppended) {
    std::string copy = Home.File("out.txt");
    std::string args = "-u dev -z '" + copy + "' SHELLDB 'VALUES 1' 'SELECT x FROM nowhere' 'VALUES 2'";
    TCommandResult first = Run(args);
    TCommandResult second = Run(args);
    EXPECT_EQ(4, first.Status);
    EXPECT_TRUE(Contains(first.Output, "SQL0204N")) << first.Output;
    EXPECT_EQ(first.Output + second.Output, ReadFileText(copy));

    TCommandResult unusable =
        Run("-u dev -z '" + Home.File("no/such/folder/out.txt") + "' SHELLDB 'VALUES 1'");
    EXPECT_EQ(8, unusable.Status);
    EXPECT_TRUE(Contains(unusable.Output, "DB21005E")) << unusable.Output;
}

TEST_F(ClpTest, ConnectResetTerminateAndQuitWorkInScriptsAndArguments) {
    WriteFileText(Home.File("s.sql"),
                  "SELECT 1 FROM sysibm.sysdummy1;\nCONNECT TO shelldb USER dev USING pw;\n"
                  "CREATE TABLE t (n INT);\nCONNECT RESET;\nINSERT INTO t VALUES (1);\n"
                  "CONNECT TO shelldb;\nINSERT INTO t VALUES (2);\nQUIT;\n"
                  "INSERT INTO t VALUES (3);\n");
    TCommandResult script = Run("-u dev -f '" + Home.File("s.sql") + "'");
    EXPECT_EQ(4, script.Status);
    EXPECT_TRUE(
        Contains(script.Output, "Line 1: SQL1024N  A database connection does not exist.  SQLSTATE=08003"))
        << script.Output;
    EXPECT_TRUE(Contains(script.Output, "Line 5: SQL1024N")) << script.Output;
    EXPECT_TRUE(Contains(script.Output,
                         "\n   Database Connection Information\n\n Database server        = DB2/LINUXX8664"))
        << script.Output;
    EXPECT_TRUE(Contains(script.Output, " SQL authorization ID   = DEV\n Local database alias   = SHELLDB\n"))
        << script.Output;

    TCommandResult terminate =
        Run("-u dev SHELLDB 'INSERT INTO t VALUES (4)' TERMINATE 'INSERT INTO t VALUES (5)'");
    EXPECT_EQ(0, terminate.Status) << terminate.Output;
    EXPECT_TRUE(Contains(terminate.Output, "DB20000I  The TERMINATE command completed successfully."))
        << terminate.Output;
    EXPECT_EQ("N\n2\n4\n", Run("-u dev -c SHELLDB 'SELECT n FROM t ORDER BY n'").Output);

    TCommandResult wrong = Run("'CONNECT TO shelldb USER dev USING nope' 'VALUES 1'", "");
    EXPECT_EQ(4, wrong.Status);
    EXPECT_TRUE(Contains(wrong.Output, "SQL30082N")) << wrong.Output;
    EXPECT_TRUE(Contains(wrong.Output, "SQL1024N")) << wrong.Output;
}

TEST_F(ClpTest, PasswordsGivenWithUsingNeverEcho) {
    TCommandResult argument = Run("-v 'CONNECT TO shelldb USER dev USING pw' 'VALUES 1'", "");
    EXPECT_EQ(0, argument.Status) << argument.Output;
    EXPECT_TRUE(
        Contains(argument.Output, "warning: a password on the command line can be seen by other users"))
        << argument.Output;
    EXPECT_TRUE(Contains(argument.Output, "CONNECT TO shelldb USER dev USING\n")) << argument.Output;
    EXPECT_FALSE(Contains(argument.Output, "USING pw")) << argument.Output;

    WriteFileText(Home.File("s.sql"), "CONNECT TO shelldb USER dev USING pw;\nVALUES 1;\n");
    TCommandResult script = Run("-tvf '" + Home.File("s.sql") + "'", "");
    EXPECT_EQ(0, script.Status) << script.Output;
    EXPECT_FALSE(Contains(script.Output, "warning")) << script.Output;
    EXPECT_FALSE(Contains(script.Output, "USING pw")) << script.Output;
}

TEST_F(ClpTest, DescribeTableAndListTablesShowTheCatalog) {
    ASSERT_EQ(0,
              Run("-u dev SHELLDB 'CREATE TABLE t (id INT NOT NULL, name VARCHAR(20))' 'CREATE SCHEMA other' "
                  "'CREATE TABLE other.u (d DECIMAL(7,2))' 'CREATE TABLE \"Mixed\" (x DATE)'")
                  .Status);
    EXPECT_EQ(
        "COLUMN NAME                    DATA TYPE SCHEMA DATA TYPE NAME     COLUMN LENGTH SCALE      NULLS\n"
        "------------------------------ ---------------- ------------------ ------------- ---------- -----\n"
        "ID                             SYSIBM           INTEGER            4             0          No\n"
        "NAME                           SYSIBM           VARCHAR            20            0          Yes\n"
        "\n  2 record(s) selected.\n\n",
        Run("-u dev SHELLDB 'DESCRIBE TABLE t'").Output);
    EXPECT_EQ("D,SYSIBM,DECIMAL,7,2,Yes\nX,SYSIBM,DATE,4,0,Yes\n",
              Run("-u dev -cx SHELLDB 'DESCRIBE TABLE other.u' 'describe table \"Mixed\"'").Output);
    TCommandResult missing = Run("-u dev SHELLDB 'DESCRIBE TABLE nowhere'");
    EXPECT_EQ(0, missing.Status);
    EXPECT_TRUE(Contains(missing.Output, "SQL0100W")) << missing.Output;

    struct TCase {
        const char* Command;
        std::vector<std::string> Listed, Left;
    } cases[] = {{"LIST TABLES", {"\nMixed,DEV,T,", "\nT,DEV,T,"}, {"\nU,OTHER,"}},
                 {"LIST TABLES FOR USER", {"\nMixed,DEV,T,", "\nT,DEV,T,"}, {"\nU,OTHER,"}},
                 {"list tables for schema other", {"\nU,OTHER,T,"}, {"\nT,DEV,"}},
                 {"LIST TABLES FOR ALL", {"\nMixed,DEV,", "\nT,DEV,", "\nU,OTHER,"}, {}}};
    for (const TCase& c : cases) {
        TCommandResult r = Run("-u dev -cx SHELLDB '" + std::string(c.Command) + "'");
        EXPECT_EQ(0, r.Status) << c.Command << "\n" << r.Output;
        for (const std::string& name : c.Listed)
            EXPECT_TRUE(Contains("\n" + r.Output, name)) << c.Command << r.Output;
        for (const std::string& name : c.Left)
            EXPECT_FALSE(Contains("\n" + r.Output, name)) << c.Command << r.Output;
    }
    TCommandResult wrong = Run("-u dev SHELLDB 'LIST TABLES FOR nothing'");
    EXPECT_EQ(4, wrong.Status);
    EXPECT_TRUE(Contains(wrong.Output, "SQL0104N  An unexpected token \"nothing\"")) << wrong.Output;
}

TEST_F(ClpTest, ExportWritesDelimitedAsciiThatImportReadsBack) {
    const std::string columns =
        "(i INT, d DECIMAL(7,2), z DECIMAL(5,0), f DOUBLE, dt DATE, tm TIME, ts TIMESTAMP, "
        "c CHAR(4), v VARCHAR(20))";
    ASSERT_EQ(0, Run("-u dev SHELLDB 'CREATE TABLE e " + columns + "' 'CREATE TABLE back " + columns +
                     "' "
                     "\"INSERT INTO e VALUES (1, -12.5, 42, 12.345, '2024-01-31', '09:39:43', "
                     "'2024-01-31-12.00.00.123456', 'ab', 'say \\\"hi\\\", ok'), "
                     "(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '')\"")
                     .Status);
    std::string file = Home.File("e.del");
    TCommandResult exported =
        Run("-u dev SHELLDB 'EXPORT TO " + file + " OF DEL SELECT * FROM e ORDER BY v DESC'");
    EXPECT_EQ(0, exported.Status) << exported.Output;
    EXPECT_EQ("SQL3104N  The Export utility is beginning to export data to file \"" + file +
                  "\".\n\nSQL3105N  The Export utility has finished exporting \"2\" rows.\n\n\n"
                  "Number of rows exported: 2\n\n",
              exported.Output);
    EXPECT_EQ(
        "1,-00012.50,+00042.,+1.23450000000000E+001,20240131,\"09.39.43\",\"2024-01-31-12.00.00.123456\","
        "\"ab  \",\"say \"\"hi\"\", ok\"\n,,,,,,,,\"\"\n",
        ReadFileText(file));

    TCommandResult imported = Run("-u dev SHELLDB 'IMPORT FROM " + file + " OF DEL INSERT INTO back'");
    EXPECT_EQ(0, imported.Status) << imported.Output;
    EXPECT_TRUE(Contains(imported.Output, "Number of rows inserted     = 2\n")) << imported.Output;
    EXPECT_EQ(Run("-u dev -c SHELLDB 'SELECT * FROM e ORDER BY v DESC'").Output,
              Run("-u dev -c SHELLDB 'SELECT * FROM back ORDER BY v DESC'").Output);

    // Modifiers choose the delimiters and ISO dates; a quote character may be written doubled. A script
    // with "coldel;" needs another terminator, as with DB2.
    WriteFileText(Home.File("mod.sql"),
                  "EXPORT TO " + Home.File("mod.del") +
                      " OF DEL MODIFIED BY coldel; chardel'' datesiso SELECT v, dt FROM e "
                      "WHERE i = 1@\n");
    EXPECT_EQ(0, Run("-u dev -td@ -f '" + Home.File("mod.sql") + "' SHELLDB").Status);
    EXPECT_EQ("'say \"hi\", ok';'2024-01-31'\n", ReadFileText(Home.File("mod.del")));

    TCommandResult badModifier = Run("-u dev SHELLDB 'EXPORT TO " + Home.File("x.del") +
                                     " OF DEL MODIFIED BY colde; "
                                     "SELECT * FROM e'");
    EXPECT_EQ(4, badModifier.Status);
    EXPECT_TRUE(Contains(badModifier.Output, "SQL3192N")) << badModifier.Output;
    EXPECT_TRUE(Contains(badModifier.Output, "colde;")) << badModifier.Output;
    // Only a query is exported: anything else is refused before it runs.
    TCommandResult notQuery =
        Run("-u dev SHELLDB 'EXPORT TO " + Home.File("x.del") + " OF DEL DELETE FROM e'");
    EXPECT_EQ(4, notQuery.Status);
    EXPECT_TRUE(Contains(notQuery.Output, "SQL0104N  An unexpected token \"DELETE\"")) << notQuery.Output;
    EXPECT_EQ("2\n", Run("-u dev -cx SHELLDB 'SELECT COUNT(*) FROM e'").Output);
}

TEST_F(ClpTest, ImportAndLoadReadDb2sFormsAndRejectRowsByNumber) {
    ASSERT_EQ(0, Run("-u dev SHELLDB 'CREATE TABLE p (k INT NOT NULL PRIMARY KEY, amount DECIMAL(9,2), "
                     "day DATE, note VARCHAR(30))'")
                     .Status);
    std::string file = Home.File("p.del");
    WriteFileText(file,
                  "1,+0000012.50,20240131,\"plain\"\n"
                  " 2 , 7.5 ,2024-02-29,\"a \"\"quoted\"\", text\"\r\n"
                  "3,,,\n"
                  "4,1.25,20240101,\"\"\n"
                  "2,1,20240101,\"duplicate key\"\n"
                  "x,1,20240101,\"not a number\"\n"
                  "5,1,20240101,\"two\nlines\"\n"
                  "6,0,20240101,\"'); DELETE FROM p; --\"\n");
    TCommandResult imported = Run("-u dev SHELLDB 'IMPORT FROM " + file + " OF DEL INSERT INTO p'");
    EXPECT_EQ(4, imported.Status);
    EXPECT_TRUE(Contains(imported.Output,
                         "SQL3148W  A row from the input file was not inserted into the table.  "
                         "SQLCODE \"-803\" was returned.\nSQL0803N"))
        << imported.Output;
    EXPECT_TRUE(Contains(imported.Output, "processing data from row \"5\" of the input file."))
        << imported.Output;
    EXPECT_TRUE(Contains(imported.Output, "processing data from row \"6\" of the input file."))
        << imported.Output;
    EXPECT_TRUE(Contains(imported.Output,
                         "\"8\" rows were processed from the input file.  \"6\" rows were successfully "
                         "inserted into the table.  \"2\" rows were rejected."))
        << imported.Output;
    EXPECT_TRUE(Contains(imported.Output,
                         "Number of rows read         = 8\nNumber of rows skipped      = 0\n"
                         "Number of rows inserted     = 6\nNumber of rows updated      = 0\n"
                         "Number of rows rejected     = 2\nNumber of rows committed    = 8\n"))
        << imported.Output;
    EXPECT_EQ(
        "1,12.50,2024-01-31,plain\n2,7.50,2024-02-29,\"a \"\"quoted\"\", text\"\n3,,,(null)\n"
        "4,1.25,2024-01-01,\n5,1.00,2024-01-01,\"two\nlines\"\n6,0.00,2024-01-01,'); DELETE FROM p; --\n",
        Run("-u dev -cx SHELLDB \"SELECT k, amount, day, COALESCE(note, '(null)') FROM p ORDER BY k\"")
            .Output);

    // LOAD: the same rows in the load's messages; REPLACE empties the table first; a column list names
    // the fields' columns.
    WriteFileText(Home.File("p2.del"), "\"first\",10\n\"second\",11\n");
    TCommandResult loaded =
        Run("-u dev SHELLDB 'LOAD FROM " + Home.File("p2.del") + " OF DEL REPLACE INTO p (note, k)'");
    EXPECT_EQ(0, loaded.Status) << loaded.Output;
    EXPECT_TRUE(Contains(loaded.Output, "SQL3500W  The utility is beginning the \"LOAD\" phase"))
        << loaded.Output;
    EXPECT_TRUE(Contains(loaded.Output,
                         "Number of rows read         = 2\nNumber of rows skipped      = 0\n"
                         "Number of rows loaded       = 2\nNumber of rows rejected     = 0\n"
                         "Number of rows deleted      = 0\nNumber of rows committed    = 2\n"))
        << loaded.Output;
    EXPECT_EQ("10,first\n11,second\n", Run("-u dev -cx SHELLDB 'SELECT k, note FROM p ORDER BY k'").Output);

    struct TCase {
        std::string Command, Message;
    } failures[] = {
        {"IMPORT FROM " + Home.File("none.del") + " OF DEL INSERT INTO p",
         "SQL2036N  The path for the file or device \"" + Home.File("none.del") + "\" is not valid."},
        {"IMPORT FROM " + file + " OF DEL INSERT INTO nowhere", "SQL0204N"},
        {"IMPORT FROM " + file + " OF DEL UPDATE INTO p", "SQL0104N  An unexpected token \"UPDATE\""},
        {"LOAD FROM " + file + " OF DEL INSERT INTO p (k) extra", "SQL0104N  An unexpected token \"extra\""}};
    for (const TCase& c : failures) {
        TCommandResult r = Run("-u dev SHELLDB '" + c.Command + "'");
        EXPECT_EQ(4, r.Status) << c.Command;
        EXPECT_TRUE(Contains(r.Output, c.Message)) << c.Command << "\n" << r.Output;
    }
    EXPECT_EQ("2\n", Run("-u dev -cx SHELLDB 'SELECT COUNT(*) FROM p'").Output);
}

TEST_F(ClpTest, ATerminalGetsThePrompt) {
    TTerminalRun terminal(Home.Path(), {"-u", "dev", "SHELLDB"}, "pw");
    // Ctrl-D after QUIT ends a program that would not stop at QUIT.
    terminal.Type("VALUES\n 42;\nQUIT;\n\x04");
    std::string out = terminal.ReadToEnd();
    EXPECT_EQ(0, terminal.Status()) << out;
    EXPECT_TRUE(Contains(out, "db2 => db2 (cont.) => 1")) << out;
    EXPECT_TRUE(Contains(out, "\r\n42\r\n")) << out;
    EXPECT_TRUE(Contains(out, "1 record(s) selected.\r\n\r\ndb2 => ")) << out;
}

// Other users' ps shows a program's arguments: a password given with USING is overwritten at once.
TEST_F(ClpTest, APasswordInAnArgumentIsHiddenFromOtherUsers) {
    TTerminalRun terminal(Home.Path(),
                          {"CONNECT TO shelldb USER dev USING pw", "CONNECT TO shelldb USER dev"}, nullptr);
    // The second CONNECT asks for the password: the program waits while its arguments are read.
    const std::string prompt = "Enter current password for dev: ";
    ASSERT_TRUE(Contains(terminal.ReadUntil(prompt), prompt)) << terminal.ReadToEnd();
    std::string arguments = ReadFileText("/proc/" + std::to_string(terminal.Pid()) + "/cmdline");
    std::replace(arguments.begin(), arguments.end(), '\0', ' ');
    EXPECT_TRUE(Contains(arguments, "USING **")) << arguments;
    EXPECT_FALSE(Contains(arguments, "USING pw")) << arguments;
    terminal.TypePassword("pw\n");
    std::string out = terminal.ReadToEnd();
    EXPECT_EQ(0, terminal.Status()) << out;
    EXPECT_TRUE(Contains(out, "warning: a password on the command line can be seen by other users")) << out;
    EXPECT_TRUE(Contains(out, " SQL authorization ID   = DEV")) << out;
}

}  // namespace
