/*
 * Answers the main window's questions about one database through a factory pointer that may be
 * null; without a factory, logoff reports success, the database counts as not connected and the
 * name is empty.
 */
#include "ui/workbench/UDBFacade.h"

#include "db/UDBObjectFactory.h"

bool TDBFacade::Logoff() {
    if (!FFactory) return true;
    FFactory->GetLogon().Disconnect();
    return !IsConnected();
}

bool TDBFacade::IsConnected() const {
    return FFactory && FFactory->GetLogon().IsConnected();
}

std::string TDBFacade::DatabaseName() const {
    return FFactory ? FFactory->GetDictionary().GetDatabaseName() : "";
}
