// Runs the built marrowgate as a user would: a real Access file, the embedded DB2 engine, exit
// statuses, stderr lines and the log file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "EmbeddedDatabase.h"
#include "FakeCrontab.h"
#include "TestSshd.h"
#include "TestSupport.h"
#include "cmdline/UBatchOptions.h"
#include "db/access/UAccessDBLogonOption.h"
#include "db/db2/UDB2DBLogonOption.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"

namespace {

// The password holds ";" and "$", which must survive shell quoting and any parsing of parameters.
const char* const DB2Password = "Pw;x$1";

// Each test gets a temporary home holding the embedded DB2 folder and the database TESTDB. It also
// gets an Access file with two PEOPLE rows, an empty DB2 PEOPLE table with the same columns, and a
// session file that copies one table into the other.
class CmdLineRunTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        // The base setup runs first because Home, used for every path below, comes from it.
        TTempHomeTest::SetUp();
        ::setenv("DB2EMBED_HOME", Home.File("db2").c_str(), 1);
        ::unsetenv("MARROWGATE_DB2_CLI");
        CreateEmbeddedDatabase("TESTDB", "alice", DB2Password);
        Source = Home.File("source.mdb");
        Sql("Access", Source,
            "create table PEOPLE (ID integer, NAME text(20));"
            "insert into PEOPLE values (1, 'Ann'); insert into PEOPLE values (2, 'Bobby');");
        // The DB2 table is created empty, so after one run DB2Rows shows exactly the two copied
        // rows.
        Sql("DB2", "TESTDB", "create table PEOPLE (ID integer, NAME varchar(20))");
        Session = Home.File("people.uld");
        WriteFileText(Session, SessionText("varchar(20)"));
    }
    void TearDown() override {
        ::unsetenv("DB2EMBED_HOME");
        TTempHomeTest::TearDown();
    }

    static std::string SessionText(const std::string& nameType) {
        // Only the NAME column's type varies; the destination schema is ALICE and load type 0
        // appends.
        return TwoColumnSession("PEOPLE", "ALICE", "PEOPLE", 0, nameType);
    }
    // A Table To Table session of the columns ID and NAME (no schema: the logon's own).
    static std::string TwoColumnSession(const std::string& source, const std::string& schema,
                                        const std::string& dest, int loadType,
                                        const std::string& nameType = "varchar(20)") {
        // Builds the ini text with CR LF line ends. Columns=1|2 takes both source columns, and
        // each destination field is written "name;type;;" with "|" between fields.
        return "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\nSourceTable=" +
               source + "\r\nColumns=1|2\r\nDestSchema=" + schema + "\r\nDestTable=" + dest +
               "\r\nDestFields=ID;INTEGER;;|NAME;" + nameType + ";;\r\nLoadType=" + std::to_string(loadType) +
               "\r\n";
    }

    // marrowgate-sql with a script on standard input.
    TCommandResult Sql(const std::string& provider, const std::string& database, const std::string& script) {
        // DB2 logs on as the test user with the password from the environment; Access gets its
        // file created when it is missing.
        std::string user = provider == "DB2" ? " --user alice" : " --option CreateIfMissing=True";
        WriteFileText(Home.File("setup.sql"), script);
        // The password is set only for this one command and removed afterwards, so later commands
        // do not inherit it.
        if (provider == "DB2") ::setenv("MARROWGATE_PASSWORD", DB2Password, 1);
        TCommandResult run =
            RunCommand(std::string(MG_BIN_DIR) + "/marrowgate-sql --provider " + provider + " --database " +
                       ShellQuote(database) + user + " --file - < " + ShellQuote(Home.File("setup.sql")));
        ::unsetenv("MARROWGATE_PASSWORD");
        // A failing setup marks the test failed but still returns the result to the caller.
        EXPECT_EQ(run.Status, 0) << run.Errors;
        return run;
    }

    // The output is CSV with a header line, such as "ID,NAME\n1,Ann\n2,Bobby\n"; a count query
    // gives "1" as its header.
    std::string DB2Rows(const std::string& select = "select ID, NAME from PEOPLE order by ID, NAME") {
        ::setenv("MARROWGATE_PASSWORD", DB2Password, 1);
        TCommandResult run =
            RunCommand(std::string(MG_BIN_DIR) +
                       "/marrowgate-sql --provider DB2 --database TESTDB --user alice " + ShellQuote(select));
        ::unsetenv("MARROWGATE_PASSWORD");
        return run.Output;
    }

    // The logons without the DB2 password, which Marrowgate() hands over in the environment.
    std::string LogonArgs() const {
        // The DB2 port is always given here, since the run goes through the local engine.
        return " access_database=" + ShellQuote(Source) +
               " db2_server=TESTDB db2_username=alice db2_port=50000";
    }

    // The logons of the test's databases, as a session file's sections keep them.
    TAccessDBLogonOption AccessLogon() const {
        TAccessDBLogonOption access;
        access.Database = Source;
        return access;
    }
    // SavePassword is set so that SaveToIni writes the password into the section.
    static TDB2DBLogonOption Db2Logon() {
        TDB2DBLogonOption db2;
        db2.Database = "TESTDB";
        db2.Username = "alice";
        db2.Password = DB2Password;
        db2.SavePassword = true;
        return db2;
    }

    static std::string MarrowgateCommand() {
        // The password rides as an assignment in front of the command, so only the program's own
        // environment carries it; the trailing space lets the arguments be appended directly.
        return "MARROWGATE_PASSWORD=" + ShellQuote(DB2Password) + " " + MG_BIN_DIR + "/marrowgate ";
    }
    TCommandResult Marrowgate(const std::string& args) { return RunCommand(MarrowgateCommand() + args); }
    // The program started in the test's home folder, for relative file names.
    TCommandResult MarrowgateAtHome(const std::string& args) {
        // Home.File("") gives the home folder itself, so relative names in the arguments resolve
        // against it.
        return RunCommand("cd " + ShellQuote(Home.File("")) + " && " + MarrowgateCommand() + args);
    }

    std::string Log() const { return ReadFileText(Home.File("run.log")); }
    // The log without its time stamps and elapsed times, which differ from run to run.
    std::string ComparableLog() const {
        // The first pattern removes a bracketed prefix and its space at the start of every line;
        // the second replaces each HH:MM:SS elapsed time with "-".
        static const std::regex stamp("^\\[[^\\]]*\\] ", std::regex::multiline);
        static const std::regex elapsed("Elapsed: \\d\\d:\\d\\d:\\d\\d");
        return std::regex_replace(std::regex_replace(Log(), stamp, ""), elapsed, "Elapsed: -");
    }
    // Quoted, so a log path with spaces stays one argument.
    std::string LogArg() const { return " logfile=" + ShellQuote(Home.File("run.log")); }

    std::string Source;
    std::string Session;
};

