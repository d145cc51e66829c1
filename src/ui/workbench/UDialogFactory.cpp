#include "ui/workbench/UDialogFactory.h"

#include "app/USettings.h"

TStartTask TDialogFactory::ShowStartDialog(QWidget* parent) {
    FShown = true;
    TStartTaskDlg dialog(parent);
    return dialog.Execute();
}

TStartTask TDialogFactory::ShowStartDialogOnStart(QWidget* parent) {
    if (FShown || !LaunchDialogEnabled()) return {};
    return ShowStartDialog(parent);
}
