#pragma once
// TLogForm: the modal window "Log" with the text of the diagnostic memory log.
#include <QDialog>

class QPlainTextEdit;

class TLogForm : public QDialog {
    Q_OBJECT
  public:
    explicit TLogForm(QWidget* parent = nullptr);
    QString Text() const;

  private:
    QPlainTextEdit* FLog;
};
