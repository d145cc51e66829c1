/*
 * Tests starting the program with no arguments. A real child process run under changed display
 * variables must either start the window mode or exit with status 1 and a reason on standard
 * error. In process, an error thrown out of an event must reach exception.log and a single error
 * message box, and a failed conversion run must name its table and first error. These tests
 * install a window mode runner that does the work inside App->Run(), then reset App, the runner
 * and the error report handler so later tests start plain. The last test checks NoDisplayReason
 * directly and restores the three display variables it changes.
 */
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "WorkbenchTestSupport.h"
#include "app/UDBToDB.h"
#include "base/ULogger.h"
#include "platform/os/UErrors.h"
#include "platform/os/UFolders.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/USummaryDlg.h"
#include "ui/workbench/UWorkbenchStart.h"

namespace {

// Runs the built marrowgate without arguments under the given environment changes
// (an empty value unsets the variable).
TCommandResult RunMarrowgate(const std::vector<std::pair<const char*, std::string>>& env) {
    TEnvironmentOverride environment;
    // An empty value becomes nullptr, so Set is asked to remove the variable rather than give it
    // an empty value.
    for (const auto& [name, value] : env) environment.Set(name, value.empty() ? nullptr : value.c_str());
    // MG_BIN_DIR is a string macro joined at compile time with the literal, giving the path of the
    // built program.
    return RunCommand(MG_BIN_DIR "/marrowgate");
}

class WindowModeTest : public WorkbenchTest {};

}  // namespace

TEST_F(WindowModeTest, ProgramWithoutArgumentsOpensTheWindowModeOrSaysWhyNot) {
    // No X server listens on this display (its socket is checked below).
    const std::string unreachable = ":987";
    // The cases rely on no X server socket for display 987, so the third case must fail to
    // connect; if the socket exists, the test stops before running any case.
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X987"));
    // In the first case the offscreen platform needs no display and the 300 ms quit delay ends the
    // run with status 0; its error is empty, and find("") returns 0, so any stderr matches it.
    struct Case {
        std::vector<std::pair<const char*, std::string>> env;
        int status;
        std::string error;  // what stderr says
    } cases[] = {
        {{{"QT_QPA_PLATFORM", "offscreen"}, {"MG_TEST_QUIT_AFTER_MS", "300"}}, 0, ""},
        {{{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
         1,
         "marrowgate: the window mode needs a display and DISPLAY is not set; run a session"},
        {{{"QT_QPA_PLATFORM", ""}, {"DISPLAY", unreachable}, {"WAYLAND_DISPLAY", ""}},
         1,
         "marrowgate: the window mode cannot open the display (DISPLAY=:987); run a session"},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-987"}},
         1,
         "marrowgate: the window mode cannot open the display (QT_QPA_PLATFORM=wayland "
         "WAYLAND_DISPLAY=wayland-987); run a session"},
    };
    for (const Case& c : cases) {
        TCommandResult run = RunMarrowgate(c.env);
        // The expected message and the child's whole stderr are printed on failure so a wrong
        // status shows its reason.
        EXPECT_EQ(run.Status, c.status) << c.error << "\n" << run.Errors;
        EXPECT_NE(run.Errors.find(c.error), std::string::npos) << run.Errors;
    }
}

TEST_F(WindowModeTest, AnErrorEscapingAnEventGoesToTheExceptionLogAndTheErrorReport) {
    RegisterWindowMode();
    SetWindowModeRunner([&] {
        // DeliverGuarded returns false when the delivered callable throws, so the EError is caught
        // there instead of leaving the runner.
        EXPECT_FALSE(DeliverGuarded([]() -> bool { throw EError("Table \"X\" vanished"); }));
        EXPECT_TRUE(DeliverGuarded([] { return true; }));  // the loop goes on
        EXPECT_FALSE(HasPendingErrors());                  // reported once, then cleared
        return 0;
    });
    EXPECT_EQ(App->Run(), 0);  // no argument: the window mode, and the application object is freed
    // Run freed the application object, so App would otherwise point at freed memory.
    App = nullptr;
    // The runner and report handler capture this test by reference, so they are cleared before the
    // test ends.
    SetWindowModeRunner(nullptr);
    SetErrorReportHandler(nullptr);
    // The folder string is joined to the file name with no separator added.
    std::string log = ReadFileText(GetAppDataFolder("ui_workbench_tests") + "exception.log");
    EXPECT_NE(log.find("Table \"X\" vanished"), std::string::npos) << log;
    // The error report, through the message box handler.
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>{"Table \"X\" vanished"});
    EXPECT_EQ(Messages.Kinds(), std::vector<TMessageKind>{TMessageKind::Error});
}

// A run whose table fails says which table and why, as an error, with the log behind "Show Details".
TEST_F(WindowModeTest, AFailedRunNamesTheTableAndItsFirstError) {
    LogOnBoth();
    // GONE exists when the wizard opens the file, so opening succeeds and only the run itself
    // fails.
    DB2({"create table GONE (A varchar(50))"});
    std::string file = Home.File("gone.uld");
    WriteFileText(file,
                  "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
                  "SourceTable=Table1\r\nDestTable=GONE\r\nLoadType=0\r\n");
    RegisterWindowMode();
    SetWindowModeRunner([&] {
        std::unique_ptr<TConvertWizard> wizard = NewConvertWizardForFile(file);
        wizard->OpenFile(file);
        // Dropping the table after the wizard has read the file makes the failure happen during
        // the run started by the Next click.
        DB2({"drop table GONE"});
        QTest::mouseClick(wizard->SummaryPage().NextButton(), Qt::LeftButton);
        return 0;
    });
    EXPECT_EQ(App->Run(), 0);
    App = nullptr;
    SetWindowModeRunner(nullptr);
    SetErrorReportHandler(nullptr);
    // ASSERT stops the test here so front() is never called on an empty list.
    ASSERT_EQ(Messages.Shown.size(), 1u) << ::testing::PrintToString(Messages.Texts());
    const TMessageBox& report = Messages.Shown.front();
    EXPECT_EQ(report.Kind, TMessageKind::Error);
    std::string text = report.Text.toStdString();
    EXPECT_TRUE(text.starts_with("Convert Has Exception.\n\nTable1 failed: ")) << text;
    // SQL0204N is the DB2 code for an undefined name, the first error of writing to the dropped
    // table.
    EXPECT_NE(text.find("SQL0204N"), std::string::npos) << text;
    EXPECT_NE(report.Details.toStdString().find("Table1: "), std::string::npos);
}

TEST(NoDisplayReasonTest, OnlyPlatformsThatNeedADisplayNeedOne) {
    struct Case {
        const char* platform;
        const char* display;
        bool fails;
    } cases[] = {
        {"", "", true}, {"xcb", "", true}, {"offscreen", "", false}, {"", ":0", false}, {"xcb", ":1", false}};
    // Pointers returned by getenv may be invalidated by setenv, so their texts are copied into
    // keep before any change; saved is used afterwards only to tell whether a variable was set.
    const char* saved[] = {std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                           std::getenv("WAYLAND_DISPLAY")};
    std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
    ::unsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        ::setenv("QT_QPA_PLATFORM", c.platform, 1);
        ::setenv("DISPLAY", c.display, 1);
        EXPECT_EQ(!NoDisplayReason().empty(), c.fails) << c.platform << " " << c.display;
    }
    const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    // Variables that were set get their old text back; ones that were unset are removed again.
    for (int i = 0; i < 3; ++i) saved[i] ? ::setenv(names[i], keep[i].c_str(), 1) : ::unsetenv(names[i]);
}
