// The view-controller framework: control lookup, event suspension, the controller tree.
#include <QCheckBox>
#include <QDialog>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "ui/wizard/UConvertSessionSaveLoadAgent.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UConvertUIObjectFactory.h"
#include "ui/wizard/UConvertUIPackage.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/UConvertDlg.h"
#include "ui/wizard/USummaryDlg.h"
#include "ui/wizard/USessionManager.h"
#include "ui/wizard/UDataConvertController.h"
#include "ui/wizard/UUIPackage.h"

TEST(UIPackageTest, MissingRequiredControlNamesItAndTheForm) {
    TestApplication();
    QDialog form;
    form.setObjectName("SetTableDlg");
    auto* box = new QCheckBox(&form);
    box->setObjectName("cbMapColumns");
    EXPECT_EQ(FindControlAs<QCheckBox>(&form, "cbMapColumns"), box);
    EXPECT_EQ(FindControl(&form, "btnShowTableData", false), nullptr);
    EXPECT_EQ(ErrorOf([&] { FindControl(&form, "grdFields", true); }), "Can not find 'grdFields' in 'SetTableDlg'");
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
