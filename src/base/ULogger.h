#pragma once
// Named loggers ("Global", "cmdline"), the logger registry, log file lines and the pending-error log.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ULogAppender.h"

class TMemoryLogAppender;

class TLogger {
  public:
    // The logger does not own its appenders; whoever attaches one detaches and frees it.
    void AddAppender(TLogAppender* appender);
    void RemoveAppender(TLogAppender* appender);
    void Log(TLogLevel level, const std::string& text);
    void Error(const std::string& text) { Log(TLogLevel::Error, text); }
    void Info(const std::string& text) { Log(TLogLevel::Info, text); }
    void Debug(const std::string& text) { Log(TLogLevel::Debug, text); }

  private:
    std::vector<TLogAppender*> FAppenders;
};

// While it lives, lines the creating thread logs on `logger` go to `appenders` (not owned) instead
// of the logger's own: a session run beside others keeps its lines apart. Scopes nest; a thread
// started meanwhile takes the redirects on with TInheritedLogRedirects.
class TThreadLogRedirect {
  public:
    TThreadLogRedirect(TLogger& logger, std::vector<TLogAppender*> appenders);
    ~TThreadLogRedirect();
    TThreadLogRedirect(const TThreadLogRedirect&) = delete;
    TThreadLogRedirect& operator=(const TThreadLogRedirect&) = delete;

    // The innermost redirect of the calling thread (none: nullptr).
    static const TThreadLogRedirect* Current();
    // The appenders the calling thread's lines on `logger` go to instead; nullptr when they are not
    // redirected.
    static const std::vector<TLogAppender*>* For(const TLogger& logger);

  private:
    friend class TInheritedLogRedirects;
    const TLogger& FLogger;
    std::vector<TLogAppender*> FAppenders;
    const TThreadLogRedirect* FOuter;
};

// While it lives, the calling thread's lines are redirected as those of the thread that read
// `redirects` (TThreadLogRedirect::Current()) were then; they must outlive this scope.
class TInheritedLogRedirects {
  public:
    explicit TInheritedLogRedirects(const TThreadLogRedirect* redirects);
    ~TInheritedLogRedirects();
    TInheritedLogRedirects(const TInheritedLogRedirects&) = delete;
    TInheritedLogRedirects& operator=(const TInheritedLogRedirects&) = delete;

  private:
    const TThreadLogRedirect* FOuter;
};

// The process-wide logger registry; names compare case-insensitively.
class TLog {
  public:
    static TLogger& GetLogger(const std::string& name);
    static TLogger& GetLogger() { return GetLogger("Global"); }
};

// "yyyy-mm-dd hh:mm:ss:zzz" of the current local time, ":" being the locale's time separator.
std::string LogTimeStamp();
// Appends "[" + time stamp + "] " + text and a line end to the file, creating it; raises when it
// cannot. Line ends, also those inside the text, are LF, or CR LF for Windows readers
// (WindowsLogFiles). An empty file name writes nothing.
void AppendLogLine(const std::string& fileName, const std::string& text);
// Appends the lines AppendLogLine wrote into `linesFile` (when it exists) to the file, as they are;
// raises when it cannot. An empty file name writes nothing.
void AppendLogFile(const std::string& fileName, const std::string& linesFile);
// Empty when the file can be written (creating it when missing, with one empty line for Windows
// readers, leaving an existing file's content intact); the error message otherwise.
std::string CheckFileWritable(const std::string& fileName);

// The diagnostic memory log (threshold debug, 524288 characters) attached to "Global" at start-up.
void StartDiagnosticLog();
TMemoryLogAppender* DiagnosticLog();

// The pending-error log of a window-mode run: errors logged since the last check.
void SetPendingErrorLog(TMemoryLogAppender* log);
bool HasPendingErrors();
void ClearPendingErrors();
// Hands the message to the error report when errors are pending, then clears them.
void ReportPendingErrors(const std::string& message);
// Hands the message and the diagnostic log to the error report; false when none is set.
bool ShowErrorReport(const std::string& message);
// Where ReportPendingErrors sends its message (the error report of window mode).
void SetErrorReportHandler(std::function<void(const std::string& message, const std::string& log)> handler);
