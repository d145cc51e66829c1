/*
 * Links the fields of the Access logon dialog to a TAccessDBLogonOption: LoadControls fills them
 * from the option and SaveControls writes them back. InitForm fills the recent databases and shows
 * the "New" button only on the destination side. A file picked through "New" is remembered, so
 * CreateRequested can ask the connect to create it. File choosing goes through DlgPrompts.
 */
#include "ui/workbench/UAccessLogonForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/UNameValueList.h"
#include "db/access/UAccessDBLogonOption.h"
#include "platform/os/UTextUtil.h"
#include "ui/workbench/UDlgPrompts.h"

namespace {

const char* const AccessFilter = "Access files (*.mdb *.accdb)";

QLineEdit* NamedEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QCheckBox* NamedCheck(QWidget* parent, const char* name, const char* caption) {
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    return check;
}

}  // namespace

TAccessLogonForm::TAccessLogonForm(QWidget* parent) : TDBLogonForm(parent) {
    setObjectName("AccessLogonForm");
    setWindowTitle("Access Logon");
    FFile = NamedEdit(this, "edtAccessFile");
    FFile->setMinimumWidth(300);
    QPushButton* browse = BrowseButton(this, "btnBrowse");
    FNew = new QPushButton("New ", this);
    FNew->setObjectName("btnNew");
    // Not an auto-default button, so Enter in a field does not open the new-file dialog; it stays
    // hidden until InitForm runs on the destination side.
    FNew->setAutoDefault(false);
    FNew->hide();
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(FFile, 1);
    fileRow->addWidget(browse);
    fileRow->addWidget(FNew);
    FUsername = NamedEdit(this, "edtUsername");
    FPassword = NamedEdit(this, "edtPassword");
    FPassword->setEchoMode(QLineEdit::Password);
    FUseUnicode = NamedCheck(this, "chkUseUnicode", "Use Unicode");
    FUseUnicode->setChecked(true);
    FSavePassword = NamedCheck(this, "chkSavePassword", "Save Password");

    auto* form = new QFormLayout;
    form->addRow(QString("Recent Databases"), RecentDatabasesBox());
    form->addRow(QString("Access File"), fileRow);
    form->addRow(QString("Username"), FUsername);
    form->addRow(QString("Password"), FPassword);
    form->addRow(QString(""), FUseUnicode);
    form->addRow(QString(""), FSavePassword);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(ButtonRow());

    connect(browse, &QPushButton::clicked, this, &TAccessLogonForm::BrowseClicked);
    connect(FNew, &QPushButton::clicked, this, &TAccessLogonForm::NewClicked);
}

void TAccessLogonForm::InitForm() {
    FillRecentDatabases();
    FNew->setVisible(Side() == "Dest");
}

std::string TAccessLogonForm::FileName() const {
    return Trim(FFile->text().toStdString());
}

bool TAccessLogonForm::ValidateInput() {
    // The name is trimmed first, so a box holding only spaces is refused like an empty one.
    if (FileName().empty()) return InputError("Please input Access file name.", FFile);
    return true;
}

bool TAccessLogonForm::CreateRequested() const {
    // Creation is asked for only while the box still holds the file New chose: picking "a.mdb"
    // with New and then typing "b.mdb" turns the request off, and typing "a.mdb" back turns it on
    // again.
    return !FNewFile.empty() && FNewFile == FileName();
}

std::string TAccessLogonForm::GetErrorHint() const {
    return "  Please close Access file \"" + FileName() + "\" if it opened in other program.";
}

void TAccessLogonForm::LoadControls(const TDBLogonOption& option) {
    // The reference dynamic_cast throws std::bad_cast if the option is not an Access one.
    const auto& access = dynamic_cast<const TAccessDBLogonOption&>(option);
    FUsername->setText(QString::fromStdString(access.Username));
    FFile->setText(QString::fromStdString(access.Database));
    FUseUnicode->setChecked(LenientBool(access.UseUnicode));
    FPassword->setText(QString::fromStdString(access.Password));
    FSavePassword->setChecked(access.SavePassword);
}

void TAccessLogonForm::SaveControls(TDBLogonOption& option) {
    auto& access = dynamic_cast<TAccessDBLogonOption&>(option);
    access.Username = FUsername->text().toStdString();
    access.Password = FPassword->text().toStdString();
    access.SavePassword = FSavePassword->isChecked();
    access.Database = FileName();
    // The flag is saved as the text "True" or "False", which LoadControls reads back through
    // LenientBool.
    access.UseUnicode = FUseUnicode->isChecked() ? "True" : "False";
}

void TAccessLogonForm::BrowseClicked() {
    QString file = DlgPrompts().ChooseFile(false, "Access File", AccessFilter, "mdb");
    // A cancelled dialog gives an empty name and leaves the box as it was.
    if (!file.isEmpty()) FFile->setText(file);
}

void TAccessLogonForm::NewClicked() {
    QString file = DlgPrompts().ChooseFile(true, "New Access File", AccessFilter, "mdb");
    if (file.isEmpty()) return;
    FFile->setText(file);
    // The trimmed name is stored, so it compares equal to FileName() in CreateRequested.
    FNewFile = FileName();
}
