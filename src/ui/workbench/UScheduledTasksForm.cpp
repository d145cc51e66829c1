#include "ui/workbench/UScheduledTasksForm.h"

TScheduledTasksForm::TScheduledTasksForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Scheduled Tasks");
}

void TScheduledTasksForm::ShowModal(const QString& scriptFile, QWidget* parent) {
    TScheduledTasksForm form(parent);
    if (!scriptFile.isEmpty()) form.SetScriptFile(scriptFile);
    form.exec();
}

void TScheduledTasksForm::SetScriptFile(const QString&) {}