TEST_F(CmdLineRunTest, UsageErrors) {
    // No argument is the window mode, which fails plainly without a display.
    TCommandResult none = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                     std::string(MG_BIN_DIR) + "/marrowgate");
    // Without any display variable the window mode ends with status 1 before doing anything.
    EXPECT_EQ(none.Status, 1);
    EXPECT_NE(none.Errors.find("the window mode needs a display"), std::string::npos) << none.Errors;

    // Any argument selects the command line; with nothing to run the databases are not even touched.
    TCommandResult nothing = Marrowgate("/some/bare/path.uld" + LogArg());
    // A bare path is not a parameter, so there is nothing to run: this is a usage error with
    // status 2, yet the log named by logfile still gets the error line.
    EXPECT_EQ(nothing.Status, 2);
    EXPECT_NE(nothing.Errors.find("nothing to run"), std::string::npos) << nothing.Errors;
    EXPECT_NE(Log().find("[error]\tnothing to run"), std::string::npos);

    // A mistyped name runs nothing: "logfle" would have written no log.
    TCommandResult typo =
        Marrowgate("session=" + ShellQuote(Session) + " logfle=" + ShellQuote(Home.File("typo.log")));
    // An unknown parameter name is a usage error too, and stops the whole run.
    EXPECT_EQ(typo.Status, 2);
    EXPECT_NE(typo.Errors.find("unknown parameter logfle"), std::string::npos) << typo.Errors;
}

