#include "ui/wizard/UConvertSessionSaveLoadAgent.h"

#include "engine/UConvertSession.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/USessionManager.h"

void TConvertSessionSaveLoadAgent::SaveNow() {
    if (!FSession || !FMapper.ValidateAll()) return;
    FMapper.SaveAll();
    TSessionManager::Instance().SaveSession(*FSession);
}

// The controllers have logged whatever failed; closing must stay possible.
bool TConvertSessionSaveLoadAgent::SaveOnClose() {
    if (!FSession) return true;
    try {
        FMapper.SaveAll();
        if (!TSessionManager::Instance().AskSave(*FSession)) return true;
        if (!FMapper.ValidateAll()) return false;
        TSessionManager::Instance().SaveSession(*FSession);
    } catch (const std::exception&) {
    }
    return true;
}

void TConvertSessionSaveLoadAgent::LoadFile(const std::string& fileName) {
    FSession->LoadFromFile(fileName);
    FMapper.LoadAll();
}
