#include "main/UStartup.h"

#include "app/ULogger.h"
#include "app/USettings.h"
#include "engine/UConvertSessionExecutor.h"
#include "main/UAccessConvertClassInit.h"
#include "main/UAccessDBClassInit.h"
#include "main/UDB2ConvertClassInit.h"
#include "main/UDB2DBClassInit.h"
#include "session/UConvertSessionObjectFactory.h"

void RunStartupModules() {
    StartDiagnosticLog();
    LoadConfigValues();
    LoadLaunchSetting();
    RegisterAccessDBClasses();
    RegisterAccessConvertClasses();
    RegisterDB2DBClasses();
    RegisterDB2ConvertClasses();
    RegisterSessionClasses();
    RegisterEngineClasses();
}
