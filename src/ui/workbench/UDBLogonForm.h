#pragma once
// TDBLogonForm: base of the per-kind logon dialogs. Owns the connect flow, the status line and the
// list of recently used databases; the kinds supply the controls, their checks and the transfer
// between the controls and the logon settings.
#include <QDialog>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class TDBLogonOption;
class TSSHConnection;
class TUniConnection;

// fumConfig: the settings are tested, not used; fumSingleLogon: the program's logon window;
// fumMultiLogon / fumSwitchLogon: a page inside another window (the latter with its own buttons).
enum class TFormUseMode { fumConfig, fumSingleLogon, fumMultiLogon, fumSwitchLogon };

class TDBLogonForm : public QDialog {
    Q_OBJECT
public:
    explicit TDBLogonForm(QWidget* parent = nullptr);
    ~TDBLogonForm() override;

    // The logon dialog of a DB type ("Access", "DB2"); fails with "Unknown DB type: <type>".
    static std::unique_ptr<TDBLogonForm> Create(const std::string& dbType, QWidget* parent = nullptr);

    // Not owned. Keeps the connection and fills the dialog (recent databases, last used entry).
    void SetConnection(TUniConnection* connection);
    void SetSSHConnection(TSSHConnection* sshConnection) { FSSHConnection = sshConnection; }
    void SetLogonOption(TDBLogonOption* option) { FLogonOption = option; }
    TUniConnection* Connection() const { return FConnection; }
    TDBLogonOption* LogonOption() const { return FLogonOption; }

    // Binds the named controls (fails with "Can not find '<name>' in '<dialog>'"), then applies
    // the mode to the caption, the connect button and the status line.
    void SetFormUseMode(TFormUseMode mode);
    TFormUseMode FormUseMode() const { return FUseMode; }
    // "Source" or "Dest" when the program has two different databases and this dialog serves one.
    std::string Side() const;

    // The connect flow: checks the input, connects and remembers the database. Returns false when
    // the input is incomplete (its message was shown); raises the connection's error with the hint.
    bool Connect();
    void RefreshStatus();
    bool IsConnected() const;

    // The help page of this kind: "<provider in lower case>_logon.html".
    std::string HelpTopic() const;

protected:
    virtual void InitForm() = 0;
    virtual bool DoConnect();
    virtual bool ValidateInput() = 0;
    virtual void BeforeConnect() {}
    virtual std::string GetErrorHint() const { return ""; }
    virtual void LoadControls(const TDBLogonOption& option) = 0;
    virtual void SaveControls(TDBLogonOption& option) = 0;

    // Shows an input error and focuses the control that needs it.
    void InputError(const QString& message, QWidget* control);
    // Fills the recent list from the settings store and loads the side's last used entry.
    void FillRecentDatabases();
    TDBLogonOption& Option() const;

private:
    void LoadRecentDatabase(const QString& name);
    void SetStatus(const QString& text, const QColor& color);
    void ShowHelp();

    TUniConnection* FConnection = nullptr;
    TSSHConnection* FSSHConnection = nullptr;
    TDBLogonOption* FLogonOption = nullptr;
    TFormUseMode FUseMode = TFormUseMode::fumMultiLogon;
    QLabel* FStatusLabel = nullptr;
    QPushButton* FConnectButton = nullptr;
    QPushButton* FHelpButton = nullptr;
    QComboBox* FRecentDatabases = nullptr;
    bool FFilling = false;
};
