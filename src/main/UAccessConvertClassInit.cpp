#include "main/UAccessConvertClassInit.h"

#include "db/URttiUtil.h"
#include "parse/UAccessDateFormatParser.h"

void RegisterAccessConvertClasses() {
    TRttiUtil::RegisterClass<TAccessDateFormatParser>("UAccessDateFormatParser.TAccessDateFormatParser");
}
