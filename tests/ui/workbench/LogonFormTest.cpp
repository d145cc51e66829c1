// The logon dialogs driven offscreen: validation, connecting both databases through the combined
// window, new Access files and DB2 databases, recent databases and the use modes.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "DialogsTestSupport.h"
#include "TestSshd.h"
#include "db/db2/UDB2DBLogonOption.h"
#include "platform/dal/UUniConnection.h"
#include "platform/os/URegistry.h"
#include "ui/workbench/UConfigCliDlg.h"
#include "ui/workbench/UDB2LogonForm.h"
#include "ui/workbench/UDBLogonForm.h"
#include "ui/workbench/UDBToDBLogonForm.h"

namespace {

// Throws on a missing control, so the test stops at once with the control's name instead of going
// on with a null reference.
template <typename T>
T& Control(QWidget& form, const char* name) {
    T* control = form.findChild<T*>(name);
    if (!control) throw std::runtime_error(std::string("no control ") + name);
    return *control;
}

void SetText(QWidget& form, const char* name, const QString& text) {
    Control<QLineEdit>(form, name).setText(text);
}

// The defaults match the TESTDB database with admin and pw that DialogsTest's SetUp creates.
// Standard needs no host or port, so these four controls are all a Standard logon asks for.
void FillDB2(QWidget& form, const QString& password = "pw", const QString& database = "TESTDB") {
    Control<QRadioButton>(form, "rbStandard").setChecked(true);
    Control<QComboBox>(form, "cbbDatabase").setEditText(database);
    SetText(form, "edtUsername", "admin");
    SetText(form, "edtPassword", password);
}

// The connect status label. The tests expect Not Connected., Connected. or Cannot Connect., and in
// config mode an empty text, then Successful!.
QString Status(QWidget& form) {
    return Control<QLabel>(form, "lblConnect").text();
}

}  // namespace

class LogonFormTest : public DialogsTest {};

TEST_F(LogonFormTest, EachValidationMessageFocusesItsControl) {
    TDBToDBLogonForm window(*Source, *Target);
    QWidget& access = window.SourceLogonForm();
    QWidget& db2 = window.TargetLogonForm();
    // Each case clears one field of an otherwise complete form and names the message and the
    // control that must get the focus. The Access case types blanks, which count as empty.
    struct Case {
        QWidget* form;
        std::function<void()> fill;
        const char* message;
        const char* focused;
    } cases[] = {
        {&access, [&] { SetText(access, "edtAccessFile", "  "); }, "Please input Access file name.",
         "edtAccessFile"},
        {&db2, [&] { SetText(db2, "edtHostname", ""); }, "Please input Hostname.", "edtHostname"},
        {&db2, [&] { SetText(db2, "edtPort", ""); }, "Please input Port.", "edtPort"},
        {&db2, [&] { Control<QComboBox>(db2, "cbbDatabase").setEditText(""); }, "Please input Database.",
         "cbbDatabase"},
        {&db2, [&] { SetText(db2, "edtUsername", ""); }, "Please input Username.", "edtUsername"},
        {&db2, [&] { SetText(db2, "edtPassword", ""); }, "Please input edtPassword.", "edtPassword"},
    };
    // Before each gap the DB2 form is refilled over TCPIP, the protocol that asks for host and
    // port, so the previous case's gap does not linger.
    for (const Case& c : cases) {
        // A complete DB2 dialog over TCPIP, then one gap.
        Control<QRadioButton>(db2, "rbTCPIP").setChecked(true);
        SetText(db2, "edtHostname", "127.0.0.1");
        SetText(db2, "edtPort", "50000");
        Control<QComboBox>(db2, "cbbDatabase").setEditText("TESTDB");
        SetText(db2, "edtUsername", "admin");
        SetText(db2, "edtPassword", "pw");
        c.fill();
        // Earlier messages are cleared, so exactly one error per click is checked.
        Messages.Shown.clear();
        Control<QPushButton>(*c.form, "btnConnect").click();
        EXPECT_EQ(Messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Messages.Kinds(), std::vector<TMessageKind>{TMessageKind::Error}) << c.message;
        EXPECT_EQ(c.form->focusWidget(), c.form->findChild<QWidget*>(c.focused)) << c.message;
        EXPECT_EQ(Status(*c.form), "Not Connected.") << "nothing was tried";
    }
    EXPECT_FALSE(Source->GetLogon().IsConnected());
    EXPECT_FALSE(Target->GetLogon().IsConnected());
}

