/*
 * Tests a crontab text model in which a task is a marker comment line followed by its command
 * line, and a disabled task's command line starts with '#'. Parsing must find only marked tasks
 * and give back the text byte for byte. Each edit may change only its own task's lines, and a
 * refused edit must leave the text as it was. The last two tests pass CommandFor's output through
 * cron's percent-sign rules and a shell, then check that the script runs and that ScriptFile
 * recovers its path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "TestSupport.h"
#include "cmdline/UBatchOptions.h"
#include "cmdline/UCronTable.h"
#include "platform/os/UTextUtil.h"

namespace {

// Other people's lines around two tasks: a stray marker without an entry stays a comment.
const std::string kOthers1 =
    "# m h  dom mon dow   command\n"
    "MAILTO=ops@example.com\n"
    "*/5 * * * *\t/usr/bin/backup --quick   # keep spacing\n";
// An enabled task whose script path is single-quoted, the form ScriptFile reads back.
const std::string kNightly =
    "# Marrowgate task: nightly\n"
    "30 2 * * * '/home/u/jobs/nightly.sh'\n";
// The marker here is followed by a plain comment, not a command, so it yields no task, and
// Remove("stray") must fail.
const std::string kOthers2 =
    "\n"
    "# Marrowgate task: stray\n"
    "# just a note\n";
// Disabled, because the command line starts with '#'. The quote in the path is written as '\''
// (close, escaped quote, reopen), and the percent as \% so that cron does not end the command
// there.
const std::string kWeekly =
    "# Marrowgate task: weekly report\n"
    "#@weekly '/home/u/it'\\''s 100\\%.sh'\n";
// Without a final line end, Add has to write one before its marker so that this line and the new
// marker stay apart.
const std::string kOthers3 = "@reboot /usr/bin/true";  // no line end at the end

// Every test parses this text, so a round trip must reproduce it exactly, including the tab, the
// trailing spaces and the missing final newline.
const std::string kCrontab = kOthers1 + kNightly + kOthers2 + kWeekly + kOthers3;

}  // namespace

TEST(CronTableTest, FindsTheMarkedTasksOnly) {
    TCronTable table(kCrontab);
    auto tasks = table.Tasks();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].Name, "nightly");
    EXPECT_EQ(tasks[0].Schedule, "30 2 * * *");
    EXPECT_TRUE(tasks[0].Enabled);
    EXPECT_EQ(tasks[0].ScriptFile(), "/home/u/jobs/nightly.sh");
    EXPECT_EQ(tasks[1].Name, "weekly report");
    EXPECT_EQ(tasks[1].Schedule, "@weekly");
    // The leading '#' marks the task disabled and is not part of Schedule, which is plain
    // "@weekly".
    EXPECT_FALSE(tasks[1].Enabled);
    EXPECT_EQ(tasks[1].ScriptFile(), "/home/u/it's 100%.sh");
    // Parsing alone must not normalise anything.
    EXPECT_EQ(table.Text(), kCrontab);
}

TEST(CronTableTest, EditsTouchOnlyTheTasksLines) {
    // The cases check that a disabled task keeps its '#' under a new schedule, that schedules and
    // names are trimmed (" 0 7 * * sun " and " monthly "), and that a new script path is written
    // single-quoted.
    struct Case {
        const char* what;
        std::function<void(TCronTable&)> edit;
        std::string expected;
    } cases[] = {
        {"disable", [](TCronTable& t) { t.SetEnabled("nightly", false); },
         kOthers1 + "# Marrowgate task: nightly\n#30 2 * * * '/home/u/jobs/nightly.sh'\n" + kOthers2 +
             kWeekly + kOthers3},
        {"enable", [](TCronTable& t) { t.SetEnabled("weekly report", true); },
         kOthers1 + kNightly + kOthers2 +
             "# Marrowgate task: weekly report\n@weekly '/home/u/it'\\''s 100\\%.sh'\n" + kOthers3},
        {"enable an enabled one", [](TCronTable& t) { t.SetEnabled("nightly", true); }, kCrontab},
        {"remove", [](TCronTable& t) { t.Remove("nightly"); }, kOthers1 + kOthers2 + kWeekly + kOthers3},
        {"new schedule for a disabled task",
         [](TCronTable& t) { t.SetSchedule("weekly report", " 0 7 * * sun "); },
         kOthers1 + kNightly + kOthers2 +
             "# Marrowgate task: weekly report\n#0 7 * * sun '/home/u/it'\\''s 100\\%.sh'\n" + kOthers3},
        {"add after a last line without line end",
         [](TCronTable& t) { t.Add(" monthly ", "0 3 1 * *", "/data/a b.sh"); },
         kCrontab + "\n# Marrowgate task: monthly\n0 3 1 * * '/data/a b.sh'\n"},
    };
    // A fresh table for each case, so that one case's edit does not leak into the next case's
    // expected text.
    for (const Case& c : cases) {
        TCronTable table(kCrontab);
        c.edit(table);
        EXPECT_EQ(table.Text(), c.expected) << c.what;
    }
}

TEST(CronTableTest, AddsToAnEmptyCrontab) {
    // An empty crontab gets no leading blank line before the first marker.
    TCronTable table("");
    table.Add("daily", "30 2 * * *", "/j/daily.sh");
    EXPECT_EQ(table.Text(), "# Marrowgate task: daily\n30 2 * * * '/j/daily.sh'\n");
}

