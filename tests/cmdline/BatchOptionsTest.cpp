/*
 * Tests the options behind a logon batch script. They cover deriving the log and script names from
 * a session file, the order of validation messages, and masking passwords in parameter text. They
 * also cover writing an sh script and rewriting the session file with the logons. The later tests
 * point ProgramFile at a small sh script that prints its arguments or environment, then run the
 * written script to see exactly what the program would receive. An inotify watch on the folder
 * records how the session file gets replaced.
 */
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "TestSupport.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "db/access/UAccessDBLogonOption.h"
#include "db/db2/UDB2DBLogonOption.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"

namespace {

// Returns only the permission bits. The stat result is not checked, so a file that cannot be
// stat'ed gives 0 from the zeroed struct.
unsigned ModeOf(const std::string& fileName) {
    struct stat st {};
    ::stat(fileName.c_str(), &st);
    return st.st_mode & 0777;
}

}  // namespace

TEST(BatchOptionsTest, PrefillReplacesTheExtension) {
    struct Case {
        const char* session;
        const char* log;
        const char* batch;
    } cases[] = {
        {"/jobs/daily.uld", "/jobs/daily.log", "/jobs/daily.sh"},
        {"/jobs/daily", "/jobs/daily", "/jobs/daily"},  // nothing to replace: Validate refuses it
        {"/x.uld.d/daily.uld", "/x.uld.d/daily.log", "/x.uld.d/daily.sh"},
    };
    // PrefillFor swaps the session file's own extension for ".log" and ".sh". A ".uld" inside a
    // folder name stays, and a name with no extension gives three equal names.
    for (const Case& c : cases) {
        TLogonBatchOptions options;
        options.PrefillFor(c.session);
        EXPECT_EQ(options.LogFile, c.log);
        EXPECT_EQ(options.BatchFile, c.batch);
    }
}

// The rows follow the order Validate checks in: empty names, then line breaks, then paths compared
// after resolving. So "/tmp/x/../a.uld" matches "/tmp/a.uld" and "./a.uld" matches "a.uld". Log
// against session comes first, batch against session next, and log against batch last.
TEST(BatchOptionsTest, ValidateMessages) {
    struct Case {
        const char* session;
        const char* log;
        const char* batch;
        const char* error;
    } cases[] = {
        {"", "a.log", "a.bat", "Please enter sessoin file name."},
        {"a.uld", "", "a.bat", "Please enter log file name."},
        {"a.uld", "a.log", "", "Please enter batch file name."},
        {"a.uld", "a\n.log", "a.bat", "File names must not hold line breaks."},
        {"/tmp/a.uld", "/tmp/x/../a.uld", "/tmp/a.bat", "The log file must differ from the session file."},
        {"a", "a", "a", "The log file must differ from the session file."},
        {"a.uld", "a.log", "./a.uld", "The batch file must differ from the session file."},
        {"a.uld", "a.sh", "a.sh", "The log file must differ from the batch file."},
        {"a.uld", "a.log", "a.bat", ""},
    };
    for (const Case& c : cases) {
        TLogonBatchOptions options;
        options.SessionFile = c.session;
        options.LogFile = c.log;
        options.BatchFile = c.batch;
        // Validate returns true exactly when it leaves LastError empty.
        EXPECT_EQ(options.Validate(), std::string(c.error).empty()) << c.error;
        EXPECT_EQ(options.LastError, c.error);
    }
}

TEST(BatchOptionsTest, InvalidLogonSettingsComeFirst) {
    TDB2DBLogonOption db2;  // no host name
    // A DB2 logon without a host name fails its own check; its message is kept to compare with the
    // batch options' message.
    db2.Validate();
    std::string expected = db2.LastError;
    ASSERT_FALSE(expected.empty());
    TLogonBatchOptions options;
    options.PrefillFor("a.uld");
    options.DestLogon = &db2;
    // The file names are all valid here, so the failure and its text can only come from the
    // destination logon's own check, which runs before the file checks.
    EXPECT_FALSE(options.Validate());
    EXPECT_EQ(options.LastError, expected);
}

