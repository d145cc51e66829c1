// The SQL window driven offscreen on a copy of an Access fixture and on the embedded DB2 engine.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include "DialogsTestSupport.h"
#include "WorkbenchTestSupport.h"
#include "db/UNameValueList.h"
#include "platform/dal/UUniQuery.h"
#include "ui/workbench/UPanDBGrid.h"
#include "ui/workbench/UQueryGridModel.h"
#include "ui/workbench/USqlForm.h"
#include "ui/workbench/USqlMessageForm.h"

// Source is logged on to a copy of an Access fixture and Target to the embedded DB2 engine with
// fixed parameters; each test uses one or both.
class SqlFormTest : public DialogsTest {
  protected:
    void SetUp() override {
        DialogsTest::SetUp();
        TNameValueList access;
        // A copy, so tables created by the tests (see [Order Details] below) never reach the
        // fixture file.
        access.SetValue("access_database", FixtureCopy("access/V2000/test.mdb"));
        ASSERT_TRUE(Source->GetLogon().LogonByParams(access));
        TNameValueList db2;
        db2.SetValue("db2_server", "TESTDB");
        db2.SetValue("db2_username", "admin");
        db2.SetValue("db2_password", "pw");
        db2.SetValue("db2_port", "50000");
        ASSERT_TRUE(Target->GetLogon().LogonByParams(db2));
    }

    // A window on the factory with the text, run to its end; deleted with the test.
    std::unique_ptr<TSqlForm> RunOn(TDBObjectFactory& factory, const QString& sql) {
        // Delete-on-close is turned off so that closing the window cannot delete it while the
        // unique_ptr still owns it.
        std::unique_ptr<TSqlForm> form(TSqlForm::CreateForFactory(factory));
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->SetSqlText(sql);
        RunToEnd(*form);
        return form;
    }
    // Run can return while a statement is still executing (see the lock test), so WaitForEnd
    // blocks until the script is finished.
    static void RunToEnd(TSqlForm& form) {
        form.Run();
        WaitForEnd(form);
    }

    // The information pane as plain text: affected-row counts, errors and the elapsed-time line.
    static QString Info(TSqlForm& form) { return form.Information().toPlainText(); }
};

// The create statement counts no rows and each insert counts one. The pane therefore reads "3
// Affected", then a line ending in " seconds. ".
TEST_F(SqlFormTest, SelectOpensAGridAndScriptsReportAffectedRows) {
    auto form = RunOn(*Target,
                      "create table T (A int, B varchar(20));\n"
                      "insert into T values (1, 'one');\ninsert into T values (2, 'two');\n"
                      "insert into T values (3, 'three')");
    EXPECT_FALSE(form->ResultShown());
    EXPECT_EQ(form->AffectedRows(), 3);
    QStringList lines = Info(*form).split('\n');
    ASSERT_EQ(lines.size(), 2) << Info(*form).toStdString();
    EXPECT_EQ(lines[0], "3 Affected");
    EXPECT_TRUE(lines[1].endsWith(" seconds. ")) << lines[1].toStdString();

    form->SetSqlText("update T set A=1");
    RunToEnd(*form);
    // The update touches all three rows.
    EXPECT_TRUE(Info(*form).startsWith("3 Affected\n"));

    // Leading spaces do not stop the select from being shown as a grid. Its status line gives the
    // record count first and the elapsed seconds last.
    form->SetSqlText("   SELECT * FROM T order by B");
    RunToEnd(*form);
    ASSERT_TRUE(form->ResultShown());
    EXPECT_EQ(form->Grid().Model().rowCount(), 3);
    EXPECT_EQ(form->Grid().Model().index(0, 1).data().toString(), "one");
    EXPECT_TRUE(form->StatusText().startsWith("3 record(s)  ")) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusText().endsWith(" second(s)"));
    Screenshot(*form, "sql-result");

    // Only the selection runs.
    form->SetSqlText("delete from T where A = 1;\nselect count(*) from T");
    // The cursor selects from "select" to the end, so the delete is not run and the count still
    // finds three rows.
    QTextCursor cursor = form->Editor().textCursor();
    cursor.setPosition(static_cast<int>(form->SqlText().indexOf("select")));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    form->Editor().setTextCursor(cursor);
    RunToEnd(*form);
    ASSERT_TRUE(form->ResultShown()) << Info(*form).toStdString();
    EXPECT_EQ(form->Grid().Model().index(0, 0).data().toString(), "3");
}