// Standard takes the host and port rows out whole: the database row moves up into the host's place
// and no blank stays where they were.
TEST_F(LogonFormTest, StandardLeavesNoGapWhereHostAndPortWere) {
    TDBToDBLogonForm window(*Source, *Target);
    QWidget& db2 = window.TargetLogonForm();
    window.findChild<QTabWidget*>()->setCurrentWidget(&db2);  // a hidden page is not laid out
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto top = [&](const char* name) {
        QApplication::processEvents();  // the layout follows when the window handles its events
        return Control<QWidget>(db2, name).geometry().top();
    };
    Control<QRadioButton>(db2, "rbTCPIP").setChecked(true);
    // Under TCPIP the database row sits below the host row. Under Standard it must take the host
    // row's top exactly, and return to its old place when TCPIP comes back.
    int hostTop = top("edtHostname");
    int databaseTop = top("cbbDatabase");
    ASSERT_GT(databaseTop, hostTop);
    Control<QRadioButton>(db2, "rbStandard").setChecked(true);
    EXPECT_EQ(top("cbbDatabase"), hostTop);
    Control<QRadioButton>(db2, "rbTCPIP").setChecked(true);
    EXPECT_EQ(top("cbbDatabase"), databaseTop);
}

TEST_F(LogonFormTest, StandardProtocolNeedsNoHostAndKeepsItsValues) {
    TDBToDBLogonForm window(*Source, *Target);
    QWidget& db2 = window.TargetLogonForm();
    window.show();
    FillDB2(db2);
    // The host is emptied while Standard hides both host and port, so validation must skip them.
    SetText(db2, "edtHostname", "");
    EXPECT_TRUE(Control<QLineEdit>(db2, "edtHostname").isHidden());
    EXPECT_TRUE(Control<QLineEdit>(db2, "edtPort").isHidden());
    Control<QRadioButton>(db2, "rbTCPIP").setChecked(true);
    EXPECT_FALSE(Control<QLineEdit>(db2, "edtHostname").isHidden());
    Control<QRadioButton>(db2, "rbStandard").setChecked(true);
    SetText(db2, "edtHostname", "db.example");  // hidden but kept

    // The connect shows no message, yet the option keeps the hidden host typed last and the port
    // the form already held, 50000, which FillDB2 never sets.
    Control<QPushButton>(db2, "btnConnect").click();
    EXPECT_TRUE(Messages.Shown.empty()) << Messages.Last();
    ASSERT_TRUE(Target->GetLogon().IsConnected());
    EXPECT_EQ(Status(db2), "Connected.");
    const auto& option = dynamic_cast<const TDB2DBLogonOption&>(Target->GetLogon().GetLogonOption());
    EXPECT_EQ(option.Protocol, "Standard");
    EXPECT_EQ(option.Hostname, "db.example");
    EXPECT_EQ(option.Port, "50000");
    // The connection is named user@database.
    EXPECT_EQ(Target->GetLogon().GetConnectionName(), "admin@TESTDB");
}

