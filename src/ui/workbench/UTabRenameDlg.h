#pragma once
// TTabRenameDlg: "Rename Tab Name": shows a tab's current name and asks for a new one.
#include <QDialog>

class QLabel;
class QLineEdit;

class TTabRenameDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TTabRenameDlg(QWidget* parent = nullptr);
    // Shows the dialog modally for the current name; the new name when the user chose OK and it is
    // not blank, else an empty text.
    QString Rename(const QString& currentName);

  private:
    QLabel* FCurrent;
    QLineEdit* FNewName;
};
