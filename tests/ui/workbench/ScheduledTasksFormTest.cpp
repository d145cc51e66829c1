// The scheduled tasks window against a private crontab: it lists, adds, enables, disables and
// deletes Marrowgate tasks and leaves every other line as it was.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <cstdlib>

#include "FakeCrontab.h"
#include "MessageBoxRecorder.h"
#include "QtTestSupport.h"
#include "TestSupport.h"
#include "cmdline/UCronTable.h"
#include "ui/workbench/UScheduledTasksForm.h"

namespace {

// Someone's crontab: comments, a variable, an entry and a blank line, the last line unended.
const std::string kOthers =
    "# m h  dom mon dow   command\n"
    "MAILTO=ops@example.com\n"
    "*/5 * * * *\t/usr/bin/backup --quick   # keep\n"
    "\n";
// One task as the form writes it: a marker comment naming the task, then the schedule and the
// quoted script path on the next line.
const std::string kNightly =
    "# Marrowgate task: nightly\n"
    "30 2 * * * '/jobs/nightly.sh'\n";
// This line has no final newline, so any appended task first needs the crontab's last line to be
// ended.
const std::string kTail = "@reboot /usr/bin/true";

// Each test gets a fresh temporary home (Home) and its own crontab text. The members are built in
// declaration order, so the application exists before the crontab and the form.
class ScheduledTasksFormTest : public TTempHomeTest {
  protected:
    // The script must exist on disk, because adding a task with a missing script file is refused
    // (see RefusedTasksLeaveTheCrontabAlone).
    void SetUp() override {
        TTempHomeTest::SetUp();
        Script = Home.File("job.sh");
        WriteFileText(Script, "#!/bin/sh\n");
    }

    // Looks up a child widget of the form by object name. When it is absent, the test records a
    // failure that names the widget.
    template <class T>
    T* Control(const char* name) {
        T* control = Form.findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QTableWidget* Tasks() { return Control<QTableWidget>("grdTasks"); }
    // An absent item reads as "(none)", so a missing cell never compares equal to an empty one.
    QString Cell(int row, int column) {
        QTableWidgetItem* item = Tasks()->item(row, column);
        return item ? item->text() : "(none)";
    }
    void Click(const char* button) { QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton); }
    void Select(int row) { Tasks()->selectRow(row); }
    // The texts of the next-runs list, top to bottom.
    std::vector<std::string> Preview() {
        std::vector<std::string> texts;
        QListWidget* list = Control<QListWidget>("lstNextRuns");
        for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
        return texts;
    }

