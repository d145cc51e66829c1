// The batch file dialog offscreen: what it shows, what it refuses, and the script it writes running
// a real Access file into the embedded DB2 engine from sh.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "EmbeddedDatabase.h"
#include "FakeCrontab.h"
#include "MessageBoxRecorder.h"
#include "QtTestSupport.h"
#include "TestSupport.h"
#include "cmdline/UBatchOptions.h"
#include "cmdline/UCronTable.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "db/access/UAccessDBLogonOption.h"
#include "db/db2/UDB2DBLogonOption.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"
#include "ui/workbench/ULogonBatchFileCreateDlg.h"
#include "ui/workbench/UScheduledTasksForm.h"

namespace {

// The password mixes a semicolon, a dollar sign and a double quote, so it is exercised wherever it
// passes (session file, script, command line). The tests search for its leading "Pw;x" to show it
// is never shown or written plainly.
const char* const DB2Password = "Pw;x$1\"";

class LogonBatchFileCreateDlgTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        TestApplication();
        TTempHomeTest::SetUp();
        ::setenv("DB2EMBED_HOME", Home.File("db2").c_str(), 1);
        ::unsetenv("MARROWGATE_DB2_CLI");
        // The embedded TESTDB and the copy of the Access fixture both live under the temporary
        // home, so each test starts from a fresh database and its own file.
        CreateEmbeddedDatabase("TESTDB", "alice", DB2Password);
        Access.Database = Home.File("test.mdb");
        std::filesystem::copy_file(FixturePath("access/V2000/test.mdb"), Access.Database);
        DB2.Database = "TESTDB";
        DB2.Username = "alice";
        DB2.Password = DB2Password;
        DB2.SavePassword = true;  // the unattended runs log on from the session file
        DB2.Hostname = "localhost";
        DB2.Port = "50000";
        // Every dialog built from Creator shows and writes these two logons. A dialog built from a
        // fresh creator, as in TaskModeAndAbsentLogons, has none.
        Creator.SetLogonOptions(&Access, &DB2);
        Opened.clear();
        // The open and schedule hooks are static. They are saved here, replaced with recorders and
        // restored in TearDown. Otherwise a test would launch a real opener or scheduling window,
        // and the next test would inherit the recorder.
        SavedOpen = TLogonBatchFileCreateDlg::OpenScript;
        TLogonBatchFileCreateDlg::OpenScript = [this](const QString& file) {
            Opened.push_back(file.toStdString());
        };
        SavedSchedule = TLogonBatchFileCreateDlg::ScheduleScript;
        TLogonBatchFileCreateDlg::ScheduleScript = [this](const QString& file, QWidget*) {
            Scheduled.push_back(file.toStdString());
        };
    }
    void TearDown() override {
        TLogonBatchFileCreateDlg::OpenScript = SavedOpen;
        TLogonBatchFileCreateDlg::ScheduleScript = SavedSchedule;
        // Clears any dialog runner a test registered, as CreatorShowsTheRegisteredDialog does, so
        // the next test again meets the creator without the window mode.
        TLogonBatchFileCreator::SetDialogRunner({});
        ::unsetenv("DB2EMBED_HOME");
        TTempHomeTest::TearDown();
    }

    // The session copies Table1's text and long columns into ALICE.T1.
    std::string MakeSession(const std::string& fileName) {
        // T1 is created through the command-line tool so the session's load has a table to fill. A
        // failure shows the tool's output and errors.
        TCommandResult run = Db2Sql("create table T1 (A varchar(20), E integer)");
        EXPECT_EQ(run.Status, 0) << run.Output << run.Errors;
        // The session holds only a [Load] section with CRLF line ends. The dialog adds the
        // SourceDB and TargetDB sections itself, as the OK test checks.
        WriteFileText(fileName,
                      "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
                      "SourceTable=Table1\r\nColumns=1|5\r\nDestSchema=ALICE\r\nDestTable=T1\r\n"
                      "DestFields=A;VARCHAR(20);;|E;INTEGER;;\r\nLoadType=0\r\n");
        return fileName;
    }

    // The password reaches the tool through MARROWGATE_PASSWORD, set for this one run only, not on
    // the command line. The expected outputs show a header line, then one comma-separated line per
    // row: "select A, E" over two rows gives "A,E\na,0\nabcdefg,333333333\n".
    static TCommandResult Db2Sql(const std::string& sql) {
        ::setenv("MARROWGATE_PASSWORD", DB2Password, 1);
        TCommandResult run =
            RunCommand(std::string(MG_BIN_DIR) + "/marrowgate-sql --provider DB2 --database TESTDB " +
                       "--user alice " + ShellQuote(sql));
        ::unsetenv("MARROWGATE_PASSWORD");
        return run;
    }

    // A missing control is recorded as a failure naming it, and null comes back instead of a
    // throw.
    template <class T>
    static T* Control(QWidget& dialog, const char* name) {
        T* control = dialog.findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // Fills the session, log and script boxes directly, as a user would before OK. An empty string
    // leaves a box empty for the refusal cases.
    static void SetBoxes(QWidget& dialog, const std::string& session, const std::string& log,
                         const std::string& batch) {
        Control<QLineEdit>(dialog, "edtSessionFile")->setText(QString::fromStdString(session));
        Control<QLineEdit>(dialog, "edtLogFile")->setText(QString::fromStdString(log));
        Control<QLineEdit>(dialog, "edtBatchFile")->setText(QString::fromStdString(batch));
    }

    TAccessDBLogonOption Access;
    TDB2DBLogonOption DB2;
    TLogonBatchFileCreator Creator;
    std::vector<std::string> Opened;
    std::vector<std::string> Scheduled;
    std::function<void(const QString&)> SavedOpen;
    std::function<void(const QString&, QWidget*)> SavedSchedule;
};

