/*
 * Carries out the command-line modes: adding a cron task, writing a script for one session, and
 * running a workspace, a session or a SQL file. Process picks the mode from the parameters,
 * rejects wrong combinations as usage errors, logs on through the factories stored by
 * SetDBFactories, and dispatches. Logons use the command-line parameters when any parameter name
 * mentions a database or server, and otherwise the session file's SourceDB and TargetDB sections.
 * With parallel above 1, a workspace's sessions go to TParallelWorkspace; each runs in
 * RunBesideOthers on its own lane databases, logged on without prompting. Most failures are logged
 * rather than thrown, so one bad session does not stop the rest.
 */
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
#include "engine/ULaneDatabases.h"
#include "engine/UTerminalProgressOutputer.h"
#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UPasswordPrompt.h"
#include "platform/os/UTextUtil.h"
#include "platform/os/UWindowsTextFile.h"
#include "session/UConvertFactories.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"

namespace {

bool FileExists(const std::string& name) {
    std::error_code ec;
    // False for an empty name, a missing path or a folder. The error_code keeps failures from
    // throwing.
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// "quiet" set to anything but 0, false or no.
bool IsQuiet(const std::string& value) {
    // Case is ignored: "No" and empty are not quiet, while "yes" or "1" are.
    std::string v = LowerCase(value);
    return !v.empty() && v != "0" && v != "false" && v != "no";
}

std::string Absolute(const std::string& fileName) {
    // lexically_normal removes "." and ".." parts. Example: "./a/../s.ini" run in /home/u gives
    // /home/u/s.ini.
    return fileName.empty() ? fileName : std::filesystem::absolute(fileName).lexically_normal().string();
}

// "HH:MM" as the daily cron schedule; empty when it is no time of day.
std::string DailyAt(const std::string& time) {
    // Exactly two characters must follow the colon, and a trailing character makes sscanf return
    // 3. Example: "7:05" is accepted, while "07:5" fails the length test and "24:00" fails the
    // range.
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
    // The terminal is asked only when the environment gives no password.
    if (std::optional<std::string> password = EnvironmentPassword()) return *password;
    return PromptPassword("Password of " + settings.Username + " for " + settings.GetDBType() + ": ");
}

// "parallel": how many sessions of a workspace run at once, a whole number from 1 to 16; 0 for
// any other text.
int ParallelSessions(const std::string& value) {
    // Example: "4" gives 4, while "17" or "x" give 0.
    const int count = StrToIntDef(value, 0);
    return count >= 1 && count <= 16 ? count : 0;
}

bool SessionFileHasSection(const std::string& sessionFile, const std::string& section) {
    for (const std::string& name : TMyIniFile(sessionFile).ReadSections())
        if (SameText(name, section)) return true;
    return false;
}

// The logon asks at the terminal for what its settings and the environment do not give.
TDBLogon& Prompting(TDBLogon& logon) {
    // Returns the same logon, so a call can wrap GetLogon directly.
    logon.OnPasswordNeeded = AskPassword;
    logon.GetSSHConnection().OnPassphraseNeeded = [](const std::string& keyFile) {
        return PromptPassword("Passphrase of SSH key " + keyFile + ": ");
    };
    return logon;
}

// The logon takes a missing password from the environment only: a session run beside others
// cannot ask at the terminal.
TDBLogon& Unattended(TDBLogon& logon) {
    // An unset variable yields an empty password rather than a prompt.
    logon.OnPasswordNeeded = [](const TDBLogonOption&) { return EnvironmentPassword().value_or(""); };
    return logon;
}

}  // namespace

void TDBConvertCmdLineProcessor::SetDBFactories(TDBObjectFactory* source, TDBObjectFactory* dest,
                                                TDBConvertObjectFactory* sourceConvert,
                                                TDBConvertObjectFactory* destConvert) {
    // Source and dest may be the same factory; Logon, MakeScript and LogonSource test for that.
    FSourceFactory = source;
    FDestFactory = dest;
    FSourceConvertFactory = sourceConvert;
    FDestConvertFactory = destConvert;
}

std::vector<std::string> TDBConvertCmdLineProcessor::KnownParams() const {
    // Schedule mode accepts only these four parameters.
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
            "make_script",
            "parallel"};
}

bool TDBConvertCmdLineProcessor::LogsToFile() const {
    // Neither writing a script nor scheduling a task writes a log file.
    return !Params().Contains("make_script") && !Params().Contains("schedule");
}

bool TDBConvertCmdLineProcessor::UsageError(const std::string& message) {
    Logger.Error(message);
    // Always returns false, so callers can return its result directly.
    Report(TRunOutcome::Usage);
    return false;
}

