#include "base/UApp.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>

#include "base/UAppObjects.h"
#include "base/UFileLogAppender.h"
#include "base/ULogger.h"
#include "base/UMemoryLogAppender.h"
#include "base/USettings.h"
#include "platform/os/UErrors.h"
#include "platform/os/UFolders.h"
#include "platform/os/ULocaleSettings.h"
#include "platform/os/URegistry.h"
#include "platform/os/UTextUtil.h"

namespace {

TApp* GApp = nullptr;

std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}

std::string& ProgramArgument() {
    static std::string name;
    return name;
}

// The name the system gives the language of the default locale ("English"); empty when unknown.
std::string SystemLanguageName() {
    locale_t locale = ::newlocale(LC_ALL_MASK, "", nullptr);
    if (!locale) return "";
    std::string name = ::nl_langinfo_l(_NL_IDENTIFICATION_LANGUAGE, locale);
    ::freelocale(locale);
    return name;
}

std::string OSDescription() {
    utsname info{};
    ::uname(&info);
    int major = 0, minor = 0, build = 0;
    std::sscanf(info.release, "%d.%d.%d", &major, &minor, &build);
    return FormatOSDescription(info.sysname, major, minor, build, 0,
                               sizeof(void*) == 8 ? "64-bit Edition" : "32-bit Edition");
}

// A name=value argument whose name ends in "password" (db2_password, access_password, password).
bool IsPasswordArgument(const std::string& argument) {
    size_t eq = argument.find('=');
    return eq != std::string::npos && EndsWith(LowerCase(Trim(argument.substr(0, eq))), "password");
}

}  // namespace

void StartLogAndSettings() {
    StartDiagnosticLog();
    SetRegistryWriteFailureHandler([](const std::string& message) { TLog::GetLogger().Error(message); });
    LoadConfigValues();
    LoadLaunchSetting();
}

void SetProcessArguments(int argc, char** argv) {
    ProgramArgument() = argc > 0 ? argv[0] : "";
    Arguments().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Other users' ps shows the arguments for as long as the program runs, and a shell's history keeps them.
    for (int i = 1; i < argc; ++i) {
        if (!IsPasswordArgument(argv[i])) continue;
        char* value = std::strchr(argv[i], '=') + 1;
        if (*value)
            std::cerr << "warning: a password on the command line can be seen by other users; set "
                         "MARROWGATE_PASSWORD instead.\n";
        std::memset(value, '*', std::strlen(value));
    }
}

const std::vector<std::string>& ProcessArguments() {
    return Arguments();
}

std::string ExecutablePath() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : ProgramArgument();
}

std::string AppNameFromPath(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    size_t exe = name.find(".exe");
    if (exe != std::string::npos) name.erase(exe, 4);
    return name;
}

std::string FormatOSDescription(const std::string& name, int major, int minor, int build, int servicePack,
                                const std::string& edition) {
    char buffer[512];
    if (servicePack > 0)
        std::snprintf(buffer, sizeof buffer, "%s Service Pack %d (Version %d.%d, Build %d, %s)", name.c_str(),
                      servicePack, major, minor, build, edition.c_str());
    else
        std::snprintf(buffer, sizeof buffer, "%s (Version %d.%d, Build %d, %s)", name.c_str(), major, minor,
                      build, edition.c_str());
    return buffer;
}

TApp::TApp() {
    // A second application object is never built.
    if (GApp) throw EAbort();
    FAppName = AppNameFromPath(ExecutablePath());
    GApp = this;
}

TApp::~TApp() {
    StopLog();
    if (GApp == this) GApp = nullptr;
    AppObjects().GUIRunning = false;
}

TApp& TApp::Instance() {
    if (!GApp) throw EError("TApp not create.");
    return *GApp;
}

bool TApp::Exists() {
    return GApp != nullptr;
}

int TApp::Run() {
    TLog::GetLogger().Debug("Start " + FAppName);
    if (!ProcessArguments().empty()) {
        try {
            return RunCmdLine();
        } catch (const std::exception& e) {
            TLog::GetLogger().Debug(e.what());
            std::cerr << FAppName << ": " << e.what() << std::endl;
            return 1;
        }
    }
    FWindowMode = true;
    AppObjects().GUIRunning = true;
    StartLog();
    int status = RunGUI();
    StopLog();
    return status;
}

std::string TApp::GetSystemInfo() {
    std::string language = SystemLanguageName();
    return OSDescription() + "\r\nSystem Language: " + (language.empty() ? "Unknown" : language) +
           "\r\nSystem Decimal Separator: " + FormatSettings().DecimalSeparator;
}

void TApp::HandleException(const std::string& message) {
    TLog::GetLogger().Error(message);
    if (FWindowMode) ShowError(message);
    ClearPendingErrors();
}

void TApp::ShowError(const std::string& message) {
    if (ShowErrorReport(message)) return;
    std::cerr << FAppName << ": " << message << std::endl;
}

void TApp::StartLog() {
    FLogAppender = std::make_unique<TFileLogAppender>(GetAppDataFolder(FAppName) + "exception.log");
    FLogAppender->Threshold = TLogLevel::Error;
    FPendingErrors = std::make_unique<TMemoryLogAppender>(1024);
    FPendingErrors->Threshold = TLogLevel::Error;
    TLog::GetLogger().AddAppender(FLogAppender.get());
    TLog::GetLogger().AddAppender(FPendingErrors.get());
    SetPendingErrorLog(FPendingErrors.get());
}

void TApp::StopLog() {
    if (!FLogAppender) return;
    SetPendingErrorLog(nullptr);
    TLog::GetLogger().RemoveAppender(FLogAppender.get());
    TLog::GetLogger().RemoveAppender(FPendingErrors.get());
    FLogAppender.reset();
    FPendingErrors.reset();
}
