/*
 * Implements the shared part of the logon dialogs. A factory picks the subclass by normalized DB
 * type, and the base finds the subclass's status label, connect and help buttons and
 * recent-database combo by object name the first time they are needed. SetLogon hands the logon to
 * the subclass's InitForm. Connect validates, saves the controls into the logon option, connects
 * through the logon for this side and updates the status line. ButtonRow and RecentDatabasesBox
 * must have built the named controls before SetFormUseMode or any status call.
 */
#include "ui/workbench/UDBLogonForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "base/UAppObjects.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/UDBType.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"
#include "ui/common/UMessageBox.h"
#include "ui/workbench/UAccessLogonForm.h"
#include "ui/workbench/UDB2LogonForm.h"

namespace {

// Looks up a child widget by type and object name; a missing one raises an error naming the
// control and the dialog.
template <typename T>
T* FindNamed(QWidget& form, const char* name) {
    T* control = form.findChild<T*>(name);
    if (!control)
        throw EError("Can not find '" + std::string(name) + "' in '" + form.objectName().toStdString() + "'");
    return control;
}

// Dark green, used for the connected status.
const QColor ConnectedColor(0, 128, 0);

}  // namespace

TDBLogonForm::TDBLogonForm(QWidget* parent) : QDialog(parent) {}

TDBLogonForm::~TDBLogonForm() = default;

std::unique_ptr<TDBLogonForm> TDBLogonForm::Create(const std::string& dbType, QWidget* parent) {
    // Only the normalized spelling is compared; any other kind throws with the type as given.
    std::string kind = NormalizeDBType(dbType);
    if (kind == "Access") return std::make_unique<TAccessLogonForm>(parent);
    if (kind == "DB2") return std::make_unique<TDB2LogonForm>(parent);
    throw EError("Unknown DB type: " + dbType);
}

void TDBLogonForm::SetLogon(TDBLogon* logon) {
    FLogon = logon;
    // InitForm runs on every call, even with the same logon.
    InitForm();
}

void TDBLogonForm::SetFormUseMode(TFormUseMode mode) {
    // Binding first lets the mode be set before any status call.
    BindControls();
    FUseMode = mode;
    if (mode == TFormUseMode::fumConfig)
        FConnectButton->setMinimumWidth(FConnectButton->sizeHint().width() + 16);
    if (mode == TFormUseMode::fumSingleLogon) setWindowTitle("Logon - Marrowgate");
    // In switch mode the connect button, help button and status line are hidden; every other mode
    // shows them.
    bool ownButtons = mode != TFormUseMode::fumSwitchLogon;
    FConnectButton->setVisible(ownButtons);
    FHelpButton->setVisible(ownButtons);
    FStatusLabel->setVisible(ownButtons);
    FConnectButton->setText(mode == TFormUseMode::fumConfig ? "Test Connection" : "Connect");
    SetStatus(mode == TFormUseMode::fumConfig ? "" : "Not Connected.", palette().color(QPalette::WindowText));
}

void TDBLogonForm::BindControls() {
    // The connect button doubles as the flag that binding is done, so the lookups and connections
    // happen once.
    if (FConnectButton) return;
    FStatusLabel = FindNamed<QLabel>(*this, "lblConnect");
    FConnectButton = FindNamed<QPushButton>(*this, "btnConnect");
    FHelpButton = FindNamed<QPushButton>(*this, "btnHelp");
    FRecentDatabases = FindNamed<QComboBox>(*this, "cbbRecentDatabases");
    connect(FConnectButton, &QPushButton::clicked, this, &TDBLogonForm::ConnectClicked);
    connect(FHelpButton, &QPushButton::clicked, this, &TDBLogonForm::ShowHelp);
    // Picking a recent entry loads its settings into the controls, except while FFilling marks a
    // change made by code.
    connect(FRecentDatabases, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (!FFilling) LoadRecentDatabase(name);
    });
}

std::string TDBLogonForm::Side() const {
    const TAppObjects& objects = AppObjects();
    // Returns an empty side when there is no logon, either factory is missing, or both sides share
    // one factory.
    if (!FLogon || !objects.SourceFactory || !objects.DestFactory ||
        objects.SourceFactory == objects.DestFactory)
        return "";
    // The side is found by comparing connection addresses, not names.
    if (&objects.SourceFactory->GetConnection() == &FLogon->GetConnection()) return "Source";
    if (&objects.DestFactory->GetConnection() == &FLogon->GetConnection()) return "Dest";
    return "";
}

TDBLogonOption& TDBLogonForm::Option() const {
    if (!FLogon) throw EError("The logon dialog has no database.");
    return FLogon->GetLogonOption();
}

bool TDBLogonForm::DoConnect() {
    bool create = CreateRequested();
    // The create request is read before connecting and cleared only after a successful connect, so
    // a failed create keeps the choice.
    bool connected = FLogon->LogonBySettings(Side(), create);
    if (connected && create) CreateDone();
    return connected;
}