TEST(CronTableTest, RefusesBadTasks) {
    struct Case {
        const char* name;
        const char* schedule;
        const char* script;
        const char* error;
    } cases[] = {
        {"  ", "0 2 * * *", "/j/a.sh", "Please enter a task name."},
        {"a", "0 2 * * *", "", "Please enter the script file."},
        {"nightly", "0 2 * * *", "/j/a.sh", "A task named \"nightly\" exists already."},
        {"two\nlines", "0 2 * * *", "/j/a.sh",
         "Task names, schedules and file names must not hold line breaks."},
        {"a", "0 2 * * *", "/j/a\n.sh", "Task names, schedules and file names must not hold line breaks."},
        {"a", "0 25 * * *", "/j/a.sh", "Invalid hour in the schedule: \"25\"."},
    };
    for (const Case& c : cases) {
        TCronTable table(kCrontab);
        // ErrorOf gives the thrown message. The next check requires that a refused Add has written
        // nothing at all.
        EXPECT_EQ(ErrorOf([&] { table.Add(c.name, c.schedule, c.script); }), c.error) << c.name;
        EXPECT_EQ(table.Text(), kCrontab) << c.name;
    }
    TCronTable table(kCrontab);
    // A stray marker is no task.
    EXPECT_EQ(ErrorOf([&] { table.Remove("stray"); }), "There is no scheduled task \"stray\".");
    EXPECT_EQ(ErrorOf([&] { table.SetEnabled("nobody", true); }), "There is no scheduled task \"nobody\".");
    EXPECT_EQ(ErrorOf([&] { table.SetSchedule("nightly", "0 2 * *\n0 3 * * * /bin/evil"); }),
              "A schedule has five fields: minute, hour, day of month, month and day of week.");
    EXPECT_EQ(table.Text(), kCrontab);
}

TEST(CronTableTest, ScriptFileIsEmptyForCommandsItDidNotWrite) {
    // Each of these is refused: an unquoted path, two quoted words, a broken quote, an unescaped
    // %, an assignment with no script, a variable other than DB2EMBED_HOME, and an assignment
    // followed by two words.
    for (const char* command : {"/usr/bin/x", "'/a' '/b'", "'/a'b'", "'100%'", "DB2EMBED_HOME='/h'",
                                "X='/h' '/a'", "DB2EMBED_HOME='/h' '/a' '/b'"}) {
        TCronTask task{"t", "@daily", command, true};
        EXPECT_EQ(task.ScriptFile(), "") << command;
    }
}

namespace {

// What cron hands to sh -c (crontab(5)): \% gives %, any other backslash stays and takes the next
// character as it is, and an unescaped % ends the command.
std::string AsCronRunsIt(const std::string& command) {
    // Traced with a\%b%c: 'a' and '\' are copied, the escaped '%' overwrites that '\', 'b' is
    // copied, and the bare '%' stops the loop, giving "a%b".
    std::string out;
    bool escaped = false;
    for (char c : command) {
        if (escaped && c == '%')
            out.back() = '%';
        else if (!escaped && c == '%')
            break;
        else
            out += c;
        // The flag is cleared after an escaped character, so in "\\%" the second backslash escapes
        // nothing and the '%' still ends the command.
        escaped = !escaped && c == '\\';
    }
    return out;
}

}  // namespace

// The task runs with the engine folder set when it was added: cron's environment has none.
TEST(CronTableTest, CommandsCarryTheEngineFolderSetWhenWritten) {
    TTempDir dir;
    const std::string script = dir.File("it's 100%.sh");
    WriteFileText(script, "#!/bin/sh\nprintf '%s' \"${DB2EMBED_HOME-unset}\"\n");
    ::chmod(script.c_str(), 0755);
    // One pass with the variable absent and one with a folder name holding a quote, a backslash, a
    // percent sign and $HOME, which must come through literally rather than expanded.
    for (std::string home : {std::string(), dir.File("db2 it's a\\%b $HOME")}) {
        TEnvironmentOverride environment;
        environment.Set("DB2EMBED_HOME", home.empty() ? nullptr : home.c_str());
        const std::string command = TCronTable::CommandFor(script);
        // env -u strips the variable from the test's own environment, so any value the script
        // prints must come from the command text itself. Without it, the script prints "unset".
        EXPECT_EQ(RunCommand("env -u DB2EMBED_HOME sh -c " + ShellQuote(AsCronRunsIt(command))).Output,
                  home.empty() ? "unset" : home)
            << command;
        EXPECT_EQ((TCronTask{"t", "@daily", command, true}.ScriptFile()), script) << command;
    }
}

// A task's command runs its script whatever percent signs and backslashes the name holds.
TEST(CronTableTest, CommandsRunTheirScriptUnderCron) {
    TTempDir dir;
    // Names that combine percent signs with single and doubled backslashes, and a quote, to
    // exercise each escaping path of CommandFor.
    for (const char* name : {"100%.sh", "a\\%b.sh", "a\\\\%b.sh", "it's %d%%.sh", "%'\\%\\.sh"}) {
        const std::string script = dir.File(name);
        WriteFileText(script, "#!/bin/sh\necho ran\n");
        ::chmod(script.c_str(), 0755);
        const std::string command = TCronTable::CommandFor(script);
        EXPECT_EQ(RunCommand("sh -c " + ShellQuote(AsCronRunsIt(command)) + " 2>&1").Output, "ran\n")
            << command;
        EXPECT_EQ((TCronTask{"t", "@daily", command, true}.ScriptFile()), script) << command;
    }
}
