// The view-controller framework: control lookup, event suspension, the controller tree.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDialog>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "base/ULogger.h"
#include "base/UMemoryLogAppender.h"
#include "platform/os/UErrors.h"
#include "ui/wizard/UConvertDlg.h"
#include "ui/wizard/UConvertSessionSaveLoadAgent.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UConvertUIObjectFactory.h"
#include "ui/wizard/UConvertUIPackage.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/UDataConvertController.h"
#include "ui/wizard/USessionManager.h"
#include "ui/wizard/USourceControllers.h"
#include "ui/wizard/USummaryDlg.h"
#include "ui/wizard/UUIPackage.h"

// A controller whose steps can fail, recording what ran (named, not anonymous: its name is in
// the messages).
class TProbeController : public TDataConvertController {
  public:
    TProbeController(std::vector<std::string>& trace, std::string name)
        : FTrace(trace), FName(std::move(name)) {}
    TProbeController& Add(std::unique_ptr<TProbeController> sub) {
        return static_cast<TProbeController&>(AddSubController(std::move(sub)));
    }
    void LoadOptions() override {
        FTrace.push_back(FName + ".Load");
        if (FailLoad) throw EError("no such table");
    }
    void SaveOptions() override { FTrace.push_back(FName + ".Save"); }
    bool Validate() override {
        FTrace.push_back(FName + ".Validate");
        return Valid;
    }
    bool FailLoad = false;
    bool Valid = true;

  private:
    std::vector<std::string>& FTrace;
    std::string FName;
};

TEST(UIPackageTest, MissingRequiredControlNamesItAndTheForm) {
    TestApplication();
    QDialog form;
    form.setObjectName("SetTableDlg");
    auto* box = new QCheckBox(&form);
    box->setObjectName("cbMapColumns");
    EXPECT_EQ(FindControlAs<QCheckBox>(&form, "cbMapColumns"), box);
    EXPECT_EQ(FindControl(&form, "btnShowTableData", false), nullptr);
    EXPECT_EQ(ErrorOf([&] { FindControl(&form, "grdFields", true); }),
              "Can not find 'grdFields' in 'SetTableDlg'");
}

TEST(ViewTest, SuspendedEventsDoNotReachTheController) {
    TestApplication();
    QDialog form;
    auto* box = new QCheckBox(&form);
    box->setObjectName("chkShowViews");
    TDataConvertView view;
    int changes = 0;
    view.OnChange = [&](QObject*) { ++changes; };
    QObject::connect(box, &QCheckBox::toggled, [&] { view.Changed(box); });
    view.RegisterEvent(box, "OnClick");
    EXPECT_EQ(view.RegisteredEvents(), std::vector<std::string>{"chkShowViews.OnClick"});
    view.SuspendEvents();
    box->setChecked(true);
    view.ResumeEvents();
    EXPECT_EQ(changes, 0);
    box->setChecked(false);
    EXPECT_EQ(changes, 1);
}

TEST(ControllerTest, LoadSaveAndValidateWalkTheTreeInOrder) {
    std::vector<std::string> trace;
    TProbeController root(trace, "root");
    TProbeController& first = root.Add(std::make_unique<TProbeController>(trace, "first"));
    root.Add(std::make_unique<TProbeController>(trace, "second"));
    root.LoadSessionOptions();
    root.SaveSessionOptions();
    EXPECT_EQ(trace, (std::vector<std::string>{"root.Load", "first.Load", "second.Load", "first.Save",
                                               "second.Save", "root.Save"}));
    trace.clear();
    first.Valid = false;  // the checks after the first failure do not run
    EXPECT_FALSE(root.ValidateTree());
    EXPECT_EQ(trace, (std::vector<std::string>{"root.Validate", "first.Validate"}));
}

TEST(ControllerTest, ALoadFailureIsLoggedOncePerLevelAndReplaced) {
    std::vector<std::string> trace;
    TProbeController root(trace, "root");
    root.Add(std::make_unique<TProbeController>(trace, "inner")).FailLoad = true;
    TMemoryLogAppender log;
    TLog::GetLogger().AddAppender(&log);
    std::string error = ErrorOf([&] { root.LoadSessionOptions(); });
    TLog::GetLogger().RemoveAppender(&log);
    EXPECT_EQ(error, "Can not load session");
    std::string text = log.GetText();
    EXPECT_NE(text.find("Class: TProbeController.LoadSessionOptions, no such table"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Class: TProbeController.LoadSessionOptions, Can not load session"),
              std::string::npos)
        << text;
}

TEST(ControllerTest, SubControllersWithoutTheirUIAreRefused) {
    std::vector<std::string> trace;
    TProbeController root(trace, "root");
    root.Add(std::make_unique<TProbeController>(trace, "inner"));
    EXPECT_EQ(ErrorOf([&] { root.InitUI(nullptr); }),
              "Should inherited InitUIForSubControllers for UProbeController.TProbeController");
}

// A controller given a package of another kind stops at once, naming both classes, instead of
// leaving controls that do nothing.
TEST(ControllerTest, APackageOfAnotherKindIsAWiringMistake) {
    TTableSourceController controller;
    TPartUIPackage other;
    const char* message =
        "UTableSourceController.TTableSourceController needs a UI package of class TTableSourceUIPackage, "
        "not TPartUIPackage";
#ifdef NDEBUG
    EXPECT_EQ(ErrorOf([&] { controller.InitUI(&other); }), message);
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(controller.InitUI(&other), message);
#endif
}
