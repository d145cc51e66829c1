/*
 * Builds a dialog that shows the current tab name and an editor for the new one; Rename fills
 * both, runs the dialog modally and returns the result.
 */
#include "ui/workbench/UTabRenameDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TTabRenameDlg::TTabRenameDlg(QWidget* parent)
    : QDialog(parent), FCurrent(new QLabel(this)), FNewName(new QLineEdit(this)) {
    setObjectName("TabRenameDlg");
    setWindowTitle("Rename Tab Name");
    FCurrent->setObjectName("lblCurrentName");
    FNewName->setObjectName("edtNewName");
    FNewName->setMinimumWidth(320);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setObjectName("btnOK");
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow("Current Tab name: ", FCurrent);
    layout->addRow("New Tab name: ", FNewName);
    layout->addRow(buttons);
}

QString TTabRenameDlg::Rename(const QString& currentName) {
    FCurrent->setText(currentName);
    FNewName->setText(currentName);
    // The whole name is selected so typing replaces it at once.
    FNewName->selectAll();
    FNewName->setFocus();
    // Cancel and a blank or spaces-only name both give an empty string; otherwise the text comes
    // back untrimmed, and equal to the current name when left unchanged.
    if (exec() != QDialog::Accepted || FNewName->text().trimmed().isEmpty()) return {};
    return FNewName->text();
}