// The test's own transaction holds the write lock, so the window's first statement waits until the
// test commits: meanwhile the window is free, shows that it is busy, and Stop ends the script there.
TEST_F(SqlFormTest, StatementsRunOffTheWindowsThreadAndStopEndsTheScript) {
    RunOn(*Target, "create table W (A int)");
    // The test's own connection inserts inside an open transaction, so the window's insert into W
    // has to wait for it.
    TUniConnection& held = Target->GetConnection();
    held.StartTransaction();
    TUniQuery lock(&held);
    lock.SetSQL("insert into W values (0)");
    lock.Execute();

    std::unique_ptr<TSqlForm> form(TSqlForm::CreateForFactory(*Target));
    form->SetSqlText("insert into W values (1);\ninsert into W values (2)");
    // Run returns at once. The window reports itself busy, Run is disabled and Stop is enabled.
    form->Run();
    auto* run = form->findChild<QAction*>("actRun");
    auto* stop = form->findChild<QAction*>("actStopExecute");
    auto* busy = form->findChild<QWidget*>("barBusy");
    EXPECT_TRUE(form->Running()) << "Run returns while the statement waits";
    EXPECT_FALSE(busy->isHidden());
    EXPECT_FALSE(run->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(form->StatusText(), "Executing...");
    bool handled = false;
    // A zero-delay timer firing proves the event loop keeps running while the statement waits.
    QTimer::singleShot(0, [&] { handled = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, 60000));
    EXPECT_TRUE(form->Running()) << "events are handled before the statement ends";

    // Stop disables itself and shows "Stopping..." but cannot break off the waiting insert.
    stop->trigger();
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(form->StatusText(), "Stopping...");
    // Committing releases the lock. The waiting insert then finishes, and the stop keeps the
    // second insert from starting.
    held.Commit();
    WaitForEnd(*form);
    EXPECT_TRUE(busy->isHidden());
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(Info(*form).startsWith("Stopped.\n1 Affected\n")) << Info(*form).toStdString();
    TUniQuery count(&held);
    count.SetSQL("select count(*) from W");
    count.Open();
    // Two rows: the test's value 0 and the window's value 1.
    EXPECT_EQ(count.Fields(0).AsInteger(), 2) << "the statement after the stop never ran";
}

// Stop breaks off a single statement that would run far longer than any test: the database
// cancels it, the window says so and is ready for the next statement.
TEST_F(SqlFormTest, StopCancelsTheRunningStatement) {
    QString crossJoin = "select count(*) from Table1 t0";  // 2 rows to the power of 40
    // Aliases t1 to t39 join t0, forty copies of Table1 in all.
    for (int i = 1; i < 40; ++i) crossJoin += ", Table1 t" + QString::number(i);
    struct Case {
        const char* side;
        TDBObjectFactory* factory;
        QString sql;
        const char* cancelled;  // what the database says
        QString next;           // a quick statement afterwards
    } cases[] = {
        {"DB2", Target.get(),
         "with N (I) as (select 1 from sysibm.sysdummy1 union all select I + 1 from N where I < 2000000000) "
         "select count(*) from N",
         "SQL0952N", "select count(*) from sysibm.sysdummy1"},
        {"Access", Source.get(), crossJoin, "interrupted", "select count(*) from Table1"},
    };
    // The DB2 case counts through a recursive sequence of two billion values; the Access case
    // counts the cross join. Both are stopped right after Run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        std::unique_ptr<TSqlForm> form(TSqlForm::CreateForFactory(*c.factory));
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->SetSqlText(c.sql);
        form->Run();
        auto* stop = form->findChild<QAction*>("actStopExecute");
        // Stop is still enabled after Run returns, which shows the statement is still executing.
        ASSERT_TRUE(stop->isEnabled());
        stop->trigger();
        WaitForEnd(*form);
        EXPECT_FALSE(form->ResultShown());
        EXPECT_TRUE(Info(*form).contains(c.cancelled)) << Info(*form).toStdString();
        // The database's own cancel text comes first, then "Stopped." on its own line.
        EXPECT_TRUE(Info(*form).contains("\nStopped.\n")) << Info(*form).toStdString();
        // A quick statement afterwards shows the connection and the window are usable again.
        form->SetSqlText(c.next);
        RunToEnd(*form);
        ASSERT_TRUE(form->ResultShown()) << Info(*form).toStdString();
    }
}

