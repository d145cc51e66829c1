#pragma once
// The classes of both database kinds that the database layer creates by name, registered under the
// names the programs' start-up gives them: providers, logon options, dialect helpers, dictionaries
// and date format parsers. The tests of each layer above add that layer's classes.
#include "db/URttiUtil.h"
#include "db/access/UAccessDBDictionary.h"
#include "db/access/UAccessDBHelper.h"
#include "db/access/UAccessDBLogonOption.h"
#include "db/db2/UDB2DBDictionary.h"
#include "db/db2/UDB2DBHelper.h"
#include "db/db2/UDB2DBLogonOption.h"
#include "parse/UAccessDateFormatParser.h"
#include "parse/UDB2DateFormatParser.h"
#include "platform/access/UAccessUniProvider.h"
#include "platform/db2cli/UDB2UniProvider.h"

inline void RegisterDBTestClasses() {
    TRttiUtil::RegisterClass<TAccessUniProvider>("AccessUniProvider.TAccessUniProvider");
    TRttiUtil::RegisterClass<TAccessDBLogonOption>("UAccessDBLogonOption.TAccessDBLogonOption");
    TRttiUtil::RegisterClass<TAccessDBHelper>("UAccessDBHelper.TAccessDBHelper");
    TRttiUtil::RegisterClass<TAccessDBDictionary>("UAccessDBDictionary.TAccessDBDictionary");
    TRttiUtil::RegisterClass<TAccessDateFormatParser>("UAccessDateFormatParser.TAccessDateFormatParser");
    TRttiUtil::RegisterClass<TDB2UniProvider>("DB2UniProvider.TDB2UniProvider");
    TRttiUtil::RegisterClass<TDB2DBLogonOption>("UDB2DBLogonOption.TDB2DBLogonOption");
    TRttiUtil::RegisterClass<TDB2DBHelper>("UDB2DBHelper.TDB2DBHelper");
    TRttiUtil::RegisterClass<TDB2DBDictionary>("UDB2DBDictionary.TDB2DBDictionary");
    TRttiUtil::RegisterClass<TDB2DateFormatParser>("UDB2DateFormatParser.TDB2DateFormatParser");
}
