/*
 * Tests of the workbench main window drive a TMainForm through its named actions, trees, schema
 * combo and tab strip, then check what each user path leaves behind: enabled actions, tree nodes,
 * window titles, opened tabs and messages. Each test either builds a bare form or logs on through
 * the fixture's LoggedOnForm, which first runs the given statements against the DB2 target.
 * Widgets are found by object name, so renaming an object in the form breaks these lookups. Modal
 * dialogs are answered through WithModalDialog, or through a zero-delay timer shot that runs
 * inside the dialog's own event loop. Replies to questions come from Messages.Answer.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "FakeCrontab.h"
#include "QtTestSupport.h"
#include "WorkbenchTestSupport.h"
#include "app/UDBConvertApp.h"
#include "db/UDBObjectFactory.h"
#include "ui/wizard/UWizardDlg.h"
#include "ui/wizard/UWizardWindow.h"
#include "ui/workbench/UDBConvertFormManager.h"
#include "ui/workbench/UDBObjectView.h"
#include "ui/workbench/ULogonBatchFileCreateDlg.h"
#include "ui/workbench/UMDIPager.h"
#include "ui/workbench/UMainForm.h"
#include "ui/workbench/UPanDBGrid.h"
#include "ui/workbench/USqlForm.h"
#include "ui/workbench/UWorkbenchStart.h"

namespace {

// Gives the column-0 text of each direct child in order; a null node gives an empty list, so a
// missing folder fails the comparison instead of crashing.
QStringList Children(QTreeWidgetItem* node) {
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i) texts << node->child(i)->text(0);
    return texts;
}

// The folders sit under the single root node: child 0 is "Tables" and child 1 is "Views". An empty
// tree gives nullptr, which Children and Select treat as having no children.
QTreeWidgetItem* Folder(QTreeWidget& tree, int index) {
    return tree.topLevelItemCount() ? tree.topLevelItem(0)->child(index) : nullptr;
}

// Selects the node of that name under "Tables" (0) or "Views" (1).
void Select(QTreeWidget& tree, int folder, const QString& name) {
    QTreeWidgetItem* parent = Folder(tree, folder);
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == name) return tree.setCurrentItem(parent->child(i));
    // ADD_FAILURE is non-fatal, so the test goes on with whatever node was current before.
    ADD_FAILURE() << "no node " << name.toStdString();
}

// Gives tab captions in strip order, so whole strips can be compared in one expectation.
QStringList TabTexts(QTabBar& tabs) {
    QStringList texts;
    for (int i = 0; i < tabs.count(); ++i) texts << tabs.tabText(i);
    return texts;
}

// Helpers look up the form's parts by object name on the Form held by the fixture.
class MainFormTest : public WorkbenchTest {
  protected:
    // An unknown name throws, and gtest reports the exception as a failure of the running test.
    QAction& Action(const char* name) {
        auto* action = Form->findChild<QAction*>(name);
        if (!action) throw std::runtime_error(std::string("no action ") + name);
        return *action;
    }
    QTreeWidget& Tree(const char* name) { return *Form->findChild<QTreeWidget*>(name); }
    // The index counts tabs in pager order. Both table-data tabs and SQL windows are read here as
    // TSqlForm, through the widget of the MDI sub-window.
    TSqlForm& TabForm(int index) {
        QMdiSubWindow* form = Form->FormManager().Pager().FormAt(index);
        return *qobject_cast<TSqlForm*>(form->widget());
    }
};

// Actions that need both databases, and those that work without a logon.
const char* const LoggedOnActions[] = {"actTableToTable",
                                       "actQueryToTable",
                                       "actTableSetToTableSet",
                                       "actTableSetToTable",
                                       "actTableToTableSession",
                                       "actQueryToTableSession",
                                       "actTableSetToTableSetSession",
                                       "actTableSetToTableSession",
                                       "actSourceSqlQuery",
                                       "actTargetSqlQuery",
                                       "actOpenSourceSqlFile",
                                       "actOpenTargetSqlFile",
                                       "actCreateBatchFile",
                                       "actSelectTask",
                                       "actImportMenu",
                                       "actSqlQueryMenu",
                                       "actOpenSessionMenu",
                                       "actLogoff"};
// actLogon is in neither list because it is enabled exactly when the logged-on actions are not;
// the tests check it on its own.
const char* const AlwaysActions[] = {"actExit",          "actDBInfo",      "actScheduledTasks",
                                     "actContent",       "actShowLog",     "actOpenExceptionFile",
                                     "actAbout",         "actArrange",     "actCascade",
                                     "actCloseChild",    "actMinimizeAll", "actTileHorizontally",
                                     "actTileVertically"};

}  // namespace

// A cancelled logon must leave the form logged off, with only the database-free tools usable.
TEST_F(MainFormTest, WithoutLogonOnlyLogonAndTheToolsThatNeedNoDatabaseWork) {
    Form = std::make_unique<TMainForm>();
    EXPECT_EQ(Form->windowTitle(), "Marrowgate");
    // The initial size must fit the screen's available area, not just the full screen.
    QSize screen = Form->screen()->availableGeometry().size();
    EXPECT_LE(Form->width(), screen.width());
    EXPECT_LE(Form->height(), screen.height());
    EXPECT_EQ(Action("actAbout").text(), "About Marrowgate");
    // Logon opens its dialog modally; rejecting it stands for the user pressing Cancel.
    WithModalDialog([this] { Form->Logon(); },
                    [](QDialog& logon) {
                        EXPECT_EQ(logon.windowTitle(), "Marrowgate Logon");
                        logon.reject();  // cancelled
                    });
    EXPECT_TRUE(Action("actLogon").isEnabled());
    for (const char* name : LoggedOnActions) EXPECT_FALSE(Action(name).isEnabled()) << name;
    for (const char* name : AlwaysActions) EXPECT_TRUE(Action(name).isEnabled()) << name;
    EXPECT_EQ(Tree("tvSource").topLevelItemCount(), 0);
}

TEST_F(MainFormTest, LogonFillsBothTreesAndLogoffEmptiesThem) {
    // ORDERS and BIG_ORDERS land in the connection's current schema, and REGIONS in SALES. This
    // lets the schema switch below show a different table set.
    TMainForm& form = LoggedOnForm({"create table ORDERS (ID integer not null primary key, NAME varchar(20))",
                                    "create view BIG_ORDERS as select * from ORDERS where ID > 10",
                                    "create table SALES.REGIONS (CODE char(2))"});
    for (const char* name : LoggedOnActions) EXPECT_TRUE(Action(name).isEnabled()) << name;
    EXPECT_FALSE(Action("actLogon").isEnabled());
    // The title joins both dictionaries' database names, source first, with two spaces before the
    // target part.
    EXPECT_EQ(form.windowTitle().toStdString(),
              "Marrowgate -- Source Access: " + App->SourceFactory()->GetDictionary().GetDatabaseName() +
                  "  Target DB2: " + App->DestFactory()->GetDictionary().GetDatabaseName());
    auto* pages = form.findChild<QTabWidget*>("pgcDatabase");
    EXPECT_EQ(pages->tabText(0), "Access (Source)");
    EXPECT_EQ(pages->tabText(1), "DB2 (Target)");

    // Access: no schema choice; the root is the file, its tables under "Tables".
    QTreeWidget& source = Tree("tvSource");
    EXPECT_TRUE(form.findChild<QComboBox*>("cmbSourceSchema")->isHidden());
    EXPECT_TRUE(form.findChild<QLabel*>("lblSourceSchema")->isHidden());
    // The Access root carries the file path because Access has no schemas; the schema combo and
    // label stay hidden.
    EXPECT_EQ(source.topLevelItem(0)->text(0).toStdString(), AccessFile);
    EXPECT_EQ(Children(source.topLevelItem(0)), QStringList({"Tables", "Views"}));
    EXPECT_EQ(Children(Folder(source, 0)), QStringList({"Table1", "Table2", "Table3", "Table4"}));

    // DB2: the current schema chosen; another schema lists its own tables and renames the root.
    QTreeWidget& target = Tree("tvTarget");
    auto* schemas = form.findChild<QComboBox*>("cmbTargetSchema");
    EXPECT_FALSE(schemas->isHidden());
    EXPECT_TRUE(schemas->isEnabled());
    // The current schema of the DB2 connection is preselected, so its objects fill the tree right
    // after logon.
    EXPECT_EQ(schemas->currentText(), "ALICE");
    EXPECT_EQ(Children(Folder(target, 0)), QStringList({"ORDERS"}));
    EXPECT_EQ(Children(Folder(target, 1)), QStringList({"BIG_ORDERS"}));
    // Changing the combo's text reloads the target tree, renames the root to the schema and
    // records the choice in the dictionary's SelectedSchema.
    schemas->setCurrentText("SALES");
    EXPECT_EQ(target.topLevelItem(0)->text(0), "SALES");
    EXPECT_EQ(Children(Folder(target, 0)), QStringList({"REGIONS"}));
    EXPECT_EQ(App->DestFactory()->GetDictionary().SelectedSchema, "SALES");
    Screenshot(form, "main-window");

    // Logoff must disconnect both sides and clear every piece of logged-on state, including the
    // schema list and the tree view's data action.
    form.Logoff();
    EXPECT_FALSE(App->SourceFactory()->GetLogon().IsConnected());
    EXPECT_FALSE(App->DestFactory()->GetLogon().IsConnected());
    EXPECT_EQ(form.windowTitle(), "Marrowgate -- Not Logged On");
    EXPECT_EQ(source.topLevelItemCount(), 0);
    EXPECT_EQ(target.topLevelItemCount(), 0);
    EXPECT_EQ(schemas->count(), 0);
    EXPECT_TRUE(Action("actLogon").isEnabled());
    for (const char* name : LoggedOnActions) EXPECT_FALSE(Action(name).isEnabled()) << name;
    EXPECT_FALSE(form.SourceView().ViewTableDataAction().isEnabled());
}

// The wizard runner is replaced by a recorder. Each plain conversion action must start its kind
// with no file. Its Session twin asks for a file through a dialog with one exact filter, and then
// starts the same kind with the chosen path.
TEST_F(MainFormTest, ConversionAndSessionActionsStartTheWizardOfTheirKind) {
    std::vector<std::pair<std::string, std::string>> started;
    TMainForm::SetWizardRunner(
        [&](const std::string& kind, const std::string& file) { started.emplace_back(kind, file); });
    LoggedOnForm();
    struct Case {
        const char* kind;
        const char* ext;
        const char* filter;
    } cases[] = {{"TableToTable", "uld", "Import Table Session File (*.uld)"},
                 {"QueryToTable", "ulq", "Import Qeury Session File (*.ulq)"},
                 {"TableSetToTableSet", "ula", "Import All Tables Session File (*.ula)"},
                 {"TableSetToTable", "uls", "Import Similar Tables Session File (*.uls)"}};
    for (const Case& c : cases) {
        // The file exists before the dialog opens, so accepting the bare name "daily" can resolve
        // to it. For TableToTable that is Home.File("daily.uld").
        std::string file = Home.File(std::string("daily.") + c.ext);
        WriteFileText(file, "[Load]\r\n");
        // Cleared per case so each expectation sees only that kind's two starts.
        started.clear();
        Action((std::string("act") + c.kind).c_str()).trigger();
        WithModalDialog(
            [&] { Action((std::string("act") + c.kind + "Session").c_str()).trigger(); },
            [&](QDialog& dialog) {
                auto& files = dynamic_cast<QFileDialog&>(dialog);
                EXPECT_EQ(files.nameFilters(), QStringList({c.filter}));
                files.setDirectory(QString::fromStdString(Home.Path()));
                files.findChild<QLineEdit*>("fileNameEdit")->setText("daily");  // no extension typed
                QMetaObject::invokeMethod(&files, "accept");
            });
        using TStart = std::pair<std::string, std::string>;
        // The first start comes from the plain action with an empty file; the second carries the
        // full path, extension added from the filter.
        EXPECT_EQ(started, std::vector<TStart>({{c.kind, ""}, {c.kind, file}})) << c.kind;
    }
    // The runner is set through a static call, so it is put back to keep it out of later tests.
    TMainForm::SetWizardRunner(nullptr);
}

// A bare form with no installed help and no error log must answer both help items with a message
// rather than open anything.
TEST_F(MainFormTest, HelpItemsSayWhenThereIsNothingToOpen) {
    Form = std::make_unique<TMainForm>();
    for (const char* name : {"actContent", "actOpenExceptionFile"}) Action(name).trigger();
    std::vector<std::string> texts = Messages.Texts();
    // ASSERT stops the test before the vector is indexed if the count differs.
    ASSERT_EQ(texts.size(), 2u);
    // A build tree has no installed help beside its programs.
    EXPECT_TRUE(texts[0].starts_with("The help is not installed with this program (")) << texts[0];
    EXPECT_TRUE(texts[0].ends_with("/share/doc/marrowgate/README.md). The manual: man marrowgate."))
        << texts[0];
    // The window mode's error log, in the folder of the application's name.
    EXPECT_TRUE(texts[1].ends_with("/ui_workbench_tests/exception.log\" does not exist.")) << texts[1];
    // These actions must not exist at all, not merely be disabled.
    for (const char* gone : {"actHomepage", "actSupportEmail", "actCheckUpdate"})
        EXPECT_EQ(Form->findChild<QAction*>(gone), nullptr) << gone << " has nothing behind it";
}

// The batch-file dialog is registered before the form uses it, and the fake crontab lives for the
// whole test.
TEST_F(MainFormTest, ToolsOpenTheBatchFileDialogAndTheScheduledTasks) {
    RegisterLogonBatchFileCreateDlg();
    TFakeCrontab crontab;  // the tasks window reads the crontab as it opens
    LoggedOnForm();
    // Each tool opens a modal dialog whose caption is checked while it is up.
    for (auto [action, caption] : {std::pair{"actCreateBatchFile", "Create Batch File"},
                                   std::pair{"actScheduledTasks", "Scheduled Tasks"}})
        WithModalDialog([&] { Action(action).trigger(); },
                        [&](QDialog& dialog) { EXPECT_EQ(dialog.windowTitle(), caption); });
}

// Three cases are tried on the target tree: the root, a table and a view. Only the table must
// enable Drop and Structure.
TEST_F(MainFormTest, OnlyASelectedTableEnablesDropAndStructure) {
    LoggedOnForm({"create table ORDERS (ID integer)", "create view V_ORDERS as select * from ORDERS"});
    QTreeWidget& tree = Tree("tvTarget");
    TDBObjectView& view = Form->TargetView();
    struct Case {
        int folder;  // -1: the root node
        const char* node;
        bool table;
        const char* object;
    } cases[] = {{-1, "", false, ""}, {0, "ORDERS", true, "ORDERS"}, {1, "V_ORDERS", false, "V_ORDERS"}};
    for (const Case& c : cases) {
        // folder -1 selects the root itself, which no name lookup can reach.
        if (c.folder < 0)
            tree.setCurrentItem(tree.topLevelItem(0));
        else
            Select(tree, c.folder, c.node);
        EXPECT_EQ(view.DropTableAction().isEnabled(), c.table) << c.node;
        EXPECT_EQ(view.ViewTableStructAction().isEnabled(), c.table) << c.node;
        // View Data stays enabled for any node; with no usable selection it answers with a
        // message, as the next test shows.
        EXPECT_TRUE(view.ViewTableDataAction().isEnabled()) << c.node;
        EXPECT_EQ(view.GetSelectedObjectName(), c.object);
        // The dictionary's SelectedTable follows only table nodes; the root and the view clear it
        // to an empty string.
        EXPECT_EQ(App->DestFactory()->GetDictionary().SelectedTable, c.table ? c.node : "");
    }
}

// BIG gets 120 rows with 80-character notes, enough for three fetch blocks and a wide text column.
TEST_F(MainFormTest, ViewTableDataOpensATabThatFetchesInBlocks) {
    std::vector<std::string> statements = {"create table BIG (ID integer, NOTE varchar(200))"};
    for (int i = 1; i <= 120; ++i)
        statements.push_back("insert into BIG values (" + std::to_string(i) + ", '" + std::string(80, 'x') +
                             "')");
    LoggedOnForm(statements);
    TDBObjectView& view = Form->TargetView();

    // With nothing selected, the action only shows a message and opens no tab.
    view.ViewTableDataAction().trigger();  // nothing selected
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>{"Please select a DB2 table or view."});
    EXPECT_EQ(Form->ChildTabs().count(), 0);

    Select(Tree("tvTarget"), 0, "BIG");
    view.ViewTableDataAction().trigger();
    ASSERT_EQ(Form->ChildTabs().count(), 1);
    // The tab caption is the side and provider followed by the dictionary's select-all SQL for
    // ALICE.BIG.
    std::string sql = App->DestFactory()->GetDictionary().GetSelectAllSql("ALICE", "BIG");
    EXPECT_EQ(Form->ChildTabs().tabText(0).toStdString(), "Target DB2: " + sql);
    EXPECT_FALSE(Form->ChildTabs().isHidden());
    // The fetch finishes asynchronously, so the tab is waited on before its model is read.
    WaitForEnd(TabForm(0));
    QTableView& grid = TabForm(0).Grid();
    QAbstractItemModel& rows = *grid.model();
    // The first block stops at 50 rows: 50 + 50 + 20 gives 120 after two more fetches, and then
    // nothing is left to fetch.
    EXPECT_EQ(rows.rowCount(), 50);
    EXPECT_EQ(rows.data(rows.index(49, 0)).toString(), "50");
    for (int block = 0; block < 2; ++block) {
        // An invalid parent index asks the model for more top-level rows.
        rows.fetchMore({});
        WaitForEnd(TabForm(0));
    }
    EXPECT_EQ(rows.rowCount(), 120);
    EXPECT_FALSE(rows.canFetchMore({}));
    // Column 1 is varchar(200) holding 80-character text; its width is capped at 200 pixels while
    // the integer column stays narrower.
    EXPECT_EQ(grid.columnWidth(1), 200);  // the wide text column is narrowed
    EXPECT_LT(grid.columnWidth(0), 200);

    // Access: Enter on a table does the same; on a folder it opens nothing.
    QTreeWidget& source = Tree("tvSource");
    // Enter on the Tables folder must leave the tab count at one.
    source.setCurrentItem(Folder(source, 0));
    QTest::keyClick(&source, Qt::Key_Return);
    EXPECT_EQ(Form->ChildTabs().count(), 1);
    Select(source, 0, "Table1");
    QTest::keyClick(&source, Qt::Key_Return);
    ASSERT_EQ(Form->ChildTabs().count(), 2);
    // Source tabs carry the "Source Access: " prefix instead of the DB2 one.
    EXPECT_TRUE(Form->ChildTabs().tabText(1).startsWith("Source Access: "));
    WaitForEnd(TabForm(1));
    EXPECT_GT(TabForm(1).Grid().model()->rowCount(), 0);
}

// New SQL windows are titled with their side and provider plus "Query". Opened files use the file
// name instead, and a recent file reopens on the source side.
TEST_F(MainFormTest, SqlWindowsOpenAsTabsTitledBySideAndProvider) {
    LoggedOnForm();
    Action("actSourceSqlQuery").trigger();
    Action("actTargetSqlQuery").trigger();
    std::string file = Home.File("load.sql");
    WriteFileText(file, "select 1 from sysibm.sysdummy1");
    WithModalDialog([&] { Action("actOpenTargetSqlFile").trigger(); },
                    [&](QDialog& dialog) {
                        auto& files = dynamic_cast<QFileDialog&>(dialog);
                        EXPECT_EQ(files.nameFilters(), QStringList({"Sql File (*.sql)"}));
                        files.setDirectory(QString::fromStdString(Home.Path()));
                        files.findChild<QLineEdit*>("fileNameEdit")->setText("load");
                        QMetaObject::invokeMethod(&files, "accept");
                    });
    // Tab 2 is the file, because the two empty query windows took tabs 0 and 1.
    EXPECT_EQ(TabForm(2).SqlText(), "select 1 from sysibm.sysdummy1");

    // The recent files open on the source while it is logged on.
    auto* recent = Form->findChild<QMenu*>("mnuRecentSqlFiles");
    // Emitting aboutToShow makes the menu fill itself from the recent files; the file just opened
    // is first, with its full path.
    emit recent->aboutToShow();
    ASSERT_FALSE(recent->actions().isEmpty());
    EXPECT_EQ(recent->actions()[0]->text().toStdString(), file);
    // Although the file was opened on the target, the recent entry opens it on the source, giving
    // the fourth caption and the source factory.
    recent->actions()[0]->trigger();
    EXPECT_EQ(TabTexts(Form->ChildTabs()), QStringList({"Source Access: Query", "Target DB2: Query",
                                                        "Target DB2: load.sql", "Source Access: load.sql"}));
    EXPECT_EQ(TabForm(3).Factory(), App->SourceFactory());
}

// Edited SQL is not lost to a close or a logoff without a question; No keeps the window (and the
// logon).
TEST_F(MainFormTest, EditedSqlAsksBeforeItsWindowCloses) {
    // Two target windows are opened and only the second is edited, so a logoff must close the
    // first without asking.
    LoggedOnForm();
    Action("actTargetSqlQuery").trigger();
    Action("actTargetSqlQuery").trigger();
    TabForm(1).Editor().setPlainText("select 1 from sysibm.sysdummy1");
    // The question depends on the document's modified flag, not on the text alone.
    TabForm(1).Editor().document()->setModified(true);  // as typing leaves it
    // false stands for No: the edited window stays open and the logoff is abandoned.
    Messages.Answer = false;
    Form->Logoff();
    EXPECT_EQ(Messages.Texts(),
              std::vector<std::string>{"The SQL text was changed and not saved. Close the window anyway?"});
    EXPECT_EQ(Form->ChildTabs().count(), 1) << "the unedited window closed";
    EXPECT_TRUE(Action("actLogoff").isEnabled()) << "still logged on";
    // Closing the main window asks the same question, and No refuses the close.
    EXPECT_FALSE(Form->close());

    Messages.Answer = true;
    // With Yes, the edited window closes and the logoff goes through.
    Form->Logoff();
    EXPECT_EQ(Form->ChildTabs().count(), 0);
    EXPECT_TRUE(Action("actLogon").isEnabled());
}

// Three data tabs are opened, one each for T1, T2 and T3, to test which tab becomes current after
// closes and renames.
TEST_F(MainFormTest, TabsCloseRenameAndLogoffClosesThemAll) {
    LoggedOnForm(
        {"create table T1 (ID integer)", "create table T2 (ID integer)", "create table T3 (ID integer)"});
    QTabBar& tabs = Form->ChildTabs();
    TMDIPager& pager = Form->FormManager().Pager();
    for (const char* table : {"T1", "T2", "T3"}) {
        Select(Tree("tvTarget"), 0, table);
        Form->TargetView().ViewTableDataAction().trigger();
    }
    ASSERT_EQ(tabs.count(), 3);
    QStringList titles = TabTexts(tabs);

    // Closing active tab 0 of [T1,T2,T3] leaves [T2,T3], with index 1 (T3) current and its
    // sub-window active in the MDI area.
    pager.ActivateForm(0);
    pager.CloseForm(0);  // the first tab closed: the last one becomes active
    EXPECT_EQ(TabTexts(tabs), titles.mid(1));
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_EQ(Form->MdiArea().activeSubWindow(), pager.FormAt(1));

    // Closing tab 1 of [T2,T3] makes the tab before it, index 0 (T2), current.
    pager.CloseForm(1);  // a later tab: the one before it
    EXPECT_EQ(tabs.currentIndex(), 0);

    // The zero-delay shot is queued before RenameForm, so it runs inside the rename dialog's modal
    // loop. There it checks the caption, the label and the prefilled edit, then types and accepts.
    auto rename = [&](const QString& typed) {
        QString current = tabs.tabText(0);
        QTimer::singleShot(0, [typed, current] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Rename Tab Name");
            EXPECT_EQ(dialog->findChild<QLabel*>("lblCurrentName")->text(), current);
            EXPECT_EQ(dialog->findChild<QLineEdit*>("edtNewName")->text(), current);  // prefilled
            dialog->findChild<QLineEdit*>("edtNewName")->setText(typed);
            dialog->accept();
        });
        pager.RenameForm(0);
    };
    // Text made only of blanks keeps the old caption, here T2's.
    rename("   ");  // blanks keep the old name
    EXPECT_EQ(tabs.tabText(0), titles[1]);
    // Any other text is kept as typed, outer spaces included, on both the tab and the sub-window
    // title.
    rename(" Orders, checked ");
    EXPECT_EQ(tabs.tabText(0), " Orders, checked ");
    EXPECT_EQ(pager.FormAt(0)->windowTitle(), " Orders, checked ");

    // Closing the last tab also hides the strip.
    pager.CloseForm(0);  // the only tab: the strip hides
    EXPECT_EQ(tabs.count(), 0);
    EXPECT_TRUE(tabs.isHidden());

    // T3 is still selected from the loop above, so this opens two unedited tabs. Logoff closes
    // them and their sub-windows without a question.
    for (int i = 0; i < 2; ++i) Form->TargetView().ViewTableDataAction().trigger();
    Form->Logoff();
    EXPECT_EQ(tabs.count(), 0);
    EXPECT_TRUE(Form->MdiArea().subWindowList().isEmpty());
}

// The tree's menu from the keyboard: the menu key and Shift+F10 open it at the current node.
TEST_F(MainFormTest, TheTreeMenuOpensFromTheKeyboard) {
    // The form is shown before the key clicks so the tree can receive them and the menu can pop
    // up.
    TMainForm& form = LoggedOnForm();
    form.show();
    QTreeWidget& source = Tree("tvSource");
    Select(source, 0, "Table2");
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
        // Each key combination must pop up the tree menu holding the source view's View Data
        // action; it is closed before the next key.
        QTest::keyClick(&source, key, modifiers);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr) << key;
        EXPECT_TRUE(popup->actions().contains(&form.SourceView().ViewTableDataAction()));
        popup->close();
    }
}

// A table right-clicked in the source tree is the one a new Table To Table starts on.
TEST_F(MainFormTest, TheWizardStartsOnTheTableRightClickedInTheTree) {
    // The program's real wizards are registered because this test keeps the default runner.
    RegisterWindowMode();  // the program's wizards
    TMainForm& form = LoggedOnForm();
    form.show();
    QTreeWidget& source = Tree("tvSource");
    // The folder is expanded so its first table has a visible rectangle to aim the click at.
    Folder(source, 0)->setExpanded(true);
    QPoint at = source.visualItemRect(Folder(source, 0)->child(0)).center();
    // A mouse-reason context event at the item's centre both opens the menu and makes that item
    // current.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at);
    QApplication::sendEvent(source.viewport(), &rightClick);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    popup->close();
    EXPECT_EQ(source.currentItem()->text(0), "Table1");

    QString chosen;
    int sampleRows = 0;
    // Queued before the trigger, this runs inside the wizard's modal loop. It reads the
    // preselected source table and its sample rows, then rejects the wizard.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<TWizardWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        chosen = window->Page()->findChild<QComboBox*>("cbbSourceTable")->currentText();
        sampleRows = window->Page()->findChild<QTableWidget*>("grdData")->rowCount();
        window->reject();
    });
    Action("actTableToTable").trigger();
    EXPECT_EQ(chosen, "Table1");
    EXPECT_GT(sampleRows, 0) << "its rows are read as when the user chooses it";
}

TEST_F(MainFormTest, TheTargetTreeShowsWhatAWizardRunCreated) {
    // The runner stands in for a wizard run by creating a table in DB2; after the action returns,
    // the target tree must have been reloaded to list it.
    TMainForm::SetWizardRunner(
        [this](const std::string&, const std::string&) { DB2({"create table LOADED (A int)"}); });
    LoggedOnForm();
    Action("actTableToTable").trigger();
    // Reset right after the action so the static runner cannot reach later tests.
    TMainForm::SetWizardRunner(nullptr);
    EXPECT_TRUE(Children(Folder(Tree("tvTarget"), 0)).contains("LOADED"));
}
