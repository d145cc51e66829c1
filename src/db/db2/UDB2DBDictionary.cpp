#include "db/db2/UDB2DBDictionary.h"

#include <algorithm>
#include <map>

#include "base/ULogger.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"

void TDB2DBDictionary::GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {
    TLog::GetLogger().Info("TDB2DBDictionary.GetConstraints: " + schema + "." + table);
    // Schema and table are bound, never pasted into the text.
    TUniQuery query(Connection());
    query.SetSQL("SELECT COLNAME, KEYSEQ, GENERATED FROM syscat.COLUMNS WHERE " +
                 std::string(schema.empty() ? "" : "tabschema=:SCHEMA and ") +
                 "tabname=:TABLENAME ORDER BY COLNO");
    if (!schema.empty()) query.ParamByName("SCHEMA").SetAsString(schema);
    query.ParamByName("TABLENAME").SetAsString(table);
    std::map<int64_t, std::string> keyColumns;  // by position in the key
    std::vector<std::string> others;
    for (query.Open(); !query.Eof(); query.Next()) {
        std::string column = query.FieldByName("COLNAME").AsString();
        int64_t position = StrToIntDef(query.FieldByName("KEYSEQ").AsString(), 0);
        if (position > 0)
            keyColumns[position] = column;
        else
            others.push_back(column);
        info.AutoIncrements.SetValue(column, BoolText(query.FieldByName("GENERATED").AsString() == "D"));
    }
    // The key's columns first, in key order: update keys of composite keys follow it.
    for (const auto& [position, column] : keyColumns) info.PrimaryKeys.SetValue(column, BoolText(true));
    for (const std::string& column : others) info.PrimaryKeys.SetValue(column, BoolText(false));
}

std::string TDB2DBDictionary::FormatName(const std::string& name) const {
    return name.empty() ? name : Helper().QuoteName(name);
}

std::vector<std::string> TDB2DBDictionary::GetSchemas() {
    std::vector<std::string> schemas = QueryColumn("select name from sysibm.SYSSCHEMATA");
    if (schemas.empty()) schemas = QueryColumn("select distinct table_schema from systables");
    // The user's own schema takes tables before the catalog lists it (DB2 makes it with the first).
    std::string current = GetCurrentSchema();
    if (!current.empty() && std::find(schemas.begin(), schemas.end(), current) == schemas.end())
        schemas.push_back(current);
    return schemas;
}

std::string TDB2DBDictionary::GetCurrentSchema() {
    std::vector<std::string> values = QueryColumn("select CURRENT schema from sysibm.sysdummy1");
    return values.empty() ? "" : values.front();
}
