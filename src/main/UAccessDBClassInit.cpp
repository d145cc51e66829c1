#include "main/UAccessDBClassInit.h"

#include "db/URttiUtil.h"
#include "db/access/UAccessDBDictionary.h"
#include "db/access/UAccessDBHelper.h"
#include "db/access/UAccessDBLogonOption.h"
#include "platform/access/UAccessUniProvider.h"
#include "schema/UAccessTableCreator.h"

void RegisterAccessDBClasses() {
    TRttiUtil::RegisterClass<TAccessUniProvider>("AccessUniProvider.TAccessUniProvider");
    TRttiUtil::RegisterClass<TAccessDBLogonOption>("UAccessDBLogonOption.TAccessDBLogonOption");
    TRttiUtil::RegisterClass<TAccessTableCreator>("UAccessTableCreator.TAccessTableCreator");
    TRttiUtil::RegisterClass<TAccessDBHelper>("UAccessDBHelper.TAccessDBHelper");
    TRttiUtil::RegisterClass<TAccessDBDictionary>("UAccessDBDictionary.TAccessDBDictionary");
}
