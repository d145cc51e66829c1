#include "schema/USchemaClasses.h"

#include "db/URttiUtil.h"
#include "schema/UAccessTableCreator.h"
#include "schema/UDB2TableCreator.h"

void RegisterSchemaClasses() {
    TRttiUtil::RegisterClass<TAccessTableCreator>("UAccessTableCreator.TAccessTableCreator");
    TRttiUtil::RegisterClass<TDB2TableCreator>("UDB2TableCreator.TDB2TableCreator");
}
