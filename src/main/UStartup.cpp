#include "main/UStartup.h"

#include "app/ULogger.h"
#include "app/USettings.h"
#include "main/UAccessDBClassInit.h"

void RunStartupModules() {
    StartDiagnosticLog();
    LoadConfigValues();
    LoadLaunchSetting();
    RegisterAccessDBClasses();
}