// What the wizards' "View", "Data" and "Count" open: a modal window over the active one that runs
// the statement.
TEST_F(SqlFormTest, ShowStatementRunsItInAModalWindow) {
    RunOn(*Target, "create table V (A int);\ninsert into V values (5)");
    bool seen = false;
    // The timer is queued before ShowStatement and fires inside its modal loop. ShowStatement only
    // returns after the window closes, so "seen" is checked afterwards.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TSqlForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        seen = true;
        WaitForEnd(*form);
        // The modal window's title is the statement itself.
        EXPECT_EQ(form->windowTitle(), "select count(*) from V");
        EXPECT_EQ(form->Grid().Model().index(0, 0).data().toString(), "1");
        form->close();
    });
    TSqlForm::ShowStatement(*Target, "select count(*) from V");
    EXPECT_TRUE(seen);
}

TEST_F(SqlFormTest, F5AndCtrlEnterRunTheText) {
    std::unique_ptr<TSqlForm> form(TSqlForm::CreateForFactory(*Target));
    // The window must be shown and active so the key clicks reach the editor.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* value;
    } cases[] = {{Qt::Key_F5, Qt::NoModifier, "5"}, {Qt::Key_Return, Qt::ControlModifier, "13"}};
    for (const Case& c : cases) {
        form->SetSqlText(QString("select ") + c.value + " from sysibm.sysdummy1");
        QTest::keyClick(&form->Editor(), c.key, c.modifiers);
        WaitForEnd(*form);
        ASSERT_TRUE(form->ResultShown()) << c.value;
        EXPECT_EQ(form->Grid().Model().index(0, 0).data().toString(), c.value);
    }
    // After the Ctrl+Enter case the text is the one set last, with no newline added.
    EXPECT_EQ(form->SqlText(), "select 13 from sysibm.sysdummy1") << "Ctrl+Enter adds no line";
}

TEST_F(SqlFormTest, ErrorsStayInTheWindowInRed) {
    // The insert of 'x' into an int column fails, so the third statement never runs.
    auto form =
        RunOn(*Target, "create table E (A int);\ninsert into E values ('x');\ninsert into E values (2)");
    EXPECT_FALSE(form->ResultShown());
    EXPECT_TRUE(Info(*form).contains("SQL")) << Info(*form).toStdString();
    // The pane ends with "0 Affected" and the timing line, because no insert succeeded.
    EXPECT_TRUE(Info(*form).endsWith("0 Affected\n" + Info(*form).split('\n').last()));
    // The first character of the pane (the error) is drawn red.
    EXPECT_EQ(
        form->Information().document()->firstBlock().begin().fragment().charFormat().foreground().color(),
        QColor(Qt::red));
    TUniQuery count(&Target->GetConnection());
    count.SetSQL("select count(*) from E");
    count.Open();
    EXPECT_EQ(count.Fields(0).AsInteger(), 0) << "the script stops at the failing statement";
    Screenshot(*form, "sql-error");

    form->SetSqlText("select * from NO_SUCH_TABLE");
    RunToEnd(*form);
    EXPECT_FALSE(form->ResultShown());
    EXPECT_TRUE(Info(*form).contains("NO_SUCH_TABLE")) << Info(*form).toStdString();
}

TEST_F(SqlFormTest, DefinedValuesAndMacros) {
    RunOn(*Target, "create table ORDERS (ID int, NAME varchar(10));\ninsert into ORDERS values (7, 'x')");
    // DEFINE sets tab, and &&tab is replaced by ORDERS when the script runs. The editor still
    // shows the original text.
    auto form = RunOn(*Target, "DEFINE tab = ORDERS\nselect * from &&tab");
    EXPECT_EQ(form->SqlText(), "DEFINE tab = ORDERS\nselect * from &&tab") << "the editor keeps its text";
    ASSERT_TRUE(form->ResultShown()) << Info(*form).toStdString();
    EXPECT_EQ(form->Grid().Model().index(0, 0).data().toString(), "7");

    // The queued answer replies to the prompt for &col, so the select returns the NAME column.
    // Inputs records the prompt's title and text.
    Answers = {"NAME"};
    form->SetSqlText("select &col from ORDERS where ID = 7");
    RunToEnd(*form);
    EXPECT_EQ(Inputs, QStringList{"Set Value: Enter value for \"col\""});
    ASSERT_TRUE(form->ResultShown()) << Info(*form).toStdString();
    EXPECT_EQ(form->Grid().Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "NAME");
}