bool TDBConvertCmdLineProcessor::Process() {
    if (Params().Contains("schedule")) return Schedule();
    FSessionFileName = ParamValue("session");
    FWorkspaceFileName = ParamValue("workspace");
    // The first non-empty one of source_sql, dest_sql and sql wins, and it sets the target. When
    // all are empty, FSqlTarget is left as "check".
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
    // A script describes exactly one session, so the other file modes and an empty file name are
    // refused.
    if (makeScript && (FSessionFileName.empty() || !FWorkspaceFileName.empty() || !FSqlFileName.empty() ||
                       ParamValue("make_script").empty()))
        return UsageError(
            "make_script=FILE writes the script of one session: give it with session=FILE only.");
    if (Params().Contains("parallel")) {
        if (FWorkspaceFileName.empty())
            return UsageError(
                "parallel=N runs the sessions of a workspace at once: give it with workspace=FILE.");
        // Example: parallel=0 or parallel=20 gives 0, which is refused.
        FParallel = ParallelSessions(ParamValue("parallel"));
        if (FParallel == 0)
            return UsageError("parallel: '" + ParamValue("parallel") +
                              "' is not a whole number from 1 to 16.");
    }
    // A session file that cannot be run is the mistake to report, not the logon it could not supply.
    std::unique_ptr<TIniFileScope> sessionFile;
    try {
        // The opened file is held until dispatch and released before MakeScript.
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
    // Returns true even when the mode logged failures; those are passed on through Report.
    return true;
}

bool TDBConvertCmdLineProcessor::HasLogonParams() const {
    for (const auto& [name, value] : Params().Entries())
        if (ContainsText(name, "database") || ContainsText(name, "server")) return true;
    return false;
}

bool TDBConvertCmdLineProcessor::LogonSource(TDBLogon& logon, const std::string& sessionFile, bool byParams,
                                             bool oneDatabase) {
    // Parameters win over the session file.
    if (byParams) return logon.LogonByParams(Params());
    if (SessionFileHasSection(sessionFile, "SourceDB")) return logon.LogonByIni(sessionFile, "SourceDB");
    // With one shared factory, a file giving only TargetDB still supplies the logon.
    if (oneDatabase && SessionFileHasSection(sessionFile, "TargetDB"))
        return logon.LogonByIni(sessionFile, "TargetDB");
    Logger.Error("Can not logon Source DB, no cmd params, no ini values.");
    return false;
}

bool TDBConvertCmdLineProcessor::LogonDest(TDBLogon& logon, const std::string& sessionFile, bool byParams) {
    if (byParams) return logon.LogonByParams(Params());
    // Without parameters the TargetDB section is required.
    if (SessionFileHasSection(sessionFile, "TargetDB")) return logon.LogonByIni(sessionFile, "TargetDB");
    Logger.Error("Can not logon Target DB, no cmd params, no ini values.");
    return false;
}

bool TDBConvertCmdLineProcessor::Logon() {
    bool byParams = HasLogonParams();
    // A script for one side needs only that side's logon.
    const bool scriptOnly = FWorkspaceFileName.empty() && FSessionFileName.empty();
    // Example: dest_sql alone skips the source logon, while sql= (target "check") needs both.
    const bool needSource = !scriptOnly || FSqlTarget != "dest";
    const bool needDest = !scriptOnly || FSqlTarget != "source";
    try {
        if (needSource && FSourceFactory &&
            !LogonSource(Prompting(FSourceFactory->GetLogon()), FSessionFileName, byParams,
                         FDestFactory == FSourceFactory))
            return false;
        if (needDest && FDestFactory && FDestFactory != FSourceFactory)
            return LogonDest(Prompting(FDestFactory->GetLogon()), FSessionFileName, byParams);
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
    std::vector<std::string> sessionFiles;
    // Each trimmed line that is neither empty nor starting with '#' names a session file, taken as
    // written.
    for (const std::string& line : SplitTextLines(ReadWindowsTextFile(FWorkspaceFileName))) {
        const std::string name = Trim(line);
        if (!name.empty() && name[0] != '#') sessionFiles.push_back(name);  // blank lines and comments
    }
    // parallel=1 runs the sequential loop below.
    if (FParallel > 1) {
        RunInParallel(sessionFiles);
        return;
    }
    for (const std::string& name : sessionFiles) {
        // Logon and RunSession read FSessionFileName, so each session sets it first; afterwards it
        // holds the last name.
        FSessionFileName = name;
        // A missing file skips the logon and goes on to RunSession, whose OpenToRun reports it.
        if (FLogonPerSession && FileExists(FSessionFileName) && !Logon()) {
            LogError("session file: " + FSessionFileName +
                     ": can not log on from its SourceDB and TargetDB sections.");
            continue;
        }
        // A session that fails in any way leaves the next ones to run.
        try {
            RunSession();
        } catch (const std::exception& e) {
            LogError(e.what());
        }
    }
}

bool TDBConvertCmdLineProcessor::Watched() const {
    // Progress needs stderr to be a terminal and quiet to be unset or false.
    return !IsQuiet(ParamValue("quiet")) && isatty(STDERR_FILENO);
}

std::unique_ptr<TIniFileScope> TDBConvertCmdLineProcessor::OpenToRun(
    const std::string& sessionFile, const TConvertSessionCmdHandler& handler) {
    std::unique_ptr<TIniFileScope> file;
    // Each failure here is logged, and null tells the caller to skip the session.
    try {
        file = OpenSessionFile(sessionFile);
    } catch (const EError& e) {
        LogError(e.what());
        return nullptr;
    }
    Logger.Info(sessionFile);
    // The file's name is logged before it is judged.
    if (!handler.IsSessionFile(sessionFile)) {
        LogError("invalid session file: " + sessionFile);
        return nullptr;
    }
    return file;
}

void TDBConvertCmdLineProcessor::SessionEnded(const std::string& sessionFile, TRunOutcome outcome) {
    // Only a non-success outcome is printed; every outcome reaches Report.
    if (outcome != TRunOutcome::Success)
        std::cerr << "marrowgate: session " + sessionFile + ": " +
                         (outcome == TRunOutcome::Partly ? "some rows were not converted"
                                                         : "an item failed") +
                         "\n"
                  << std::flush;
    Report(outcome);
}

void TDBConvertCmdLineProcessor::RunSession() {
    TConvertSessionCmdHandler handler(FSessionObjectFactory);
    std::unique_ptr<TIniFileScope> sessionFile = OpenToRun(FSessionFileName, handler);
    if (!sessionFile) return;
    // Progress is for a person watching: never into pipes, files or cron mail.
    if (Watched()) handler.SetProgressOutput(&std::cerr, TerminalWidth(STDERR_FILENO));
    // The loaded session runs with the processor's log file.
    SessionEnded(FSessionFileName, handler.Run(*handler.Load(FSessionFileName), LogFileName));
}

void TDBConvertCmdLineProcessor::RunInParallel(const std::vector<std::string>& sessionFiles) {
    // One progress line cannot show several sessions: a watcher is told of each end instead.
    const bool watched = Watched();
    auto run = [this](const std::string& sessionFile, const std::string& logFile,
                      TParallelWorkspace::TGate& gate) {
        return RunBesideOthers(sessionFile, logFile, gate);
    };
    // A missing outcome means the session failed before running and was logged already; only the
    // watcher line follows.
    auto ended = [&](int index, int endedSoFar, std::optional<TRunOutcome> outcome) {
        if (outcome) SessionEnded(sessionFiles[index], *outcome);
        if (watched)
            std::cerr << "marrowgate: session " + sessionFiles[index] + ": ended (" +
                             std::to_string(endedSoFar) + " of " + std::to_string(sessionFiles.size()) + ")\n"
                      << std::flush;
    };
    TParallelWorkspace(Logger, {&StdErrAppender()}).Run(sessionFiles, FParallel, LogFileName, run, ended);
}

std::optional<TRunOutcome> TDBConvertCmdLineProcessor::RunBesideOthers(const std::string& sessionFile,
                                                                       const std::string& logFile,
                                                                       TParallelWorkspace::TGate& gate) {
    try {
        std::unique_ptr<TLaneDatabases> databases;
        // The assignment inside the test keeps the lane from the session's own sections, and null
        // means that logon failed.
        if (FLogonPerSession && FileExists(sessionFile) && !(databases = LogonFromSections(sessionFile))) {
            LogError("session file: " + sessionFile +
                     ": can not log on from its SourceDB and TargetDB sections.");
            return std::nullopt;
        }
        TConvertSessionCmdHandler handler(FSessionObjectFactory);
        std::unique_ptr<TIniFileScope> file = OpenToRun(sessionFile, handler);
        if (!file) return std::nullopt;
        // Without its own logon, the session uses a lane over the published factories.
        if (!databases) databases = std::make_unique<TLaneDatabases>(ConvertFactories());
        // Held for the rest of the call, so it spans both Load and Run.
        TThreadConvertFactories own(databases->Objects());
        std::unique_ptr<TConvertSession> session = handler.Load(sessionFile);
        // Bad files are named after the source: two sessions rejecting rows into one would mix them.
        std::optional<std::vector<std::string>> shared = session->DestTables();
        if (shared)
            for (const std::string& badFile : session->BadFiles()) shared->push_back("bad file " + badFile);
        // The gate is given the tables and bad files this session writes; they are absent when
        // DestTables gives none.
        gate.WaitForShared(shared);
        return handler.Run(*session, logFile);
    } catch (const std::exception& e) {
        LogError(e.what());
        return std::nullopt;
    }
}

std::unique_ptr<TLaneDatabases> TDBConvertCmdLineProcessor::LogonFromSections(
    const std::string& sessionFile) {
    const TAppObjects& published = ConvertFactories();
    const bool oneDatabase = published.DestFactory == published.SourceFactory;
    // Each session gets fresh factories copied from the published ones. A shared factory gets no
    // separate dest.
    std::unique_ptr<TDBObjectFactory> source = TLaneDatabases::NewFactory(*published.SourceFactory);
    std::unique_ptr<TDBObjectFactory> dest =
        oneDatabase ? nullptr : TLaneDatabases::NewFactory(*published.DestFactory);
    try {
        // Only the sections are used, and passwords come from the environment, never a prompt.
        if (!LogonSource(Unattended(source->GetLogon()), sessionFile, false, oneDatabase)) return nullptr;
        if (dest && !LogonDest(Unattended(dest->GetLogon()), sessionFile, false)) return nullptr;
    } catch (const std::exception& e) {
        Logger.Error(e.what());
        return nullptr;
    }
    // The lane takes over both new factories.
    return std::make_unique<TLaneDatabases>(published, std::move(source), std::move(dest));
}

TDBObjectFactory* TDBConvertCmdLineProcessor::SqlTargetFactory() const {
    if (FSqlTarget == "source") return FSourceFactory;
    if (FSqlTarget == "dest") return FDestFactory;
    // "check" uses the source side when there is one, and otherwise the dest.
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
        // The SQL is logged with its passwords masked.
        Logger.Info(MaskSqlPasswords(sql));
        executor.Execute(sql);
    } catch (const std::exception& e) {
        // The database's message may quote the statement near a password.
        LogError("exception: " + MaskSqlPasswordValues(e.what(), sql));
    }
    // Logged even after a failure.
    Logger.Info("end execute sql.");
}

void TDBConvertCmdLineProcessor::MakeScript() {
    TLogonBatchOptions options;
    // One shared factory fills only SourceLogon.
    if (FSourceFactory) options.SourceLogon = &FSourceFactory->GetLogon().GetLogonOption();
    if (FDestFactory && FDestFactory != FSourceFactory)
        options.DestLogon = &FDestFactory->GetLogon().GetLogonOption();
    // cron starts the script in the home folder: it names every file by its full path.
    options.PrefillFor(Absolute(FSessionFileName));
    options.BatchFile = ParamValue("make_script");
    // The log file path is made absolute, like the session path.
    if (!ParamValue("logfile").empty()) options.LogFile = Absolute(ParamValue("logfile"));
    // A failed check logs LastError and writes no file.
    if (!options.Validate()) {
        LogError(options.LastError);
        return;
    }
    options.WriteBatchFile();
    std::cout << "File " << options.BatchFile << " Created." << std::endl;
}

bool TDBConvertCmdLineProcessor::Schedule() {
    const std::string script = ParamValue("schedule"), at = ParamValue("at"), cron = ParamValue("cron");
    // The test is true when both at and cron are given or neither is, and exactly one is needed.
    if (script.empty() || at.empty() == cron.empty())
        return UsageError(
            "schedule=FILE takes at=HH:MM or cron=\"MINUTE HOUR DAY MONTH WEEKDAY\", and task=NAME.");
    // at becomes a daily schedule; a time that does not parse gives empty and is refused below.
    const std::string schedule = cron.empty() ? DailyAt(at) : cron;
    if (schedule.empty()) return UsageError("at: '" + at + "' is not a time of day HH:MM.");
    // Both a cron text and DailyAt's result must pass the check.
    if (std::string problem = TCronExpression::Check(schedule); !problem.empty())
        return UsageError("cron: " + problem);
    if (!FileExists(script)) {
        LogError("schedule: script file " + script + " not exists.");
        return false;
    }
    const std::string file = Absolute(script);
    std::string task = ParamValue("task");
    // Example: /home/u/night.sh is named "night".
    if (task.empty()) task = std::filesystem::path(file).stem().string();
    // Errors from crontab or Add, such as a name already taken, are not caught here and leave the
    // crontab unchanged.
    TCrontabCommand().Change([&](TCronTable& table) { table.Add(task, schedule, file); });
    std::cout << "Task " << task << " scheduled: " << schedule << " " << file << std::endl;
    return true;
}