// OK connects what the pages hold and closes once both are connected; a page that cannot connect
// comes up with its message. The first empty field of the first page not connected has the focus.
TEST_F(LogonFormTest, OkConnectsWhatIsFilledInAndClosesWhenBothAre) {
    std::string mdb = FixtureCopy("access/V2000/test.mdb");
    TDBToDBLogonForm window(*Source, *Target);
    EXPECT_EQ(window.windowTitle(), "Marrowgate Logon");
    EXPECT_EQ(window.Pages().tabText(0), "Access (Source)");
    EXPECT_EQ(window.Pages().tabText(1), "DB2 (Target)");
    QWidget& access = window.SourceLogonForm();
    QWidget& db2 = window.TargetLogonForm();

    // The timer runs inside Execute's modal loop; each OkClicked there acts as a press of OK.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(window.Pages().currentIndex(), 0);
        EXPECT_EQ(window.focusWidget(), &Control<QLineEdit>(access, "edtAccessFile"));
        window.Pages().setCurrentIndex(1);
        // With nothing filled in, OK turns back to the Access page with its message, though DB2
        // was showing.
        window.OkClicked();  // nothing filled in
        EXPECT_EQ(window.Pages().currentIndex(), 0);
        SetText(access, "edtAccessFile", QString::fromStdString(mdb));
        // Now Access connects, and DB2 fails on its user, so the DB2 page comes up with that
        // message.
        window.OkClicked();  // the file connects; DB2 has no user yet
        EXPECT_EQ(Status(access), "Connected.");
        EXPECT_EQ(window.Pages().currentIndex(), 1);
        FillDB2(db2);
        Screenshot(window, "logon-filled");
        // With both sides connected the window accepts, so Execute returns true.
        window.OkClicked();
    });
    // The two messages, in this order, are the only ones shown.
    EXPECT_TRUE(window.Execute());
    EXPECT_EQ(Messages.Texts(),
              (std::vector<std::string>{"Please input Access file name.", "Please input Username."}));
    EXPECT_EQ(Status(db2), "Connected.");
    // The Access fixture holds four tables.
    EXPECT_EQ(Source->GetDictionary().GetTables("").size(), 4u);

    // Opened again after a logoff of the target: its page comes first. Cancel reports the missing database.
    Target->GetLogon().Disconnect();
    // Only the target was disconnected, so the reopened window starts on its page. Rejecting makes
    // Execute return false.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(window.Pages().currentIndex(), 1);
        window.reject();
    });
    EXPECT_FALSE(window.Execute());
}

// A mistyped file name must fail, not open a new empty database; only "New" creates a file.
TEST_F(LogonFormTest, MissingAccessFileFailsUnlessNewChoseIt) {
    // A second Access factory serves as the destination, because only the destination side has
    // New. DestFactory is set back at the end.
    TDBObjectFactory accessTarget("Access");
    AppObjects().DestFactory = &accessTarget;
    auto form = TDBLogonForm::Create("Access");
    form->SetFormUseMode(TFormUseMode::fumMultiLogon);
    form->SetLogon(&accessTarget.GetLogon());
    std::string chosen;
    // Stands in for the file dialog that New opens, answering with whatever path chosen holds.
    DlgPrompts().ChooseFile = [&](bool, const QString&, const QString&, const QString&) {
        return QString::fromStdString(chosen);
    };
    struct Case {
        const char* name;
        const char* version;
    } cases[] = {{"new.mdb", "Jet4"}, {"NEW2.ACCDB", "ACE"}};
    for (const Case& c : cases) {
        std::string file = Home.File(c.name);
        SetText(*form, "edtAccessFile", QString::fromStdString(file));
        Messages.Shown.clear();
        // Before New, connecting to a missing name fails with file not found and creates nothing.
        Control<QPushButton>(*form, "btnConnect").click();
        ASSERT_EQ(Messages.Shown.size(), 1u) << c.name;
        EXPECT_NE(Messages.Last().find("file not found"), std::string::npos) << Messages.Last();
        EXPECT_EQ(Status(*form), "Cannot Connect.");
        EXPECT_FALSE(std::filesystem::exists(file));

        chosen = file;
        // New records the chosen path as a file to create, so the next connect makes an empty
        // database there.
        Control<QPushButton>(*form, "btnNew").click();
        Messages.Shown.clear();
        Control<QPushButton>(*form, "btnConnect").click();
        EXPECT_TRUE(Messages.Shown.empty()) << Messages.Last();
        ASSERT_TRUE(accessTarget.GetLogon().IsConnected()) << c.name;
        EXPECT_TRUE(accessTarget.GetDictionary().GetTables("").empty());
        EXPECT_NE(accessTarget.GetConnection().ServerVersion().find(c.version), std::string::npos)
            << accessTarget.GetConnection().ServerVersion();
        // The chosen file stays new only while the box names it.
        SetText(*form, "edtAccessFile", QString::fromStdString(Home.File("other.mdb")));
        // other.mdb was never chosen through New, so connecting to it fails and makes no file.
        Control<QPushButton>(*form, "btnConnect").click();
        EXPECT_FALSE(std::filesystem::exists(Home.File("other.mdb")));
    }

    // "New" in a folder that does not exist makes neither.
    chosen = Home.File("no/such/dir/x.mdb");
    // The folder is missing, so the create fails with one message and no folder is made either.
    Control<QPushButton>(*form, "btnNew").click();
    Messages.Shown.clear();
    Control<QPushButton>(*form, "btnConnect").click();
    EXPECT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Status(*form), "Cannot Connect.");
    EXPECT_FALSE(std::filesystem::exists(Home.File("no")));
    AppObjects().DestFactory = Target.get();
}

