#pragma once
// TStartTaskDlg: "Start a task - Marrowgate": new wizards, saved sessions with their recent files,
// and the launch setting. The dialog only reports the choice; the main window acts on it.
#include <QDialog>
#include <string>

class QCheckBox;

// What the user chose in the start dialog.
struct TStartTask {
    enum TAction { None, NewWizard, OpenSession, OpenFile };
    TAction Action = None;
    std::string Kind;      // "TableToTable", "QueryToTable", "TableSetToTableSet", "TableSetToTable"
    std::string FileName;  // OpenFile: a recent session file
};

// A session kind as the start dialog and the main window name it.
struct TSessionKind {
    const char* Kind;
    const char* Caption;     // the action's caption ("Table To Table")
    const char* Link;        // the start dialog's link ("Import From Table")
    const char* RecentList;  // recent list key under the product key
};
extern const TSessionKind SessionKinds[4];

class TStartTaskDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TStartTaskDlg(QWidget* parent = nullptr);
    // Shows the dialog modally; the choice (None when closed without one).
    TStartTask Execute();
    // What a link or a recent entry does: remember the choice and close.
    void Choose(TStartTask::TAction action, const std::string& kind, const std::string& fileName = "");

  private:
    QWidget* NewWizardGroup();
    QWidget* SavedSessionGroup();
    TStartTask FChoice;
    QCheckBox* FNotShow;
};