TEST(BatchOptionsTest, ParamsTextShowsNoPassword) {
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {R"( access_password="s3cret" access_database="/a.mdb")",
         R"( access_password="******" access_database="/a.mdb")"},
        {R"( db2_password="")", R"( db2_password="******")"},  // an empty password looks the same
        {R"( db2_username="bob")", R"( db2_username="bob")"},
    };
    // Every quoted *_password value becomes six stars whatever its length, an empty one included,
    // so the masked text does not show whether a password exists; other keys pass through
    // unchanged.
    for (const Case& c : cases) EXPECT_EQ(MaskParamsPassword(c.text), c.shown);
    TAccessDBLogonOption access;
    access.Password = "hidden";
    // KindText gives the provider's name with the role in parentheses, and an empty text when
    // there is no logon.
    EXPECT_EQ(TLogonBatchFileCreator::ParamsText(&access).find("hidden"), std::string::npos);
    EXPECT_EQ(TLogonBatchFileCreator::KindText(&access, "Source"), "Access (Source DB)");
    EXPECT_EQ(TLogonBatchFileCreator::KindText(nullptr, "Target"), "");
}

// The script hands every value to the program as one argument, whatever the shell would make of it.
TEST(BatchOptionsTest, ScriptQuotesEveryValueForTheShell) {
    TTempDir dir;
    // The file name holds $( ), backticks, double quotes, a single quote and non-ASCII bytes, each
    // of which a shell would treat specially if it were left unquoted.
    std::string weird = dir.File("my $(touch PWNED) `touch PWNED2` \"q\" it's caf\xC3\xA9");
    std::string echoArgs = dir.File("echo args");
    // The helper prints each argument it receives on its own line, so its output shows how the
    // shell split the script's command.
    WriteFileText(echoArgs, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n");
    ::chmod(echoArgs.c_str(), 0755);

    TAccessDBLogonOption access;
    access.Database = dir.File("src.mdb");
    WriteFileText(access.Database, "");
    access.Password = "pw";
    access.SavePassword = true;
    TLogonBatchFileCreator creator;
    creator.SetLogonOptions(&access, nullptr);
    // NewOptions prefills the log and script names from the session name, as PrefillFor does.
    auto options = creator.NewOptions(weird + ".uld");
    options->ProgramFile = echoArgs;
    WriteFileText(options->SessionFile, "[Load]\r\nSourceType=Table\r\n");
    ASSERT_TRUE(options->Validate()) << options->LastError;
    options->WriteBatchFile();

    std::string script = ReadFileText(options->BatchFile);
    // The script starts with the sh line and then the single-quoted program path.
    EXPECT_TRUE(StartsWith(script, "#!/bin/sh\n'"));
    EXPECT_EQ(script.find('\r'), std::string::npos);
    // The script is executable for everyone, while the session file, which now holds logons, is
    // readable by its owner only.
    EXPECT_EQ(ModeOf(options->BatchFile), 0755u);
    EXPECT_EQ(ModeOf(options->SessionFile), 0600u);  // it now holds a scrambled password
    // Exactly two lines come back, so each parameter reached the program as one argument with the
    // odd file name intact.
    EXPECT_EQ(RunCommand("cd '" + dir.Path() + "' && sh " + ShellQuote(options->BatchFile)).Output,
              "session=" + weird + ".uld\nlogfile=" + weird + ".log\n");
    // Either file would exist if the shell had run the $( ) or backtick command inside the file
    // name.
    EXPECT_FALSE(std::filesystem::exists(dir.File("PWNED")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("PWNED2")));

    TMyIniFile session(options->SessionFile);
    EXPECT_EQ(session.ReadString("Load", "SourceType", ""), "Table");
    // Only a source logon was set, so the session file gets a SourceDB section and no TargetDB
    // section.
    EXPECT_TRUE(session.SectionExists("SourceDB"));
    EXPECT_FALSE(session.SectionExists("TargetDB"));
    // The password is saved, but not as the plain text "pw" followed by the line end.
    EXPECT_EQ(ReadFileText(options->SessionFile).find("=pw\r"), std::string::npos);
}

// An unattended run, with none of the caller's environment, finds the engine folder the script was
// written with.
TEST(BatchOptionsTest, ScriptCarriesTheEngineFolderSetWhenWritten) {
    TTempDir dir;
    std::string printHome = dir.File("print home");
    // Prints DB2EMBED_HOME, or "unset" when the variable is missing.
    WriteFileText(printHome, "#!/bin/sh\nprintf '%s' \"${DB2EMBED_HOME-unset}\"\n");
    ::chmod(printHome.c_str(), 0755);
    // The first pass writes the script with the variable unset. The second uses a folder name
    // holding a single quote, "$HOME" and "%", which must come through unexpanded.
    for (std::string home : {std::string(), dir.File("db2 it's $HOME 100%")}) {
        TEnvironmentOverride environment;
        // A null value unsets the variable.
        environment.Set("DB2EMBED_HOME", home.empty() ? nullptr : home.c_str());
        TLogonBatchOptions options;
        options.PrefillFor(dir.File("s.uld"));
        WriteFileText(options.SessionFile, "[Load]\r\n");
        options.ProgramFile = printHome;
        options.WriteBatchFile();
        // The run removes DB2EMBED_HOME from the environment, so what gets printed is only what
        // the script itself set when it was written: "unset" when nothing was set, otherwise the
        // exact folder.
        EXPECT_EQ(RunCommand("env -u DB2EMBED_HOME sh " + ShellQuote(options.BatchFile)).Output,
                  home.empty() ? "unset" : home);
    }
}

// The session file is replaced once, already at 0600 when it gets a password, and keeps no password
// of a logon that is not to save it.
TEST(BatchOptionsTest, SessionFileIsReplacedOnceAtItsFinalMode) {
    TTempDir dir;
    TDB2DBLogonOption db2;
    db2.Database = "SAMPLE";
    db2.Username = "admin";
    db2.Password = "TopSecret-3";
    db2.SavePassword = true;
    TAccessDBLogonOption access;
    access.Database = dir.File("src.mdb");
    // SavePassword stays false for this logon, so its password must not reach the file.
    access.Password = "AccessSecret-4";  // not to be saved
    TLogonBatchOptions options;
    options.SourceLogon = &access;
    options.DestLogon = &db2;
    options.PrefillFor(dir.File("daily.uld"));
    WriteFileText(options.SessionFile, "[Load]\r\nSourceType=Table\r\n");
    ::chmod(options.SessionFile.c_str(), 0644);

    // The watch is non-blocking, so reading stops with an error once the queued events are used
    // up, instead of waiting.
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.Path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB), 0);
    options.WriteBatchFile();
    std::vector<uint32_t> sessionEvents;
    alignas(inotify_event) char buffer[64 * 1024];
    // Each record is an inotify_event header followed by len bytes of name; the pointer steps over
    // both to reach the next record.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Events about the watched folder itself carry no name and are skipped.
            if (event->len > 0 && std::string(event->name) == "daily.uld")
                sessionEvents.push_back(event->mask);
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    // The session file's only event is a rename into place: no write in place and no mode change
    // afterwards. So it arrived with its final contents and mode at once.
    EXPECT_EQ(sessionEvents, std::vector<uint32_t>{IN_MOVED_TO});
    EXPECT_EQ(ModeOf(options.SessionFile), 0600u);

    const std::string text = ReadFileText(options.SessionFile);
    TMyIniFile session(options.SessionFile);
    EXPECT_EQ(session.ReadString("Load", "SourceType", ""), "Table");
    // The "(none)" default tells a missing key from an empty one: the key exists but holds
    // nothing.
    EXPECT_EQ(session.ReadString("SourceDB", "Password", "(none)"), "");
    // The target password is stored, yet the plain text does not appear in the file.
    EXPECT_NE(session.ReadString("TargetDB", "Password", ""), "");
    EXPECT_EQ(text.find("TopSecret-3"), std::string::npos);
    EXPECT_EQ(text.find("AccessSecret-4"), std::string::npos);
    // Only the session file and the script remain in the folder after the rewrite.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_TRUE(entry.path().filename() == "daily.uld" || entry.path().filename() == "daily.sh")
            << entry.path();  // no copy left behind
}
