#pragma once
// TDB2LogonForm: the logon dialog of a DB2 database (catalogued alias or host and port), with the
// optional SSH tunnel and the DB2 client driver folder. On the destination side "Create new database"
// makes the connect create it in the embedded engine; otherwise a missing database fails.
#include "ui/workbench/UDBLogonForm.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TConfigCliDlg;

class TDB2LogonForm : public TDBLogonForm {
    Q_OBJECT
  public:
    explicit TDB2LogonForm(QWidget* parent = nullptr);
    ~TDB2LogonForm() override;

    TConfigCliDlg& ConfigCliDlg() { return *FConfigCli; }

  protected:
    void InitForm() override;
    bool ValidateInput() override;
    bool CreateRequested() const override;
    void CreateDone() override;
    void LoadControls(const TDBLogonOption& option) override;
    void SaveControls(TDBLogonOption& option) override;

  private:
    bool IsTcp() const;
    void ProtocolChanged();
    QString Protocol() const;
    // The key file's edit with its "..." button that chooses the file.
    QWidget* KeyFileRow();

    QRadioButton* FTcpip = nullptr;
    QRadioButton* FStandard = nullptr;
    QFormLayout* FForm = nullptr;
    QLineEdit* FHostname = nullptr;
    QLineEdit* FPort = nullptr;
    QComboBox* FDatabase = nullptr;
    QLineEdit* FUsername = nullptr;
    QLineEdit* FPassword = nullptr;
    QCheckBox* FUseUnicode = nullptr;
    QCheckBox* FSavePassword = nullptr;
    QCheckBox* FCreateDatabase = nullptr;
    QGroupBox* FUseSSH = nullptr;
    QLineEdit* FSSHHost = nullptr;
    QLineEdit* FSSHPort = nullptr;
    QLineEdit* FSSHUserName = nullptr;
    QLineEdit* FSSHPassword = nullptr;
    QCheckBox* FSSHSavePassword = nullptr;
    QLineEdit* FSSHKeyFile = nullptr;
    TConfigCliDlg* FConfigCli = nullptr;  // a child of the dialog
};
