#include "main/UDB2DBClassInit.h"

#include "db/URttiUtil.h"
#include "platform/db2cli/UDB2UniProvider.h"

void RegisterDB2DBClasses() {
    TRttiUtil::RegisterClass<TDB2UniProvider>("DB2UniProvider.TDB2UniProvider");
}
