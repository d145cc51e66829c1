#pragma once
// TSessionSaveDlg: asks for the file a session is saved to, and whether to make a batch file for
// it too. The file name is completed and checked before the dialog closes.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class TSessionSaveDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TSessionSaveDlg(QWidget* parent = nullptr);

    void SetSession(const std::string& title, const std::string& fileName, const std::string& fileFilter,
                    const std::string& defaultExt);
    std::string FileName() const;
    bool MakeBatchFile() const { return FMakeBatchFile; }
    // Completes the name in the box; false (with a message) when it is empty or cannot be created.
    bool ValidateFileName();

  private:
    void Choose(bool makeBatchFile);
    void Browse();

    QLabel* FDescription;
    QLineEdit* FFileName;
    QPushButton* FOK;
    QPushButton* FSaveAndBatch;
    QPushButton* FCancel;
    std::string FFileFilter;
    std::string FDefaultExt;
    bool FMakeBatchFile = false;
};