TEST_F(LogonBatchFileCreateDlgTest, ShowsBothLogonsWithoutThePassword) {
    // Given only the session path, the dialog derives the other two paths by swapping its
    // extension: /jobs/daily.uld gives /jobs/daily.log and /jobs/daily.sh.
    TLogonBatchFileCreateDlg dialog(Creator, "/jobs/daily.uld");
    EXPECT_EQ(dialog.windowTitle(), "Create Batch File");
    EXPECT_EQ(Control<QLabel>(dialog, "lblSourceDBType")->text(), "Access (Source DB)");
    EXPECT_EQ(Control<QLabel>(dialog, "lblTargetDBType")->text(), "DB2 (Target DB)");
    QString params = Control<QLabel>(dialog, "lblTargetParams")->text();
    // The target parameters show the password as six asterisks whatever its length.
    EXPECT_TRUE(params.contains("db2_password=\"******\"")) << params.toStdString();
    EXPECT_FALSE(params.contains("Pw;x")) << params.toStdString();
    EXPECT_TRUE(
        Control<QLabel>(dialog, "lblSourceParams")->text().contains(QString::fromStdString(Access.Database)));
    EXPECT_EQ(Control<QLineEdit>(dialog, "edtSessionFile")->text(), "/jobs/daily.uld");
    EXPECT_EQ(Control<QLineEdit>(dialog, "edtLogFile")->text(), "/jobs/daily.log");
    EXPECT_EQ(Control<QLineEdit>(dialog, "edtBatchFile")->text(), "/jobs/daily.sh");
    // The doubled ampersand is Qt's escape for one literal & in a button text, so the button reads
    // Create & Schedule Task.
    EXPECT_EQ(Control<QPushButton>(dialog, "btnCreateSchedule")->text(), "Create && Schedule Task");
}

TEST_F(LogonBatchFileCreateDlgTest, TaskModeAndAbsentLogons) {
    // A fresh creator has no logon options, so every logon label below stays empty. No session
    // path is passed, so the session box is empty too.
    TLogonBatchFileCreator creator;
    // TASK mode names the parameter task and labels the session box Task File.
    creator.Mode = "TASK";
    TLogonBatchFileCreateDlg dialog(creator);
    EXPECT_EQ(dialog.Options().ParamName, "task");
    bool taskLabel = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        taskLabel = taskLabel || label->text() == "Task File";
    EXPECT_TRUE(taskLabel);
    for (const char* name : {"lblSourceDBType", "lblSourceParams", "lblTargetDBType", "lblTargetParams"})
        EXPECT_EQ(Control<QLabel>(dialog, name)->text(), "") << name;
    EXPECT_EQ(Control<QLineEdit>(dialog, "edtSessionFile")->text(), "");
}

