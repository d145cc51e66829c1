#pragma once
// Summary pages: the session's description, then its rows, errors and log file settings;
// TPreviewSummaryDlg adds the preview grid of a table destination.
#include "ui/wizard/UWizardDlg.h"

class QPlainTextEdit;
class TConvertSession;

class TSummaryDlg : public TWizardDlg {
    Q_OBJECT
  public:
    explicit TSummaryDlg(QWidget* parent = nullptr);
    void ShowSummary(TConvertSession& session);
    QPlainTextEdit* SummaryMemo() const { return FMemo; }

  private:
    QPlainTextEdit* FMemo;
};

class TSimpleSummaryDlg : public TSummaryDlg {
    Q_OBJECT
  public:
    explicit TSimpleSummaryDlg(QWidget* parent = nullptr);
};

class TPreviewSummaryDlg : public TSummaryDlg {
    Q_OBJECT
  public:
    explicit TPreviewSummaryDlg(QWidget* parent = nullptr);
};
