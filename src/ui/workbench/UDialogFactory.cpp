/*
 * Shows the start dialog on request, and at startup at most once, and only when the launch setting
 * allows; any showing, by request or not, counts.
 */
#include "ui/workbench/UDialogFactory.h"

#include "base/USettings.h"

TStartTask TDialogFactory::ShowStartDialog(QWidget* parent) {
    FShown = true;
    TStartTaskDlg dialog(parent);
    return dialog.Execute();
}

TStartTask TDialogFactory::ShowStartDialogOnStart(QWidget* parent) {
    if (FShown || !LaunchDialogEnabled()) return {};
    return ShowStartDialog(parent);
}