// Likewise a mistyped DB2 database; "Create new database" is the destination's explicit choice.
TEST_F(LogonFormTest, DB2DatabaseIsCreatedOnlyWhenAsked) {
    TDBToDBLogonForm window(*Source, *Target);
    QWidget& db2 = window.TargetLogonForm();
    // On the destination side the create option is shown and starts unchecked.
    auto& create = Control<QCheckBox>(db2, "chkCreateDatabase");
    EXPECT_FALSE(create.isHidden());
    EXPECT_FALSE(create.isChecked());

    // Unchecked, the engine's not-found error comes back, and no database file appears under the
    // db2 folder that DB2EMBED_HOME points to.
    FillDB2(db2, "pw", "NEWDB");
    Control<QPushButton>(db2, "btnConnect").click();
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_NE(Messages.Last().find(
                  "SQL1013N  The database alias name or database name \"NEWDB\" could not be found."),
              std::string::npos)
        << Messages.Last();
    EXPECT_FALSE(Target->GetLogon().IsConnected());
    EXPECT_FALSE(std::filesystem::exists(Home.File("db2/NEWDB.db2e")));

    // Checked, the same connect creates NEWDB, and the box clears itself.
    create.setChecked(true);
    Messages.Shown.clear();
    Control<QPushButton>(db2, "btnConnect").click();
    EXPECT_TRUE(Messages.Shown.empty()) << Messages.Last();
    ASSERT_TRUE(Target->GetLogon().IsConnected());
    EXPECT_FALSE(create.isChecked()) << "the choice is used up";
    // A reconnect of the same logon opens it, never creates it again.
    Target->GetConnection().Disconnect();
    // With the connection dropped under it, CheckConnection brings it back and reports true. A
    // full logoff followed by a Connect click also succeeds.
    EXPECT_TRUE(Target->GetLogon().CheckConnection()) << Messages.Last();
    Target->GetLogon().Disconnect();
    Control<QPushButton>(db2, "btnConnect").click();
    EXPECT_TRUE(Target->GetLogon().IsConnected()) << Messages.Last();

    // Creating one that exists is refused by the engine.
    create.setChecked(true);
    // Checking create again for NEWDB, which now exists, gets SQL1005N from the engine.
    Control<QPushButton>(db2, "btnConnect").click();
    EXPECT_NE(Messages.Last().find("SQL1005N"), std::string::npos) << Messages.Last();

    // The source side offers no creation.
    TDBObjectFactory db2Source("DB2");
    // A DB2 factory takes the source role for a moment, so a form bound to its logon is the source
    // side and hides the create box.
    AppObjects().SourceFactory = &db2Source;
    auto source = TDBLogonForm::Create("DB2");
    source->SetLogon(&db2Source.GetLogon());
    EXPECT_TRUE(Control<QCheckBox>(*source, "chkCreateDatabase").isHidden());
    AppObjects().SourceFactory = Source.get();
}