TEST_F(CmdLineRunTest, SessionFromParametersInAnyLetterCase) {
    // Upper- and mixed-case keys are accepted. The log file name ends in a CR, which must be
    // dropped, because Log() reads run.log itself.
    TCommandResult run = Marrowgate("SESSION=" + ShellQuote(Session) +
                                    " LogFile=" + ShellQuote(Home.File("run.log") + "\r") + LogonArgs());
    EXPECT_EQ(run.Status, 0) << run.Errors;
    EXPECT_EQ(run.Errors, "");
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n2,Bobby\n");
    std::string log = Log();
    // The log names the session it ran on an info line of its own.
    EXPECT_NE(log.find("[info]\t" + Session + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] Total Convert Records: 2\n"), std::string::npos) << log;
    // This platform's line ends, and no empty first line.
    EXPECT_EQ(log.find('\r'), std::string::npos) << log;
    // The log's first character is "[", so it does not start with an empty line.
    EXPECT_EQ(log.rfind('[', 0), 0u) << log;
}

// A local database needs no port.
TEST_F(CmdLineRunTest, LocalDatabaseWithoutPort) {
    TCommandResult run =
        Marrowgate("session=" + ShellQuote(Session) + LogArg() + " access_database=" + ShellQuote(Source) +
                   " db2_server=TESTDB db2_username=alice db2_port= db2_password=" + ShellQuote(DB2Password));
    EXPECT_EQ(run.Status, 0) << run.Errors;
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n2,Bobby\n");
}

TEST_F(CmdLineRunTest, ProgressIsDrawnOnATerminalOnly) {
    std::string command = MarrowgateCommand() + "session=" + ShellQuote(Session) + LogArg() + LogonArgs();
    // script gives the program a pseudo-terminal and copies what it draws to our pipe.
    auto onTerminal = [&](const std::string& extra) {
        return RunCommand("script -qec " + ShellQuote(command + extra) + " /dev/null");
    };
    // The final summary row: source, destination with quoted schema and table, row count, elapsed
    // time, rate and rejected count.
    const std::string summary =
        "From Table: PEOPLE -> To Table: \"ALICE\".\"PEOPLE\": 2 rows in 00:00:00 (2 rows/s), 0 rejected";

    TCommandResult drawn = onTerminal("");
    EXPECT_EQ(drawn.Status, 0) << drawn.Errors;
    // The progress line starts with a CR, so each update redraws the same terminal line.
    EXPECT_NE(drawn.Output.find("\r0%  0 / 2 rows  0 rows/s"), std::string::npos) << drawn.Output;
    // The summary ends with the ANSI erase-to-end-of-line sequence, which clears what was left of
    // the longer progress text.
    EXPECT_NE(drawn.Output.find("\r" + summary + "\x1b[K"), std::string::npos) << drawn.Output;
    std::string log = Log();
    // The log gets neither progress rates nor escape sequences, only the record count and the
    // elapsed time.
    EXPECT_EQ(log.find("rows/s"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    EXPECT_NE(log.find("2 records    Elapsed: 00:00:00"), std::string::npos) << log;

    TCommandResult quiet = onTerminal(" quiet=1");
    EXPECT_EQ(quiet.Status, 0) << quiet.Errors;
    // quiet=1 suppresses the progress even on a terminal.
    EXPECT_EQ(quiet.Output.find("rows/s"), std::string::npos) << quiet.Output;

    TCommandResult piped = Marrowgate("session=" + ShellQuote(Session) + LogArg() + LogonArgs());
    EXPECT_EQ(piped.Status, 0) << piped.Errors;
    // Through a pipe nothing is drawn, so stderr stays empty.
    EXPECT_EQ(piped.Errors, "");
}

TEST_F(CmdLineRunTest, RejectedRowsEndPartly) {
    // With varchar(3), "Ann" fits but "Bobby" is rejected, so only row 1 arrives.
    WriteFileText(Session, SessionText("varchar(3)"));
    Sql("DB2", "TESTDB", "drop table PEOPLE; create table PEOPLE (ID integer, NAME varchar(3))");
    TCommandResult run = Marrowgate("session=" + ShellQuote(Session) + LogArg() + LogonArgs());
    // Status 3 means the run ended with some rows not converted.
    EXPECT_EQ(run.Status, 3) << run.Errors << Log();
    EXPECT_NE(run.Errors.find("some rows were not converted"), std::string::npos) << run.Errors;
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n");
}

TEST_F(CmdLineRunTest, FailuresGiveTheirLogLineAStdErrLineAndStatusOne) {
    // Same contents as the good session, but the upper-case extension makes it an invalid session
    // file.
    std::string upper = Home.File("people.ULD");
    WriteFileText(upper, SessionText("varchar(20)"));
    std::filesystem::create_directory(Home.File("folder.uld"));
    // A readable ini without a [Load] section, which is not a session file.
    WriteFileText(Home.File("notes.uld"), "[Groceries]\r\nmilk=1\r\n");
    struct Case {
        std::string args;
        std::string logLine;
    } cases[] = {
        {"session=" + ShellQuote(Home.File("gone.uld")) + LogonArgs(),
         "session file: " + Home.File("gone.uld") + " not exists."},
        // The missing session file is named whatever the logon would have said.
        {"session=" + ShellQuote(Home.File("gone.uld")) + " db2_port=x" + LogonArgs(),
         "session file: " + Home.File("gone.uld") + " not exists."},
        {"session=" + ShellQuote(Home.File("gone.uld")),
         "session file: " + Home.File("gone.uld") + " not exists."},
        {"session=" + ShellQuote(Session) + " db2_port=x" + LogonArgs(), "db2_port: 'x' is not a number"},
        {"session=" + ShellQuote(upper) + LogonArgs(), "invalid session file: " + upper},
        {"session=" + ShellQuote(Home.File("folder.uld")),
         "session file: Cannot read file \"" + Home.File("folder.uld") + "\": Is a directory"},
        {"session=" + ShellQuote(Home.File("notes.uld")),
         "session file: " + Home.File("notes.uld") + " is not a session file"},
        {"session=" + ShellQuote(Session), "Can not logon Source DB, no cmd params, no ini values."},
        {"workspace=" + ShellQuote(Home.File("none.txt")) + LogonArgs(),
         "workspace file: " + Home.File("none.txt") + " not exists."},
        {"sql=" + ShellQuote(Home.File("none.sql")) + LogonArgs(), "exception: Cannot open file"},
    };
    // The log is removed before each run, so Log() holds only this case's lines.
    for (const Case& c : cases) {
        std::remove(Home.File("run.log").c_str());
        TCommandResult run = Marrowgate(c.args + LogArg());
        // Every failure gives status 1, a "[error]" line in the log and the same text after
        // "marrowgate: " on stderr.
        EXPECT_EQ(run.Status, 1) << c.args;
        EXPECT_NE(Log().find("[error]\t" + c.logLine), std::string::npos) << c.args << Log();
        EXPECT_NE(run.Errors.find("marrowgate: " + c.logLine), std::string::npos) << run.Errors;
    }
    // No case loaded any rows.
    EXPECT_EQ(DB2Rows(), "ID,NAME\n");
}

TEST_F(CmdLineRunTest, ASessionFileSavedAsUtf16Runs) {
    // A UTF-16 little-endian byte order mark, then each byte of the ASCII session text followed by
    // a zero byte.
    std::string wide = "\xFF\xFE";
    for (char c : SessionText("varchar(20)")) wide += std::string{c, '\0'};
    WriteFileText(Session, wide);
    TCommandResult run = Marrowgate("session=" + ShellQuote(Session) + LogArg() + LogonArgs());
    EXPECT_EQ(run.Status, 0) << run.Errors << Log();
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n2,Bobby\n");
}

TEST_F(CmdLineRunTest, WrongDB2PasswordIsNeverShown) {
    TCommandResult run = Marrowgate("session=" + ShellQuote(Session) + LogArg() + LogonArgs() +
                                    " db2_password=Wrong-Secret-7");
    EXPECT_EQ(run.Status, 1);
    // The logon error names the database, but neither the log nor stderr repeats the wrong
    // password.
    EXPECT_NE(Log().find("[error]\tCan not via cmd login database "), std::string::npos) << Log();
    EXPECT_NE(run.Errors.find("Can not via cmd login database "), std::string::npos) << run.Errors;
    EXPECT_EQ((Log() + run.Errors).find("Wrong-Secret-7"), std::string::npos);
    // With the logon failed, no info line names the session, so nothing started.
    EXPECT_EQ(Log().find("[info]\t" + Session), std::string::npos);  // nothing ran
}

// While the program runs, its arguments show no password; a script's password value stays out of
// the log and stderr, also where the database's error repeats it.
TEST_F(CmdLineRunTest, PasswordsStayOutOfTheArgumentsTheLogAndStderr) {
    const std::string script = Home.File("script.sql");
    // The script is a FIFO. The program blocks when it opens it until a writer comes, which keeps
    // it running while its arguments are inspected.
    ASSERT_EQ(::mkfifo(script.c_str(), 0600), 0);
    const std::string program = std::string(MG_BIN_DIR) + "/marrowgate";
    // The arguments go to the program directly, with no shell, so the password sits in argv
    // verbatim.
    std::vector<std::string> args = {program,
                                     "dest_sql=" + script,
                                     "logfile=" + Home.File("run.log"),
                                     "access_database=" + Source,
                                     "db2_server=TESTDB",
                                     "db2_username=alice",
                                     "db2_port=50000",
                                     std::string("db2_password=") + DB2Password};
    std::vector<char*> argv;
    // The pointers point into args, which stays alive until after the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The program's stderr goes to the file "err" so it can be read after the program ends.
    posix_spawn_file_actions_addopen(&files, 2, Home.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);

    // The program opens the script once it has started and logged on; it waits for the text.
    int fd = -1;
    int status = 0;
    // A non-blocking open for writing fails with ENXIO while nobody has the FIFO open for reading.
    // The loop retries every 10 ms until the program opens it, or stops once waitpid reports that
    // the program ended.
    while ((fd = ::open(script.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           ::waitpid(pid, &status, WNOHANG) == 0)
        ::usleep(10000);
    ASSERT_GE(fd, 0) << "the program ended before reading its script: " << ReadFileText(Home.File("err"));
    // /proc's cmdline holds the arguments separated by NUL bytes. The stars followed by a NUL show
    // that the whole password value was replaced by exactly six stars.
    std::string cmdline = ReadFileText("/proc/" + std::to_string(pid) + "/cmdline");
    EXPECT_EQ(cmdline.find(DB2Password), std::string::npos) << cmdline;
    EXPECT_NE(cmdline.find(std::string("db2_password=******") + '\0'), std::string::npos) << cmdline;
    EXPECT_NE(cmdline.find("db2_username=alice"), std::string::npos) << cmdline;

    // The trailing "x" makes the statement a syntax error, whose message quotes a token from the
    // text.
    const std::string text = "select * from PEOPLE where PASSWORD = 'TopSecret-3' x";
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string errors = ReadFileText(Home.File("err"));
    // The error's text shows the quoted value as "******" in the log, and the value itself appears
    // in neither the log nor stderr.
    EXPECT_NE(errors.find("SQL0104N"), std::string::npos) << errors;
    EXPECT_NE(Log().find("following \"******\""), std::string::npos) << Log();
    EXPECT_EQ((Log() + errors).find("TopSecret-3"), std::string::npos) << Log() << errors;
}

// A DB2 logon given no password takes MARROWGATE_PASSWORD; without it and without a terminal the
// logon fails at once.
TEST_F(CmdLineRunTest, PasswordFromTheEnvironment) {
    const std::string noPassword =
        " access_database=" + ShellQuote(Source) + " db2_server=TESTDB db2_username=alice db2_port=50000";
    const std::string run = "session=" + ShellQuote(Session) + LogArg() + noPassword;
    // setsid detaches the program from the terminal and -w waits for it. With stdin from /dev/null
    // there is nobody to ask, so the logon must fail at once instead of waiting.
    TCommandResult detached =
        RunCommand("setsid -w " + std::string(MG_BIN_DIR) + "/marrowgate " + run + " < /dev/null");
    EXPECT_EQ(detached.Status, 1) << detached.Errors;
    EXPECT_NE(detached.Errors.find("Can not via cmd login database TESTDB"), std::string::npos)
        << detached.Errors;

    // Either name of the one password variable; MARROWGATE_PASSWORD wins.
    for (const std::string& environment :
         {"MARROWGATE_PASSWORD=" + ShellQuote(DB2Password), "DB2EMBED_PASSWORD=" + ShellQuote(DB2Password),
          "MARROWGATE_PASSWORD=" + ShellQuote(DB2Password) + " DB2EMBED_PASSWORD=x"}) {
        // Each of the three runs appends the two rows, hence three copies of each below.
        TCommandResult fromEnvironment = RunCommand(environment + " " + MG_BIN_DIR + "/marrowgate " + run);
        EXPECT_EQ(fromEnvironment.Status, 0) << environment << "\n" << fromEnvironment.Errors;
        EXPECT_EQ(fromEnvironment.Errors, "");
    }
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n1,Ann\n1,Ann\n2,Bobby\n2,Bobby\n2,Bobby\n");

    // A password given on the command line still works, with a warning.
    TCommandResult onCommandLine = Marrowgate(run + " db2_password=" + ShellQuote(DB2Password));
    EXPECT_EQ(onCommandLine.Status, 0) << onCommandLine.Errors;
    EXPECT_EQ(onCommandLine.Errors,
              "warning: a password on the command line can be seen by other users; set "
              "MARROWGATE_PASSWORD instead.\n");
}

// A mistyped file or database name fails the logon; nothing is created in its place.
TEST_F(CmdLineRunTest, MissingDatabasesFailAndAreNotCreated) {
    const std::string missingFile = Home.File("sorce.mdb");
    struct Case {
        std::string Logon;
        std::string Error;
        std::string NotCreated;
    } cases[] = {
        {" access_database=" + ShellQuote(missingFile) + " db2_server=TESTDB db2_username=alice",
         "Cannot open Access database " + missingFile + ": file not found", missingFile},
        {" access_database=" + ShellQuote(Source) + " db2_server=TESTBD db2_username=alice",
         "SQL1013N  The database alias name or database name \"TESTBD\" could not be found.",
         Home.File("db2/TESTBD.db2e")},
    };
    for (const Case& c : cases) {
        TCommandResult run = Marrowgate("session=" + ShellQuote(Session) + LogArg() + c.Logon);
        EXPECT_EQ(run.Status, 1) << c.Logon;
        EXPECT_NE(run.Errors.find(c.Error), std::string::npos) << run.Errors;
        EXPECT_FALSE(std::filesystem::exists(c.NotCreated)) << c.NotCreated;
    }
}

// A session reaches its database through an SSH tunnel opened by key. The passphrase comes from
// the environment; a wrong one, or none without a terminal, fails the logon saying so; no secret
// reaches the log or stderr.
TEST_F(CmdLineRunTest, SSHTunnelByKeyKeepsItsSecretsOutOfTheLog) {
    TTestSshd sshd;
    // Skipped when the test SSH server cannot be started here.
    if (!sshd.Unavailable().empty()) GTEST_SKIP() << "no test sshd: " << sshd.Unavailable();
    TDB2DBLogonOption db2 = Db2Logon();
    db2.Protocol = "TCPIP";
    db2.Hostname = "127.0.0.2";
    db2.Port = "50000";
    db2.UseSSH = true;
    db2.SSH->SSHHost = "127.0.0.1";
    db2.SSH->SSHPort = sshd.Port();
    db2.SSH->SSHUserName = sshd.User();
    db2.SSH->SSHPassword = "Ssh-Pw-5";
    db2.SSH->SSHSavePassword = true;
    db2.SSH->SSHKeyFile = sshd.NewClientKey("Key-Phrase-6");
    // Both logons go into the session file, so the runs need no logon parameters.
    AccessLogon().SaveToIni(Session, "SourceDB");
    db2.SaveToIni(Session, "TargetDB");
    // The known_hosts file holds the test server's host key, so the host check passes without
    // asking.
    std::filesystem::create_directories(Home.File(".local/share/Marrowgate"));
    WriteFileText(Home.File(".local/share/Marrowgate/known_hosts"), sshd.KnownHostsLine());

    const std::string program =
        std::string(MG_BIN_DIR) + "/marrowgate session=" + ShellQuote(Session) + LogArg();
    struct {
        const char* name;
        const char* passphrase;  // MARROWGATE_SSH_PASSPHRASE; nullptr: unset
        int status;
        const char* message;  // in the log and on stderr; nullptr: the run succeeds
    } runs[] = {
        {"wrong passphrase", "Wrong-Phrase-7", 1, "Wrong passphrase for the SSH key file "},
        {"no passphrase, no terminal", nullptr, 1, "is protected by a passphrase and none was given"},
        {"passphrase from the environment", "Key-Phrase-6", 0, nullptr},
    };
    for (const auto& r : runs) {
        std::filesystem::remove(Home.File("run.log"));
        TEnvironmentOverride environment;
        environment.Set("MARROWGATE_SSH_PASSPHRASE", r.passphrase);
        // setsid and stdin from /dev/null leave no terminal to ask for the passphrase at.
        TCommandResult run = RunCommand("setsid -w " + program + " < /dev/null");
        EXPECT_EQ(run.Status, r.status) << r.name << ": " << run.Errors;
        if (r.message != nullptr) {
            EXPECT_NE(Log().find("Can not via ini login database TESTDB. At SSH connect: "),
                      std::string::npos)
                << r.name << ": " << Log();
            EXPECT_NE(Log().find(r.message), std::string::npos) << r.name << ": " << Log();
            EXPECT_NE(run.Errors.find(r.message), std::string::npos) << r.name << ": " << run.Errors;
        }
        // None of the passphrases, the SSH password or the DB2 password appears in any run's log
        // or stderr.
        for (const char* secret : {"Key-Phrase-6", "Wrong-Phrase-7", "Ssh-Pw-5", DB2Password})
            EXPECT_EQ((Log() + run.Errors).find(secret), std::string::npos) << r.name << ": " << secret;
    }
    // Only the run with the right passphrase loaded rows.
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n2,Bobby\n");
}

TEST_F(CmdLineRunTest, UnwritableLogFileIsOneStdErrLine) {
    std::string log = Home.File("no such folder/run.log");
    TCommandResult run =
        Marrowgate("session=" + ShellQuote(Session) + " logfile=" + ShellQuote(log) + LogonArgs());
    // The log is opened before any loading; failing that ends the run with status 1.
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Errors.find("marrowgate: cannot write log file \"" + log + "\""), 0u) << run.Errors;
    // The error starts stderr and is its only line.
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1);
    EXPECT_EQ(DB2Rows(), "ID,NAME\n");
}

TEST_F(CmdLineRunTest, UncreatableApplicationDataFolderIsOneStdErrLine) {
    WriteFileText(Home.File("blocker"), "");
    // The data folder is placed under a regular file, so it cannot be created.
    TCommandResult run =
        RunCommand("XDG_DATA_HOME=" + ShellQuote(Home.File("blocker/data")) + " " + std::string(MG_BIN_DIR) +
                   "/marrowgate session=" + ShellQuote(Session) + LogArg() + LogonArgs());
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Errors, "marrowgate: Cannot create \"" + Home.File("blocker/data") + "/Marrowgate\"\n");
}

TEST_F(CmdLineRunTest, WorkspaceRunsTheGoodSessionsAroundAMissingOne) {
    std::string workspace = Home.File("all.txt");
    // Written on Windows: BOM and CR LF.
    WriteFileText(workspace,
                  "\xEF\xBB\xBF" + Session + "\r\n" + Home.File("gone.uld") + "\r\n" + Session + "\r\n");
    TCommandResult run = Marrowgate("workspace=" + ShellQuote(workspace) + LogArg() + LogonArgs());
    // One missing session makes the status 1, yet both good sessions around it ran, so the rows
    // come twice.
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Errors.find("session file: " + Home.File("gone.uld") + " not exists."), std::string::npos);
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n1,Ann\n2,Bobby\n2,Bobby\n");
    // The log names the workspace file it ran.
    EXPECT_NE(Log().find("[info]\t" + workspace), std::string::npos);
}

// Without logon parameters each session of a workspace logs on from its own sections; blank lines
// and "#" lines are no sessions.
TEST_F(CmdLineRunTest, WorkspaceSessionsLogOnFromTheirOwnSections) {
    // SaveToIni is called on const logons, so it does not change them.
    const TAccessDBLogonOption access = AccessLogon();
    const TDB2DBLogonOption db2 = Db2Logon();
    for (const std::string& session : {Session, Home.File("again.uld")}) {
        WriteFileText(session, SessionText("varchar(20)"));
        access.SaveToIni(session, "SourceDB");
        db2.SaveToIni(session, "TargetDB");
    }
    std::string workspace = Home.File("nightly.txt");
    // The "#" line, the empty line and the whitespace-only line are skipped, leaving two sessions.
    WriteFileText(workspace, "# nightly load\n" + Session + "\n\n   \n" + Home.File("again.uld") + "\n");
    TCommandResult run = Marrowgate("workspace=" + ShellQuote(workspace) + LogArg());
    EXPECT_EQ(run.Status, 0) << run.Errors;
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n1,Ann\n2,Bobby\n2,Bobby\n");
}

// Several sessions at once load the same rows and write the same log and bad files as one after
// another: a Replace and a later Append into one table (named with and without its schema) keep their
// order, a Tables To Tables session runs its own lanes, sessions with rejected rows make the status 3.
TEST_F(CmdLineRunTest, ParallelWorkspaceLoadsAndLogsAsOneSessionAfterAnother) {
    std::string access = "create table PETS (ID integer, NAME text(20));";
    // PEOPLE gets rows 3 to 120, 120 rows in all. T1 to T3 get 30 rows each and PETS 40.
    for (int i = 3; i <= 120; ++i)
        access +=
            "insert into PEOPLE values (" + std::to_string(i) + ", 'Person " + std::to_string(i) + "');";
    for (const std::string table : {"T1", "T2", "T3"}) {
        access += "create table " + table + " (ID integer, NAME text(20));";
        for (int i = 1; i <= 30; ++i)
            access += "insert into " + table + " values (" + std::to_string(i) + ", '" + table + "');";
    }
    for (int i = 1; i <= 40; ++i) access += "insert into PETS values (" + std::to_string(i) + ", 'Pet');";
    Sql("Access", Source, access);
    // SHORT and SHORTER have name columns of 3 and 2 characters, so longer names are rejected into
    // the bad file.
    Sql("DB2", "TESTDB",
        "create table PETS (ID integer, NAME varchar(20)); create table SHORT (ID integer, NAME varchar(3));"
        "create table SHORTER (ID integer, NAME varchar(2))");
    // The replace into ALICE.PEOPLE must come before the append into PEOPLE, since both reach one
    // table: 120 replaced plus 120 appended gives 240. The tables session creates T1 to T3 itself,
    // with two lanes of its own.
    const std::vector<std::pair<std::string, std::string>> sessions = {
        {"replace.uld", TwoColumnSession("PEOPLE", "ALICE", "PEOPLE", 1)},
        {"tables.ula",
         "[Load]\r\nConvertType=TableSetToTableSet\r\nSourceType=TableSet\r\nDestType=TableSet\r\n"
         "SelectedItems=T1,T2,T3\r\nTableMaps=-1;T1;To Be Created|-1;T2;To Be Created|-1;T3;To Be Created\r\n"
         "LoadType=Replace\r\nParallel=2\r\n"},
        {"append.uld", TwoColumnSession("PEOPLE", "", "PEOPLE", 0)},
        {"pets.uld", TwoColumnSession("PETS", "", "PETS", 1)},
        {"short.uld", TwoColumnSession("PEOPLE", "ALICE", "SHORT", 0, "varchar(3)")},
        // Another table, but the bad file of the same source: it waits too.
        {"shorter.uld", TwoColumnSession("PEOPLE", "ALICE", "SHORTER", 0, "varchar(2)")},
    };
    std::string list;
    for (const auto& [name, text] : sessions) {
        WriteFileText(Home.File(name), text);
        list += Home.File(name) + "\n";
    }
    WriteFileText(Home.File("all.txt"), list);
    const std::string run = "workspace=" + ShellQuote(Home.File("all.txt")) + LogArg() + LogonArgs();
    // The tables, then the bad files of the run (the older one kept as ".1").
    const std::string badFile = Home.File("Documents/Marrowgate/PEOPLE_bad.csv");
    // Reads every table and both bad files, then deletes the folder, so the next run starts
    // without bad files and rotates them the same way.
    auto contents = [&] {
        std::string all;
        for (const char* table : {"PEOPLE", "PETS", "SHORT", "SHORTER", "T1", "T2", "T3"})
            all += DB2Rows("select ID, NAME from " + std::string(table) + " order by ID, NAME");
        all += ReadFileText(badFile + ".1") + ReadFileText(badFile);
        std::filesystem::remove_all(Home.File("Documents/Marrowgate"));
        return all;
    };

    TCommandResult single = Marrowgate(run + " parallel=1");
    // parallel=1 runs the sessions one after another; this run's tables, bad files and log are the
    // baseline, and rejected rows make its status 3.
    EXPECT_EQ(single.Status, 3) << single.Errors << Log();
    const std::string singleContents = contents(), singleLog = ComparableLog();
    EXPECT_EQ(DB2Rows("select count(*) from PEOPLE"), "1\n240\n");
    EXPECT_EQ(DB2Rows("select count(*) from T3"), "1\n30\n");
    EXPECT_NE(singleContents.find("Bobby"), std::string::npos) << singleContents;  // the bad files
    // The end notices go to the terminal only, never to the log.
    EXPECT_EQ(singleLog.find("ended ("), std::string::npos);

    std::filesystem::remove(Home.File("run.log"));
    // T1 to T3 are dropped rather than emptied because the tables session creates them.
    Sql("DB2", "TESTDB",
        "delete from PEOPLE; delete from PETS; delete from SHORT; delete from SHORTER; drop table T1; drop "
        "table T2; drop table T3");
    // On a terminal each session's end is told instead of the progress of its rows.
    TCommandResult parallel =
        RunCommand("script -qec " + ShellQuote(MarrowgateCommand() + run + " parallel=3") + " /dev/null");
    EXPECT_EQ(parallel.Status, 3) << parallel.Output << Log();
    EXPECT_EQ(contents(), singleContents);
    // With stamps and times removed, the parallel log equals the one-after-another log line for
    // line.
    EXPECT_EQ(ComparableLog(), singleLog);
    EXPECT_NE(parallel.Output.find("marrowgate: session " + Home.File("short.uld") +
                                   ": some rows were not converted"),
              std::string::npos)
        << parallel.Output;
    // Each of the six sessions reports its end with its place in the count.
    for (int ended = 1; ended <= 6; ++ended)
        EXPECT_NE(parallel.Output.find(": ended (" + std::to_string(ended) + " of 6)"), std::string::npos)
            << parallel.Output;
    // In a parallel run no row progress is drawn.
    EXPECT_EQ(parallel.Output.find("rows/s"), std::string::npos) << parallel.Output;
}

// Each session logs on from its own sections; the sessions that cannot run (missing, not a session
// file, a failed logon, an unknown load type) leave their lines where one after another puts them.
TEST_F(CmdLineRunTest, ParallelWorkspaceKeepsTheLinesOfFailingSessionsInPlace) {
    const TAccessDBLogonOption access = AccessLogon();
    TDB2DBLogonOption db2 = Db2Logon();
    const std::string upper = Home.File("people.ULD"), badType = Home.File("type.uld"),
                      again = Home.File("again.uld"), wrong = Home.File("wrong.uld");
    // The bad session sets LoadType 9; the loop below skips rewriting it so that value stays.
    WriteFileText(badType, ReplaceAll(SessionText("varchar(20)"), "LoadType=0", "LoadType=9"));
    for (const std::string& session : {Session, upper, badType, again, wrong}) {
        if (session != badType) WriteFileText(session, SessionText("varchar(20)"));
        access.SaveToIni(session, "SourceDB");
        // Only the "wrong" session gets a wrong DB2 password in its TargetDB section.
        db2.Password = session == wrong ? "Wrong-Secret-7" : DB2Password;
        db2.SaveToIni(session, "TargetDB");
    }
    // The reader's warning about attachment columns is a line of the session too.
    const std::string attach = Home.File("attach.ulq");
    // The fixture file has an attachment column; the query copies it into a varchar column as the
    // attachment names.
    std::filesystem::copy_file(FixturePath("access/access-made/V2007/complexDataTestV2007.accdb"),
                               Home.File("complex.accdb"));
    Sql("DB2", "TESTDB", "create table ATTACH (ID varchar(20), FILES varchar(200))");
    WriteFileText(attach,
                  "[Load]\r\nConvertType=QueryToTable\r\nSourceType=Query\r\nDestType=Table\r\n"
                  "Sql=select id, [attach-data] from Table1\r\nDestTable=ATTACH\r\nLoadType=1\r\n");
    TAccessDBLogonOption complex;
    complex.Database = Home.File("complex.accdb");
    complex.SaveToIni(attach, "SourceDB");
    db2.Password = DB2Password;
    db2.SaveToIni(attach, "TargetDB");
    // Seven lines: two good sessions, a missing file, an invalid name, a failing logon, an unknown
    // load type and the attachment query.
    WriteFileText(Home.File("nightly.txt"), Session + "\n" + Home.File("gone.uld") + "\n" + upper + "\n" +
                                                wrong + "\n" + badType + "\n" + attach + "\n" + again + "\n");
    const std::string run = "workspace=" + ShellQuote(Home.File("nightly.txt")) + LogArg();

    TCommandResult single = Marrowgate(run);
    EXPECT_EQ(single.Status, 1) << single.Errors;
    const std::string singleLog = ComparableLog();
    // The two good sessions each load two rows; the failures load none.
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n1,Ann\n2,Bobby\n2,Bobby\n");
    std::filesystem::remove(Home.File("run.log"));
    // Rows are removed, not tables, because these sessions append or replace into existing tables.
    Sql("DB2", "TESTDB", "delete from PEOPLE; delete from ATTACH");

    TCommandResult parallel = Marrowgate(run + " parallel=2");
    EXPECT_EQ(parallel.Status, 1) << parallel.Errors;
    // Failing sessions keep their lines in the order the one-after-another run logs them.
    EXPECT_EQ(ComparableLog(), singleLog);
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n1,Ann\n2,Bobby\n2,Bobby\n");
    for (const std::string& line :
         {"session file: " + Home.File("gone.uld") + " not exists.", "invalid session file: " + upper,
          "session file: " + wrong + ": can not log on from its SourceDB and TargetDB sections.",
          std::string("TTableDestOptions.LoadFromFile, Unknown LoadType: 9")}) {
        EXPECT_NE(singleLog.find("[error]\t" + line), std::string::npos) << line << "\n" << singleLog;
        EXPECT_NE(parallel.Errors.find("marrowgate: " + line), std::string::npos) << parallel.Errors;
    }
    EXPECT_NE(singleLog.find("[warn]\tTUniDBReader.Open: column attach-data holds attachments"),
              std::string::npos)
        << singleLog;
    // Attachment names are joined with "; " in one value.
    EXPECT_EQ(DB2Rows("select FILES from ATTACH where ID = 'row2'"),
              "FILES\ntest_data.txt; test_data2.txt\n");
    EXPECT_EQ((Log() + parallel.Errors).find("Wrong-Secret-7"), std::string::npos);
}

// A session run beside others never asks at the terminal: with no password in its section or the
// environment, its logon fails.
TEST_F(CmdLineRunTest, ParallelWorkspaceSessionsDoNotAskForAPassword) {
    TDB2DBLogonOption db2 = Db2Logon();
    db2.Password = "";
    db2.SavePassword = false;
    AccessLogon().SaveToIni(Session, "SourceDB");
    // The target logon has neither a saved password nor one from the environment.
    db2.SaveToIni(Session, "TargetDB");
    WriteFileText(Home.File("all.txt"), Session + "\n" + Session + "\n");
    const std::string command = std::string(MG_BIN_DIR) +
                                "/marrowgate workspace=" + ShellQuote(Home.File("all.txt")) + LogArg() +
                                " parallel=2";
    // script gives a terminal while stdin is /dev/null, so a prompt would show in the output.
    TCommandResult run = RunCommand("script -qec " + ShellQuote(command) + " /dev/null < /dev/null");
    EXPECT_EQ(run.Status, 1) << run.Output;
    // No session asked for a password; each got the DB2 logon error instead.
    EXPECT_EQ(run.Output.find("Password of"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("SQL30082N"), std::string::npos) << run.Output;
    const std::string failed =
        "[error]\tsession file: " + Session + ": can not log on from its SourceDB and TargetDB sections.";
    EXPECT_NE(Log().find(failed), std::string::npos) << Log();
    // The second search starts after the first hit, proving that both sessions logged the failure.
    EXPECT_NE(Log().find(failed, Log().find(failed) + 1), std::string::npos) << Log();  // both sessions
    EXPECT_EQ(DB2Rows(), "ID,NAME\n");
}

TEST_F(CmdLineRunTest, ParallelIsAWholeNumberFrom1To16ForAWorkspace) {
    WriteFileText(Home.File("all.txt"), Session + "\n");
    const std::string workspace = "workspace=" + ShellQuote(Home.File("all.txt")) + LogArg() + LogonArgs();
    const struct {
        std::string args;
        std::string error;
    } cases[] = {
        {workspace + " parallel=0", "parallel: '0' is not a whole number from 1 to 16."},
        {workspace + " parallel=17", "parallel: '17' is not a whole number from 1 to 16."},
        {workspace + " parallel=-2", "parallel: '-2' is not a whole number from 1 to 16."},
        {workspace + " parallel=2.5", "parallel: '2.5' is not a whole number from 1 to 16."},
        {workspace + " parallel=two", "parallel: 'two' is not a whole number from 1 to 16."},
        {workspace + " parallel=", "parallel: '' is not a whole number from 1 to 16."},
        {"session=" + ShellQuote(Session) + LogArg() + LogonArgs() + " parallel=2",
         "parallel=N runs the sessions of a workspace at once: give it with workspace=FILE."},
    };
    for (const auto& c : cases) {
        TCommandResult run = Marrowgate(c.args);
        EXPECT_EQ(run.Status, 2) << c.args;
        EXPECT_EQ(run.Errors, "marrowgate: " + c.error + "\n") << c.args;
    }
    EXPECT_EQ(DB2Rows(), "ID,NAME\n");  // nothing ran
    // 16 is accepted even though the workspace holds a single session.
    EXPECT_EQ(Marrowgate(workspace + " parallel=16").Status, 0);
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n2,Bobby\n");
}

TEST_F(CmdLineRunTest, SqlScriptsRunAgainstTheirDatabase) {
    std::string script = Home.File("load.sql");
    // The first line is an SQL comment holding a password after USING; the third statement names a
    // missing table.
    WriteFileText(script,
                  "-- CONNECT TO TESTDB USER alice USING hunter2\r\ninsert into PEOPLE values (3, 'Cy');\r\n"
                  "insert into NOPE values (1);\r\n");
    // The destination's script needs no Access logon.
    TCommandResult failing =
        Marrowgate("dest_sql=" + ShellQuote(script) + LogArg() +
                   " db2_server=TESTDB db2_username=alice db2_password=" + ShellQuote(DB2Password));
    EXPECT_EQ(failing.Status, 1);
    // SQL0204N comes from the insert into the missing table.
    EXPECT_NE(Log().find("[error]\texception: SQL0204N"), std::string::npos) << Log();
    EXPECT_NE(failing.Errors.find("marrowgate: exception: SQL0204N"), std::string::npos);
    // The log shows the word after USING as stars.
    EXPECT_NE(Log().find("USING ******"), std::string::npos);
    EXPECT_EQ(Log().find("hunter2"), std::string::npos);
    EXPECT_NE(Log().find("[info]\tend execute sql."), std::string::npos);
    // The insert before the failing statement is kept: the dest_sql run does not undo it.
    EXPECT_EQ(DB2Rows(), "ID,NAME\n3,Cy\n");

    // "sql" runs against the source database.
    WriteFileText(script, "insert into PEOPLE values (4, 'Dee')");
    // "sql" runs against the Access source; the count of 3 below shows the row was inserted.
    EXPECT_EQ(Marrowgate("sql=" + ShellQuote(script) + LogArg() + LogonArgs()).Status, 0);
    EXPECT_EQ(RunCommand(std::string(MG_BIN_DIR) + "/marrowgate-sql --provider Access --database " +
                         ShellQuote(Source) + " 'select count(*) from PEOPLE'")
                  .Output.substr(0, 12),
              "Expr1000\n3\n");
}

TEST_F(CmdLineRunTest, SqlToolScriptStopsAtTheFirstFailingStatementAndRollsBack) {
    std::string tool =
        std::string(MG_BIN_DIR) + "/marrowgate-sql --provider Access --database " + ShellQuote(Source);
    // The ";" inside the quoted 'E;e' does not split a statement. Statement 2 spans a CR LF, which
    // shows as two spaces in the message.
    WriteFileText(Home.File("bad.sql"),
                  "insert into PEOPLE values (5, 'E;e');\r\ninsert into NOPE\r\nvalues (1);\r\n"
                  "insert into PEOPLE values (6, 'F');");
    TCommandResult run = RunCommand(tool + " --file " + ShellQuote(Home.File("bad.sql")));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Errors.find("marrowgate-sql: Statement 2 failed (insert into NOPE  values (1)): "), 0u)
        << run.Errors;
    // The count stays at the fixture's 2 rows, so statement 1 was rolled back with the failure.
    EXPECT_EQ(RunCommand(tool + " 'select count(*) from PEOPLE'").Output, "Expr1000\n2\n");

    TCommandResult help = RunCommand(std::string(MG_BIN_DIR) + "/marrowgate-sql --help");
    EXPECT_EQ(help.Status, 0);
    // The help lists "-" as a value of --file, meaning standard input.
    EXPECT_NE(help.Output.find("--file PATH|-"), std::string::npos);
}

// A new Access file gets a database password from MARROWGATE_NEW_PASSWORD only: the logon password
// (MARROWGATE_PASSWORD) is not it, and the command line does not take one.
TEST_F(CmdLineRunTest, NewAccessFileGetsAPasswordOnlyWhenAskedFor) {
    const std::string tool = std::string(MG_BIN_DIR) + "/marrowgate-sql --provider Access --database ";
    const std::string plain = ShellQuote(Home.File("plain.mdb")),
                      secret = ShellQuote(Home.File("secret.mdb"));
    // The file is created with MARROWGATE_PASSWORD set, yet gets no database password: the select
    // below needs none.
    TCommandResult created = RunCommand("MARROWGATE_PASSWORD=Logon-1 " + tool + plain +
                                        " --option CreateIfMissing=True 'create table T (A integer)'");
    EXPECT_EQ(created.Status, 0) << created.Errors;
    EXPECT_EQ(RunCommand(tool + plain + " 'select count(*) from T'").Output, "Expr1000\n0\n");

    TCommandResult refused =
        RunCommand(tool + secret + " --option CreateIfMissing=True --option NewPassword=New-2 'select 1'");
    // NewPassword given as an option is refused as a usage error that points to the environment
    // variable.
    EXPECT_EQ(refused.Status, 2);  // a usage error
    EXPECT_NE(refused.Errors.find("set MARROWGATE_NEW_PASSWORD"), std::string::npos) << refused.Errors;

    created = RunCommand("MARROWGATE_NEW_PASSWORD=New-2 " + tool + secret +
                         " --option CreateIfMissing=True 'create table T (A integer)'");
    EXPECT_EQ(created.Status, 0) << created.Errors;
    // Opening without a password fails with a message saying the file needs one.
    TCommandResult without = RunCommand(tool + secret + " 'select count(*) from T'");
    EXPECT_EQ(without.Status, 1);
    EXPECT_NE(without.Errors.find("the file has a database password and none was given"), std::string::npos)
        << without.Errors;
    // The new password then works as the logon password.
    EXPECT_EQ(RunCommand("MARROWGATE_PASSWORD=New-2 " + tool + secret + " 'select count(*) from T'").Output,
              "Expr1000\n0\n");
}

// The batch script of a session stores both logons in the session file and runs it from sh,
// whatever characters its folder name holds.
TEST_F(CmdLineRunTest, BatchScriptRunsTheSession) {
    // The folder name holds a single quote, "$HOME", double quotes, backticks and non-ASCII bytes.
    std::string folder = Home.File("job's $HOME \"q\" `x` caf\xC3\xA9");
    ASSERT_EQ(RunCommand("mkdir " + ShellQuote(folder)).Status, 0);
    TAccessDBLogonOption access = AccessLogon();
    TDB2DBLogonOption db2 = Db2Logon();
    db2.Port = "50000";
    db2.Hostname = "localhost";
    TLogonBatchOptions options;
    options.SourceLogon = &access;
    options.DestLogon = &db2;
    options.ProgramFile = std::string(MG_BIN_DIR) + "/marrowgate";
    options.PrefillFor(folder + "/daily.uld");
    WriteFileText(options.SessionFile, SessionText("varchar(20)"));
    ASSERT_TRUE(options.Validate()) << options.LastError;
    options.WriteBatchFile();

    // The run goes through sh from the test's working folder, with the parameters coming only from
    // the script.
    TCommandResult run = RunCommand("sh " + ShellQuote(options.BatchFile));
    EXPECT_EQ(run.Status, 0) << run.Errors;
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n2,Bobby\n");
    EXPECT_NE(ReadFileText(options.LogFile).find("] Total Convert Records: 2"), std::string::npos);
    // The saved DB2 password is not in the session file as plain text.
    EXPECT_EQ(ReadFileText(options.SessionFile).find(DB2Password), std::string::npos);

    // A password not to be saved is not in the session file: the run takes it from the environment.
    db2.SavePassword = false;
    options.WriteBatchFile();
    // With SavePassword false, the rewrite leaves the TargetDB password present but empty, as the
    // "(none)" default shows.
    EXPECT_EQ(TMyIniFile(options.SessionFile).ReadString("TargetDB", "Password", "(none)"), "");
    ::setenv("MARROWGATE_PASSWORD", DB2Password, 1);
    // Now the password comes from the environment; the second run appends the rows again.
    run = RunCommand("sh " + ShellQuote(options.BatchFile));
    ::unsetenv("MARROWGATE_PASSWORD");
    EXPECT_EQ(run.Status, 0) << run.Errors;
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n1,Ann\n2,Bobby\n2,Bobby\n");
}

// The command line writes the batch dialog's script: it logs on first, stores the logons in the
// session file and names every file by its full path, so the script runs from anywhere.
TEST_F(CmdLineRunTest, MakeScriptWritesARunnableScriptInsteadOfRunning) {
    TCommandResult made =
        MarrowgateAtHome("session=people.uld make_script=nightly.sh logfile=nightly.log" + LogonArgs());
    EXPECT_EQ(made.Status, 0) << made.Errors;
    // The message names the script as it was given, relative.
    EXPECT_EQ(made.Output, "File nightly.sh Created.\n");
    EXPECT_EQ(DB2Rows(), "ID,NAME\n");  // nothing ran
    // Making the script runs nothing, so no log is written.
    EXPECT_FALSE(std::filesystem::exists(Home.File("nightly.log")));
    struct stat st {};
    ASSERT_EQ(::stat(Home.File("nightly.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // One command line: the engine folder assignment, the quoted program, two spaces, then the
    // session and log with full paths.
    EXPECT_EQ(ReadFileText(Home.File("nightly.sh")),
              "#!/bin/sh\nDB2EMBED_HOME=" + ShellQuote(Home.File("db2")) + " " +
                  ShellQuote(std::string(MG_BIN_DIR) + "/marrowgate") + "  session=" + ShellQuote(Session) +
                  " logfile=" + ShellQuote(Home.File("nightly.log")) + "\n");
    // The logons from the command line are saved into the session file's sections; the password is
    // not there as plain text.
    EXPECT_EQ(TMyIniFile(Session).ReadString("SourceDB", "Database", ""), Source);
    EXPECT_EQ(TMyIniFile(Session).ReadString("TargetDB", "Database", ""), "TESTDB");
    EXPECT_EQ(ReadFileText(Session).find(DB2Password), std::string::npos);

    TCommandResult run =
        RunCommand("cd / && MARROWGATE_PASSWORD=" + ShellQuote(DB2Password) + " " + Home.File("nightly.sh"));
    EXPECT_EQ(run.Status, 0) << run.Errors;
    EXPECT_EQ(DB2Rows(), "ID,NAME\n1,Ann\n2,Bobby\n");
    EXPECT_NE(ReadFileText(Home.File("nightly.log")).find("Total Convert Records: 2"), std::string::npos);

    // A logon that fails writes no script.
    TCommandResult refused =
        MarrowgateAtHome("session=people.uld make_script=bad.sh" + LogonArgs() + " db2_password=Wrong-1");
    EXPECT_EQ(refused.Status, 1);
    EXPECT_NE(refused.Errors.find("Can not via cmd login database TESTDB"), std::string::npos)
        << refused.Errors;
    EXPECT_FALSE(std::filesystem::exists(Home.File("bad.sh")));
}

TEST_F(CmdLineRunTest, ScheduleAddsTheTasksWindowsCrontabEntry) {
    TFakeCrontab crontab;
    // An existing line such as MAILTO must be kept ahead of the new entries.
    crontab.SetText("MAILTO=admin\n");
    const std::string script = Home.File("nightly.sh");
    WriteFileText(script, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    const std::string engineHome = "DB2EMBED_HOME=" + ShellQuote(Home.File("db2")) + " ";

    TCommandResult daily = MarrowgateAtHome("schedule=nightly.sh at=02:30");
    EXPECT_EQ(daily.Status, 0) << daily.Errors;
    // at=02:30 becomes the cron fields "30 2 * * *"; the task is named after the script without
    // ".sh".
    EXPECT_EQ(daily.Output, "Task nightly scheduled: 30 2 * * * " + script + "\n");
    TCommandResult weekly = MarrowgateAtHome("schedule=nightly.sh cron='0 6 * * 1' task='Monday load'");
    EXPECT_EQ(weekly.Status, 0) << weekly.Errors;
    // Each entry is a "# Marrowgate task:" line with the task name, then the schedule, the engine
    // folder assignment and the quoted script path.
    EXPECT_EQ(crontab.Text(),
              "MAILTO=admin\n"
              "# Marrowgate task: nightly\n30 2 * * * " +
                  engineHome + ShellQuote(script) +
                  "\n"
                  "# Marrowgate task: Monday load\n0 6 * * 1 " +
                  engineHome + ShellQuote(script) + "\n");

    struct Case {
        std::string args;
        int status;
        std::string error;
    } cases[] = {
        {"schedule=nightly.sh", 2, "schedule=FILE takes at=HH:MM or cron="},
        {"schedule=nightly.sh at=02:30 cron='0 6 * * *'", 2, "schedule=FILE takes at=HH:MM or cron="},
        {"schedule=nightly.sh at=24:00", 2, "at: '24:00' is not a time of day HH:MM."},
        {"schedule=nightly.sh cron='0 6 * *'", 2, "cron: "},
        {"schedule=nightly.sh at=02:30 session=people.uld", 2, "unknown parameter session"},
        {"schedule=gone.sh at=02:30", 1, "schedule: script file gone.sh not exists."},
        {"schedule=nightly.sh at=03:00", 1, "A task named \"nightly\" exists already."},
    };
    const std::string before = crontab.Text();
    for (const Case& c : cases) {
        TCommandResult run = MarrowgateAtHome(c.args);
        EXPECT_EQ(run.Status, c.status) << c.args;
        EXPECT_NE(run.Errors.find(c.error), std::string::npos) << c.args << ": " << run.Errors;
    }
    // No failing case changed the crontab.
    EXPECT_EQ(crontab.Text(), before);
}

}  // namespace
