#include "main/UAccessConvertClassInit.h"

#include "db/URttiUtil.h"
#include "parse/UAccessDateFormatParser.h"
#include "write/UAccessWriter.h"

void RegisterAccessConvertClasses() {
    TRttiUtil::RegisterClass<TAccessWriter>("UAccessWriter.TAccessWriter");
    TRttiUtil::RegisterClass<TAccessDateFormatParser>("UAccessDateFormatParser.TAccessDateFormatParser");
}
