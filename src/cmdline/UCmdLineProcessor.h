#pragma once
// TCmdLineProcessor: one unattended run from name=value arguments, logged to the "cmdline" logger
// and the file named by "logfile"; the run's outcome becomes the process exit status.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/UNameValueList.h"

class TFileLogAppender;
class TLogAppender;
class TLogger;
class TSessionObjectFactory;

// Exit statuses of a command-line run: the worst outcome of the run wins (Failed over Partly).
enum class TRunOutcome { Success = 0, Failed = 1, Usage = 2, Partly = 3 };

// The worse of two outcomes.
TRunOutcome WorseOutcome(TRunOutcome a, TRunOutcome b);

class TCmdLineProcessor {
  public:
    TCmdLineProcessor();
    virtual ~TCmdLineProcessor();
    TCmdLineProcessor(const TCmdLineProcessor&) = delete;
    TCmdLineProcessor& operator=(const TCmdLineProcessor&) = delete;

    void SetSessionObjectFactory(TSessionObjectFactory* factory) { FSessionObjectFactory = factory; }
    // Runs Process over the process arguments (without the program name); false when there are
    // none, when the log file cannot be written, or when Process failed or raised.
    bool Execute(const std::vector<std::string>& args);
    // The process exit status of the last Execute.
    int ExitStatus() const { return static_cast<int>(FOutcome); }

    // The trimmed value after the first "=" of the first argument of that name (any letter case).
    std::string ParamValue(const std::string& name) const { return FParams.Value(name); }
    const TNameValueList& Params() const { return FParams; }

  protected:
    virtual bool Process() { return false; }
    // The parameter names Process reads; any other name is a usage error. None: every name passes.
    virtual std::vector<std::string> KnownParams() const { return {}; }
    // Whether "logfile" names this run's own log; a run that only writes files for later runs
    // leaves it to them.
    virtual bool LogsToFile() const { return true; }

    // Records an outcome of part of the run; from any thread.
    void Report(TRunOutcome outcome);
    // An error line on "cmdline" (and so on stderr); the run counts as failed.
    void LogError(const std::string& message);

    // Where error lines of "cmdline" reach stderr.
    TLogAppender& StdErrAppender() const { return *FStdErrAppender; }

    TLogger& Logger;
    std::string LogFileName;
    TSessionObjectFactory* FSessionObjectFactory = nullptr;

  private:
    bool AttachLogFile();
    // False, naming them, when arguments have names Process does not read (a typo would run
    // without what it meant, e.g. "logfle=" writing no log).
    bool CheckParamNames();

    TNameValueList FParams;
    std::unique_ptr<TFileLogAppender> FLogAppender;
    std::unique_ptr<TLogAppender> FStdErrAppender;
    TRunOutcome FOutcome = TRunOutcome::Success;
    std::mutex FOutcomeMutex;  // sessions of a workspace report from their own threads
};

// The name=value arguments, first of each name (any letter case) kept, names and values trimmed;
// arguments without "=" are left out.
TNameValueList ParseCmdLineParams(const std::vector<std::string>& args);
