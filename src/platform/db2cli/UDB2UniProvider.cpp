#include "platform/db2cli/UDB2UniProvider.h"

#include "platform/dal/UUniConnection.h"
#include "platform/db2cli/UDB2CliSession.h"

TDB2UniProvider::TDB2UniProvider(TComponent* owner) : TUniProvider(owner) {
    RegisterDB2DalProvider();
}

void RegisterDB2DalProvider() {
    RegisterDalProvider("DB2", [](const TUniConnection& connection) -> std::unique_ptr<TDalSession> {
        return std::make_unique<TDB2CliSession>(TDB2CliLibrary::Load(DB2CliLibraryPath()), connection);
    });
}
