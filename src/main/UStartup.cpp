#include "main/UStartup.h"

#include "app/ULogger.h"
#include "app/USettings.h"

void RunStartupModules() {
    StartDiagnosticLog();
    LoadConfigValues();
    LoadLaunchSetting();
}
