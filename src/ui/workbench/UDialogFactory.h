#pragma once
// TDialogFactory: shows the start dialog, and by itself at most once per program run.
#include "ui/workbench/UStartTaskDlg.h"

class QWidget;

class TDialogFactory {
  public:
    TStartTask ShowStartDialog(QWidget* parent);
    // The start dialog when the launch setting allows it and it was not shown in this run yet.
    TStartTask ShowStartDialogOnStart(QWidget* parent);

  private:
    bool FShown = false;
};
