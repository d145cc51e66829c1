#include "main/UDB2DBClassInit.h"

#include "db/URttiUtil.h"
#include "db/db2/UDB2DBDictionary.h"
#include "db/db2/UDB2DBHelper.h"
#include "db/db2/UDB2DBLogonOption.h"
#include "platform/db2cli/UDB2UniProvider.h"
#include "schema/UDB2TableCreator.h"

void RegisterDB2DBClasses() {
    TRttiUtil::RegisterClass<TDB2UniProvider>("DB2UniProvider.TDB2UniProvider");
    TRttiUtil::RegisterClass<TDB2DBLogonOption>("UDB2DBLogonOption.TDB2DBLogonOption");
    TRttiUtil::RegisterClass<TDB2TableCreator>("UDB2TableCreator.TDB2TableCreator");
    TRttiUtil::RegisterClass<TDB2DBHelper>("UDB2DBHelper.TDB2DBHelper");
    TRttiUtil::RegisterClass<TDB2DBDictionary>("UDB2DBDictionary.TDB2DBDictionary");
}
