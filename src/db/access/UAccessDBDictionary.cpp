#include "db/access/UAccessDBDictionary.h"

#include <optional>

#include "app/ULogger.h"
#include "platform/dal/UUniMetaData.h"
#include "platform/os/UTextUtil.h"

void TAccessDBDictionary::GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {
    TLogger& log = TLog::GetLogger();
    log.Info("TAccessDBDictionary.GetConstraints: " + schema + "." + table);
    for (const std::string& name : info.FieldNames) {
        if (SameText(name, "id")) {
            info.PrimaryKeys.SetValue(name, "-1");
            log.Info("TAccessDBDictionary.GetConstraints: guess pk is id column.");
            return;
        }
    }
    auto special = OpenMetaData("SpecialColumns", {{"TABLE_SCHEMA", schema}, {"TABLE_NAME", table}});
    std::optional<int64_t> smallest;
    for (; !special->Eof(); special->Next()) {
        int64_t position = StrToIntDef(special->FieldByName("COLUMN_POSITION").AsString(), 0);
        if (smallest && position >= *smallest) continue;
        smallest = position;
        info.PrimaryKeys.SetValue(special->FieldByName("COLUMN_NAME").AsString(), "-1");
    }
}
