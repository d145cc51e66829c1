#pragma once
// TApp: base of the application object chain. Decides between command-line and window mode, owns
// the window-mode error logs and knows the application's name and the system description.
#include <memory>
#include <string>
#include <vector>

class TFileLogAppender;
class TMemoryLogAppender;

// What every run starts with, before the class registrations: the diagnostic log, registry write
// failures logged, config.ini and the launch setting read.
void StartLogAndSettings();
// The process arguments without the program name, as main received them. Copies them, then
// overwrites the values of password arguments in argv itself with "*", so ps no longer shows them,
// and warns on stderr for each password given there.
void SetProcessArguments(int argc, char** argv);
const std::vector<std::string>& ProcessArguments();
// The full path of the running executable.
std::string ExecutablePath();
// The file name without folder, the first ".exe" (exactly in that case) removed.
std::string AppNameFromPath(const std::string& path);
// "%s (Version %d.%d, Build %d, %s)", with " Service Pack %d" after the name when one is given.
std::string FormatOSDescription(const std::string& name, int major, int minor, int build, int servicePack,
                                const std::string& edition);

class TApp {
  public:
    // Fails with the abort error when an application object exists already; publishes this one.
    TApp();
    virtual ~TApp();
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;

    // The process-wide application object; fails with "TApp not create." when there is none.
    static TApp& Instance();
    static bool Exists();
    // Runs the command line when the process has any argument, else the window mode; returns the
    // process exit status.
    virtual int Run();
    // The exit status of the command-line run; nothing to do here.
    virtual int RunCmdLine() { return 0; }
    virtual int RunGUI() = 0;
    virtual std::string GetSystemInfo();
    // Logs an unhandled error and shows it in window mode, then clears the pending-error log.
    void HandleException(const std::string& message);

    const std::string& AppName() const { return FAppName; }
    bool WindowMode() const { return FWindowMode; }

  protected:
    // The error report when one is set (window mode); one line on stderr otherwise.
    virtual void ShowError(const std::string& message);

  private:
    void StartLog();
    void StopLog();

    bool FWindowMode = false;
    std::unique_ptr<TFileLogAppender> FLogAppender;      // window mode only
    std::unique_ptr<TMemoryLogAppender> FPendingErrors;  // window mode only
    std::string FAppName;
};
