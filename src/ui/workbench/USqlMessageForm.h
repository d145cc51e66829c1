#pragma once
// TSqlMessageForm ("Sql Message"): a message above a statement, e.g. a CREATE TABLE that failed.
#include <QDialog>

class QLabel;
class QPlainTextEdit;

class TSqlMessageForm : public QDialog {
    Q_OBJECT
  public:
    explicit TSqlMessageForm(QWidget* parent = nullptr);

    void SetSql(const QString& text);
    // Red for an error, black otherwise.
    void SetMessage(const QString& text, bool isError);

  private:
    QLabel* FMessage;
    QPlainTextEdit* FSql;
};
