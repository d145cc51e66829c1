#pragma once
// TConfigCliDlg: chooses the folder of the DB2 client driver ("CLIDriverFolder").
#include <QDialog>

class QLineEdit;

class TConfigCliDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TConfigCliDlg(QWidget* parent = nullptr);

    // Fills the folder from the setting and shows the dialog; true when closed with "OK".
    bool Execute();
    // "OK": an empty folder is refused with its message; otherwise stores it and closes.
    void OkClicked();

  private:
    QLineEdit* FFolder = nullptr;
    bool FOkUsed = false;
};
