#include "cmdline/UDBConvertCmdLineProcessor.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "base/ULogger.h"
#include "cmdline/UBatchOptions.h"
#include "cmdline/UConvertSessionCmdHandler.h"
#include "cmdline/UCronExpression.h"
#include "cmdline/UCronTable.h"
#include "cmdline/UCrontabCommand.h"
#include "cmdline/USqlPasswordMask.h"
#include "db/UDBObjectFactory.h"
#include "engine/UTerminalProgressOutputer.h"
#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UPasswordPrompt.h"
#include "platform/os/UTextUtil.h"
#include "platform/os/UWindowsTextFile.h"
#include "session/UConvertSessionObjectFactory.h"

namespace {

bool FileExists(const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// "quiet" set to anything but 0, false or no.
bool IsQuiet(const std::string& value) {
    std::string v = LowerCase(value);
    return !v.empty() && v != "0" && v != "false" && v != "no";
}

std::string Absolute(const std::string& fileName) {
    return fileName.empty() ? fileName : std::filesystem::absolute(fileName).lexically_normal().string();
}

// "HH:MM" as the daily cron schedule; empty when it is no time of day.
std::string DailyAt(const std::string& time) {
    int hour = -1, minute = -1;
    char end = 0;
    const size_t colon = time.find(':');
    if (colon == std::string::npos || time.size() != colon + 3 ||
        std::sscanf(time.c_str(), "%2d:%2d%c", &hour, &minute, &end) != 2 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59)
        return "";
    return TCronExpression::For(TScheduleKind::Daily, hour, minute);
}

// The password of a logon given none: MARROWGATE_PASSWORD, else asked at the terminal.
std::string AskPassword(const TDBLogonOption& settings) {
    if (std::optional<std::string> password = EnvironmentPassword()) return *password;
    return PromptPassword("Password of " + settings.Username + " for " + settings.GetDBType() + ": ");
}

// The logon asks at the terminal for what its settings and the environment do not give.
TDBLogon& Prompting(TDBLogon& logon) {
    logon.OnPasswordNeeded = AskPassword;
    logon.GetSSHConnection().OnPassphraseNeeded = [](const std::string& keyFile) {
        return PromptPassword("Passphrase of SSH key " + keyFile + ": ");
    };
    return logon;
}

}  // namespace

void TDBConvertCmdLineProcessor::SetDBFactories(TDBObjectFactory* source, TDBObjectFactory* dest,
                                                TDBConvertObjectFactory* sourceConvert,
                                                TDBConvertObjectFactory* destConvert) {
    FSourceFactory = source;
    FDestFactory = dest;
    FSourceConvertFactory = sourceConvert;
    FDestConvertFactory = destConvert;
}

std::vector<std::string> TDBConvertCmdLineProcessor::KnownParams() const {
    if (Params().Contains("schedule")) return {"schedule", "at", "cron", "task"};
    return {"session",
            "workspace",
            "source_sql",
            "dest_sql",
            "sql",
            "logfile",
            "quiet",
            "access_username",
            "access_password",
            "access_database",
            "access_unicode",
            "access_read_damaged",
            "db2_username",
            "db2_password",
            "db2_server",
            "db2_protocol",
            "db2_hostname",
            "db2_port",
            "db2_unicode",
            "username",
            "password",
            "database",
            "server",
            "protocol",
            "hostname",
            "port",
            "make_script"};
}

bool TDBConvertCmdLineProcessor::LogsToFile() const {
    return !Params().Contains("make_script") && !Params().Contains("schedule");
}

bool TDBConvertCmdLineProcessor::UsageError(const std::string& message) {
    Logger.Error(message);
    Report(TRunOutcome::Usage);
    return false;
}

bool TDBConvertCmdLineProcessor::Process() {
    if (Params().Contains("schedule")) return Schedule();
    FSessionFileName = ParamValue("session");
    FWorkspaceFileName = ParamValue("workspace");
    static const char* const sqlParams[][2] = {
        {"source_sql", "source"}, {"dest_sql", "dest"}, {"sql", "check"}};
    for (const auto& [name, target] : sqlParams) {
        FSqlFileName = ParamValue(name);
        FSqlTarget = target;
        if (!FSqlFileName.empty()) break;
    }
    const bool makeScript = Params().Contains("make_script");
    if (FWorkspaceFileName.empty() && FSessionFileName.empty() && FSqlFileName.empty())
        // Nothing to run: logging on would only hide the mistake.
        return UsageError("nothing to run: give session, workspace, source_sql, dest_sql or sql.");
    if (makeScript && (FSessionFileName.empty() || !FWorkspaceFileName.empty() || !FSqlFileName.empty() ||
                       ParamValue("make_script").empty()))
        return UsageError(
            "make_script=FILE writes the script of one session: give it with session=FILE only.");
    // A session file that cannot be run is the mistake to report, not the logon it could not supply.
    std::unique_ptr<TIniFileScope> sessionFile;
    try {
        if (!FSessionFileName.empty()) sessionFile = OpenSessionFile(FSessionFileName);
    } catch (const EError& e) {
        LogError(e.what());
        return false;
    }
    // Without logon parameters each session of a workspace logs on from its own sections.
    FLogonPerSession = !FWorkspaceFileName.empty() && !HasLogonParams();
    if (!FLogonPerSession && !Logon()) {
        Report(TRunOutcome::Failed);
        return false;
    }
    if (makeScript) {
        sessionFile.reset();  // the script's logons are written into it
        MakeScript();
    } else if (!FWorkspaceFileName.empty())
        RunWorkspace();
    else if (!FSessionFileName.empty())
        RunSession();
    else
        RunSqlFile();
    return true;
}

bool TDBConvertCmdLineProcessor::HasLogonParams() const {
    for (const auto& [name, value] : Params().Entries())
        if (ContainsText(name, "database") || ContainsText(name, "server")) return true;
    return false;
}

bool TDBConvertCmdLineProcessor::SessionFileHasSection(const std::string& section) const {
    for (const std::string& name : TMyIniFile(FSessionFileName).ReadSections())
        if (SameText(name, section)) return true;
    return false;
}

bool TDBConvertCmdLineProcessor::LogonSource(bool byParams) {
    TDBLogon& logon = Prompting(FSourceFactory->GetLogon());
    if (byParams) return logon.LogonByParams(Params());
    if (SessionFileHasSection("SourceDB")) return logon.LogonByIni(FSessionFileName, "SourceDB");
    if (FDestFactory == FSourceFactory && SessionFileHasSection("TargetDB"))
        return logon.LogonByIni(FSessionFileName, "TargetDB");
    Logger.Error("Can not logon Source DB, no cmd params, no ini values.");
    return false;
}

bool TDBConvertCmdLineProcessor::LogonDest(bool byParams) {
    TDBLogon& logon = Prompting(FDestFactory->GetLogon());
    if (byParams) return logon.LogonByParams(Params());
    if (SessionFileHasSection("TargetDB")) return logon.LogonByIni(FSessionFileName, "TargetDB");
    Logger.Error("Can not logon Target DB, no cmd params, no ini values.");
    return false;
}

bool TDBConvertCmdLineProcessor::Logon() {
    bool byParams = HasLogonParams();
    // A script for one side needs only that side's logon.
    const bool scriptOnly = FWorkspaceFileName.empty() && FSessionFileName.empty();
    const bool needSource = !scriptOnly || FSqlTarget != "dest";
    const bool needDest = !scriptOnly || FSqlTarget != "source";
    try {
        if (needSource && FSourceFactory && !LogonSource(byParams)) return false;
        if (needDest && FDestFactory && FDestFactory != FSourceFactory) return LogonDest(byParams);
        return true;
    } catch (const std::exception& e) {
        Logger.Error(e.what());
        return false;
    }
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
    if (!FileExists(FWorkspaceFileName)) {
        LogError("workspace file: " + FWorkspaceFileName + " not exists.");
        return;
    }
    Logger.Info(FWorkspaceFileName);
    for (const std::string& line : SplitTextLines(ReadWindowsTextFile(FWorkspaceFileName))) {
        const std::string name = Trim(line);
        if (name.empty() || name[0] == '#') continue;  // blank lines and comments
        FSessionFileName = name;
        if (FLogonPerSession && FileExists(FSessionFileName) && !Logon()) {
            LogError("session file: " + FSessionFileName +
                     ": can not log on from its SourceDB and TargetDB sections.");
            continue;
        }
        RunSession();
    }
}

void TDBConvertCmdLineProcessor::RunSession() {
    std::unique_ptr<TIniFileScope> sessionFile;
    try {
        sessionFile = OpenSessionFile(FSessionFileName);
    } catch (const EError& e) {
        LogError(e.what());
        return;
    }
    Logger.Info(FSessionFileName);
    TConvertSessionCmdHandler handler(FSessionObjectFactory);
    // Progress is for a person watching: never into pipes, files or cron mail.
    if (!IsQuiet(ParamValue("quiet")) && isatty(STDERR_FILENO))
        handler.SetProgressOutput(&std::cerr, TerminalWidth(STDERR_FILENO));
    if (!handler.IsSessionFile(FSessionFileName)) {
        LogError("invalid session file: " + FSessionFileName);
        return;
    }
    TRunOutcome outcome = handler.Run(FSessionFileName, LogFileName);
    if (outcome != TRunOutcome::Success)
        std::cerr << "marrowgate: session " << FSessionFileName << ": "
                  << (outcome == TRunOutcome::Partly ? "some rows were not converted" : "an item failed")
                  << std::endl;
    Report(outcome);
}

TDBObjectFactory* TDBConvertCmdLineProcessor::SqlTargetFactory() const {
    if (FSqlTarget == "source") return FSourceFactory;
    if (FSqlTarget == "dest") return FDestFactory;
    return FSourceFactory ? FSourceFactory : FDestFactory;
}

void TDBConvertCmdLineProcessor::RunSqlFile() {
    TDBObjectFactory* target = SqlTargetFactory();
    if (!target) {
        LogError("can not execute sql file, check your parameter sql/source_sql/dest_sql.");
        return;
    }
    Logger.Info("start execute sql.");
    TUniSqlExecutor executor;
    std::string sql;
    try {
        executor.SetConnection(&target->GetConnection());
        sql = ReadWindowsTextFile(FSqlFileName);
        Logger.Info(MaskSqlPasswords(sql));
        executor.Execute(sql);
    } catch (const std::exception& e) {
        // The database's message may quote the statement near a password.
        LogError("exception: " + MaskSqlPasswordValues(e.what(), sql));
    }
    Logger.Info("end execute sql.");
}

void TDBConvertCmdLineProcessor::MakeScript() {
    TLogonBatchOptions options;
    if (FSourceFactory) options.SourceLogon = &FSourceFactory->GetLogon().GetLogonOption();
    if (FDestFactory && FDestFactory != FSourceFactory)
        options.DestLogon = &FDestFactory->GetLogon().GetLogonOption();
    // cron starts the script in the home folder: it names every file by its full path.
    options.PrefillFor(Absolute(FSessionFileName));
    options.BatchFile = ParamValue("make_script");
    if (!ParamValue("logfile").empty()) options.LogFile = Absolute(ParamValue("logfile"));
    if (!options.Validate()) {
        LogError(options.LastError);
        return;
    }
    options.WriteBatchFile();
    std::cout << "File " << options.BatchFile << " Created." << std::endl;
}

bool TDBConvertCmdLineProcessor::Schedule() {
    const std::string script = ParamValue("schedule"), at = ParamValue("at"), cron = ParamValue("cron");
    if (script.empty() || at.empty() == cron.empty())
        return UsageError(
            "schedule=FILE takes at=HH:MM or cron=\"MINUTE HOUR DAY MONTH WEEKDAY\", and task=NAME.");
    const std::string schedule = cron.empty() ? DailyAt(at) : cron;
    if (schedule.empty()) return UsageError("at: '" + at + "' is not a time of day HH:MM.");
    if (std::string problem = TCronExpression::Check(schedule); !problem.empty())
        return UsageError("cron: " + problem);
    if (!FileExists(script)) {
        LogError("schedule: script file " + script + " not exists.");
        return false;
    }
    const std::string file = Absolute(script);
    std::string task = ParamValue("task");
    if (task.empty()) task = std::filesystem::path(file).stem().string();
    TCrontabCommand().Change([&](TCronTable& table) { table.Add(task, schedule, file); });
    std::cout << "Task " << task << " scheduled: " << schedule << " " << file << std::endl;
    return true;
}
