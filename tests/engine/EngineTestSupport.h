#pragma once
// A whole conversion in one process: an Access file written with the project's Access writer, a
// private embedded DB2 database, the source and destination factories logged on to both, and
// sessions loaded from files and run by the session executor into a log file.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/UConvertSessionExecutor.h"

class TDBObjectFactory;
class TDBConvertObjectFactory;
class TUniConnection;
class TDBToDBSessionObjectFactory;
class TConvertStatus;
class TConvertSession;

// The texts of a log file's lines without their "[time stamp] " prefix; continuation lines as they are.
std::vector<std::string> LogTexts(const std::string& fileName);

// What one run of a session gave.
struct TEngineRun {
    bool Executed = false;  // Execute's result
    TSessionOutcome Outcome;
    std::vector<std::string> Log;              // the run log's texts, without time stamps
    std::shared_ptr<TConvertSession> Session;  // as the run left it
    bool Logged(const std::string& text) const;
    std::string LogText() const;
};

// What one run of the built marrowgate program gave.
struct TProgramRun {
    int Status = -1;
    std::string Errors;  // stderr
    TEngineRun Run;      // Log: the log file's texts
};

class EngineTest : public TTempHomeTest {
  protected:
    EngineTest();
    ~EngineTest() override;
    void SetUp() override;
    void TearDown() override;

    // Statements against the Access source (the file is made on first use).
    void Access(const std::vector<std::string>& statements);
    // `count` rows (i, "<prefix><i>") for i = 1..count into an Access table of an integer and a text.
    void FillAccessTable(const std::string& table, int count, const std::string& prefix);
    // The same with the text text(i).
    void FillAccessTable(const std::string& table, int count, const std::function<std::string(int)>& text);
    // The Access source's connection (the file is made on first use).
    TUniConnection& AccessConnection();
    // Statements against the DB2 destination (through a connection of its own).
    void DB2(const std::vector<std::string>& statements);
    // The test's own connection to the DB2 destination.
    TUniConnection& DB2Connection();
    // The rows of a DB2 query, each row's texts joined with "|".
    std::vector<std::string> DB2Rows(const std::string& sql);

    // Writes "[Load]" and the lines (CR LF) to a session file in the temporary home.
    std::string Session(const std::string& fileName, const std::vector<std::string>& lines);
    // Logs both databases on (once) and runs the session file into its own log file. The hook,
    // when given, sees the status after every row (and may stop the executor).
    TEngineRun Run(const std::string& sessionFile,
                   const std::function<void(TConvertStatus&, TSessionExecutor&)>& onProgress = {});
    // From now on the destination's commits fail after the first `passing` ones (the DB2 library of
    // the tests); a negative count ends the failures.
    void FailCommitsAfter(int passing);
    // From now on the destination's inserts fail as over a dropped link once `rows` rows went
    // through; a negative count ends the failures.
    void FailInsertsAfter(int rows);

    // Runs the built marrowgate with the arguments, a fresh log file and, unless `logon` is false,
    // the logon parameters of both databases; the Access file is closed first.
    TProgramRun Marrowgate(const std::vector<std::string>& args, bool logon = true);

    std::string AccessFile() const { return Home.File("source.mdb"); }
    TDBObjectFactory& DestFactory() { return *FDest; }
    // Logs both databases on (once) and publishes the factories as the application does.
    void LogOn();

  private:
    // Sets the test DB2 library's failure variable for the next calls; a negative count unsets it.
    void FailAfter(const char* variable, int passing);

    std::unique_ptr<TUniConnection> FAccess;
    std::unique_ptr<TUniConnection> FDB2;
    std::unique_ptr<TDBObjectFactory> FSource;
    std::unique_ptr<TDBObjectFactory> FDest;
    std::unique_ptr<TDBConvertObjectFactory> FSourceConvert;
    std::unique_ptr<TDBConvertObjectFactory> FDestConvert;
    std::unique_ptr<TDBToDBSessionObjectFactory> FSessions;
    std::unique_ptr<TSessionExecutor> FExecutor;
    int FRuns = 0;
};

extern const char* const DB2Password;
