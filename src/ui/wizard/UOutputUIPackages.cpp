#include "ui/wizard/UOutputUIPackages.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>

void TOutputUIPackage::BindControls(QWidget* form) {
    pbConvert = FindControlAs<QProgressBar>(form, "pbConvert");
    lblMessage = FindControlAs<QLabel>(form, "lblMessage");
    lblNotify = FindControlAs<QLabel>(form, "lblNotify");
    lblPercent = FindControlAs<QLabel>(form, "lblPercent");
    memOutput = FindControlAs<QPlainTextEdit>(form, "memOutput");
}

void TConvertExecuteUIPackage::BindControls(QWidget* form) {
    Output.BindControls(form);
    btnView = FindControlAs<QAbstractButton>(form, "btnView");
}

void TGridBatchOutputUIPackage::BindControls(QWidget* form) {
    grdTables = FindControlAs<QTableWidget>(form, "grdTables");
}

void TProgressBatchOutputUIPackage::BindControls(QWidget* form) {
    pbBatch = FindControlAs<QProgressBar>(form, "pbBatch");
    lblBatchMessage = FindControlAs<QLabel>(form, "lblBatchMessage");
    lblBatchNotify = FindControlAs<QLabel>(form, "lblBatchNotify");
    lblBatchPercent = FindControlAs<QLabel>(form, "lblBatchPercent");
}

void TNItemConvertExecuteUIPackage::BindControls(QWidget* form) {
    TConvertExecuteUIPackage::BindControls(form);
    GridBatch.reset();
    ProgressBatch.reset();
    if (FindControl(form, "grdTables", false)) {
        GridBatch = std::make_unique<TGridBatchOutputUIPackage>();
        GridBatch->Columns = Columns;
        GridBatch->BindControls(form);
    } else {
        ProgressBatch = std::make_unique<TProgressBatchOutputUIPackage>();
        ProgressBatch->BindControls(form);
    }
}
