// The db2embed command line processor, run as a program.
#include "ClpTestFixture.h"

namespace {

TEST_F(ClpTest, RunsArgumentsAndScriptsAndPrintsAlignedOrCsvResults) {
    TCommandResult create =
        Run("-u dev SHELLDB \"CREATE TABLE t (id INT, name VARCHAR(10))\" "
            "\"INSERT INTO t VALUES (1, 'a,b'), (2, NULL)\" "
            "\"CREATE TABLE city (name VARCHAR(6), id INT)\" \"INSERT INTO city VALUES ('Köln', 7)\"");
    EXPECT_EQ(0, create.Status) << create.Output;
    EXPECT_NE(std::string::npos, create.Output.find("DB20000I"));

    TCommandResult text = Run("-u dev SHELLDB \"SELECT id, name FROM t ORDER BY id\"");
    EXPECT_EQ(0, text.Status);
    EXPECT_NE(std::string::npos, text.Output.find("ID         NAME")) << text.Output;
    EXPECT_NE(std::string::npos, text.Output.find("2          -")) << text.Output;
    EXPECT_NE(std::string::npos, text.Output.find("2 record(s) selected.")) << text.Output;
    // Columns are padded by characters, not bytes.
    TCommandResult city = Run("-u dev SHELLDB \"SELECT name, id FROM city\"");
    EXPECT_NE(std::string::npos, city.Output.find("NAME   ID        \n------ ----------\nKöln   7\n"))
        << city.Output;

    TCommandResult csv = Run("-u dev -c SHELLDB", "MARROWGATE_PASSWORD=pw",
                             "-- a script\nINSERT INTO t VALUES (3, 'say \"hi\"');\n"
                             "SELECT * FROM t ORDER BY id;\n");
    EXPECT_EQ(0, csv.Status) << csv.Output;
    EXPECT_EQ("ID,NAME\n1,\"a,b\"\n2,\n3,\"say \"\"hi\"\"\"\n", csv.Output);
}

TEST_F(ClpTest, ErrorsShowTheirSqlStateAndFailTheRun) {
    ASSERT_EQ(0, Run("-u dev SHELLDB \"CREATE TABLE t (id INT NOT NULL PRIMARY KEY)\"").Status);
    TCommandResult dup =
        Run("-u dev SHELLDB \"INSERT INTO t VALUES (1)\" \"INSERT INTO t VALUES (1)\" \"SELECT count(*) FROM "
            "t\"");
    EXPECT_NE(0, dup.Status);
    EXPECT_NE(std::string::npos, dup.Output.find("SQL0803N")) << dup.Output;
    EXPECT_NE(std::string::npos, dup.Output.find("SQLSTATE=23505")) << dup.Output;
    EXPECT_NE(std::string::npos, dup.Output.find("1 record(s) selected.")) << dup.Output;

    // An error met while fetching, after rows were shown, fails the run too.
    TCommandResult late =
        Run("-u dev SHELLDB \"INSERT INTO t VALUES (2147483647)\" "
            "\"SELECT id + 1 FROM t ORDER BY id\"");
    EXPECT_NE(0, late.Status) << late.Output;
    EXPECT_NE(std::string::npos, late.Output.find("SQLSTATE=22003")) << late.Output;
    EXPECT_EQ(std::string::npos, late.Output.find("record(s) selected.")) << late.Output;

    EXPECT_EQ(2, Run("-u").Status);
}

// MARROWGATE_PASSWORD is the name every program reads; DB2EMBED_PASSWORD is another name for it.
TEST_F(ClpTest, PasswordComesFromEitherNameMarrowgateFirst) {
    struct TCase {
        const char* Environment;
        bool Ok;
    } cases[] = {{"MARROWGATE_PASSWORD=pw", true},
                 {"DB2EMBED_PASSWORD=pw", true},
                 {"MARROWGATE_PASSWORD=pw DB2EMBED_PASSWORD=wrong", true},
                 {"MARROWGATE_PASSWORD=wrong DB2EMBED_PASSWORD=pw", false},
                 {"MARROWGATE_PASSWORD=wrong", false}};
    for (const TCase& c : cases) {
        TCommandResult login = Run("-u dev SHELLDB \"SELECT 1 FROM sysibm.sysdummy1\"", c.Environment);
        EXPECT_EQ(c.Ok ? 0 : 8, login.Status) << c.Environment << "\n" << login.Output;
        EXPECT_EQ(!c.Ok, login.Output.find("SQL30082N") != std::string::npos) << c.Environment << "\n"
                                                                              << login.Output;
    }
}

TEST_F(ClpTest, OnlyCreateDatabaseMakesADatabase) {
    TCommandResult typo = Run("-u dev SHELDB \"CREATE TABLE t (id INT)\"");
    EXPECT_EQ(8, typo.Status);
    EXPECT_EQ(
        "SQL1013N  The database alias name or database name \"SHELDB\" could not be found.  SQLSTATE=42705\n",
        typo.Output);
    EXPECT_FALSE(std::filesystem::exists(Home.File("SHELDB.db2e")));

    TCommandResult again = Run("-u other CREATE DATABASE shelldb");
    EXPECT_EQ(8, again.Status);
    EXPECT_NE(std::string::npos, again.Output.find("SQL1005N")) << again.Output;

    for (const char* environment : {"MARROWGATE_PASSWORD=", "DB2EMBED_PASSWORD="}) {
        TCommandResult open = Run("-u dev create database OPEN", environment);
        EXPECT_EQ(8, open.Status) << environment;
        EXPECT_NE(std::string::npos, open.Output.find("a new database needs a password")) << open.Output;
    }
    EXPECT_FALSE(std::filesystem::exists(Home.File("OPEN.db2e")));
}

// Names of the indexes behind PRIMARY KEY and UNIQUE are chosen in the database, not per process: runs
// that follow each other within one second must not pick the same ones.
TEST_F(ClpTest, ConstraintIndexNamesStayUniqueAcrossRuns) {
    for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(i);
        TCommandResult r = Run("-u dev SHELLDB \"CREATE TABLE t" + n +
                               " (id INT NOT NULL PRIMARY KEY, code INT NOT NULL UNIQUE)\"");
        ASSERT_EQ(0, r.Status) << r.Output;
    }
    TCommandResult names =
        Run("-u dev -c SHELLDB \"SELECT COUNT(DISTINCT indname), MIN(LENGTH(indname)), MAX(LENGTH(indname)) "
            "FROM syscat.indexes WHERE indschema = 'SYSIBM' AND tabschema = 'DEV'\"");
    EXPECT_EQ("1,2,3\n6,18,18\n", names.Output);
}

