#include "ui/workbench/ULogonBatchFileCreateDlg.h"

#include "cmdline/ULogonBatchFileCreator.h"

std::function<void(const QString&)> TLogonBatchFileCreateDlg::OpenScript;
std::function<void(const QString&, QWidget*)> TLogonBatchFileCreateDlg::ScheduleScript;

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(const TLogonBatchFileCreator& creator,
                                                   const QString& sessionFile, QWidget* parent)
    : QDialog(parent), FOptions(creator.NewOptions(sessionFile.toStdString())) {
    setWindowTitle("Create Batch File");
}

TLogonBatchFileCreateDlg::~TLogonBatchFileCreateDlg() = default;

bool TLogonBatchFileCreateDlg::Execute() {
    exec();
    return FDone;
}

bool TLogonBatchFileCreateDlg::ShowFor(const TLogonBatchFileCreator& creator, const QString& sessionFile,
                                       QWidget* parent) {
    TLogonBatchFileCreateDlg dialog(creator, sessionFile, parent);
    return dialog.Execute();
}

void RegisterLogonBatchFileCreateDlg() {
    TLogonBatchFileCreator::SetDialogRunner([](const TLogonBatchFileCreator& creator, const std::string& file) {
        return TLogonBatchFileCreateDlg::ShowFor(creator, QString::fromStdString(file));
    });
}
