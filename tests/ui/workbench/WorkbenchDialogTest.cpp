/*
 * Tests of the workbench dialogs against logged-on Access and DB2 databases: viewing and dropping
 * a table from the target tree, designing a new table, the modal data viewer, the database
 * information text, the log window and the start task dialog with its recent sessions and launch
 * setting. Modal dialogs are examined through WithModalDialog, which inspects them from a
 * zero-delay timer while they run, and every message box goes to the Messages recorder, whose
 * Answer decides each confirmation. Table lists are read from the first child of the tree's first
 * top-level item, which holds the tables.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCommandLinkButton>
#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include "WorkbenchTestSupport.h"
#include "app/UDBConvertApp.h"
#include "base/ULogger.h"
#include "base/USettings.h"
#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/URegistry.h"
#include "ui/wizard/UCreateTableDlg.h"
#include "ui/workbench/UDBInfoDlg.h"
#include "ui/workbench/UDBObjectView.h"
#include "ui/workbench/UDataGridPanel.h"
#include "ui/workbench/UDialogFactory.h"
#include "ui/workbench/ULogForm.h"
#include "ui/workbench/UMainForm.h"
#include "ui/workbench/UViewDataForm.h"

namespace {

// Making the item current is what the tree's table actions work on; a missing name records a
// failure but lets the test go on.
void SelectTable(QTreeWidget& tree, const QString& name) {
    QTreeWidgetItem* tables = tree.topLevelItem(0)->child(0);
    for (int i = 0; i < tables->childCount(); ++i)
        if (tables->child(i)->text(0) == name) return tree.setCurrentItem(tables->child(i));
    ADD_FAILURE() << "no table " << name.toStdString();
}

// Names come in the tree's own order, which the tests expect to be alphabetical, as in "GONE",
// "KEEP".
QStringList TableNames(QTreeWidget& tree) {
    QStringList names;
    QTreeWidgetItem* tables = tree.topLevelItem(0)->child(0);
    for (int i = 0; i < tables->childCount(); ++i) names << tables->child(i)->text(0);
    return names;
}

class WorkbenchDialogTest : public WorkbenchTest {};

}  // namespace

TEST_F(WorkbenchDialogTest, DropTableAsksFirstAndStructureShowsTheCreateStatement) {
    TMainForm& form = LoggedOnForm({"create table KEEP (ID integer)",
                                    "create table GONE (ID integer not null primary key, NAME varchar(30))"});
    QTreeWidget& tree = *form.findChild<QTreeWidget*>("tvTarget");
    TDBObjectView& view = form.TargetView();

    SelectTable(tree, "GONE");
    WithModalDialog([&] { view.ViewTableStructAction().trigger(); },
                    [](QDialog& dialog) {
                        EXPECT_EQ(dialog.windowTitle(), "View Table Struct");
                        QString sql = dialog.findChild<QPlainTextEdit*>("memSql")->toPlainText();
                        EXPECT_TRUE(sql.contains("CREATE TABLE", Qt::CaseInsensitive)) << sql.toStdString();
                        EXPECT_TRUE(sql.contains("NAME")) << sql.toStdString();
                    });

    // With Answer false the confirmation is declined, so the first trigger must leave both tables
    // listed.
    Messages.Answer = false;
    view.DropTableAction().trigger();
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>{"Drop table GONE?"});
    EXPECT_EQ(Messages.Shown[0].Buttons, TMessageButtons::OkCancel);
    EXPECT_EQ(TableNames(tree), QStringList({"GONE", "KEEP"}));
    Messages.Answer = true;
    view.DropTableAction().trigger();
    EXPECT_EQ(TableNames(tree), QStringList({"KEEP"}));
    // The dictionary of the DB2 factory confirms the drop reached the database and not only the
    // tree; ALICE is the schema of the user alice, whose name DB2 upper-cases.
    EXPECT_EQ(App->DestFactory()->GetDictionary().GetTables("ALICE"), std::vector<std::string>({"KEEP"}));
}

// The tree's Create Table designs a table in the dialog, creates it and lists it.
TEST_F(WorkbenchDialogTest, CreateTableFromTheTreeCreatesAndListsTheTable) {
    TMainForm& form = LoggedOnForm({"create table KEEP (ID integer)"});
    QTreeWidget& tree = *form.findChild<QTreeWidget*>("tvTarget");
    WithModalDialog([&] { form.TargetView().CreateTableAction().trigger(); },
                    [](QDialog& dialog) {
                        // A reference dynamic_cast throws std::bad_cast if the modal dialog is of
                        // another type, which fails the test.
                        auto& create = dynamic_cast<TCreateTableDlg&>(dialog);
                        EXPECT_EQ(create.GetSchema(), "ALICE");
                        create.findChild<QLineEdit*>("edtTableName")->setText("MADE");
                        auto* columns = create.findChild<QTableWidget*>("grdColumns");
                        // InsertRow adds the grid's first row, so item(0, colName) exists before
                        // its text is set.
                        create.InsertRow(columns);
                        columns->item(0, TCreateTableDlg::colName)->setText("CODE");
                        QTest::mouseClick(create.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
                    });
    ASSERT_FALSE(Messages.Shown.empty());
    // Only the first 14 characters, exactly "Table created.", are compared, so any text after them
    // is ignored.
    EXPECT_EQ(Messages.Texts()[0].substr(0, 14), "Table created.");
    EXPECT_EQ(TableNames(tree), QStringList({"KEEP", "MADE"}));
    EXPECT_EQ(App->DestFactory()->GetDictionary().GetTables("ALICE"),
              std::vector<std::string>({"KEEP", "MADE"}));
}

TEST_F(WorkbenchDialogTest, DataViewerShowsTheRowsModallyAndEmptiesAfterwards) {
    LogOnBoth();
    TViewDataForm viewer;
    viewer.SetFactory(*App->SourceFactory());
    bool shown = false;
    // The spy is made before ShowData so a DataShown emitted while the dialog is open is not
    // missed.
    QSignalSpy arrived(&viewer.Panel(), &TDataGridPanel::DataShown);
    auto shownData = [&](QDialog& dialog) {
        // The modal dialog found must be the viewer itself, not some other dialog.
        shown = &dialog == &viewer;
        EXPECT_EQ(dialog.windowTitle(), "View Data");
        // Rows arrive while the dialog is already showing, so events are handled for up to 60000
        // ms until DataShown is seen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !arrived.isEmpty(); }, 60000));
        // Clearing the spy makes the second ShowData wait for its own signal rather than the first
        // one's.
        arrived.clear();
    };
    WithModalDialog([&] { viewer.ShowData("select * from [Table1]"); },
                    [&](QDialog& dialog) {
                        shownData(dialog);
                        EXPECT_EQ(viewer.Panel().Grid().model()->rowCount(), 2);
                        EXPECT_EQ(viewer.Panel().Grid().model()->headerData(0, Qt::Horizontal).toString(),
                                  "A");
                        EXPECT_EQ(viewer.Panel().CountText(), "2 Records");
                    });
    EXPECT_TRUE(shown);
    // After the dialog closes, the grid holds no rows from the earlier query.
    EXPECT_EQ(viewer.Panel().Grid().model()->rowCount(), 0);
    WithModalDialog([&] { viewer.ShowData("select * from [No Such Table]"); },
                    [&](QDialog& dialog) {
                        shownData(dialog);
                        // For a failing query the count text carries the error, which names the
                        // missing table.
                        EXPECT_TRUE(viewer.Panel().CountText().contains("No Such Table"))
                            << viewer.Panel().CountText().toStdString();
                    });
}

TEST_F(WorkbenchDialogTest, DatabaseInformationNamesOnlyConnectedDatabases) {
    TDBInfoDlg dialog;
    dialog.FillInfo();
    // Before any logon, FillInfo gives an empty text.
    EXPECT_EQ(dialog.Text(), "");
    LogOnBoth();
    dialog.FillInfo();
    QString text = dialog.Text();
    EXPECT_TRUE(text.startsWith("[Source DB]\nDB Type: Access\nVersion: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n\n[Target DB]\nDB Type: DB2\nVersion: ")) << text.toStdString();
    dialog.findChild<QPushButton*>("btnCopy")->click();
    // The copy button puts the whole information text on the clipboard, unchanged.
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

TEST_F(WorkbenchDialogTest, ShowLogShowsTheDiagnosticLog) {
    // The line is logged before the form is made, so the form's text must already include it.
    TLog::GetLogger().Debug("TWorkbench.Test: a line to find");
    TLogForm log;
    EXPECT_EQ(log.windowTitle(), "Log");
    EXPECT_TRUE(log.Text().contains("TWorkbench.Test: a line to find"));
}

TEST_F(WorkbenchDialogTest, StartDialogListsRecentSessionsAndStoresTheLaunchSetting) {
    const std::string key = "Software\\Korvane\\Marrowgate\\SimilarTablesSessions";
    RegWriteString(key, "File1", "/data/newest.uls");
    RegWriteString(key, "File2", "/data/older.uls");
    SetLaunchDialogEnabled(true);

    TStartTaskDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Start a task - Marrowgate");
    auto* recent = dialog.findChild<QToolButton*>("btnRecentTableSetToTable");
    QStringList entries;
    for (QAction* entry : recent->menu()->actions()) entries << entry->text();
    // The recent menu lists the entries in key order, File1 before File2.
    EXPECT_EQ(entries, QStringList({"/data/newest.uls", "/data/older.uls"}));
    // Recent sessions of another kind are not listed under this kind's button.
    EXPECT_TRUE(dialog.findChild<QToolButton*>("btnRecentTableToTable")->menu()->actions().isEmpty());

    auto* notShow = dialog.findChild<QCheckBox*>("chkNotShow");
    EXPECT_FALSE(notShow->isChecked());
    notShow->click();
    // Ticking the box turns the start dialog off at once and stores "-1" under NotShowLaunch.
    EXPECT_FALSE(LaunchDialogEnabled());
    EXPECT_EQ(RegReadString("Software\\Korvane\\Marrowgate", "NotShowLaunch"), "-1");

    // Each case makes one choice in the dialog; choosing entry 1 of the recent menu opens that
    // file, while clicking the button itself opens a session with no file name.
    struct Case {
        std::function<void()> choose;
        TStartTask::TAction action;
        const char* kind;
        const char* file;
    } cases[] = {
        {[&] { recent->menu()->actions()[1]->trigger(); }, TStartTask::OpenFile, "TableSetToTable",
         "/data/older.uls"},
        {[&] { recent->click(); }, TStartTask::OpenSession, "TableSetToTable", ""},
        {[&] { dialog.findChild<QCommandLinkButton*>("lnkWizardQueryToTable")->click(); },
         TStartTask::NewWizard, "QueryToTable", ""},
        {[&] { dialog.findChild<QCommandLinkButton*>("lnkSessionTableSetToTableSet")->click(); },
         TStartTask::OpenSession, "TableSetToTableSet", ""},
    };
    for (const Case& c : cases) {
        // The zero-delay timer fires once Execute has shown the dialog and is handling events, so
        // the choice ends that Execute call.
        QTimer::singleShot(0, c.choose);
        TStartTask task = dialog.Execute();
        EXPECT_EQ(task.Action, c.action) << c.kind;
        EXPECT_EQ(task.Kind, c.kind);
        EXPECT_EQ(task.FileName, c.file);
    }
}

TEST_F(WorkbenchDialogTest, StartDialogOpensByItselfOnceAndOnlyWhenAllowed) {
    TDialogFactory factory;
    int shown = 0;
    // Each call arms one timer; when it fires it counts and rejects whatever modal dialog is then
    // active, if any.
    auto closeIfShown = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                dialog->reject();
            }
        });
    };
    SetLaunchDialogEnabled(false);
    closeIfShown();
    factory.ShowStartDialogOnStart(nullptr);
    // processEvents runs the armed timer, which finds no dialog while the launch dialog is off.
    QApplication::processEvents();
    EXPECT_EQ(shown, 0);

    SetLaunchDialogEnabled(true);
    for (int i = 0; i < 2; ++i) {
        closeIfShown();
        factory.ShowStartDialogOnStart(nullptr);
        QApplication::processEvents();
    }
    // Of the two calls, only the first shows the dialog; the second's timer fires in processEvents
    // and finds nothing.
    EXPECT_EQ(shown, 1);
    closeIfShown();
    factory.ShowStartDialog(nullptr);  // "Select Task" shows it whenever asked
    // No processEvents is needed here: the timer fires inside the dialog's own modal loop, raising
    // the count to 2.
    EXPECT_EQ(shown, 2);
}