TEST_F(LogonBatchFileCreateDlgTest, RefusedInputKeepsTheDialogOpenAndWritesNothing) {
    std::string session = Home.File("daily.uld");
    WriteFileText(session, "[Load]\r\n");
    struct Case {
        const char* what;
        std::string user, sessionBox, logBox, batchBox;
        std::string message;
    } cases[] = {
        {"no DB2 user", "", session, Home.File("d.log"), Home.File("d.sh"), "Please enter Username."},
        {"no session", "alice", "", Home.File("d.log"), Home.File("d.sh"), "Please enter sessoin file name."},
        {"no log", "alice", session, "", Home.File("d.sh"), "Please enter log file name."},
        {"no script", "alice", session, Home.File("d.log"), "", "Please enter batch file name."},
        {"script over the session", "alice", session, Home.File("d.log"), session,
         "The batch file must differ from the session file."},
    };
    for (const Case& c : cases) {
        // The creator was given the address of DB2 in SetUp, so each dialog built below reads the
        // user set here; the first case empties it.
        DB2.Username = c.user;
        TMessageBoxRecorder messages;
        TLogonBatchFileCreateDlg dialog(Creator);
        dialog.show();
        SetBoxes(dialog, c.sessionBox, c.logBox, c.batchBox);
        // Both buttons must refuse the same way, so each case yields two messages. Neither click
        // may close the dialog, write the script, change the session file or call the open and
        // schedule hooks.
        for (const char* button : {"btnOK", "btnCreateSchedule"}) {
            QTest::mouseClick(Control<QPushButton>(dialog, button), Qt::LeftButton);
            EXPECT_EQ(messages.Last(), c.message) << c.what << " " << button;
            EXPECT_TRUE(dialog.isVisible()) << c.what;
            EXPECT_FALSE(dialog.Done()) << c.what;
        }
        EXPECT_EQ(messages.Shown.size(), 2u);
        EXPECT_FALSE(std::filesystem::exists(Home.File("d.sh"))) << c.what;
        // The session still holds only its [Load] line, so refusal comes before any logon is
        // written into it.
        EXPECT_EQ(ReadFileText(session), "[Load]\r\n") << c.what;
        EXPECT_TRUE(Opened.empty());
        EXPECT_TRUE(Scheduled.empty());
    }
}

// A failed write is shown in the dialog, which stays open for another name.
TEST_F(LogonBatchFileCreateDlgTest, WriteFailureIsShownAndTheDialogStays) {
    std::string session = Home.File("daily.uld");
    WriteFileText(session, "[Load]\r\n");
    // The folder does not exist, so writing the script fails. The error names the full path, and
    // the dialog stays open and not done, with nothing opened.
    std::string script = Home.File("no such folder/daily.sh");
    TMessageBoxRecorder messages;
    TLogonBatchFileCreateDlg dialog(Creator, QString::fromStdString(session));
    dialog.show();
    SetBoxes(dialog, session, Home.File("daily.log"), script);
    QTest::mouseClick(Control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Cannot write file \"" + script + "\"."});
    EXPECT_EQ(messages.Kinds(), std::vector<TMessageKind>{TMessageKind::Error});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Done());
    EXPECT_TRUE(Opened.empty());
}

TEST_F(LogonBatchFileCreateDlgTest, OkWritesAScriptThatRunsTheSessionFromSh) {
    // The folder name holds a space, single quotes and a dollar sign, so the script runs only if
    // every path it writes is quoted for sh.
    std::string folder = Home.File("night jobs 'q' $x");
    std::filesystem::create_directory(folder);
    std::string session = MakeSession(folder + "/daily.uld");
    TMessageBoxRecorder messages;
    TLogonBatchFileCreateDlg dialog(Creator, QString::fromStdString(session));
    // The script calls this built program, so running it below performs a real conversion.
    dialog.Options().ProgramFile = std::string(MG_BIN_DIR) + "/marrowgate";
    dialog.show();
    QTest::mouseClick(Control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);

    std::string script = folder + "/daily.sh";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"File " + script + " Created."});
    EXPECT_EQ(Opened, std::vector<std::string>{script});
    EXPECT_TRUE(dialog.Done());
    EXPECT_FALSE(dialog.isVisible());
    // OK stored both logons in the session without the plain password. The run below starts from /
    // with sh alone, so the script must log on from these sections and find files by full path.
    TMyIniFile ini(session);
    EXPECT_TRUE(ini.SectionExists("SourceDB"));
    EXPECT_TRUE(ini.SectionExists("TargetDB"));
    EXPECT_EQ(ReadFileText(session).find("Pw;x"), std::string::npos);

    // Run from another folder with the session's logons only.
    TCommandResult run = RunCommand("cd / && sh " + ShellQuote(script));
    EXPECT_EQ(run.Status, 0) << run.Output << run.Errors;
    // Table1's two records land in T1: the log counts 2, and the select lists both ordered by A.
    EXPECT_EQ(Db2Sql("select A, E from T1 order by A").Output, "A,E\na,0\nabcdefg,333333333\n");
    EXPECT_NE(ReadFileText(folder + "/daily.log").find("Total Convert Records: 2"), std::string::npos);
}

