#include "ui/wizard/USessionManager.h"

#include <QApplication>
#include <filesystem>

#include "platform/os/UFolders.h"
#include "platform/os/UTextUtil.h"
#include "session/UConvertSession.h"
#include "ui/common/UMessageBox.h"
#include "ui/wizard/USessionSaveDlg.h"

namespace fs = std::filesystem;

std::string CompleteSessionFileName(const std::string& text, const std::string& defaultExt) {
    std::string name = Trim(text);
    if (!fs::path(name).has_parent_path()) {
        fs::path folder = fs::path(GetDocumentsFolder()) / "Marrowgate";
        ForceDirectories(folder.string());
        name = (folder / ReplaceAll(name, " ", "_")).string();
    }
    if (!fs::path(name).has_extension()) name += "." + defaultExt;
    return name;
}

bool TSessionSaver::AskSave() {
    if (FSession.IsBlank() || !FSession.IsModified()) return false;
    return ConfirmYesNo(QString::fromStdString("Save changed session now?\r\n" + FSession.Title()));
}

bool TSessionSaver::ShowSaveDialog() {
    TSessionSaveDlg dialog(QApplication::activeWindow());
    dialog.SetSession(FSession.Title(), FSession.FileName(), FSession.FileFilter(), FSession.DefaultExt());
    if (dialog.exec() != QDialog::Accepted) return false;
    FMakeBatchFile = dialog.MakeBatchFile();
    FSession.SaveToFile(dialog.FileName());
    return true;
}

bool TSessionManager::AskSave(TTaskSession& session) {
    return TSessionSaver(session).AskSave();
}

bool TSessionManager::SaveSession(TTaskSession& session) {
    TSessionSaver saver(session);
    saver.ShowSaveDialog();
    bool saved = !session.FileName().empty() && fs::exists(session.FileName());
    if (saved && saver.MakeBatchFile() && OnMakeBatchFile) OnMakeBatchFile(session.FileName());
    return saved;
}

TSessionManager& TSessionManager::Instance() {
    static TSessionManager manager;
    return manager;
}
