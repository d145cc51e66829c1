#include "ui/wizard/UConvertSessionSaveLoadAgent.h"

#include "session/UConvertSession.h"
#include "ui/common/UMessageBox.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/USessionManager.h"

void TConvertSessionSaveLoadAgent::SaveNow() {
    if (!FSession || !FMapper.ValidateAll()) return;
    FMapper.SaveAll();
    TSessionManager::Instance().SaveSession(*FSession);
}

// Closing must stay possible, but a session that could not be saved is said to be lost.
bool TConvertSessionSaveLoadAgent::SaveOnClose() {
    if (!FSession) return true;
    try {
        FMapper.SaveAll();
        if (!TSessionManager::Instance().AskSave(*FSession)) return true;
        if (!FMapper.ValidateAll()) return false;
        TSessionManager::Instance().SaveSession(*FSession);
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(std::string("The session was not saved: ") + e.what()));
    }
    return true;
}

void TConvertSessionSaveLoadAgent::LoadFile(const std::string& fileName) {
    FSession->LoadFromFile(fileName);
    FMapper.LoadAll();
}
