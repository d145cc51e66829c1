#pragma once
// TDBInfoDlg: "Database Information": the type and server version of both logged-on databases,
// with a button that copies the text.
#include <QDialog>

class QPlainTextEdit;

class TDBInfoDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TDBInfoDlg(QWidget* parent = nullptr);
    // Fills the text from the application's descriptions of the two databases.
    void FillInfo();
    QString Text() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void AddDatabase(const char* heading, const std::string& description);
    QPlainTextEdit* FInfo;
};
