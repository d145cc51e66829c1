/*
 * Wraps a data grid panel in a modal dialog; the panel is made in the initializer list as the
 * dialog's child, and the factory and statement are passed straight through to it.
 */
#include "ui/workbench/UViewDataForm.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/workbench/UDataGridPanel.h"

TViewDataForm::TViewDataForm(QWidget* parent) : QDialog(parent), FPanel(new TDataGridPanel(this)) {
    setObjectName("ViewDataForm");
    setWindowTitle("View Data");
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton("Close", QDialogButtonBox::RejectRole);
    close->setObjectName("btnClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPanel, 1);
    layout->addWidget(buttons);
    resize(760, 480);
}

void TViewDataForm::SetFactory(TDBObjectFactory& factory) {
    FPanel->SetFactory(factory);
}

void TViewDataForm::ShowData(const std::string& sql) {
    FPanel->ShowData(sql);
    // exec blocks until the dialog closes, so the panel's data stays open while shown and
    // CloseData runs only after the user closes the window.
    exec();
    FPanel->CloseData();
}
