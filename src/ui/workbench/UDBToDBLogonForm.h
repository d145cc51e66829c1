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

    // The "Ok" button: closes when both are connected, else shows which one is missing.
    void OkClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowHelp();

    TDBObjectFactory& FSource;
    TDBObjectFactory& FTarget;
    QTabWidget* FPages = nullptr;
    std::unique_ptr<TDBLogonForm> FSourceForm;
    std::unique_ptr<TDBLogonForm> FTargetForm;
};
