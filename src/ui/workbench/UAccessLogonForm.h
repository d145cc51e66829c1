#pragma once
// TAccessLogonForm: the logon dialog of an Access file. A missing file fails to connect; only a file
// chosen with "New" (the destination side's button) is created, empty, by the connect.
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
    bool CreateRequested() const override;
    std::string GetErrorHint() const override;
    void LoadControls(const TDBLogonOption& option) override;
    void SaveControls(TDBLogonOption& option) override;

  private:
    void BrowseClicked();
    void NewClicked();
    std::string FileName() const;

    std::string FNewFile;  // the file "New" chose, while the file box still names it
    QLineEdit* FFile = nullptr;
    QPushButton* FNew = nullptr;
    QLineEdit* FUsername = nullptr;
    QLineEdit* FPassword = nullptr;
    QCheckBox* FUseUnicode = nullptr;
    QCheckBox* FSavePassword = nullptr;
};