    QApplication& App = TestApplication();  // before the form
    // The table the form reads and installs; the tests set its text before Reload and inspect it
    // after each action.
    TFakeCrontab Crontab;
    TScheduledTasksForm Form;
    std::string Script;
};

// Only the two blocks that begin with the Marrowgate marker become rows, in crontab order. A task
// whose cron line starts with "#" is listed as Disabled. The other entries, the variable, the
// comments and the unended @reboot line are never listed.
TEST_F(ScheduledTasksFormTest, ListsOnlyItsOwnTasks) {
    Crontab.SetText(kOthers + kNightly + "# Marrowgate task: off\n#0 5 * * 1 '/jobs/off.sh'\n" + kTail);
    TMessageBoxRecorder messages;
    // Reload returns false when reading fails. The recorder's last message is printed so that a
    // failure shows why.
    ASSERT_TRUE(Form.Reload()) << messages.Last();
    ASSERT_EQ(Tasks()->rowCount(), 2);
    EXPECT_EQ(Cell(0, 0), "nightly");
    EXPECT_EQ(Cell(0, 1), "30 2 * * *");
    EXPECT_EQ(Cell(0, 2), "/jobs/nightly.sh");
    EXPECT_EQ(Cell(0, 3), "Enabled");
    EXPECT_TRUE(Cell(0, 4).endsWith(" 02:30")) << Cell(0, 4).toStdString();
    EXPECT_EQ(Cell(1, 0), "off");
    EXPECT_EQ(Cell(1, 3), "Disabled");
    EXPECT_EQ(Cell(1, 4), "");
    EXPECT_TRUE(messages.Shown.empty());
}

// Each add appends a marker line and a cron line after everything already in the crontab, without
// touching the existing lines.
TEST_F(ScheduledTasksFormTest, AddsEachKindOfScheduleAfterTheOtherLines) {
    Crontab.SetText(kOthers + kNightly + kTail);
    TMessageBoxRecorder messages;
    Form.Reload();
    struct Case {
        const char* name;
        int kind;  // Daily, Weekly, Monthly, Cron Expression
        QTime time;
        int day;
        const char* expression;
        std::string schedule;
    } cases[] = {
        {"daily", 0, QTime(6, 5), 0, "", "5 6 * * *"},
        {"weekly", 1, QTime(23, 0), 5, "", "0 23 * * 5"},
        {"monthly", 2, QTime(0, 30), 31, "", "30 0 31 * *"},
        {"quarterly", 3, QTime(), 0, "15 4 1 1,4,7,10 *", "15 4 1 1,4,7,10 *"},
    };
    // kTail ends without a newline, so the form's first write adds one before the new block. The
    // expected text therefore grows from the original plus "\n".
    std::string expected = kOthers + kNightly + kTail + "\n";
    for (const Case& c : cases) {
        Form.SetScriptFile(QString::fromStdString(Script));
        Control<QLineEdit>("edtTaskName")->setText(c.name);
        Control<QComboBox>("cboSchedule")->setCurrentIndex(c.kind);
        // The cron-expression case has an invalid QTime, so the time editor is left alone; in that
        // mode the time editor is hidden anyway.
        if (c.time.isValid()) Control<QTimeEdit>("tmeTime")->setTime(c.time);
        if (c.kind == 1) Control<QComboBox>("cboWeekDay")->setCurrentIndex(c.day);
        // Day 31 with 00:30 gives minute 30, hour 0, day 31: "30 0 31 * *". Time fields are
        // written minute first, so 06:05 becomes "5 6".
        if (c.kind == 2) Control<QSpinBox>("spnMonthDay")->setValue(c.day);
        if (c.kind == 3) Control<QLineEdit>("edtCronExpression")->setText(c.expression);
        Click("btnAddTask");
        expected += "# Marrowgate task: " + std::string(c.name) + "\n" + c.schedule + " " +
                    TCronTable::CommandFor(Script) + "\n";
        EXPECT_EQ(Crontab.Text(), expected) << c.name;
    }
    EXPECT_TRUE(messages.Shown.empty()) << messages.Last();
    // Five rows: nightly from the crontab plus the four added tasks.
    ASSERT_EQ(Tasks()->rowCount(), 5);
    EXPECT_EQ(Cell(4, 0), "quarterly");
    EXPECT_EQ(Control<QLineEdit>("edtTaskName")->text(), "");  // ready for the next one
}

// Weekday index 1 with 02:30 gives five runs, each on a Monday at 02:30. The first run sorts
// before the second as a string.
TEST_F(ScheduledTasksFormTest, PreviewShowsTheNextRuns) {
    Control<QComboBox>("cboSchedule")->setCurrentIndex(1);
    Control<QComboBox>("cboWeekDay")->setCurrentIndex(1);
    Control<QTimeEdit>("tmeTime")->setTime(QTime(2, 30));
    std::vector<std::string> runs = Preview();
    ASSERT_EQ(runs.size(), 5u);
    for (const std::string& run : runs)
        EXPECT_TRUE(run.starts_with("Mon ") && run.ends_with(" 02:30")) << run;
    EXPECT_LT(runs[0], runs[1]);

    Control<QComboBox>("cboSchedule")->setCurrentIndex(3);
    Control<QLineEdit>("edtCronExpression")->setText("0 0 30 2 *");
    // Day 30 of February never occurs, so the list holds one explanatory line instead of dates.
    EXPECT_EQ(Preview(), std::vector<std::string>{"This schedule never runs."});
    Control<QLineEdit>("edtCronExpression")->setText("0 0 * * 9");
    // Day-of-week 9 is out of range, and the error names the bad field and value.
    EXPECT_EQ(Preview(), std::vector<std::string>{"Invalid day of week in the schedule: \"9\"."});
    EXPECT_FALSE(Control<QTimeEdit>("tmeTime")->isVisibleTo(&Form));
}

// Each case has exactly one fault. AddTask returns false, shows the given message and leaves the
// crontab text byte for byte as it was.
TEST_F(ScheduledTasksFormTest, RefusedTasksLeaveTheCrontabAlone) {
    const std::string text = kOthers + kNightly;
    Crontab.SetText(text);
    struct Case {
        const char* name;
        std::string script;
        const char* expression;
        std::string message;
    } cases[] = {
        {"nightly", Script, "@daily", "A task named \"nightly\" exists already."},
        {"", Script, "@daily", "Please enter a task name."},
        {"x", "", "@daily", "Please enter the script file."},
        {"x", Home.File("gone.sh"), "@daily",
         "The script file \"" + Home.File("gone.sh") + "\" does not exist."},
        {"x", Script, "61 * * * *", "Invalid minute in the schedule: \"61\"."},
    };
    for (const Case& c : cases) {
        // A fresh recorder per case, so Last() is this case's message.
        TMessageBoxRecorder messages;
        Control<QLineEdit>("edtTaskName")->setText(c.name);
        Control<QLineEdit>("edtScriptFile")->setText(QString::fromStdString(c.script));
        // The cron-expression mode makes the schedule exactly the typed text. "@daily" passes the
        // schedule check, so only the case's own fault stops the add.
        Control<QComboBox>("cboSchedule")->setCurrentIndex(3);
        Control<QLineEdit>("edtCronExpression")->setText(c.expression);
        EXPECT_FALSE(Form.AddTask()) << c.name;
        EXPECT_EQ(messages.Last(), c.message);
        EXPECT_EQ(Crontab.Text(), text);
    }
}

// Disabling prefixes the task's cron line with "#" and leaves its marker and every other line
// untouched. Enabling removes that "#" again.
TEST_F(ScheduledTasksFormTest, EnablesDisablesAndDeletesTheSelectedTask) {
    const std::string weekly = "# Marrowgate task: weekly\n0 6 * * 1 '/jobs/weekly.sh'\n";
    Crontab.SetText(kOthers + kNightly + weekly + kTail);
    TMessageBoxRecorder messages;
    Form.Reload();

    // The row is selected again before each action.
    Select(1);
    Click("btnDisable");
    EXPECT_EQ(Crontab.Text(),
              kOthers + kNightly + "# Marrowgate task: weekly\n#0 6 * * 1 '/jobs/weekly.sh'\n" + kTail);
    EXPECT_EQ(Cell(1, 3), "Disabled");
    Select(1);
    Click("btnEnable");
    EXPECT_EQ(Crontab.Text(), kOthers + kNightly + weekly + kTail);

    Select(1);
    Control<QComboBox>("cboSchedule")->setCurrentIndex(2);
    Control<QSpinBox>("spnMonthDay")->setValue(15);
    Control<QTimeEdit>("tmeTime")->setTime(QTime(4, 0));
    // Changing the schedule rewrites only the five time fields of the selected task and keeps its
    // command and marker.
    Click("btnChangeSchedule");
    const std::string monthly = "# Marrowgate task: weekly\n0 4 15 * * '/jobs/weekly.sh'\n";
    EXPECT_EQ(Crontab.Text(), kOthers + kNightly + monthly + kTail);
    EXPECT_EQ(Cell(1, 1), "0 4 15 * *");
    // Restores the weekly task before testing delete.
    Crontab.SetText(kOthers + kNightly + weekly + kTail);
    Form.Reload();

    Select(0);
    // The recorder answers No to the confirmation, so nothing is deleted.
    messages.Answer = false;
    Click("btnDelete");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Delete the scheduled task \"nightly\"?"});
    EXPECT_EQ(messages.Kinds(), std::vector<TMessageKind>{TMessageKind::Question});
    EXPECT_EQ(messages.Shown[0].Buttons, TMessageButtons::YesNo);
    EXPECT_EQ(Crontab.Text(), kOthers + kNightly + weekly + kTail);
    messages.Answer = true;
    Select(0);
    Click("btnDelete");
    // Deleting removes both the marker line and the cron line of the task.
    EXPECT_EQ(Crontab.Text(), kOthers + weekly + kTail);
    ASSERT_EQ(Tasks()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "weekly");

    // Without a selection nothing changes.
    Tasks()->clearSelection();
    // Clearing the current cell as well leaves no row the form could take as selected.
    Tasks()->setCurrentCell(-1, -1);
    messages.Shown.clear();
    Click("btnDisable");
    EXPECT_EQ(messages.Last(), "Please select a task.");
    EXPECT_EQ(Crontab.Text(), kOthers + weekly + kTail);
}

