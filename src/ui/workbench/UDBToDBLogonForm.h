#pragma once
// TDBToDBLogonForm: the combined logon window ("Marrowgate Logon") of the main window. One tab per
// database holds that database's logon dialog; "Ok" closes only when both are connected.
#include <QDialog>
#include <memory>

class QTabWidget;
class TDBLogonForm;
class TDBObjectFactory;

class TDBToDBLogonForm : public QDialog {
    Q_OBJECT
  public:
    // The factories are not owned; each gives its logon settings and connection to its dialog.
    TDBToDBLogonForm(TDBObjectFactory& source, TDBObjectFactory& target, QWidget* parent = nullptr);
    ~TDBToDBLogonForm() override;

    // Shows the window modally; true only when both databases are connected afterwards.
    bool Execute();
    bool BothConnected() const;

    TDBLogonForm& SourceLogonForm() { return *FSourceForm; }
    TDBLogonForm& TargetLogonForm() { return *FTargetForm; }
    QTabWidget& Pages() { return *FPages; }

    // The "Ok" button: connects each database not connected yet with what its page holds, and
    // closes when both are; otherwise the page that failed stays shown with its message.
    void OkClicked();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ShowHelp();
    TDBLogonForm& Form(int page) const;
    // True when the page's database is connected, now or before.
    bool ConnectPage(int page);
    // The first page not connected comes up with its first empty field focused.
    void FocusFirstEmptyField();

    TDBObjectFactory& FSource;
    TDBObjectFactory& FTarget;
    QTabWidget* FPages = nullptr;
    std::unique_ptr<TDBLogonForm> FSourceForm;
    std::unique_ptr<TDBLogonForm> FTargetForm;
};
