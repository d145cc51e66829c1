// The window mode driven as a user drives it: logon to an Access-made file and a new embedded
// database, the whole file through the Tables To Tables wizard into the user's schema, the rows
// looked at in DB2 and through the wizard's View, and a SQL window that stays out of the way while
// its statement waits.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "WorkbenchTestSupport.h"
#include "app/UDBConvertApp.h"
#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "ui/wizard/UWizardDlg.h"
#include "ui/wizard/UWizardWindow.h"
#include "ui/workbench/UDBConvertFormManager.h"
#include "ui/workbench/UDBLogonForm.h"
#include "ui/workbench/UDBToDBLogonForm.h"
#include "ui/workbench/UMDIPager.h"
#include "ui/workbench/UPanDBGrid.h"
#include "ui/workbench/UQueryGridModel.h"
#include "ui/workbench/USqlForm.h"
#include "ui/workbench/UWorkbenchStart.h"

namespace {

template <class T>
T& Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(name);
    if (!child) throw std::runtime_error(std::string("no control ") + name);
    return *child;
}

void Click(QWidget& parent, const char* button) {
    QTest::mouseClick(&Child<QAbstractButton>(parent, button), Qt::LeftButton);
}

void Type(QWidget& parent, const char* edit, const QString& text) {
    QLineEdit& line = Child<QLineEdit>(parent, edit);
    line.clear();
    QTest::keyClicks(&line, text);
}

std::string Count(TUniConnection& connection, const std::string& sql) {
    TUniQuery query(&connection);
    query.SetSQL(sql);
    query.Open();
    return query.Fields(0).AsString();
}

QStringList Tables(QTreeWidget& tree) {
    QStringList names;
    QTreeWidgetItem* folder = tree.topLevelItemCount() ? tree.topLevelItem(0)->child(0) : nullptr;
    for (int i = 0; folder && i < folder->childCount(); ++i) names << folder->child(i)->text(0);
    return names;
}

class EndToEndWindowTest : public WorkbenchTest {};

}  // namespace

TEST_F(EndToEndWindowTest, LogonConvertTheWholeFileAndQueryWhileTheWindowStaysUsable) {
    RegisterWindowMode();
    Form = std::make_unique<TMainForm>();

    // Logon: the Access file, and a DB2 database made through "Create new database".
    WithModalDialog([this] { Form->Logon(); },
                    [this](QDialog& dialog) {
                        auto& logon = dynamic_cast<TDBToDBLogonForm&>(dialog);
                        QWidget& access = logon.SourceLogonForm();
                        QWidget& db2 = logon.TargetLogonForm();
                        Type(access, "edtAccessFile", QString::fromStdString(AccessFile));
                        Child<QRadioButton>(db2, "rbStandard").setChecked(true);
                        Child<QComboBox>(db2, "cbbDatabase").setEditText("FRESH");
                        Type(db2, "edtUsername", "alice");
                        Type(db2, "edtPassword", WorkbenchDB2Password);
                        Child<QCheckBox>(db2, "chkCreateDatabase").setChecked(true);
                        Click(logon, "btnOk");
                        EXPECT_FALSE(logon.isVisible()) << Messages.Last();
                    });
    ASSERT_TRUE(App->DestFactory()->GetLogon().IsConnected()) << Messages.Last();
    EXPECT_TRUE(App->DestFactory()->GetDictionary().GetDatabaseName().ends_with(":FRESH"));
    Form->show();
    auto& targetTree = Child<QTreeWidget>(*Form, "tvTarget");
    EXPECT_TRUE(Tables(targetTree).isEmpty());

    // Tables To Tables of every table, through the wizard's pages, into the user's schema.
    Messages.Answer = false;  // closing the run page: the new session is not saved
    QStringList sourceTables = Tables(Child<QTreeWidget>(*Form, "tvSource"));
    ASSERT_FALSE(sourceTables.isEmpty());
    std::string lastTable = sourceTables.back().toStdString();
    bool walked = false;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<TWizardWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        TWizardDlg* page = window->Page();
        Click(*page, "btnSelectAll");
        Click(*page, "btnNext");
        page = window->Page();
        EXPECT_EQ(Child<QComboBox>(*page, "cbbDestSchema").currentText(), "ALICE");
        for (QRadioButton* type : page->findChildren<QRadioButton*>())
            if (type->text() == "Replace") type->setChecked(true);
        Click(*page, "btnNext");
        Click(*window->Page(), "btnNext");  // the item map: every table to be created
        page = window->Page();
        EXPECT_EQ(page->NextButton()->text(), "Run");
        Click(*page, "btnNext");
        page = window->Page();
        EXPECT_TRUE(page->findChild<QAbstractButton*>("btnClose")->isEnabled()) << "the run has ended";
        // "View Last" opens the table loaded last in a SQL window on the target, with its rows.
        bool viewed = false;
        QTimer::singleShot(0, [&] {
            auto* view = qobject_cast<TSqlForm*>(QApplication::activeModalWidget());
            ASSERT_NE(view, nullptr) << "View opened no SQL window";
            viewed = true;
            WaitForEnd(*view);
            EXPECT_EQ(view->SqlText().toStdString(), "select * from \"ALICE\".\"" + lastTable + "\"");
            EXPECT_EQ(
                std::to_string(view->Grid().Model().rowCount()),
                Count(App->SourceFactory()->GetConnection(), "select count(*) from [" + lastTable + "]"));
            view->close();
        });
        Click(*page, "btnView");
        EXPECT_TRUE(viewed);
        Click(*page, "btnClose");
        walked = true;
    });
    Child<QAction>(*Form, "actTableSetToTableSet").trigger();
    ASSERT_TRUE(walked);

    TUniConnection& access = App->SourceFactory()->GetConnection();
    TUniConnection& db2 = App->DestFactory()->GetConnection();
    for (const QString& table : sourceTables) {
        std::string name = table.toStdString();
        EXPECT_EQ(Count(db2, "select count(*) from ALICE.\"" + name + "\""),
                  Count(access, "select count(*) from [" + name + "]"))
            << name << "\n"
            << ::testing::PrintToString(Messages.Texts());
    }
    EXPECT_EQ(Tables(targetTree), sourceTables) << "the target tree shows the created tables";

    // A SQL window's statement waits for the test's lock; meanwhile a click on the other side's tab
    // is handled at once.
    db2.StartTransaction();
    TUniQuery lock(&db2);
    lock.SetSQL("delete from ALICE.\"" + sourceTables.front().toStdString() + "\"");
    lock.Execute();
    Child<QAction>(*Form, "actTargetSqlQuery").trigger();
    auto& sql = *qobject_cast<TSqlForm*>(Form->FormManager().Pager().FormAt(0)->widget());
    sql.SetSqlText("insert into ALICE.\"" + sourceTables.front() + "\" select * from ALICE.\"" +
                   sourceTables.front() + "\"");
    sql.Run();
    auto& sides = Child<QTabWidget>(*Form, "pgcDatabase");
    ASSERT_EQ(sides.currentIndex(), 0);
    QTabBar* tabs = sides.tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(sides.currentIndex(), 1);
    EXPECT_TRUE(sql.Running()) << "the click was handled before the statement ended";
    db2.Rollback();
    WaitForEnd(sql);
}