TEST_F(LogonFormTest, NewButtonOnlyForTheDestinationSide) {
    TDBObjectFactory accessTarget("Access");
    AppObjects().DestFactory = &accessTarget;
    auto source = TDBLogonForm::Create("Access");
    source->SetFormUseMode(TFormUseMode::fumMultiLogon);
    source->SetLogon(&Source->GetLogon());
    auto dest = TDBLogonForm::Create("Access");
    dest->SetFormUseMode(TFormUseMode::fumMultiLogon);
    dest->SetLogon(&accessTarget.GetLogon());
    // The side follows the factory whose logon the form is bound to: Source's logon is the source,
    // accessTarget's is the destination.
    EXPECT_EQ(source->Side(), "Source");
    EXPECT_EQ(dest->Side(), "Dest");
    EXPECT_TRUE(Control<QPushButton>(*source, "btnNew").isHidden());
    EXPECT_FALSE(Control<QPushButton>(*dest, "btnNew").isHidden());

    std::string chosen = Home.File("made.accdb");
    QStringList asked;
    DlgPrompts().ChooseFile = [&](bool save, const QString& title, const QString& filter,
                                  const QString& suffix) {
        // The prompt's arguments are recorded as one line: the save flag as 1, then title, filter
        // and default suffix.
        asked << QString("%1 %2 %3 %4").arg(save).arg(title, filter, suffix);
        return QString::fromStdString(chosen);
    };
    // New asks for a file to save and fills the box with the answer. Connect then creates the file
    // with the typed password.
    Control<QPushButton>(*dest, "btnNew").click();
    EXPECT_EQ(asked, QStringList{"1 New Access File Access files (*.mdb *.accdb) mdb"});
    EXPECT_EQ(Control<QLineEdit>(*dest, "edtAccessFile").text().toStdString(), chosen);
    SetText(*dest, "edtPassword", "secret");
    EXPECT_TRUE(dest->Connect());
    EXPECT_TRUE(std::filesystem::exists(chosen));
    AppObjects().DestFactory = Target.get();
}

TEST_F(LogonFormTest, RecentDatabaseFillsEveryControlAndKeepsNoPlainPassword) {
    std::string mdb = FixtureCopy("access/V2000/test.mdb");
    // A second database with its own password, which will be saved.
    CreateEmbeddedDatabase("SAVEDDB", "admin", "Se7ret!x");
    {
        TDBToDBLogonForm window(*Source, *Target);
        QWidget& db2 = window.TargetLogonForm();
        FillDB2(db2, "Se7ret!x", "SAVEDDB");
        // SAVEDDB is remembered with its password and without Unicode; TESTDB, next, without the
        // password and with Unicode.
        Control<QCheckBox>(db2, "chkSavePassword").setChecked(true);
        Control<QCheckBox>(db2, "chkUseUnicode").setChecked(false);
        Control<QPushButton>(db2, "btnConnect").click();
        ASSERT_TRUE(Target->GetLogon().IsConnected()) << Messages.Last();
        // A second database, remembered without its password.
        Target->GetLogon().Disconnect();
        Control<QComboBox>(db2, "cbbDatabase").setEditText("TESTDB");
        SetText(db2, "edtPassword", "pw");
        Control<QCheckBox>(db2, "chkSavePassword").setChecked(false);
        Control<QCheckBox>(db2, "chkUseUnicode").setChecked(true);
        Control<QPushButton>(db2, "btnConnect").click();
        ASSERT_TRUE(Target->GetLogon().IsConnected()) << Messages.Last();
    }
    std::string store = ReadFileText(RegistryFileName());
    EXPECT_EQ(store.find("Se7ret!x"), std::string::npos) << "the saved password is scrambled";

    // A fresh factory and window read the recent list from the store alone.
    TDBObjectFactory target("DB2");
    AppObjects().DestFactory = &target;
    TDBToDBLogonForm window(*Source, target);
    QWidget& db2 = window.TargetLogonForm();
    auto& recent = Control<QComboBox>(db2, "cbbRecentDatabases");
    ASSERT_EQ(recent.count(), 2);
    // The last one used on this side is selected; picking the other fills every control.
    EXPECT_EQ(recent.currentText(), "admin@TESTDB");
    // TESTDB was saved without its password, so the password box is empty.
    EXPECT_EQ(Control<QLineEdit>(db2, "edtPassword").text(), "");
    // Picking SAVEDDB restores every control, putting the password back unscrambled into a box
    // that still hides it.
    recent.setCurrentText("admin@SAVEDDB");
    EXPECT_EQ(Control<QComboBox>(db2, "cbbDatabase").currentText(), "SAVEDDB");
    EXPECT_EQ(Control<QLineEdit>(db2, "edtUsername").text(), "admin");
    EXPECT_EQ(Control<QLineEdit>(db2, "edtPassword").text(), "Se7ret!x");
    EXPECT_TRUE(Control<QCheckBox>(db2, "chkSavePassword").isChecked());
    EXPECT_FALSE(Control<QCheckBox>(db2, "chkUseUnicode").isChecked());
    EXPECT_TRUE(Control<QRadioButton>(db2, "rbStandard").isChecked());
    EXPECT_EQ(Control<QLineEdit>(db2, "edtPassword").echoMode(), QLineEdit::Password);
    Control<QPushButton>(db2, "btnConnect").click();
    EXPECT_TRUE(target.GetLogon().IsConnected());
    AppObjects().DestFactory = Target.get();
}

