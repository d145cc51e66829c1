#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "WorkbenchTestSupport.h"
#include "app/UDBToDB.h"
#include "app/ULogger.h"
#include "platform/os/UErrors.h"
#include "platform/os/UFolders.h"
#include "ui/workbench/UWorkbenchStart.h"

namespace {

struct TProgramRun {
    int Status = -1;
    std::string Errors;
};

// Runs the built marrowgate without arguments under the given environment changes
// (an empty value unsets the variable).
TProgramRun RunMarrowgate(const std::vector<std::pair<const char*, std::string>>& env,
                          const std::string& errFile) {
    pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [name, value] : env)
            value.empty() ? ::unsetenv(name) : ::setenv(name, value.c_str(), 1);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        ::execl(MG_BIN_DIR "/marrowgate", "marrowgate", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileText(errFile)};
}

class WindowModeTest : public WorkbenchTest {};

}  // namespace

TEST_F(WindowModeTest, ProgramWithoutArgumentsOpensTheWindowModeOrSaysWhyNot) {
    TProgramRun offscreen = RunMarrowgate(
        {{"QT_QPA_PLATFORM", "offscreen"}, {"MG_TEST_QUIT_AFTER_MS", "300"}}, Home.File("offscreen.err"));
    EXPECT_EQ(offscreen.Status, 0) << offscreen.Errors;

    TProgramRun noDisplay = RunMarrowgate({{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                                          Home.File("none.err"));
    EXPECT_EQ(noDisplay.Status, 1);
    EXPECT_NE(noDisplay.Errors.find("marrowgate: the window mode needs a display"), std::string::npos)
        << noDisplay.Errors;
}

TEST_F(WindowModeTest, AnErrorEscapingAnEventGoesToTheExceptionLogAndTheErrorReport) {
    RegisterWindowMode();
    SetWindowModeRunner([&] {
        EXPECT_FALSE(DeliverGuarded([]() -> bool { throw EError("Table \"X\" vanished"); }));
        EXPECT_TRUE(DeliverGuarded([] { return true; }));  // the loop goes on
        EXPECT_FALSE(HasPendingErrors());                  // reported once, then cleared
        return 0;
    });
    EXPECT_EQ(App->Run(), 0);  // no argument: the window mode, and the application object is freed
    App = nullptr;
    SetWindowModeRunner(nullptr);
    SetErrorReportHandler(nullptr);
    std::string log = ReadFileText(GetAppDataFolder("ui_workbench_tests") + "exception.log");
    EXPECT_NE(log.find("Table \"X\" vanished"), std::string::npos) << log;
    // The error report, through the message box handler.
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>{"Table \"X\" vanished"});
    EXPECT_EQ(Messages.Kinds(), std::vector<TMessageKind>{TMessageKind::Error});
}

TEST(NoDisplayReasonTest, OnlyPlatformsThatNeedADisplayNeedOne) {
    struct Case {
        const char* platform;
        const char* display;
        bool fails;
    } cases[] = {
        {"", "", true}, {"xcb", "", true}, {"offscreen", "", false}, {"", ":0", false}, {"xcb", ":1", false}};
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
    for (int i = 0; i < 3; ++i) saved[i] ? ::setenv(names[i], keep[i].c_str(), 1) : ::unsetenv(names[i]);
}
