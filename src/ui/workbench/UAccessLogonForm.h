#pragma once
// TAccessLogonForm: the logon dialog of an Access file; a missing file is created empty on connect.
#include "ui/workbench/UDBLogonForm.h"

class QCheckBox;
class QLineEdit;

class TAccessLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TAccessLogonForm(QWidget* parent = nullptr);

protected:
    void InitForm() override;
    bool ValidateInput() override;
    void BeforeConnect() override;
    std::string GetErrorHint() const override;
    void LoadControls(const TDBLogonOption& option) override;
    void SaveControls(TDBLogonOption& option) override;

private:
    void BrowseClicked();
    void NewClicked();
    std::string FileName() const;

    QLineEdit* FFile = nullptr;
    QPushButton* FNew = nullptr;
    QLineEdit* FUsername = nullptr;
    QLineEdit* FPassword = nullptr;
    QCheckBox* FUseUnicode = nullptr;
    QCheckBox* FSavePassword = nullptr;
};

// A new empty Access file: Jet 4 for ".mdb" (or any other extension), ACE for ".accdb"; the
// password becomes the database password. Errors carry "  Access file: <file>".
void CreateNewAccessFile(const std::string& fileName, const std::string& password);
