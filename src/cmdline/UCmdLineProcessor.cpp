/*
 * Runs one command-line job. Execute parses name=value arguments, rejects unknown names and
 * attaches the log file. It then calls the subclass's Process inside a catch that turns any
 * std::exception into an error line. Outcomes reported along the way are merged under a mutex so
 * the worst one stays, and ExitStatus exposes it. The stderr appender is attached for the
 * processor's whole life, the file appender only once AttachLogFile succeeds, and the destructor
 * detaches both from the "cmdline" logger.
 */
#include "cmdline/UCmdLineProcessor.h"

#include <algorithm>
#include <iostream>

#include "base/UFileLogAppender.h"
#include "base/ULogger.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

// Error lines of "cmdline" also reach stderr: the log file may be unusable or not named at all.
class TStdErrLogAppender : public TLogAppender {
  public:
    TStdErrLogAppender() { Threshold = TLogLevel::Error; }
    // Only what follows the first tab is printed; a line without a tab is printed whole.
    void Append(const std::string& text) override {
        size_t tab = text.find('\t');
        std::cerr << "marrowgate: " << (tab == std::string::npos ? text : text.substr(tab + 1)) << std::endl;
    }
};

}  // namespace

// Severity runs Success, Partly, Failed, Usage, which differs from the enum's numeric order. On a
// tie the first argument is kept. For example WorseOutcome(Failed, Partly) gives Failed, whose
// status is 1 although Partly's is 3.
TRunOutcome WorseOutcome(TRunOutcome a, TRunOutcome b) {
    auto rank = [](TRunOutcome o) {
        switch (o) {
            case TRunOutcome::Success:
                return 0;
            case TRunOutcome::Partly:
                return 1;
            case TRunOutcome::Failed:
                return 2;
            case TRunOutcome::Usage:
                return 3;
        }
        // Reached only for a value outside the four named ones, which is ranked like Success.
        return 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

// For example {"a=1", "A = 2", "x", "k=p=q"} gives a=1 and k=p=q. "x" has no "=", "A" repeats "a",
// and only the first "=" splits.
TNameValueList ParseCmdLineParams(const std::vector<std::string>& args) {
    TNameValueList params;
    for (const std::string& arg : args) {
        size_t eq = arg.find('=');
        if (eq == std::string::npos) continue;
        std::string name = Trim(arg.substr(0, eq));
        if (!params.Contains(name)) params.SetValue(name, Trim(arg.substr(eq + 1)));
    }
    return params;
}

TCmdLineProcessor::TCmdLineProcessor()
    : Logger(TLog::GetLogger("cmdline")), FStdErrAppender(std::make_unique<TStdErrLogAppender>()) {
    Logger.AddAppender(FStdErrAppender.get());
}

TCmdLineProcessor::~TCmdLineProcessor() {
    if (FLogAppender) Logger.RemoveAppender(FLogAppender.get());
    Logger.RemoveAppender(FStdErrAppender.get());
}

void TCmdLineProcessor::Report(TRunOutcome outcome) {
    // Report may be called from several threads, so the read, merge and write happen under one
    // lock.
    std::lock_guard lock(FOutcomeMutex);
    FOutcome = WorseOutcome(FOutcome, outcome);
}

void TCmdLineProcessor::LogError(const std::string& message) {
    Logger.Error(message);
    Report(TRunOutcome::Failed);
}

bool TCmdLineProcessor::AttachLogFile() {
    // With no "logfile" the writability check is skipped, and the appender is still created with
    // the empty name.
    LogFileName = ParamValue("logfile");
    if (!LogFileName.empty()) {
        std::string problem = CheckFileWritable(LogFileName);
        if (!problem.empty()) {
            // The file appender would fail on the first line; say so once, where it can be seen.
            std::cerr << "marrowgate: cannot write log file \"" << LogFileName << "\": " << problem
                      << std::endl;
            Report(TRunOutcome::Failed);
            return false;
        }
    }
    FLogAppender = std::make_unique<TFileLogAppender>(LogFileName);
    // The file takes Info lines and above, while stderr takes only errors, so informational lines
    // reach the file alone.
    FLogAppender->Threshold = TLogLevel::Info;
    Logger.AddAppender(FLogAppender.get());
    return true;
}

bool TCmdLineProcessor::CheckParamNames() {
    // Each argument name is compared with every known name, ignoring letter case. All the unknown
    // names are gathered into one message: "logfle=x" against {"session", "logfile"} prints
    // "unknown parameter logfle (known: session logfile)".
    const std::vector<std::string> known = KnownParams();
    if (known.empty()) return true;
    std::string unknown;
    for (const auto& [name, value] : FParams.Entries())
        if (std::none_of(known.begin(), known.end(), [&](const std::string& k) { return SameText(k, name); }))
            unknown += (unknown.empty() ? "" : ", ") + name;
    if (unknown.empty()) return true;
    std::string list;
    for (const std::string& name : known) list += (list.empty() ? "" : " ") + name;
    std::cerr << "marrowgate: unknown parameter " << unknown << " (known: " << list << ")" << std::endl;
    Report(TRunOutcome::Usage);
    return false;
}

bool TCmdLineProcessor::Execute(const std::vector<std::string>& args) {
    // Reset so that a processor used for a second Execute does not inherit the last run's outcome.
    // With no arguments it stays Success.
    FOutcome = TRunOutcome::Success;
    if (args.empty()) return false;
    FParams = ParseCmdLineParams(args);
    // Unknown names fail before any log file is opened, and AttachLogFile runs only for runs that
    // log to a file.
    if (!CheckParamNames() || (LogsToFile() && !AttachLogFile())) return false;
    try {
        return Process();
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
}
