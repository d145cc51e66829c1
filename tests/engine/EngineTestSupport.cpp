/*
 * Runs whole conversions for the engine tests in two ways. Run works in process: LogOn builds the
 * Access and DB2 factories once, logs them on from name-value parameters and publishes them in
 * AppObjects, then each run loads a session file and drives a new session executor into a numbered
 * log file. Marrowgate instead starts the built program as a child command. Both read the log back
 * through LogTexts, and the test's own Access and DB2 connections are opened lazily beside them.
 * SetUp picks the embedded DB2 home and a CLI library whose commits and inserts fail on request
 * through environment variables that FailAfter sets, and FRuns numbers both the log files and
 * those settings.
 */
#include "EngineTestSupport.h"

#include <cstdlib>

#include "EmbeddedDatabase.h"
#include "EngineTestStart.h"

#include "base/UAppObjects.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/UNameValueList.h"
#include "engine/UConvertOutputer.h"
#include "platform/access/UAccessUniProvider.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2UniProvider.h"
#include "platform/os/UTextUtil.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"

// The password of user alice in the embedded TESTDB made in SetUp; the test's DB2 connection,
// LogOn and Marrowgate all log on with it.
const char* const DB2Password = "engine-pw";

namespace {

// Fields are joined with "|" and no quoting; a query that returns no rows gives an empty vector.
std::vector<std::string> Rows(TUniConnection& connection, const std::string& sql) {
    TUniQuery query(&connection);
    query.SetSQL(sql);
    query.Open();
    std::vector<std::string> rows;
    for (; !query.Eof(); query.Next()) {
        std::string row;
        for (int i = 0; i < query.FieldCount(); ++i) row += (i ? "|" : "") + query.Fields(i).AsString();
        rows.push_back(row);
    }
    return rows;
}

// One query object is reused for every statement, in order. An empty list runs nothing, which
// DB2({}) relies on to open the connection alone.
void Execute(TUniConnection& connection, const std::vector<std::string>& statements) {
    TUniQuery query(&connection);
    for (const std::string& sql : statements) {
        query.SetSQL(sql);
        query.Execute();
    }
}

// The command-line outputer, with a look at every row.
class THookOutputer : public TLogConvertOutputer {
  public:
    // Called with each progress report; Run always sets it before the executor starts.
    std::function<void(TConvertStatus&)> Hook;

  protected:
    // Does not call the base class's DoProgress, so the hook takes its place.
    void DoProgress(TConvertStatus& status) override { Hook(status); }
};

}  // namespace

// Lines are split after CRLF becomes LF, and empty lines are dropped. A line that begins with '['
// loses everything up to the first "] ", so "[<stamp>] [warn]\tText" keeps "[warn]\tText", because
// "[warn]" is followed by a tab, not a space. Other lines stay whole.
std::vector<std::string> LogTexts(const std::string& fileName) {
    std::vector<std::string> texts;
    for (const std::string& line : SplitString(ReplaceAll(ReadFileText(fileName), "\r\n", "\n"), '\n')) {
        if (line.empty()) continue;
        size_t end = line.find("] ");
        texts.push_back(line.front() == '[' && end != std::string::npos ? line.substr(end + 2) : line);
    }
    return texts;
}

// An exact whole-line match; tests that look for part of a line search LogText() instead.
bool TEngineRun::Logged(const std::string& text) const {
    for (const std::string& line : Log)
        if (line == text) return true;
    return false;
}

std::string TEngineRun::LogText() const {
    std::string text;
    for (const std::string& line : Log) text += line + "\n";
    return text;
}

EngineTest::EngineTest() = default;
EngineTest::~EngineTest() = default;

// The base SetUp comes first so Home exists. The variables are set before anything connects, and
// the program that Marrowgate starts inherits them. alice's database is made last, once the
// providers are registered.
void EngineTest::SetUp() {
    TTempHomeTest::SetUp();
    ::setenv("DB2EMBED_HOME", Home.File("db2").c_str(), 1);
    // The engine, with commits and inserts that fail on demand (FailCommitsAfter, FailInsertsAfter).
    ::setenv("MARROWGATE_DB2_CLI", MG_BIN_DIR "/libmg_failing_commit_cli.so", 1);
    RegisterAccessProvider();
    RegisterDB2DalProvider();
    StartEngineTests();
    CreateEmbeddedDatabase("TESTDB", "alice", DB2Password);
}