TEST_F(ClpTest, ScriptFileWithoutAutocommitIsOneUnitOfWork) {
    WriteFileText(Home.File("unit.sql"),
                  "CREATE TABLE u (n INT);\nCOMMIT;\nINSERT INTO u VALUES (1);\n"
                  "INSERT INTO u VALUES (2);\nROLLBACK;\nINSERT INTO u\n VALUES (3);\n");
    TCommandResult r = Run("-u dev +c -t -f '" + Home.File("unit.sql") + "' SHELLDB");
    EXPECT_EQ(0, r.Status) << r.Output;
    TCommandResult rows = Run("-u dev -c SHELLDB \"SELECT n FROM u ORDER BY n\"");
    EXPECT_EQ("N\n3\n", rows.Output);

    // Errors name the line their statement starts on; quotes and comments hide ";" from the split.
    WriteFileText(Home.File("lines.sql"),
                  "CREATE TABLE v (k VARCHAR(8) NOT NULL PRIMARY KEY);\n-- a note; not SQL\n"
                  "INSERT INTO v VALUES ('a;b');\n\n  INSERT INTO v\n VALUES ('a;b');\n"
                  "INSERT INTO v VALUES ('--;');;\n\nSELECT nothing FROM v");
    TCommandResult lines = Run("-u dev -f '" + Home.File("lines.sql") + "' SHELLDB");
    EXPECT_EQ(4, lines.Status) << lines.Output;
    EXPECT_NE(std::string::npos, lines.Output.find("Line 5: SQL0803N")) << lines.Output;
    EXPECT_NE(std::string::npos, lines.Output.find("Line 9: SQL0206N")) << lines.Output;
    EXPECT_EQ("K\n--;\na;b\n", Run("-u dev -c SHELLDB \"SELECT k FROM v ORDER BY k\"").Output);

    TCommandResult missing = Run("-u dev -f '" + Home.File("none.sql") + "' SHELLDB");
    EXPECT_NE(0, missing.Status);
    EXPECT_NE(std::string::npos, missing.Output.find("none.sql")) << missing.Output;
}

// A script's savepoints live in its unit of work; one that does not exist fails with SQL0880N and the
// script goes on.
TEST_F(ClpTest, ScriptRollsBackToItsSavepoints) {
    WriteFileText(Home.File("marks.sql"),
                  "CREATE TABLE m (n INT);\nINSERT INTO m VALUES (1);\n"
                  "SAVEPOINT s ON ROLLBACK RETAIN CURSORS;\nINSERT INTO m VALUES (2);\n"
                  "ROLLBACK TO SAVEPOINT s;\nRELEASE SAVEPOINT s;\nROLLBACK TO SAVEPOINT s;\n"
                  "INSERT INTO m VALUES (3);\n");
    TCommandResult r = Run("-u dev +c -t -f '" + Home.File("marks.sql") + "' SHELLDB");
    EXPECT_EQ(4, r.Status) << r.Output;
    EXPECT_NE(std::string::npos, r.Output.find("Line 7: SQL0880N")) << r.Output;
    EXPECT_EQ("N\n1\n3\n", Run("-u dev -c SHELLDB \"SELECT n FROM m ORDER BY n\"").Output);
}

}  // namespace
