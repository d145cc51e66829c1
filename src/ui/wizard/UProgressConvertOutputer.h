#pragma once
// TProgressConvertOutputer: the window-mode outputer of a run page: report lines into the output
// box (and the log file), the row loop's progress on the page's progress display. After every
// row it lets the window system handle pending events, so the page repaints and Stop is heard.
#include "engine/UConvertOutputer.h"
#include "ui/wizard/UProgressMonitor.h"

class QPlainTextEdit;

class TProgressConvertOutputer : public TConvertOutputer {
  public:
    void SetControls(QProgressBar* bar, QLabel* status, QPlainTextEdit* output, QLabel* percent, QLabel* notify);
    void Clear() override;
    void WriteLine(const std::string& text) override;
    TGUIProgressMonitor& Monitor() { return FMonitor; }

  protected:
    void DoError(TConvertStatus& status) override;
    void DoMessage(TConvertStatus&) override {}
    void DoStart(TConvertStatus& status) override;
    void DoEnd(TConvertStatus& status) override;
    void DoProgress(TConvertStatus& status) override;

  private:
    TGUIProgressMonitor FMonitor;
    QPlainTextEdit* FOutput = nullptr;
};

// The end-of-item line: "<n> records,    Elapsed: hh:mm:ss" and the item's texts.
std::string ItemEndLine(const TConvertStatus& status);
