#pragma once
// Run pages: the progress of a run, its output, and "Back", "Stop", "Close", "Save Session" and
// "View". TOutputAllDlg adds a second progress display over all items of a batch.
#include <functional>

#include "ui/wizard/UWizardDlg.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

class TConvertDlg : public TWizardDlg {
    Q_OBJECT
  public:
    using TCanCloseEvent = std::function<bool()>;

    explicit TConvertDlg(QWidget* parent = nullptr);

    // Disables "Back", "Close", "Save Session" and "View"; enables "Stop". AfterRun the reverse.
    void BeforeRun();
    void AfterRun();
    bool Running() const { return FRunning; }

    QPushButton* StopButton() const { return FStop; }
    QPushButton* CloseButton() const { return FClose; }
    QPushButton* SaveSessionButton() const { return FSaveSession; }
    QPushButton* ViewButton() const { return FView; }
    QPlainTextEdit* OutputMemo() const { return FOutput; }

    std::function<void()> OnStop, OnSaveSession, OnView;
    TCanCloseEvent OnCanClose;

  protected:
    // "Close", Escape and the window's close: refused while running or when OnCanClose says no.
    void reject() override;

  private:
    void StopClick();

    QPushButton* FStop;
    QPushButton* FClose;
    QPushButton* FSaveSession;
    QPushButton* FView;
    QPlainTextEdit* FOutput;
    bool FRunning = false;
    bool FClosing = false;
};

class TOutputDlg : public TConvertDlg {
    Q_OBJECT
  public:
    explicit TOutputDlg(QWidget* parent = nullptr);
};

class TOutputAllDlg : public TConvertDlg {
    Q_OBJECT
  public:
    explicit TOutputAllDlg(QWidget* parent = nullptr);
};
