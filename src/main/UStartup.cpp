#include "main/UStartup.h"

#include "app/ULogger.h"
#include "app/USettings.h"
#include "main/UAccessConvertClassInit.h"
#include "main/UDB2ConvertClassInit.h"

void RunStartupModules() {
    StartDiagnosticLog();
    LoadConfigValues();
    LoadLaunchSetting();
    RegisterAccessConvertClasses();
    RegisterDB2ConvertClasses();
}