// The dialog's tunnel logs on with the key file chosen with "...": its passphrase is asked without
// echo and kept nowhere, the key file is remembered with the other SSH settings.
TEST_F(LogonFormTest, SSHTunnelByKeyAsksThePassphraseAndRemembersOnlyTheFile) {
    TTestSshd sshd;
    // The test sshd may be unavailable on this machine; the test is then skipped with the reason.
    if (!sshd.Unavailable().empty()) GTEST_SKIP() << "no test sshd: " << sshd.Unavailable();
    const QString key = QString::fromStdString(sshd.NewClientKey("Form-Phrase-8"));
    // The file chooser returns the key path for open dialogs and nothing for save dialogs.
    DlgPrompts().ChooseFile = [&](bool save, const QString&, const QString&, const QString&) {
        return save ? QString() : key;
    };
    QStringList asked;
    // The passphrase prompt is recorded and answered, so the test sees it asked exactly once.
    DlgPrompts().Secret = [&](const QString& title, const QString& prompt, QString& value) {
        asked << title + ": " + prompt;
        value = "Form-Phrase-8";
        return true;
    };
    {
        TDBToDBLogonForm window(*Source, *Target);
        QWidget& db2 = window.TargetLogonForm();
        FillDB2(db2);
        Control<QRadioButton>(db2, "rbTCPIP").setChecked(true);
        SetText(db2, "edtHostname", "127.0.0.2");
        Control<QGroupBox>(db2, "chkUseSSH").setChecked(true);
        SetText(db2, "edtSSHHost", "127.0.0.1");
        SetText(db2, "edtSSHPort", QString::number(sshd.Port()));
        SetText(db2, "edtSSHUserName", QString::fromStdString(sshd.User()));
        Control<QPushButton>(db2, "btnSSHKeyFile").click();
        EXPECT_EQ(Control<QLineEdit>(db2, "edtSSHKeyFile").text(), key);
        window.Pages().setCurrentIndex(1);
        Screenshot(window, "logon-db2-ssh");
        Control<QPushButton>(db2, "btnConnect").click();
        ASSERT_TRUE(Target->GetLogon().IsConnected()) << Messages.Last();
        EXPECT_EQ(asked, QStringList{"SSH Key Passphrase: Passphrase of " + key});
        // The only message box is the unknown-host question, which the recorder answers. The
        // passphrase went through the Secret prompt, not a message box.
        ASSERT_EQ(Messages.Kinds(), std::vector<TMessageKind>{TMessageKind::Question});
        EXPECT_EQ(Messages.Last().rfind("The authenticity of server can not be verified.", 0), 0u);
        EXPECT_EQ(Target->GetLogon().GetSSHConnection().DestHost, "127.0.0.2");
    }
    // The passphrase is not in the store, while the key file is, as the new window below shows.
    EXPECT_EQ(ReadFileText(RegistryFileName()).find("Form-Phrase-8"), std::string::npos);

    TDBObjectFactory target("DB2");
    AppObjects().DestFactory = &target;
    TDBToDBLogonForm window(*Source, target);
    QWidget& db2 = window.TargetLogonForm();
    EXPECT_TRUE(Control<QGroupBox>(db2, "chkUseSSH").isChecked());
    EXPECT_EQ(Control<QLineEdit>(db2, "edtSSHKeyFile").text(), key);
    AppObjects().DestFactory = Target.get();
}