TEST_F(SqlFormTest, AccessBracketsAndAccessResults) {
    struct Case {
        TDBObjectFactory* factory;
        const char* text;
        const char* editor;
    } cases[] = {
        {Source.get(), "select * from [Table1]", "select * from Table1"},
        // A name that needs its brackets keeps them, so the statement still runs.
        {Source.get(), "select * from [Order Details]", "select * from [Order Details]"},
        {Source.get(), "select a from [T]", "select a from [T]"},
        {Target.get(), "select * from [Order Details]", "select * from [Order Details]"},
    };
    // On the Access side, brackets the name does not need are removed: "[Table1]" becomes
    // "Table1". "[Order Details]" needs them for the space and keeps them, as does "[T]" here. The
    // DB2 side keeps its text unchanged.
    for (const Case& c : cases) {
        std::unique_ptr<TSqlForm> form(TSqlForm::CreateForFactory(*c.factory));
        form->SetSqlText(c.text);
        EXPECT_EQ(form->SqlText(), c.editor);
    }
    // CreateForStatement starts the run itself, so the test only waits for it to end.
    std::unique_ptr<TSqlForm> form(TSqlForm::CreateForStatement(*Source, "select * from [Table1]"));
    WaitForEnd(*form);
    ASSERT_TRUE(form->ResultShown()) << Info(*form).toStdString();
    EXPECT_EQ(form->Grid().Model().columnCount(), 9);
    EXPECT_GT(form->Grid().Model().rowCount(), 0);
    // Creates a table whose name needs brackets, so the bracketed select has something to read.
    RunOn(*Source, "create table [Order Details] ([ID] long);\ninsert into [Order Details] values (7)");
    form.reset(TSqlForm::CreateForStatement(*Source, "select * from [Order Details]"));
    WaitForEnd(*form);
    ASSERT_TRUE(form->ResultShown()) << Info(*form).toStdString();
    EXPECT_EQ(form->Grid().Model().rowCount(), 1);
}

TEST_F(SqlFormTest, RowsComeInBlocksAndWideColumnsAreNarrowed) {
    RunOn(*Target, "create table BIG (ID int, WIDE varchar(300))");
    TUniQuery insert(&Target->GetConnection());
    insert.SetSQL("insert into BIG values (:ID, :WIDE)");
    // 500 rows, each with a 250-character WIDE value.
    for (int i = 1; i <= 500; ++i) {
        insert.ParamByName("ID").SetAsInteger(i);
        insert.ParamByName("WIDE").SetAsString(std::string(250, 'w'));
        insert.Execute();
    }
    auto form = RunOn(*Target, "select * from BIG order by ID");
    ASSERT_TRUE(form->ResultShown()) << Info(*form).toStdString();
    TQueryGridModel& model = form->Grid().Model();
    // The grid loads only a first block of rows, yet the status already reports all 500.
    EXPECT_LT(model.rowCount(), 500) << "only the first block is read";
    EXPECT_TRUE(model.canFetchMore({}));
    EXPECT_TRUE(form->StatusText().startsWith("500 record(s)  ")) << form->StatusText().toStdString();
    // The 300-character column is narrowed to 200 pixels, and ID is narrower still.
    EXPECT_EQ(form->Grid().columnWidth(1), 200);
    EXPECT_LT(form->Grid().columnWidth(0), 200);
    // Each fetchMore runs in the background, so the loop waits until Fetching() is false before
    // asking again.
    while (model.canFetchMore({})) {
        model.fetchMore({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.Fetching(); }, 60000));
    }
    EXPECT_EQ(model.rowCount(), 500);
    EXPECT_EQ(model.index(499, 0).data().toString(), "500");
}

