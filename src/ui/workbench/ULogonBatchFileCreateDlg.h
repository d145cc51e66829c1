#pragma once
// TLogonBatchFileCreateDlg: asks for the session, log and script file names, stores both logons
// into the session file (asking first where it logs on elsewhere) and writes the script that runs
// the session unattended.
#include <QDialog>
#include <functional>
#include <memory>

#include "cmdline/UBatchOptions.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TDBLogonOption;
class TLogonBatchFileCreator;

class TLogonBatchFileCreateDlg : public QDialog {
    Q_OBJECT
  public:
    // Takes the creator's logon settings and mode; sessionFile (may be empty) prefills the boxes.
    explicit TLogonBatchFileCreateDlg(const TLogonBatchFileCreator& creator, const QString& sessionFile = {},
                                      QWidget* parent = nullptr);
    ~TLogonBatchFileCreateDlg() override;

    // Shows the dialog modally; true when a script was created ("OK" or "Create && Schedule Task").
    bool Execute();
    // Create, run and free the dialog: the main window's "Create Batch File".
    static bool ShowFor(const TLogonBatchFileCreator& creator, const QString& sessionFile = {},
                        QWidget* parent = nullptr);

    // The buttons' work without the modal loop (also what the buttons call).
    bool CreateFile();         // "OK"
    bool CreateAndSchedule();  // "Create && Schedule Task"

    TLogonBatchOptions& Options() { return *FOptions; }
    bool Done() const { return FDone; }

    // How the created script is opened; xdg-open by default. Tests replace it.
    static std::function<void(const QString& file)> OpenScript;
    // Runs the scheduled tasks window for the new script; the modal window by default.
    static std::function<void(const QString& scriptFile, QWidget* parent)> ScheduleScript;

  private:
    void BuildControls();
    void ShowLogons(const TLogonBatchFileCreator& creator);
    // Copies the boxes into the options, validates and writes; false (message shown) when invalid.
    bool Apply();
    void KeepOtherSessionLogons();
    QString BrowseFile(QLineEdit* box, const QString& filter, const QString& suffix, bool save);

    std::unique_ptr<TLogonBatchOptions> FOptions;
    TDBLogonOption* FSourceLogon;  // the creator's; not owned
    TDBLogonOption* FDestLogon;
    bool FDone = false;
    QLabel* FSourceKind = nullptr;
    QLabel* FSourceParams = nullptr;
    QLabel* FDestKind = nullptr;
    QLabel* FDestParams = nullptr;
    QLabel* FSessionLabel = nullptr;
    QLineEdit* FSessionFile = nullptr;
    QLineEdit* FLogFile = nullptr;
    QLineEdit* FBatchFile = nullptr;
};

// Lets TLogonBatchFileCreator::ShowDialog open this dialog; the window mode calls it at start.
void RegisterLogonBatchFileCreateDlg();