// The executor goes first, and AppObjects is emptied before the factories it points at are freed.
// The failure variables are unset so the next test starts without injected failures.
void EngineTest::TearDown() {
    FExecutor.reset();
    AppObjects() = TAppObjects{};
    FSessions.reset();
    FSourceConvert.reset();
    FDestConvert.reset();
    FSource.reset();
    FDest.reset();
    FAccess.reset();
    FDB2.reset();
    ::unsetenv("DB2EMBED_HOME");
    ::unsetenv("MARROWGATE_DB2_CLI");
    FailCommitsAfter(-1);
    FailInsertsAfter(-1);
    TTempHomeTest::TearDown();
}

void EngineTest::Access(const std::vector<std::string>& statements) {
    Execute(AccessConnection(), statements);
}

// For example, prefix "n" and count 3 give (1, "n1"), (2, "n2"), (3, "n3").
void EngineTest::FillAccessTable(const std::string& table, int count, const std::string& prefix) {
    FillAccessTable(table, count, [&](int i) { return prefix + std::to_string(i); });
}

// The insert names no columns, so the table must have exactly an integer column and a text column,
// in that order. All rows go in one transaction with a single commit at the end.
void EngineTest::FillAccessTable(const std::string& table, int count,
                                 const std::function<std::string(int)>& text) {
    TUniConnection& connection = AccessConnection();
    TUniQuery insert(&connection);
    insert.SetSQL("insert into [" + table + "] values (:id, :text)");
    connection.StartTransaction();
    for (int i = 1; i <= count; ++i) {
        insert.ParamByName("id").SetAsInteger(i);
        insert.ParamByName("text").SetAsString(text(i));
        insert.Execute();
    }
    connection.Commit();
}

// Made once and kept; CreateIfMissing lets the first call create source.mdb. After Marrowgate
// resets FAccess, the next call connects again.
TUniConnection& EngineTest::AccessConnection() {
    if (!FAccess) {
        FAccess = std::make_unique<TUniConnection>();
        FAccess->ProviderName = "Access";
        FAccess->Database = AccessFile();
        FAccess->SpecificOptions["CreateIfMissing"] = "True";
        FAccess->Connect();
    }
    return *FAccess;
}

// No port is set on this connection, unlike the logon parameters that LogOn and Marrowgate give.
void EngineTest::DB2(const std::vector<std::string>& statements) {
    if (!FDB2) {
        FDB2 = std::make_unique<TUniConnection>();
        FDB2->ProviderName = "DB2";
        FDB2->Database = "TESTDB";
        FDB2->Username = "alice";
        FDB2->Password = DB2Password;
        FDB2->Connect();
    }
    Execute(*FDB2, statements);
}

// Each setting is "<passing> <run number>" and uses up a number of FRuns: FailCommitsAfter(0) with
// FRuns at 2 sets "0 3", and the next run's log file is then run4.log.
void EngineTest::FailAfter(const char* variable, int passing) {
    if (passing >= 0)
        ::setenv(variable, (std::to_string(passing) + " " + std::to_string(++FRuns)).c_str(), 1);
    else
        ::unsetenv(variable);
}

void EngineTest::FailCommitsAfter(int passing) {
    FailAfter("MG_TEST_FAIL_COMMIT", passing);
}

void EngineTest::FailInsertsAfter(int rows) {
    FailAfter("MG_TEST_FAIL_INSERT", rows);
}

TUniConnection& EngineTest::DB2Connection() {
    DB2({});
    return *FDB2;
}

std::vector<std::string> EngineTest::DB2Rows(const std::string& sql) {
    DB2({});
    return Rows(*FDB2, sql);
}

// For example, Session("a.uld", {"X=1"}) writes "[Load]\r\nX=1\r\n" to a.uld in the home and
// returns its path. A later call with the same name overwrites the file, and the lines may open
// further sections such as [SourceDB].
std::string EngineTest::Session(const std::string& fileName, const std::vector<std::string>& lines) {
    std::string text = "[Load]\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    std::string path = Home.File(fileName);
    WriteFileText(path, text);
    return path;
}

