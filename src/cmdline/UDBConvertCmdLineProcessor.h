#pragma once
// TDBConvertCmdLineProcessor: logs both databases on, then runs a workspace of sessions, one
// session or one SQL script file, or writes a session's batch script instead; also adds a batch
// script to the user's crontab.
#include <string>

#include "cmdline/UCmdLineProcessor.h"

class TDBObjectFactory;
class TDBConvertObjectFactory;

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
    bool LogonSource(bool byParams);
    bool LogonDest(bool byParams);
    bool HasLogonParams() const;
    bool SessionFileHasSection(const std::string& section) const;
    void RunWorkspace();
    void RunSession();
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
    TDBObjectFactory* FSourceFactory = nullptr;
    TDBObjectFactory* FDestFactory = nullptr;
    TDBConvertObjectFactory* FSourceConvertFactory = nullptr;
    TDBConvertObjectFactory* FDestConvertFactory = nullptr;
};
