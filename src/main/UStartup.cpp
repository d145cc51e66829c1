#include "main/UStartup.h"

#include "app/ULogger.h"
#include "app/USettings.h"
#include "main/UAccessDBClassInit.h"
#include "main/UDB2DBClassInit.h"

void RunStartupModules() {
    StartDiagnosticLog();
    LoadConfigValues();
    LoadLaunchSetting();
    RegisterAccessDBClasses();
    RegisterDB2DBClasses();
}
