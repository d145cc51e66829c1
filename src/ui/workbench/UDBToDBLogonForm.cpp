/*
 * Combines the source and target logon dialogs as two tabs of one dialog. Each embedded form is
 * created for its factory's DB type, shown as a plain widget in multi-logon mode and bound to that
 * factory's logon. OK connects any page not yet connected, source first, and accepts only when
 * both succeed. Execute reports whether both ended connected, whichever button closed the dialog.
 * Page 0 is always the source and page 1 the target.
 */
#include "ui/workbench/UDBToDBLogonForm.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "db/UDBObjectFactory.h"
#include "ui/common/UMessageBox.h"
#include "ui/workbench/UDBLogonForm.h"

namespace {

// "Access", "DB2": the provider name the tabs and messages show.
QString ProviderOf(TDBObjectFactory& factory) {
    return QString::fromStdString(factory.GetDictionary().GetProviderName());
}

std::unique_ptr<TDBLogonForm> EmbeddedForm(TDBObjectFactory& factory, QTabWidget* pages,
                                           const QString& caption) {
    std::unique_ptr<TDBLogonForm> form = TDBLogonForm::Create(factory.GetDBType(), pages);
    // Qt::Widget makes the dialog a plain child widget, so it can sit inside a tab.
    form->setWindowFlags(Qt::Widget);
    form->SetFormUseMode(TFormUseMode::fumMultiLogon);
    form->SetLogon(&factory.GetLogon());
    pages->addTab(form.get(), caption);
    return form;
}

}  // namespace

TDBToDBLogonForm::TDBToDBLogonForm(TDBObjectFactory& source, TDBObjectFactory& target, QWidget* parent)
    : QDialog(parent), FSource(source), FTarget(target) {
    setObjectName("DBToDBLogonForm");
    setWindowTitle("Marrowgate Logon");
    FPages = new QTabWidget(this);
    FPages->setObjectName("pgcLogon");
    FSourceForm = EmbeddedForm(source, FPages, ProviderOf(source) + " (Source)");
    FTargetForm = EmbeddedForm(target, FPages, ProviderOf(target) + " (Target)");

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOk");
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPages, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TDBToDBLogonForm::OkClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &TDBToDBLogonForm::ShowHelp);
}

// The embedded dialogs are children of the tab widget; they go first, as the tabs would delete them.
TDBToDBLogonForm::~TDBToDBLogonForm() {
    FSourceForm.reset();
    FTargetForm.reset();
}

bool TDBToDBLogonForm::Execute() {
    exec();
    return BothConnected();
}

bool TDBToDBLogonForm::BothConnected() const {
    return FSourceForm->IsConnected() && FTargetForm->IsConnected();
}

TDBLogonForm& TDBToDBLogonForm::Form(int page) const {
    return page == 0 ? *FSourceForm : *FTargetForm;
}

void TDBToDBLogonForm::OkClicked() {
    // Short-circuit: the target is tried only after the source is connected, and a failure leaves
    // that page's tab shown.
    if (ConnectPage(0) && ConnectPage(1)) accept();
}

bool TDBToDBLogonForm::ConnectPage(int page) {
    // A page that is already connected is not reconnected.
    if (Form(page).IsConnected()) return true;
    FPages->setCurrentIndex(page);
    try {
        return Form(page).Connect();  // incomplete input: its message was shown
    } catch (const std::exception& e) {
        // The error is shown here and the page counts as failed, so the dialog stays open.
        ShowError(QString::fromStdString(e.what()));
    }
    return false;
}

void TDBToDBLogonForm::FocusFirstEmptyField() {
    for (int page : {0, 1}) {
        // Focus goes to the first unconnected page's first empty field; if that page has no empty
        // field, the page is still shown.
        if (Form(page).IsConnected()) continue;
        FPages->setCurrentIndex(page);
        if (QWidget* field = Form(page).FirstEmptyField()) field->setFocus();
        return;
    }
}

void TDBToDBLogonForm::showEvent(QShowEvent* event) {
    for (TDBLogonForm* form : {FSourceForm.get(), FTargetForm.get()}) {
        // Passing the same logon again reruns InitForm.
        form->SetLogon(form->Logon());  // the recent lists may have grown since
        form->RefreshStatus();
    }
    QDialog::showEvent(event);
    // Runs after the base showEvent, so the focus applies to the visible dialog.
    FocusFirstEmptyField();
}

void TDBToDBLogonForm::ShowHelp() {
    // The topic is the lower-cased tab caption, so "DB2 (Target)" gives "db2 (target)_logon.html".
    OpenHelpTopic(FPages->tabText(FPages->currentIndex()).toLower() + "_logon.html");
}
