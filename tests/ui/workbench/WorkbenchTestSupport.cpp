/*
 * Fixture methods and helpers for the workbench tests. SetUp builds a temporary home with its own
 * embedded DB2 database, starts the engine, takes the application object and copies the Access
 * fixture; TearDown frees the main form before the application object. LogOnBoth must run before
 * DB2 or LoggedOnForm, since both use the destination factory's logged-on connection.
 */
#include "WorkbenchTestSupport.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "EmbeddedDatabase.h"
#include "QtTestSupport.h"
#include "app/UMarrowgate.h"
#include "base/USettings.h"
#include "db/UDBObjectFactory.h"
#include "engine/EngineTestStart.h"
#include "platform/dal/UUniQuery.h"
#include "ui/workbench/UDBToDBLogonForm.h"
#include "ui/workbench/UMainForm.h"
#include "ui/workbench/UPanDBGrid.h"
#include "ui/workbench/UQueryGridModel.h"
#include "ui/workbench/USqlForm.h"

const char* const WorkbenchDB2Password = "wb-pw";

void WaitForEnd(TSqlForm& form) {
    // Both must stop: the grid's model can still be reading rows after the run itself ends; the
    // wait gives up after 60000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Running() && !form.Grid().Model().Fetching(); }, 60000))
        << "the run did not end";
}

void WithModalDialog(const std::function<void()>& open, const std::function<void(QDialog&)>& inspect) {
    bool seen = false;
    // The timer fires once open() is inside a modal loop; if no modal widget is active then, seen
    // stays false and the test fails.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        inspect(*dialog);
        // The dialog is rejected only if inspect has not already closed it.
        if (dialog->isVisible()) dialog->reject();
    });
    open();
    EXPECT_TRUE(seen) << "no modal dialog";
}

void WorkbenchTest::SetUp() {
    // The base SetUp comes first, since Home gives the paths the later steps use.
    TTempHomeTest::SetUp();
    TestApplication();
    ::setenv("DB2EMBED_HOME", Home.File("db2").c_str(), 1);
    ::unsetenv("MARROWGATE_DB2_CLI");
    // The database is created under DB2EMBED_HOME, set just before to a folder inside the
    // temporary home.
    CreateEmbeddedDatabase("TESTDB", "alice", WorkbenchDB2Password);
    StartEngineTests();
    SetLaunchDialogEnabled(false);  // the start dialog is tested on its own
    App = &dynamic_cast<TDBConvertApp&>(TMarrowgate::Instance());
    AccessFile = Home.File("source.mdb");
    // Tests work on a copy, so writes to the source never change the fixture file.
    std::filesystem::copy_file(FixturePath("access/V2000/test.mdb"), AccessFile);
}

void WorkbenchTest::TearDown() {
    // The main form is destroyed before the application object it uses.
    Form.reset();
    if (TApp::Exists()) delete &TApp::Instance();
    ::unsetenv("DB2EMBED_HOME");
    TTempHomeTest::TearDown();
}

void WorkbenchTest::LogOnBoth() {
    TNameValueList params;
    params.SetValue("access_database", AccessFile);
    params.SetValue("db2_server", "TESTDB");
    params.SetValue("db2_username", "alice");
    params.SetValue("db2_password", WorkbenchDB2Password);
    params.SetValue("db2_port", "50000");
    ASSERT_TRUE(App->SourceFactory()->GetLogon().LogonByParams(params));
    ASSERT_TRUE(App->DestFactory()->GetLogon().LogonByParams(params));
}

void WorkbenchTest::DB2(const std::vector<std::string>& statements) {
    TUniQuery query(&App->DestFactory()->GetConnection());
    for (const std::string& sql : statements) {
        query.SetSQL(sql);
        query.Execute();
    }
}

TMainForm& WorkbenchTest::LoggedOnForm(const std::vector<std::string>& db2) {
    LogOnBoth();
    DB2(db2);
    Form = std::make_unique<TMainForm>();
    WithModalDialog([this] { Form->Logon(); },
                    [](QDialog& logon) { dynamic_cast<TDBToDBLogonForm&>(logon).OkClicked(); });
    return *Form;
}
