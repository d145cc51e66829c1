#include "main/UAccessDBClassInit.h"

#include "db/URttiUtil.h"
#include "platform/access/UAccessUniProvider.h"

void RegisterAccessDBClasses() {
    TRttiUtil::RegisterClass<TAccessUniProvider>("AccessUniProvider.TAccessUniProvider");
}