// An 800x600 screen less a title bar holds each logon window whole, the SSH group and the
// destination's create option included.
TEST_F(LogonFormTest, LogonWindowsFitASmallScreen) {
    // 800 by 600 less 40 for a title bar leaves 800 by 560.
    const QSize room(800, 600 - 40);
    TDBToDBLogonForm window(*Source, *Target);
    window.show();
    // The size hint is checked with each page current, since each page may need different room.
    for (int page : {0, 1}) {
        window.Pages().setCurrentIndex(page);
        QSize hint = window.sizeHint();
        EXPECT_LE(hint.width(), room.width()) << page;
        EXPECT_LE(hint.height(), room.height()) << page;
    }
    Screenshot(window, "logon-db2");
    // The single-logon forms on their own must fit as well.
    for (const char* kind : {"Access", "DB2"}) {
        auto form = TDBLogonForm::Create(kind);
        form->SetFormUseMode(TFormUseMode::fumSingleLogon);
        form->show();
        EXPECT_LE(form->sizeHint().width(), room.width()) << kind;
        EXPECT_LE(form->sizeHint().height(), room.height()) << kind;
    }
}

TEST_F(LogonFormTest, UseModesShapeTheButtonsAndStatus) {
    std::string mdb = FixtureCopy("access/V2007/test.accdb");
    // Config tests the connection and shows Successful!. Switch hides the button, help and status.
    // Only Single titles the window Logon - Marrowgate and accepts on connect.
    struct Case {
        TFormUseMode mode;
        bool buttonShown;
        const char* button;
        const char* statusBefore;
        const char* statusAfter;
    } cases[] = {
        {TFormUseMode::fumConfig, true, "Test Connection", "", "Successful!"},
        {TFormUseMode::fumSingleLogon, true, "Connect", "Not Connected.", "Connected."},
        {TFormUseMode::fumMultiLogon, true, "Connect", "Not Connected.", "Connected."},
        {TFormUseMode::fumSwitchLogon, false, "Connect", "Not Connected.", "Connected."},
    };
    for (const Case& c : cases) {
        // Each mode starts disconnected, so the status before connect is the mode's initial text.
        Source->GetLogon().Disconnect();
        auto form = TDBLogonForm::Create("Access");
        form->SetFormUseMode(c.mode);
        form->SetLogon(&Source->GetLogon());
        form->show();
        auto& button = Control<QPushButton>(*form, "btnConnect");
        EXPECT_EQ(button.isVisible(), c.buttonShown);
        EXPECT_EQ(Control<QPushButton>(*form, "btnHelp").isVisible(), c.buttonShown);
        EXPECT_EQ(Control<QLabel>(*form, "lblConnect").isVisible(), c.buttonShown);
        EXPECT_EQ(button.text(), c.button);
        EXPECT_EQ(Status(*form), c.statusBefore);
        SetText(*form, "edtAccessFile", QString::fromStdString(mdb));
        // Connect is called directly, so it works even where the button is hidden.
        EXPECT_TRUE(form->Connect());
        EXPECT_EQ(Status(*form), c.statusAfter);
        EXPECT_EQ(form->windowTitle() == "Logon - Marrowgate", c.mode == TFormUseMode::fumSingleLogon);
        EXPECT_EQ(form->result() == QDialog::Accepted, c.mode == TFormUseMode::fumSingleLogon)
            << "only the program's logon window closes on connect";
        if (c.mode == TFormUseMode::fumConfig) Screenshot(*form, "logon-access-config");
    }
    // The help topic depends on the database kind, and an unknown kind throws with its name.
    EXPECT_EQ(TDBLogonForm::Create("Access")->HelpTopic(), "_logon.html");
    auto form = TDBLogonForm::Create("DB2");
    form->SetLogon(&Target->GetLogon());
    EXPECT_EQ(form->HelpTopic(), "db2_logon.html");
    EXPECT_EQ(ErrorOf([] { TDBLogonForm::Create("Oracle"); }), "Unknown DB type: Oracle");
}

