#include "main/UDB2ConvertClassInit.h"

#include "db/URttiUtil.h"
#include "parse/UDB2DateFormatParser.h"
#include "read/UDB2Reader.h"
#include "write/UDB2Writer.h"

void RegisterDB2ConvertClasses() {
    TRttiUtil::RegisterClass<TDB2Reader>("UDB2Reader.TDB2Reader");
    TRttiUtil::RegisterClass<TDB2Writer>("UDB2Writer.TDB2Writer");
    TRttiUtil::RegisterClass<TDB2DateFormatParser>("UDB2DateFormatParser.TDB2DateFormatParser");
}
