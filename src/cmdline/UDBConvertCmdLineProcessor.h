#pragma once
// TDBConvertCmdLineProcessor: logs both databases on, then runs a workspace of sessions (one after
// another or several at once), one session or one SQL script file, or writes a session's batch
// script instead; also adds a batch script to the user's crontab.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmdline/UCmdLineProcessor.h"
#include "cmdline/UParallelWorkspace.h"

class TConvertSessionCmdHandler;
class TDBLogon;
class TDBObjectFactory;
class TDBConvertObjectFactory;
class TIniFileScope;
class TLaneDatabases;

class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
  public:
    // Not owned; either database may be absent.
    void SetDBFactories(TDBObjectFactory* source, TDBObjectFactory* dest,
                        TDBConvertObjectFactory* sourceConvert, TDBConvertObjectFactory* destConvert);

  protected:
    bool Process() override;
    std::vector<std::string> KnownParams() const override;
    bool LogsToFile() const override;

  private:
    bool Logon();
    bool LogonSource(TDBLogon& logon, const std::string& sessionFile, bool byParams, bool oneDatabase);
    bool LogonDest(TDBLogon& logon, const std::string& sessionFile, bool byParams);
    bool HasLogonParams() const;
    void RunWorkspace();
    void RunSession();
    // The sessions `FParallel` at a time, each on connections of its own.
    void RunInParallel(const std::vector<std::string>& sessionFiles);
    // One session of a parallel workspace, on its own thread; its outcome, none when it did not run.
    std::optional<TRunOutcome> RunBesideOthers(const std::string& sessionFile, const std::string& logFile,
                                               TParallelWorkspace::TGate& gate);
    // Connections of the session's own, logged on from its SourceDB and TargetDB sections without
    // asking at the terminal; none when a logon failed (logged).
    std::unique_ptr<TLaneDatabases> LogonFromSections(const std::string& sessionFile);
    // The session file held for its run; none when it cannot run (logged as failed). Logs its name.
    std::unique_ptr<TIniFileScope> OpenToRun(const std::string& sessionFile,
                                             const TConvertSessionCmdHandler& handler);
    // A session's outcome: a stderr line when it did not succeed, and the run's outcome.
    void SessionEnded(const std::string& sessionFile, TRunOutcome outcome);
    // Whether a person watches stderr: a terminal, and not quiet.
    bool Watched() const;
    void RunSqlFile();
    // The batch dialog's script for the session, with the logons just made.
    void MakeScript();
    // The script as a task of the crontab, at a daily time or on a cron schedule.
    bool Schedule();
    // A usage error line on stderr: the run does not start.
    bool UsageError(const std::string& message);
    TDBObjectFactory* SqlTargetFactory() const;

    std::string FWorkspaceFileName;
    std::string FSessionFileName;
    std::string FSqlFileName;
    std::string FSqlTarget;         // "source", "dest" or "check"
    bool FLogonPerSession = false;  // a workspace without logon parameters
    int FParallel = 1;              // sessions of a workspace run at once
    TDBObjectFactory* FSourceFactory = nullptr;
    TDBObjectFactory* FDestFactory = nullptr;
    TDBConvertObjectFactory* FSourceConvertFactory = nullptr;
    TDBConvertObjectFactory* FDestConvertFactory = nullptr;
};