TEST_F(LogonFormTest, ConnectionErrorsKeepTheDialogAndCarryTheHint) {
    std::string notAccess = Home.File("text.mdb");
    // The file has an .mdb name but text content, so it cannot open. The message ends with the
    // hint to close the file elsewhere.
    WriteFileText(notAccess, "this is not an Access file");
    TDBToDBLogonForm window(*Source, *Target);
    QWidget& access = window.SourceLogonForm();
    SetText(access, "edtAccessFile", QString::fromStdString(notAccess));
    Control<QPushButton>(access, "btnConnect").click();
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_TRUE(Messages.Last().ends_with("  Please close Access file \"" + notAccess +
                                          "\" if it opened in other program."))
        << Messages.Last();
    EXPECT_EQ(Status(access), "Cannot Connect.");
    EXPECT_TRUE(Source->GetLogon().GetLogonOption().GetServerList().empty()) << "nothing remembered";

    // A wrong DB2 password: the message comes from the database, without the password.
    QWidget& db2 = window.TargetLogonForm();
    // A first connect with the right password, then a logoff, so the wrong-password try below is a
    // fresh logon that the database itself rejects.
    FillDB2(db2);
    Control<QPushButton>(db2, "btnConnect").click();
    Target->GetLogon().Disconnect();
    Messages.Shown.clear();
    FillDB2(db2, "wrong-pw");
    Control<QPushButton>(db2, "btnConnect").click();
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_NE(Messages.Last().find("SQL30082N"), std::string::npos) << Messages.Last();
    // The message from DB2 carries SQL30082N and never the typed password.
    EXPECT_EQ(Messages.Last().find("wrong-pw"), std::string::npos);
    EXPECT_EQ(Status(db2), "Cannot Connect.");
}

TEST_F(LogonFormTest, ConfigCliDlgStoresTheFolder) {
    TDB2LogonForm form;
    TConfigCliDlg& dialog = form.ConfigCliDlg();
    EXPECT_EQ(dialog.windowTitle(), "Configure DB2 CLI Driver");
    // The stored folder is set before the dialog opens, and the dialog shows it.
    SetCLIDriverFolder("/opt/old");
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(Control<QLineEdit>(dialog, "edtFolder").text(), "/opt/old");
        // A folder of blanks counts as empty: it gets one error and the dialog stays open.
        SetText(dialog, "edtFolder", "   ");
        dialog.OkClicked();
        EXPECT_TRUE(dialog.isVisible()) << "an empty folder keeps the dialog open";
        SetText(dialog, "edtFolder", "/opt/ibm/clidriver");
        Screenshot(dialog, "config-cli");
        // The second OK stores the folder and accepts, so Execute returns true.
        dialog.OkClicked();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>{"Please enter DB2 CLI driver folder."});
    EXPECT_EQ(Messages.Kinds(), std::vector<TMessageKind>{TMessageKind::Error});
    EXPECT_EQ(GetCLIDriverFolder(), "/opt/ibm/clidriver");

    // Cancel makes Execute return false and leaves the stored folder as it was.
    QTimer::singleShot(0, [&] { Control<QPushButton>(dialog, "btnCancel").click(); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(GetCLIDriverFolder(), "/opt/ibm/clidriver");
}
