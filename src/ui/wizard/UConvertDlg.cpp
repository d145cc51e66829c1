#include "ui/wizard/UConvertDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

QPushButton* AddBottomButton(QWidget* bottom, const char* name, const QString& caption) {
    auto* button = Named(new QPushButton(caption, bottom), name);
    bottom->layout()->addWidget(button);
    return button;
}

// A progress bar with its percent label, a message label and a notice label.
void AddProgress(QVBoxLayout* layout, QWidget* parent, const char* bar, const char* percent, const char* message,
                 const char* notify) {
    layout->addWidget(Named(new QLabel(parent), notify));
    auto* row = new QHBoxLayout;
    auto* progress = Named(new QProgressBar(parent), bar);
    progress->setTextVisible(false);
    row->addWidget(progress, 1);
    auto* percentLabel = Named(new QLabel(parent), percent);
    percentLabel->setMinimumWidth(50);
    row->addWidget(percentLabel);
    layout->addLayout(row);
    layout->addWidget(Named(new QLabel(parent), message));
}

}  // namespace

TConvertDlg::TConvertDlg(QWidget* parent) : TWizardDlg(parent) {
    QWidget* work = WorkPanel();
    AddProgress(WorkLayout(), work, "pbConvert", "lblPercent", "lblMessage", "lblNotify");
    WorkLayout()->addWidget(new QLabel("Output", work));
    FOutput = Named(new QPlainTextEdit(work), "memOutput");
    FOutput->setReadOnly(true);
    WorkLayout()->addWidget(FOutput, 1);

    NextButton()->hide();
    CancelButton()->hide();
    FStop = AddBottomButton(BottomPanel(), "btnStop", "Stop");
    FClose = AddBottomButton(BottomPanel(), "btnClose", "Close");
    FClose->setToolTip("Close wizard and see import results");
    FSaveSession = AddBottomButton(BottomPanel(), "btnSaveSession", "Save Session");
    FView = AddBottomButton(BottomPanel(), "btnView", "View");
    FStop->setEnabled(false);
    FView->setEnabled(false);

    connect(FStop, &QPushButton::clicked, this, [this] { StopClick(); });
    connect(FClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(FSaveSession, &QPushButton::clicked, this, [this] {
        if (OnSaveSession) OnSaveSession();
    });
    connect(FView, &QPushButton::clicked, this, [this] {
        if (OnView) OnView();
    });
}

void TConvertDlg::BeforeRun() {
    FRunning = true;
    for (QPushButton* button : {BackButton(), FClose, FSaveSession, FView}) button->setEnabled(false);
    FStop->setEnabled(true);
}

void TConvertDlg::AfterRun() {
    FRunning = false;
    for (QPushButton* button : {BackButton(), FClose, FSaveSession, FView}) button->setEnabled(true);
    FStop->setEnabled(false);
}

// The executor reports "Stopped" into the output; the run ends after the current row.
void TConvertDlg::StopClick() {
    if (OnStop) OnStop();
    FClose->setEnabled(true);
}

// A running page does not close: the run holds the session; closing asks about saving first.
void TConvertDlg::reject() {
    if (FRunning || FClosing) return;
    FClosing = true;
    bool mayClose = !OnCanClose || OnCanClose();
    FClosing = false;
    if (mayClose) TWizardDlg::reject();
}

TOutputDlg::TOutputDlg(QWidget* parent) : TConvertDlg(parent) {}

TOutputAllDlg::TOutputAllDlg(QWidget* parent) : TConvertDlg(parent) {
    auto* batch = new QVBoxLayout;
    AddProgress(batch, WorkPanel(), "pbBatch", "lblBatchPercent", "lblBatchMessage", "lblBatchNotify");
    WorkLayout()->insertLayout(0, batch);
}
