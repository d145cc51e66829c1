#include "main/UStartup.h"

#include <sqlite3.h>

#include "base/UApp.h"
#include "engine/UConvertSessionExecutor.h"
#include "main/UAccessConvertClassInit.h"
#include "main/UAccessDBClassInit.h"
#include "main/UDB2ConvertClassInit.h"
#include "main/UDB2DBClassInit.h"
#include "session/UConvertSessionObjectFactory.h"

void RunStartupModules() {
    // SQLite's memory statistics take one process-wide lock on every allocation, shared by the
    // reading and the writing thread of a conversion; nothing reads them. Set before any use.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    StartLogAndSettings();
    RegisterAccessDBClasses();
    RegisterAccessConvertClasses();
    RegisterDB2DBClasses();
    RegisterDB2ConvertClasses();
    RegisterSessionClasses();
    RegisterEngineClasses();
}
