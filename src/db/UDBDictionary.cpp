#include "db/UDBDictionary.h"

#include "base/ULogger.h"
#include "db/UDBLogonOption.h"
#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniMetaData.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"

std::string ColumnTypeText(const std::string& dataType, const std::string& length,
                           const std::string& precision, const std::string& scale, bool shortRule) {
    std::string t = LowerCase(dataType);
    auto isOneOf = [&t](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (t == n) return true;
        return false;
    };
    if (isOneOf({"decimal", "numeric"})) return t + "(" + precision + "," + scale + ")";
    if (shortRule) {
        if (isOneOf({"varchar", "nvarchar", "char", "nchar", "vargraphic", "varbinary"}))
            return t + "(" + length + ")";
        return t;
    }
    if (isOneOf({"varchar", "nvarchar", "varchar2", "nvarchar2", "vargraphic", "varbinary"}))
        return t + "(" + (length == "-1" ? std::string("MAX") : length) + ")";
    if (isOneOf({"char", "nchar"})) return t + "(" + length + ")";
    return t;
}

void TDBDictionary::SetConnection(TUniConnection* connection) {
    FConnection = connection;
    FHelper = TDBObjectFactory::CreateDBHelper(connection->ProviderName);
}

std::string TDBDictionary::GetProviderName() const {
    return FConnection->ProviderName;
}

std::string TDBDictionary::GetDatabase() const {
    return FConnection->Database;
}

bool TDBDictionary::SupportsSchema() const {
    std::string provider = LowerCase(GetProviderName());
    return provider != "access" && provider != "sqlite" && provider != "dbf";
}