// A change made elsewhere while the window is open survives the window's next change.
TEST_F(ScheduledTasksFormTest, KeepsChangesMadeWhileItWasOpen) {
    // The form re-reads the crontab before writing. The line added after Reload stays, and only
    // the nightly line gains its "#".
    Crontab.SetText(kNightly);
    TMessageBoxRecorder messages;
    Form.Reload();
    Crontab.SetText(kNightly + "0 1 * * * /usr/bin/other\n");
    Select(0);
    Click("btnDisable");
    EXPECT_EQ(Crontab.Text(),
              "# Marrowgate task: nightly\n#30 2 * * * '/jobs/nightly.sh'\n0 1 * * * /usr/bin/other\n");
}

TEST_F(ScheduledTasksFormTest, SaysSoWhenCrontabIsMissingOrFails) {
    {
        ::setenv("MARROWGATE_CRONTAB", "marrowgate-no-such-crontab", 1);
        // With the crontab command unknown, Reload fails. The same text appears once as a message
        // box and in the visible notice label.
        TMessageBoxRecorder messages;
        EXPECT_FALSE(Form.Reload());
        std::string expected =
            "The crontab command \"marrowgate-no-such-crontab\" was not found. Install cron to schedule "
            "tasks.";
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{expected});
        EXPECT_EQ(Control<QLabel>("lblNotice")->text().toStdString(), expected);
        EXPECT_TRUE(Control<QLabel>("lblNotice")->isVisibleTo(&Form));
    }
    ::setenv("MARROWGATE_CRONTAB", Crontab.Script().c_str(), 1);
    // A line that is not a valid entry makes installing the crontab fail. The add is refused with
    // an install error, and the text stays as it was.
    Crontab.SetText("bad entry someone left\n");
    TMessageBoxRecorder messages;
    Form.SetScriptFile(QString::fromStdString(Script));
    EXPECT_FALSE(Form.AddTask());
    EXPECT_NE(messages.Texts().front().find("Cannot install the crontab:"), std::string::npos)
        << messages.Last();
    EXPECT_EQ(Crontab.Text(), "bad entry someone left\n");
    // Reading the bad crontab still succeeds, and a successful reload hides the notice.
    EXPECT_TRUE(Form.Reload());
    EXPECT_FALSE(Control<QLabel>("lblNotice")->isVisibleTo(&Form));
}

TEST_F(ScheduledTasksFormTest, RunNowStartsTheScriptFromTheHomeFolder) {
    // The script writes its working directory to a relative file, so where ran.txt appears shows
    // the folder it ran in.
    WriteFileText(Script, "#!/bin/sh\npwd > ran.txt\n");
    Crontab.SetText("# Marrowgate task: job\n0 0 * * * " + TCronTable::CommandFor(Script) +
                    "\n# Marrowgate task: other\n0 0 * * * /usr/bin/true\n");
    TMessageBoxRecorder messages;
    Form.Reload();
    Select(0);
    Click("btnRunNow");
    EXPECT_EQ(messages.Last(), "Task \"job\" started.");
    // The script runs on its own, so the test waits up to 5000 ms for output. The text equals
    // Home.Path() plus a newline, which shows the script ran from the home folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFileText(Home.File("ran.txt")).size() > 0; }, 5000));
    EXPECT_EQ(ReadFileText(Home.File("ran.txt")), Home.Path() + "\n");

    // The second task's command is a plain program path rather than a script command, so Run Now
    // refuses it.
    Select(1);
    Click("btnRunNow");
    EXPECT_EQ(messages.Last(), "The task \"other\" does not run a script.");
}

}  // namespace
