#include "ui/wizard/USummaryDlg.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/wizard/UWizardControls.h"

#include "session/UConvertRowsOptions.h"
#include "session/UConvertSession.h"

namespace {

QSpinBox* NumberBox(QWidget* parent, const char* name) {
    auto* box = Named(new QSpinBox(parent), name);
    box->setRange(0, 2147483647);
    return box;
}

// "Convert Rows " All/Part with its numbers, "Errors to allow", "Array size" and "Log File".
void AddRunOptions(QVBoxLayout* layout, QWidget* parent) {
    auto* rows = new QHBoxLayout;
    rows->addWidget(new QLabel("Convert Rows ", parent));
    auto* choice = Named(new QComboBox(parent), "cbbConvertRows");
    choice->addItems({"All", "Part"});
    rows->addWidget(choice);
    rows->addWidget(NumberBox(parent, "edtConvertRows"));
    rows->addWidget(Named(new QLabel("Skip Rows", parent), "lblSkipRows"));
    rows->addWidget(NumberBox(parent, "edtSkipRows"));
    rows->addStretch(1);
    layout->addLayout(rows);

    auto* form = new QFormLayout;
    form->addRow("Errors to allow", NumberBox(parent, "edtErrorsToAllow"));
    auto* arraySize = Named(new QSpinBox(parent), "edtArraySize");
    arraySize->setRange(1, TConvertMiscOptions::MaxArraySize);
    arraySize->setToolTip("Rows a DB2 database takes in one execution (1: row by row)");
    form->addRow("Array size", arraySize);
    auto* logFile = Named(new QLineEdit(parent), "edtLogFile");
    logFile->setReadOnly(true);
    auto* browse = logFile->addAction(QIcon::fromTheme("document-open"), QLineEdit::TrailingPosition);
    browse->setObjectName("actBrowseLogFile");
    browse->setText("...");
    form->addRow("Log File", logFile);
    layout->addLayout(form);
}

}  // namespace

TSummaryDlg::TSummaryDlg(QWidget* parent) : TWizardDlg(parent) {
    WorkLayout()->addWidget(new QLabel("Summary", WorkPanel()));
    FMemo = Named(new QPlainTextEdit(WorkPanel()), "memSummary");
    FMemo->setReadOnly(true);
    WorkLayout()->addWidget(FMemo, 1);
    AddRunOptions(WorkLayout(), WorkPanel());
}

void TSummaryDlg::ShowSummary(TConvertSession& session) {
    FMemo->setPlainText(QString::fromStdString(session.Description()).replace("\r\n", "\n"));
}

TSimpleSummaryDlg::TSimpleSummaryDlg(QWidget* parent) : TSummaryDlg(parent) {}

TPreviewSummaryDlg::TPreviewSummaryDlg(QWidget* parent) : TSummaryDlg(parent) {
    WorkLayout()->addWidget(new QLabel("Preview", WorkPanel()));
    auto* preview = Named(new QTableWidget(WorkPanel()), "grdPreview");
    preview->verticalHeader()->setVisible(false);  // column 0 numbers the rows
    WorkLayout()->addWidget(preview, 2);
}