TEST_F(SqlFormTest, CopyFollowsTheSelectionState) {
    RunOn(*Target,
          "create table C (A int, B varchar(5));\ninsert into C values (1, 'x');\ninsert into C values (2, "
          "'y')");
    auto form = RunOn(*Target, "select * from C order by A");
    form->show();
    TPanDBGrid& grid = form->Grid();
    // Row 1, column 1 is current, and every selection mode must keep that row current.
    grid.setCurrentIndex(grid.Model().index(1, 1));
    struct Case {
        std::function<void()> select;
        TDBGridSelectOptions state;
        const char* copied;
    } cases[] = {
        {[&] { emit grid.clicked(grid.Model().index(1, 1)); }, TDBGridSelectOptions::gsCell, "y"},
        {[&] { emit grid.horizontalHeader()->sectionClicked(0); }, TDBGridSelectOptions::gsColumn,
         "A\r\n1\r\n2\r\n"},
        {[&] { emit grid.verticalHeader()->sectionClicked(1); }, TDBGridSelectOptions::gsRow, "2\ty"},
        {[&] { grid.findChild<QAbstractButton*>()->click(); }, TDBGridSelectOptions::gsAll,
         "A\tB\r\n1\tx\r\n2\ty\r\n"},
    };
    for (const Case& c : cases) {
        c.select();
        EXPECT_EQ(grid.SelectState(), c.state);
        grid.CopyToClipboard();
        EXPECT_EQ(QApplication::clipboard()->text(), c.copied);
        EXPECT_EQ(grid.currentIndex().row(), 1) << "the current row stays";
    }
    // No row has A above 5, so the empty result copies nothing.
    form->SetSqlText("select * from C where A > 5");
    RunToEnd(*form);
    QApplication::clipboard()->setText("before");
    form->Grid().CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "before") << "nothing is copied without rows";
}

TEST_F(SqlFormTest, FilesAndRecentList) {
    std::string first = Home.File("first.sql");
    std::string second = Home.File("second.sql");
    std::unique_ptr<TSqlForm> form(TSqlForm::CreateForFactory(*Target));
    // Saving an empty editor writes no file.
    form->SaveFile(QString::fromStdString(first));
    EXPECT_FALSE(std::filesystem::exists(first)) << "an empty editor is not saved";
    form->SetSqlText("select 1 from sysibm.sysdummy1");
    form->SaveFile(QString::fromStdString(first));
    form->SaveFile(QString::fromStdString(second));
    // Only the last save's message is checked; the saved file holds the text with no newline
    // added.
    EXPECT_EQ(Messages.Last(), "Sql File \"" + second + "\" Saved");
    EXPECT_EQ(ReadFileText(first), "select 1 from sysibm.sysdummy1");

    // The loaded text shows this non-UTF-8 byte converted and CRLF turned into LF.
    WriteFileText(first, "select 'caf\xe9' from sysibm.sysdummy1\r\n");  // Windows-1252 from a peer
    std::unique_ptr<TSqlForm> loaded(TSqlForm::CreateForFile(*Target, QString::fromStdString(first)));
    EXPECT_EQ(loaded->SqlText(), QString::fromUtf8("select 'caf\xc3\xa9' from sysibm.sysdummy1\n"));
    // Opening first puts it ahead of second in the recent list.
    EXPECT_EQ(TSqlMruList().Files(), (std::vector<std::string>{first, second}));

    QMenu menu;
    QStringList opened;
    // FillMenu makes one action per recent file, and triggering one passes its file to the
    // callback.
    TSqlMruList().FillMenu(menu, [&](const QString& file) { opened << file; });
    ASSERT_EQ(menu.actions().size(), 2);
    menu.actions()[1]->trigger();
    EXPECT_EQ(opened, QStringList{QString::fromStdString(second)});
    // Opening second through the menu moves it to the front.
    EXPECT_EQ(TSqlMruList().Files(), (std::vector<std::string>{second, first}));

    // Opening a file that does not exist reports an error.
    EXPECT_NE(
        ErrorOf([&] { TSqlForm::CreateForFile(*Target, QString::fromStdString(Home.File("none.sql"))); }),
        "(no error)");
}

// True makes the message red and false black; the statement is shown in edtSql.
TEST_F(SqlFormTest, MessageFormColoursItsMessage) {
    TSqlMessageForm form;
    EXPECT_EQ(form.windowTitle(), "Sql Message");
    form.SetSql("create table X (A int)");
    form.SetMessage("Table exists", true);
    auto* label = form.findChild<QLabel*>("lblMessage");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    form.SetMessage("Created", false);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(form.findChild<QPlainTextEdit*>("edtSql")->toPlainText(), "create table X (A int)");
    Screenshot(form, "sql-message");
}