// FSessions is set last and marks a finished logon; when a logon fails, the exception leaves it
// null. The convert factories get the object factories' connections before the logon. AppObjects
// holds raw pointers to the factories owned here, which is why TearDown clears it before freeing
// them.
void EngineTest::LogOn() {
    if (FSessions) return;
    DB2({});  // the test's connection made the database, owned by alice
    FSource = std::make_unique<TDBObjectFactory>("Access");
    FDest = std::make_unique<TDBObjectFactory>("DB2");
    FSourceConvert = std::make_unique<TDBConvertObjectFactory>();
    FDestConvert = std::make_unique<TDBConvertObjectFactory>();
    FSourceConvert->SetConnection(&FSource->GetConnection());
    FDestConvert->SetConnection(&FDest->GetConnection());
    TNameValueList params;
    params.SetValue("access_database", AccessFile());
    params.SetValue("db2_server", "TESTDB");
    params.SetValue("db2_username", "alice");
    params.SetValue("db2_password", DB2Password);
    params.SetValue("db2_port", "50000");
    if (!FSource->GetLogon().LogonByParams(params) || !FDest->GetLogon().LogonByParams(params))
        throw std::runtime_error("logon failed");
    FSessions = std::make_unique<TDBToDBSessionObjectFactory>();
    TAppObjects& objects = AppObjects();
    objects.SessionObjectFactory = FSessions.get();
    objects.SourceFactory = FSource.get();
    objects.DestFactory = FDest.get();
    objects.SourceConvertFactory = FSourceConvert.get();
    objects.DestConvertFactory = FDestConvert.get();
}

// The executor is kept in FExecutor so the hook can reach it through this and stop it. The
// outputer is owned here and lives until Execute returns. The log is read back only after Execute,
// for example from run1.log on a test's first run.
TEngineRun EngineTest::Run(const std::string& sessionFile,
                           const std::function<void(TConvertStatus&, TSessionExecutor&)>& onProgress) {
    LogOn();
    std::string logFile = Home.File("run" + std::to_string(++FRuns) + ".log");
    std::shared_ptr<TConvertSession> session = FSessions->LoadSession(sessionFile);
    FExecutor = NewSessionExecutor();
    std::unique_ptr<TOutputer> outputer;
    if (onProgress) {
        auto hooked = std::make_unique<THookOutputer>();
        hooked->Hook = [this, onProgress](TConvertStatus& status) { onProgress(status, *FExecutor); };
        hooked->SetLogFile(logFile);
        outputer = std::move(hooked);
    } else {
        outputer = NewLogOutputer(logFile);
    }
    FExecutor->SetSession(session.get());
    FExecutor->SetOutputer(outputer.get());
    TEngineRun run;
    run.Executed = FExecutor->Execute();
    run.Outcome = FExecutor->Outcome();
    run.Log = LogTexts(logFile);
    run.Session = session;
    return run;
}

// argv[0] is the built program; logfile= follows the test's arguments, and the logon arguments
// come after it. ShellWords turns the list into one command line for RunCommand. Only Status,
// Errors and the log's texts are filled; Executed, Outcome and Session keep their defaults.
TProgramRun EngineTest::Marrowgate(const std::vector<std::string>& args, bool logon) {
    FAccess.reset();
    std::string logFile = Home.File("run" + std::to_string(++FRuns) + ".log");
    std::vector<std::string> argv = {MG_BIN_DIR "/marrowgate"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("logfile=" + logFile);
    TEnvironmentOverride environment;
    if (logon) {
        for (const char* arg : {"db2_server=TESTDB", "db2_username=alice", "db2_port=50000"})
            argv.push_back(arg);
        argv.push_back("access_database=" + AccessFile());
        // The password as a user gives it, out of the argument list.
        environment.Set("MARROWGATE_PASSWORD", DB2Password);
    }
    const TCommandResult command = RunCommand(ShellWords(argv));
    TProgramRun result;
    result.Status = command.Status;
    result.Errors = command.Errors;
    result.Run.Log = LogTexts(logFile);
    return result;
}
