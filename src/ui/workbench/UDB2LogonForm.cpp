/*
 * Builds the DB2 logon dialog and maps its fields to and from a TDB2DBLogonOption through
 * LoadControls and SaveControls. The protocol buttons show or hide the hostname and port rows. The
 * checkable SSH group carries the tunnel settings, and a link opens TConfigCliDlg for the driver
 * folder. InitForm, once a logon exists, hooks the tunnel's host-key and passphrase questions to
 * dialogs and shows "Create new database" only on the destination side.
 */
#include "ui/workbench/UDB2LogonForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "db/UDBLogon.h"
#include "db/UNameValueList.h"
#include "db/db2/UDB2DBLogonOption.h"
#include "ui/common/UMessageBox.h"
#include "ui/workbench/UConfigCliDlg.h"
#include "ui/workbench/UDlgPrompts.h"

namespace {

QLineEdit* NamedEdit(QWidget* parent, const char* name, const QString& text = "") {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QLineEdit* PortEdit(QWidget* parent, const char* name, const QString& text) {
    QLineEdit* edit = NamedEdit(parent, name, text);
    // Values outside 0 to 65535 cannot be typed, though the box may still be left empty; the
    // validator is parented to the edit and goes with it.
    edit->setValidator(new QIntValidator(0, 65535, edit));
    return edit;
}

// The text as a number, or empty when it is none.
QString PortText(const std::string& text) {
    bool ok = false;
    // Spaces are trimmed and the number rewritten, so " 50000 " gives "50000", "050" gives "50",
    // and "abc" or an empty text gives an empty port.
    int port = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok ? QString::number(port) : QString();
}

}  // namespace

TDB2LogonForm::TDB2LogonForm(QWidget* parent) : TDBLogonForm(parent) {
    setObjectName("DB2LogonForm");
    setWindowTitle("DB2 Logon");
    auto* protocolBox = new QGroupBox("Protocol", this);
    protocolBox->setObjectName("rgProtocol");
    FTcpip = new QRadioButton("TCPIP", protocolBox);
    FTcpip->setObjectName("rbTCPIP");
    FStandard = new QRadioButton("Standard", protocolBox);
    FStandard->setObjectName("rbStandard");
    // TCPIP is checked before the toggled signal is connected, so the hostname and port rows start
    // shown without a call to ProtocolChanged.
    FTcpip->setChecked(true);
    auto* protocolLayout = new QHBoxLayout(protocolBox);
    protocolLayout->addWidget(FTcpip);
    protocolLayout->addWidget(FStandard);
    protocolLayout->addStretch(1);

    FHostname = NamedEdit(this, "edtHostname", "127.0.0.1");
    FPort = PortEdit(this, "edtPort", "50000");
    FDatabase = new QComboBox(this);
    FDatabase->setObjectName("cbbDatabase");
    FDatabase->setEditable(true);
    FDatabase->addItem("sample");
    FUsername = NamedEdit(this, "edtUsername");
    FPassword = NamedEdit(this, "edtPassword");
    FPassword->setEchoMode(QLineEdit::Password);
    FUseUnicode = new QCheckBox("Use Unicode", this);
    FUseUnicode->setObjectName("chkUseUnicode");
    FUseUnicode->setChecked(true);
    FSavePassword = new QCheckBox("Save Password", this);
    FSavePassword->setObjectName("chkSavePassword");
    FCreateDatabase = new QCheckBox("Create new database", this);
    FCreateDatabase->setObjectName("chkCreateDatabase");
    // Hidden until InitForm shows it on the destination side; CreateRequested also tests that it
    // is shown.
    FCreateDatabase->hide();

    FUseSSH = new QGroupBox("Use SSH Tunnel", this);
    FUseSSH->setObjectName("chkUseSSH");
    FUseSSH->setCheckable(true);
    // A checkable group box enables its children only while checked, so the tunnel fields stay
    // greyed out until SSH is turned on.
    FUseSSH->setChecked(false);
    FSSHHost = NamedEdit(FUseSSH, "edtSSHHost");
    FSSHPort = PortEdit(FUseSSH, "edtSSHPort", "22");
    FSSHUserName = NamedEdit(FUseSSH, "edtSSHUserName");
    FSSHPassword = NamedEdit(FUseSSH, "edtSSHPassword");
    FSSHPassword->setEchoMode(QLineEdit::Password);
    FSSHSavePassword = new QCheckBox("Save SSH Password", FUseSSH);
    FSSHSavePassword->setObjectName("chkSSHSavePassword");
    auto* sshForm = new QFormLayout(FUseSSH);
    sshForm->addRow(QString("SSH Host"), FSSHHost);
    sshForm->addRow(QString("SSH Port"), FSSHPort);
    sshForm->addRow(QString("SSH Username"), FSSHUserName);
    sshForm->addRow(QString("SSH Password"), FSSHPassword);
    sshForm->addRow(QString(""), FSSHSavePassword);
    // KeyFileRow parents its row to FUseSSH, so it must run after the group box exists.
    sshForm->addRow(QString("SSH Key File"), KeyFileRow());

    auto* configLink = new QLabel("<a href=\"#\">Configure DB2 CLI Driver</a>", this);
    configLink->setObjectName("lnkConfigCli");
    FConfigCli = new TConfigCliDlg(this);
    // The dialog is made once and reused; each click reloads the stored folder through Execute.
    connect(configLink, &QLabel::linkActivated, this, [this] { FConfigCli->Execute(); });

    auto* form = new QFormLayout;
    FForm = form;
    form->addRow(QString("Recent Databases"), RecentDatabasesBox());
    form->addRow(protocolBox);
    form->addRow(QString("Hostname"), FHostname);
    form->addRow(QString("Port"), FPort);
    form->addRow(QString("Database"), FDatabase);
    form->addRow(QString("Username"), FUsername);
    form->addRow(QString("Password"), FPassword);
    auto* checks = new QHBoxLayout;
    checks->addWidget(FUseUnicode);
    checks->addWidget(FSavePassword);
    checks->addStretch(1);
    form->addRow(QString(""), checks);
    form->addRow(QString(""), FCreateDatabase);
    // The tunnel beside the connection rather than below it: stacked, the window is taller
    // than an 800x600 screen.
    auto* tunnel = new QVBoxLayout;
    tunnel->addWidget(FUseSSH);
    tunnel->addWidget(configLink);
    auto* columns = new QHBoxLayout;
    columns->addLayout(form, 1);
    columns->addLayout(tunnel);
    columns->setAlignment(tunnel, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addStretch(1);
    layout->addWidget(ButtonRow());

    connect(FTcpip, &QRadioButton::toggled, this, &TDB2LogonForm::ProtocolChanged);
}

TDB2LogonForm::~TDB2LogonForm() = default;

QWidget* TDB2LogonForm::KeyFileRow() {
    auto* row = new QWidget(FUseSSH);
    FSSHKeyFile = NamedEdit(row, "edtSSHKeyFile");
    FSSHKeyFile->setPlaceholderText("none: log on with the password");
    QPushButton* browse = BrowseButton(row, "btnSSHKeyFile");
    connect(browse, &QPushButton::clicked, this, [this] {
        // A cancelled choice gives an empty name and keeps the current key file.
        QString file = DlgPrompts().ChooseFile(false, "SSH Private Key File", "All files (*)", "");
        if (!file.isEmpty()) FSSHKeyFile->setText(file);
    });
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FSSHKeyFile, 1);
    layout->addWidget(browse);
    return row;
}

void TDB2LogonForm::InitForm() {
    // Without a logon there is no tunnel to hook, and only the recent databases and the create
    // check box are set up.
    if (Logon()) {
        TSSHConnection& tunnel = Logon()->GetSSHConnection();
        tunnel.OnConfirmHostKey = [](const std::string& question) {
            return ConfirmOkCancel(QString::fromStdString(question));
        };
        // Whatever the passphrase holds after the prompt is returned, whether or not the prompt
        // was confirmed.
        tunnel.OnPassphraseNeeded = [](const std::string& keyFile) {
            QString passphrase;
            DlgPrompts().Secret("SSH Key Passphrase", "Passphrase of " + QString::fromStdString(keyFile),
                                passphrase);
            return passphrase.toStdString();
        };
    }
    FillRecentDatabases();
    FCreateDatabase->setVisible(Side() == "Dest");
}

bool TDB2LogonForm::CreateRequested() const {
    // A request needs the box both shown, which only the destination side does, and checked.
    return !FCreateDatabase->isHidden() && FCreateDatabase->isChecked();
}

void TDB2LogonForm::CreateDone() {
    // Clearing the box after a creation keeps a later connect from creating the database again.
    FCreateDatabase->setChecked(false);
}

QString TDB2LogonForm::Protocol() const {
    // The protocol is the caption of the checked button, "TCPIP" or "Standard", which SaveControls
    // stores and LoadControls matches.
    return FTcpip->isChecked() ? FTcpip->text() : FStandard->text();
}

bool TDB2LogonForm::IsTcp() const {
    // Any protocol text containing "TCP" counts, which here is only the TCPIP button.
    return Protocol().contains("TCP");
}

void TDB2LogonForm::ProtocolChanged() {
    // Runs on every toggle of the TCPIP button, which also fires when Standard is chosen, since
    // both share the group box and exclude each other.
    bool tcp = IsTcp();
    // Whole rows, so that their spacing goes too; the page keeps its size, so the rows below move
    // up only when the layout is redone now.
    FForm->setRowVisible(FHostname, tcp);
    FForm->setRowVisible(FPort, tcp);
    layout()->activate();
}

bool TDB2LogonForm::ValidateInput() {
    // Hostname and port are required only over TCP; the checks run in field order and the first
    // empty field is the one passed to InputError.
    if (IsTcp() && FHostname->text().isEmpty()) return InputError("Please input Hostname.", FHostname);
    if (IsTcp() && FPort->text().isEmpty()) return InputError("Please input Port.", FPort);
    if (FDatabase->currentText().isEmpty()) return InputError("Please input Database.", FDatabase);
    if (FUsername->text().isEmpty()) return InputError("Please input Username.", FUsername);
    if (FPassword->text().isEmpty()) return InputError("Please input edtPassword.", FPassword);
    return true;
}

void TDB2LogonForm::LoadControls(const TDBLogonOption& option) {
    const auto& db2 = dynamic_cast<const TDB2DBLogonOption&>(option);
    FUsername->setText(QString::fromStdString(db2.Username));
    FPassword->setText(QString::fromStdString(db2.Password));
    FSavePassword->setChecked(db2.SavePassword);
    FDatabase->setEditText(QString::fromStdString(db2.Database));
    (db2.Protocol == "TCPIP" ? FTcpip : FStandard)->setChecked(true);
    FHostname->setText(QString::fromStdString(db2.Hostname));
    // A stored port that is no number shows as an empty box.
    FPort->setText(PortText(db2.Port));
    FUseUnicode->setChecked(LenientBool(db2.UseUnicode));
    FUseSSH->setChecked(db2.UseSSH);
    FSSHHost->setText(QString::fromStdString(db2.SSH->SSHHost));
    // The SSH port is a number in the option, while the database port is text.
    FSSHPort->setText(QString::number(db2.SSH->SSHPort));
    FSSHUserName->setText(QString::fromStdString(db2.SSH->SSHUserName));
    FSSHPassword->setText(QString::fromStdString(db2.SSH->SSHPassword));
    FSSHSavePassword->setChecked(db2.SSH->SSHSavePassword);
    FSSHKeyFile->setText(QString::fromStdString(db2.SSH->SSHKeyFile));
}

void TDB2LogonForm::SaveControls(TDBLogonOption& option) {
    auto& db2 = dynamic_cast<TDB2DBLogonOption&>(option);
    db2.Username = FUsername->text().toStdString();
    db2.Password = FPassword->text().toStdString();
    db2.SavePassword = FSavePassword->isChecked();
    db2.Database = FDatabase->currentText().toStdString();
    db2.Protocol = Protocol().toStdString();
    db2.Hostname = FHostname->text().toStdString();
    // The port goes through PortText again, so the option receives a normalised number or an empty
    // text.
    db2.Port = PortText(FPort->text().toStdString()).toStdString();
    // Unicode is stored as the text "True" or "False" and read back through LenientBool.
    db2.UseUnicode = FUseUnicode->isChecked() ? "True" : "False";
    db2.UseSSH = FUseSSH->isChecked();
    db2.SSH->SSHHost = FSSHHost->text().toStdString();
    // An empty or unreadable SSH port is saved as 0, since QString::toInt gives 0 on failure.
    db2.SSH->SSHPort = FSSHPort->text().toInt();
    db2.SSH->SSHUserName = FSSHUserName->text().toStdString();
    db2.SSH->SSHPassword = FSSHPassword->text().toStdString();
    db2.SSH->SSHSavePassword = FSSHSavePassword->isChecked();
    db2.SSH->SSHKeyFile = FSSHKeyFile->text().toStdString();
}