bool TDBLogonForm::Connect() {
    if (!ValidateInput()) return false;
    SetStatus("Connecting ...", palette().color(QPalette::WindowText));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();  // paint the status before the connection blocks
    bool connected = false;
    try {
        // Writes the controls into the option first, so the option holds the dialog's values when
        // DoConnect runs.
        SaveControls(Option());
        connected = DoConnect();
    } catch (const std::exception& e) {
        // The cursor is restored before rethrowing, since the caller shows an error box.
        QApplication::restoreOverrideCursor();
        SetStatus("Cannot Connect.", Qt::red);
        // Any std::exception becomes an EError whose text is the original message followed by the
        // subclass's hint, which is empty by default.
        throw EError(e.what() + GetErrorHint());
    }
    QApplication::restoreOverrideCursor();
    RefreshStatus();
    // Only the single-logon window closes itself on success; pages inside other windows stay open.
    if (connected && FUseMode == TFormUseMode::fumSingleLogon) accept();
    return connected;
}

void TDBLogonForm::ConnectClicked() {
    try {
        // The result is dropped: incomplete input has already shown its message.
        Connect();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TDBLogonForm::RefreshStatus() {
    BindControls();
    if (IsConnected())
        SetStatus(FUseMode == TFormUseMode::fumConfig ? "Successful!" : "Connected.", ConnectedColor);
    else
        SetStatus(FUseMode == TFormUseMode::fumConfig ? "" : "Not Connected.",
                  palette().color(QPalette::WindowText));
}

bool TDBLogonForm::IsConnected() const {
    return FLogon && FLogon->IsConnected();
}

QWidget* TDBLogonForm::FirstEmptyField() {
    // Walks the focus chain from the dialog until it comes back to it, so fields are visited in
    // tab order.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        // Hidden, disabled and read-only fields are skipped.
        if (edit && edit->isVisibleTo(this) && edit->isEnabled() && !edit->isReadOnly() &&
            edit->text().isEmpty())
            return edit;
    }
    return nullptr;
}

void TDBLogonForm::SetStatus(const QString& text, const QColor& color) {
    FStatusLabel->setText(text);
    // Recolors a copy of the label's palette for WindowText and sets it back on the label.
    QPalette p = FStatusLabel->palette();
    p.setColor(QPalette::WindowText, color);
    FStatusLabel->setPalette(p);
}

bool TDBLogonForm::InputError(const QString& message, QWidget* control) {
    ShowError(message);
    // control must not be null.
    control->setFocus();
    return false;
}

void TDBLogonForm::FillRecentDatabases() {
    BindControls();
    std::vector<std::string> names = Option().GetServerList();
    // FFilling stops the combo's text-change handler from loading entries while items are added.
    FFilling = true;
    FRecentDatabases->clear();
    for (const std::string& name : names) FRecentDatabases->addItem(QString::fromStdString(name));
    FFilling = false;
    // An empty list leaves the controls as they are.
    if (names.empty()) return;
    std::string last = Option().GetLastServer(Side());
    int index = FRecentDatabases->findText(QString::fromStdString(last));
    FFilling = true;
    // If the side's last server is not in the list, findText gives -1 and index 0, the first
    // entry, is chosen.
    FRecentDatabases->setCurrentIndex(index < 0 ? 0 : index);
    FFilling = false;
    // Loaded directly because the change signal was suppressed above.
    LoadRecentDatabase(FRecentDatabases->currentText());
}

void TDBLogonForm::LoadRecentDatabase(const QString& name) {
    // Empty text, as from a cleared combo, loads nothing.
    if (name.isEmpty()) return;
    // Option throws when no logon is set.
    Option().LoadFromRegistry(name.toStdString());
    LoadControls(Option());
}

QString TDBLogonForm::HelpTopic() const {
    // With no logon the topic is just "_logon.html".
    std::string provider = FLogon ? LowerCase(FLogon->GetDBType()) : "";
    // "sql server" maps to "mssql"; for example, DB type "DB2" gives "db2_logon.html".
    if (provider == "sql server") provider = "mssql";
    return QString::fromStdString(provider) + "_logon.html";
}

void TDBLogonForm::ShowHelp() {
    OpenHelpTopic(HelpTopic());
}

QComboBox* TDBLogonForm::RecentDatabasesBox() {
    auto* box = new QComboBox(this);
    box->setObjectName("cbbRecentDatabases");
    box->setMinimumContentsLength(30);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

QPushButton* TDBLogonForm::BrowseButton(QWidget* parent, const char* name) {
    auto* browse = new QPushButton("...", parent);
    browse->setObjectName(name);
    browse->setAutoDefault(false);
    // The width is the text width of "..." plus 20 pixels of padding.
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance("...") + 20);
    return browse;
}

QWidget* TDBLogonForm::ButtonRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The object names given here are the ones BindControls looks up.
    auto* status = new QLabel("Not Connected", row);
    status->setObjectName("lblConnect");
    auto* connectButton = new QPushButton("Connect", row);
    connectButton->setObjectName("btnConnect");
    // Connect is the default button, so Enter connects; Help is kept out of auto-default.
    connectButton->setDefault(true);
    auto* help = new QPushButton("Help", row);
    help->setObjectName("btnHelp");
    help->setAutoDefault(false);
    layout->addWidget(status, 1);
    layout->addWidget(connectButton);
    layout->addWidget(help);
    return row;
}

void OpenHelpTopic(const QString& topic) {
    // The help file is expected beside the executable.
    QString helpFile = QCoreApplication::applicationDirPath() + "/Help.chm";
    if (!QFileInfo::exists(helpFile)) {
        ShowError("Help file " + helpFile + " not found (page /logon/" + topic + ").");
        return;
    }
    // The desktop's handler for the local file opens it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile));
}
