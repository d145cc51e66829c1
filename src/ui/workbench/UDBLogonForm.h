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
class TDBLogon;
class TDBLogonOption;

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

    // Not owned: the database's logon (connection, tunnel, settings). Fills the dialog: recent
    // databases and the last one used on this side.
    void SetLogon(TDBLogon* logon);
    TDBLogon* Logon() const { return FLogon; }

    // Binds the named controls (fails with "Can not find '<name>' in '<dialog>'"), then applies
    // the mode to the caption, the connect button and the status line.
    void SetFormUseMode(TFormUseMode mode);
    // "Source" or "Dest" when the program has two different databases and this dialog serves one.
    std::string Side() const;

    // The connect flow: checks the input, connects and remembers the database. Returns false when
    // the input is incomplete (its message was shown); raises the connection's error with the hint.
    bool Connect();
    void RefreshStatus();
    bool IsConnected() const;
    // The first field in tab order that is shown, editable and empty; nullptr when none is.
    QWidget* FirstEmptyField();

    // "<provider in lower case>_logon.html"
    QString HelpTopic() const;

  protected:
    virtual void InitForm() = 0;
    virtual bool DoConnect();
    virtual bool ValidateInput() = 0;
    // Whether this connect creates the database: only the kind's explicit New or Create choice.
    virtual bool CreateRequested() const { return false; }
    // After a connect that created the database: the choice is used up.
    virtual void CreateDone() {}
    virtual std::string GetErrorHint() const { return ""; }
    virtual void LoadControls(const TDBLogonOption& option) = 0;
    virtual void SaveControls(TDBLogonOption& option) = 0;

    // Shows an input error and focuses the control that needs it; returns false.
    bool InputError(const QString& message, QWidget* control);
    // Fills the recent list from the settings store and loads the side's last used entry.
    void FillRecentDatabases();
    TDBLogonOption& Option() const;
    // The standard rows every kind shows: recent list, buttons and status line.
    QComboBox* RecentDatabasesBox();
    QWidget* ButtonRow();
    // A narrow "..." button that chooses a file; Enter leaves it alone.
    static QPushButton* BrowseButton(QWidget* parent, const char* name);

  private:
    void BindControls();
    void LoadRecentDatabase(const QString& name);
    void SetStatus(const QString& text, const QColor& color);
    void ConnectClicked();
    void ShowHelp();

    TDBLogon* FLogon = nullptr;
    TFormUseMode FUseMode = TFormUseMode::fumMultiLogon;
    QLabel* FStatusLabel = nullptr;
    QPushButton* FConnectButton = nullptr;
    QPushButton* FHelpButton = nullptr;
    QComboBox* FRecentDatabases = nullptr;
    bool FFilling = false;
};

// The help file's page for a topic: "<program folder>/Help.chm::/logon/<topic>"; opened with the
// desktop's viewer when the help file exists, otherwise the user is told it is missing.
void OpenHelpTopic(const QString& topic);