// A session that logs on to another database keeps its logon unless the user says to change it;
// one that logs on where the user is logged on is not asked about.
TEST_F(LogonBatchFileCreateDlgTest, SessionLoggingOnElsewhereChangesOnlyWhenTheUserSays) {
    // The session first gets logons of its own: a target on OTHERDB as bob, and the current Access
    // logon as source. Its target therefore differs from where the dialog is logged on.
    std::string session = MakeSession(Home.File("daily.uld"));
    TDB2DBLogonOption other;
    other.Database = "OTHERDB";
    other.Username = "bob";
    other.Hostname = "localhost";
    other.Port = "50000";
    other.SaveToIni(session, "TargetDB");
    Access.SaveToIni(session, "SourceDB");
    const std::string before = ReadFileText(session);
    struct Case {
        bool answer;
        const char* database;
    } cases[] = {{false, "OTHERDB"}, {true, "TESTDB"}};
    for (const Case& c : cases) {
        // Removing the script makes the exists check below prove that this round wrote it.
        std::filesystem::remove(Home.File("daily.sh"));
        // The recorder answers the question with the case's answer. No keeps OTHERDB and leaves
        // the file exactly as before; yes rewrites the target to TESTDB.
        TMessageBoxRecorder messages(c.answer);
        TLogonBatchFileCreateDlg dialog(Creator, QString::fromStdString(session));
        dialog.show();
        QTest::mouseClick(Control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        // Each round shows two boxes: the question first, then the message that the file was
        // created.
        ASSERT_EQ(messages.Shown.size(), 2u) << c.answer;
        EXPECT_EQ(messages.Shown[0].Kind, TMessageKind::Question);
        EXPECT_NE(messages.Texts()[0].find("logs on to other target database than"), std::string::npos)
            << messages.Texts()[0];
        EXPECT_TRUE(dialog.Done());
        EXPECT_TRUE(std::filesystem::exists(Home.File("daily.sh")));
        EXPECT_EQ(TMyIniFile(session).ReadString("TargetDB", "Database", ""), c.database);
        if (!c.answer) {
            EXPECT_EQ(ReadFileText(session), before) << "the session file stays as it was";
        }
    }
    // After the yes round the session's target is TESTDB, where the dialog is logged on, so only
    // the information message appears and no question.
    TMessageBoxRecorder messages;
    TLogonBatchFileCreateDlg dialog(Creator, QString::fromStdString(session));
    dialog.show();
    QTest::mouseClick(Control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    EXPECT_EQ(messages.Kinds(), std::vector<TMessageKind>{TMessageKind::Information});
}

// "Create && Schedule Task" hands the script to the scheduled tasks window, whose task cron would
// start as sh -c with the command.
TEST_F(LogonBatchFileCreateDlgTest, CreateAndScheduleHandsTheScriptToTheTasksWindow) {
    // The crontab starts with a MAILTO line, which must stay in front of the new task's comment
    // and entry.
    TFakeCrontab crontab;
    crontab.SetText("MAILTO=me\n");
    std::string session = MakeSession(Home.File("weekly.uld"));
    TMessageBoxRecorder messages;
    TLogonBatchFileCreateDlg dialog(Creator, QString::fromStdString(session));
    dialog.Options().ProgramFile = std::string(MG_BIN_DIR) + "/marrowgate";
    // The real hook opens the scheduled tasks window, which the timer below drives.
    TLogonBatchFileCreateDlg::ScheduleScript = SavedSchedule;  // the real window

    QString shownScript, shownName;
    bool added = false;
    // The timer fires once the tasks window's modal loop runs. The lambda reads what the window
    // was filled with, adds the task and closes the window.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TScheduledTasksForm*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no scheduled tasks window";
            // Closing any other modal window keeps a wrong window from blocking the test forever.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        shownScript = form->findChild<QLineEdit*>("edtScriptFile")->text();
        shownName = form->findChild<QLineEdit*>("edtTaskName")->text();
        added = form->AddTask();
        form->reject();
    });
    dialog.show();
    QTest::mouseClick(Control<QPushButton>(dialog, "btnCreateSchedule"), Qt::LeftButton);

    EXPECT_TRUE(dialog.Done());
    EXPECT_TRUE(Opened.empty());
    EXPECT_EQ(shownScript.toStdString(), Home.File("weekly.sh"));
    EXPECT_EQ(shownName, "weekly");
    ASSERT_TRUE(added) << messages.Last();
    std::string text = crontab.Text();
    ASSERT_TRUE(StartsWith(text, "MAILTO=me\n# Marrowgate task: weekly\n")) << text;
    auto tasks = TCronTable(text).Tasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].ScriptFile(), Home.File("weekly.sh"));

    // The task's command runs as cron would, through sh -c from /. T1 then holds Table1's two
    // rows, and the count comes after its header line.
    TCommandResult run = RunCommand("cd / && sh -c " + ShellQuote(tasks[0].Command));
    EXPECT_EQ(run.Status, 0) << run.Output << run.Errors;
    EXPECT_EQ(Db2Sql("select count(*) from T1").Output, "1\n2\n");
}