std::string TDBDictionary::GetQualifiedName(const std::string& schema, const std::string& table) const {
    return FHelper->GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetSelectAllSql(const std::string& schema, const std::string& table) const {
    return "select * from " + GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetCountSql(const std::string& schema, const std::string& table) const {
    return "select count(1) from " + GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetDropTableSql(const std::string& schema, const std::string& table) {
    return "drop table " + GetQualifiedName(schema, table);
}

bool TDBDictionary::CanUseRecordCount(const std::string& query) const {
    return FHelper->CanUseRecordCount(*FConnection, query);
}

std::unique_ptr<TUniMetaData> TDBDictionary::OpenMetaData(
    const std::string& kind, const std::vector<std::pair<std::string, std::string>>& restrictions) {
    auto meta = std::make_unique<TUniMetaData>(FConnection);
    meta->MetaDataKind = kind;
    for (const auto& [name, value] : restrictions) meta->Restrictions[name] = value;
    meta->Open();
    return meta;
}

std::vector<std::string> TDBDictionary::QueryColumn(const std::string& sql) {
    std::vector<std::string> values;
    try {
        TUniQuery query(FConnection);
        query.SetSQL(sql);
        for (query.Open(); !query.Eof(); query.Next()) values.push_back(Trim(query.Fields(0).AsString()));
    } catch (const EError&) {
        // Informative queries give what they could read.
    }
    return values;
}

TNameValueList TDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
    TLog::GetLogger().Info("TDBDictionary.GetDBFieldTypes: " + FormatName(schema) + "." + FormatName(table));
    TNameValueList types;
    auto meta =
        OpenMetaData("Columns", {{"TABLE_SCHEMA", FormatName(schema)}, {"TABLE_NAME", FormatName(table)}});
    for (; !meta->Eof(); meta->Next()) {
        types.SetValue(meta->FieldByName("COLUMN_NAME").AsString(),
                       ColumnTypeText(meta->FieldByName("DATA_TYPE").AsString(),
                                      meta->FieldByName("DATA_LENGTH").AsString(),
                                      meta->FieldByName("DATA_PRECISION").AsString(),
                                      meta->FieldByName("DATA_SCALE").AsString(), true));
    }
    return types;
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
    TLog::GetLogger().Info("TDBDictionary.GetTableInfo: " + FormatName(schema) + "." + FormatName(table));
    auto info = std::make_unique<TTableInfo>();
    info->Schema = schema;
    info->TableName = table;
    auto meta =
        OpenMetaData("Columns", {{"TABLE_SCHEMA", FormatName(schema)}, {"TABLE_NAME", FormatName(table)}});
    for (; !meta->Eof(); meta->Next()) {
        std::string name = meta->FieldByName("COLUMN_NAME").AsString();
        info->FieldNames.push_back(name);
        info->FieldTypes.SetValue(name, ColumnTypeText(meta->FieldByName("DATA_TYPE").AsString(),
                                                       meta->FieldByName("DATA_LENGTH").AsString(),
                                                       meta->FieldByName("DATA_PRECISION").AsString(),
                                                       meta->FieldByName("DATA_SCALE").AsString(), false));
        info->NotNulls.SetValue(name, BoolText(meta->FieldByName("NULLABLE").AsString() == "0"));
        info->IndexTypes.SetValue(name, "No");
        info->DefaultValues.SetValue(name, meta->FieldByName("DEFAULT_VALUE").AsString());
    }
    meta.reset();
    FillIndexes(schema, table, *info);
    GetConstraints(schema, table, *info);
    return info;
}

void TDBDictionary::FillIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
    auto indexes =
        OpenMetaData("Indexes", {{"TABLE_SCHEMA", FormatName(schema)}, {"TABLE_NAME", FormatName(table)}});
    for (; !indexes->Eof(); indexes->Next()) {
        TUniField& unique = indexes->FieldByName("UNIQUE");
        bool isUnique = false;
        try {
            isUnique = LenientBool(unique.AsString());
        } catch (const EError&) {
        }
        info.IndexTypes.SetValue(indexes->FieldByName("INDEX_NAME").AsString(),
                                 isUnique ? "UNIQUE" : "NON_UNIQUE");
    }
    indexes.reset();
    auto columns = OpenMetaData("IndexColumns", {{"TABLE_SCHEMA", schema}, {"TABLE_NAME", table}});
    for (; !columns->Eof(); columns->Next()) {
        std::string index = columns->FieldByName("INDEX_NAME").AsString();
        std::string column = columns->FieldByName("COLUMN_NAME").AsString();
        std::string list = info.IndexColumns.Value(index);
        info.IndexColumns.SetValue(index, list.empty() ? column : list + "," + column);
    }
}

std::vector<std::string> TDBDictionary::GetUniqueColumns(const std::string& schema,
                                                         const std::string& table) {
    TTableInfo scratch;
    FillIndexes(schema, table, scratch);
    std::vector<std::string> columns;
    for (const auto& [index, type] : scratch.IndexTypes.Entries()) {
        std::string list = scratch.IndexColumns.Value(index);
        if (type == "UNIQUE" && list.find(',') == std::string::npos) columns.push_back(list);
    }
    return columns;
}

std::vector<std::string> TDBDictionary::GetFieldNames(const std::string& schema, const std::string& table) {
    std::string sql = GetSelectAllSql(schema, table) + " where 1=0";
    std::vector<std::string> names;
    try {
        TUniQuery query(FConnection);
        query.FetchRows = 1;
        query.QueryRecCount = false;
        query.SetSQL(sql);
        query.Open();
        names = query.FieldNames();
    } catch (const EError&) {
        // What could be read, normally nothing.
    }
    TLog::GetLogger().Info("TDBDictionary.GetFieldNames: " + sql);
    return names;
}

std::string TUniDBDictionary::GetDatabaseName() {
    return GenericConnectionName(*Connection());
}

std::vector<std::string> TUniDBDictionary::GetTables(const std::string& schema) {
    return GetTableNames(schema, "TABLE");
}

std::vector<std::string> TUniDBDictionary::GetViews(const std::string& schema) {
    return GetTableNames(schema, "VIEW");
}

std::vector<std::string> TUniDBDictionary::GetTableNames(const std::string& schema, const std::string& type) {
    auto meta = OpenMetaData(
        "Tables",
        {{"TABLE_CATALOG", GetDatabase()}, {"TABLE_SCHEMA", FormatName(schema)}, {"TABLE_TYPE", type}});
    std::vector<std::string> names;
    for (; !meta->Eof(); meta->Next()) names.push_back(meta->FieldByName("TABLE_NAME").AsString());
    return names;
}