// The script is handed to xdg-open as one argument, whatever its name holds; where no program can
// open it, the message says where it is.
TEST_F(LogonBatchFileCreateDlgTest, ScriptOpensWithXdgOpen) {
    // PATH is saved and narrowed to a folder holding only the fake xdg-open, so the hook finds
    // that program or none at all.
    const std::string savedPath = std::getenv("PATH");
    std::string bin = Home.File("bin");
    std::filesystem::create_directory(bin);
    // The name holds a single quote, a $(x) and spaces. Given to a shell unquoted, it would split
    // into words and run x.
    std::string script = Home.File("it's $(x) a b.sh");
    const std::string noOpener =
        "No program could open \"it's $(x) a b.sh\" here. The file is in " + Home.Path() + ".";
    std::string opener = bin + "/xdg-open";
    struct Case {
        const char* what;
        const char* xdgOpen;  // the script, or none
        std::vector<std::string> messages;
    } cases[] = {
        {"no xdg-open", nullptr, {noOpener}},
        {"nothing opens scripts", "#!/bin/sh\nexit 3\n", {noOpener}},
        {"opened", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$0.args\"\n", {}},
    };
    ::setenv("PATH", bin.c_str(), 1);
    // Each case calls the real open hook. With no xdg-open, or one that exits 3, the message names
    // the file and its folder. The last opener writes its argument count and arguments to
    // xdg-open.args beside itself.
    for (const Case& c : cases) {
        TMessageBoxRecorder messages;
        if (c.xdgOpen) {
            WriteFileText(opener, c.xdgOpen);
            std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        }
        // SavedOpen is the dialog's own open hook, kept from before SetUp replaced it.
        SavedOpen(QString::fromStdString(script));
        if (c.messages.empty()) {
            // The opener runs apart from the test, so the check waits up to 60 seconds for its
            // file. Failing cases wait for the message instead.
            EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(opener + ".args"); }, 60000));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.Shown.empty(); }, 60000)) << c.what;
        }
        // A further 100 ms lets a late message arrive, so an empty list in the opened case means
        // none came.
        QTest::qWait(100);
        EXPECT_EQ(messages.Texts(), c.messages) << c.what;
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    // printf wrote the count, then each argument, each followed by |. So "1|<path>|" shows exactly
    // one argument equal to the whole path.
    EXPECT_EQ(ReadFileText(opener + ".args"), "1|" + script + "|");
}

// How the main window and the save dialog open the dialog: through the creator, once registered.
TEST_F(LogonBatchFileCreateDlgTest, CreatorShowsTheRegisteredDialog) {
    // Without a registered dialog the creator refuses with this error; registering supplies the
    // dialog.
    EXPECT_EQ(ErrorOf([&] { Creator.ShowDialog(); }), "The batch file dialog needs the window mode.");
    RegisterLogonBatchFileCreateDlg();
    QString prefilled;
    // The timer runs inside the dialog's modal loop, where it reads the script box and then
    // cancels.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        prefilled = dialog->findChild<QLineEdit*>("edtBatchFile")->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    });
    // Cancel makes ShowDialogFor return false. The prefilled script path is the session's, with
    // .sh in place of .uld.
    EXPECT_FALSE(Creator.ShowDialogFor("/jobs/daily.uld"));
    EXPECT_EQ(prefilled, "/jobs/daily.sh");
}

}  // namespace
