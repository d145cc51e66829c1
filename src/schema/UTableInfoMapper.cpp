#include "schema/UTableInfoMapper.h"

#include "base/ULogger.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"
#include "schema/UDB2DefaultValue.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void LogDebug(const std::string& text) {
    TLog::GetLogger().Debug(text);
}

// "name=value" lines, as a list's text is logged.
std::string ListText(const TNameValueList& list) {
    std::string text;
    for (const auto& [name, value] : list.Entries()) text += name + "=" + value + "\r\n";
    return text;
}

TNameValueList Without(const TNameValueList& list, const std::string& name) {
    TNameValueList result;
    for (const auto& [n, v] : list.Entries())
        if (!SameText(n, name)) result.SetValue(n, v);
    return result;
}

// Text between enclosing single quotes, inner doubled quotes undoubled; stops at a lone quote.
std::string Dequote(const std::string& text) {
    std::string result;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '\'') {
            result += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\'') {
            result += '\'';
            ++i;
        } else {
            break;
        }
    }
    return result;
}

std::string TableText(const TTableInfo& info) {
    return "Table \"" + info.TableName + "\"";
}

std::string RemoveEnclosingDoubleQuotes(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

const char* const FieldTypeKinds[] = {"access", "mssql",    "oracle", "mysql",
                                      "db2",    "postgres", "sqlite", "dbf"};

struct TFieldTypeRow {
    const char* fieldType;
    const char* types[8];  // in the order of FieldTypeKinds; null where the kind has no row
};

// DB2 takes the time of day, character LOBs for text, binary types for bytes and LOB lengths that
// hold any Access value. Wide memos and varying bytes (what the Access provider reports for Memo
// and Binary columns) take the memo and bytes rows instead of a 255-character text.
// clang-format off
const TFieldTypeRow FieldTypeRows[] = {
    //               access        mssql               oracle            mysql           db2                postgres          sqlite             dbf
    {"integer",     {"integer",    "int",              "number",         "bigint",       "integer",         "integer",        "integer",         "integer"}},
    {"largeint",    {"number",     "bigint",           "number",         "bigint",       "bigint",          "bigint",         "bigint",          "numeric"}},
    {"bytes",       {"longbinary", "binary",           "blob",           "binary",       "blob",            "bit(127)",       "string",          "varchar(254)"}},
    {"varbytes",    {"longbinary", "binary",           "blob",           "binary",       "blob",            "bit(127)",       "string",          "varchar(254)"}},
    {"boolean",     {"yesno",      "bit",              "number(1)",      "boolean",      "smallint",        "boolean",        "boolean",         "logical"}},
    {"string",      {"text(255)",  "varchar(255)",     "varchar2(255)",  "varchar(255)", "varchar(255)",    "varchar(255)",   "varchar(255)",    "varchar(254)"}},
    {"widestring",  {"text(255)",  "nvarchar(255)",    "nvarchar2(255)", "varchar(255)", "vargraphic(255)", "varchar(255)",   "vargraphic(255)", "varchar(254)"}},
    {"memo",        {"memo",       "varchar(MAX)",     "clob",           "longtext",     "clob(1G)",        "text",           "text",            "memo"}},
    {"widememo",    {"memo",       "varchar(MAX)",     "clob",           "longtext",     "clob(1G)",        "text",           "text",            "memo"}},
    {"blob",        {"longbinary", "varbinary(MAX)",   "blob",           "longblob",     "blob(1G)",        "bytea",          "blob",            "blob"}},
    {"float",       {"number",     "float",            "number",         "float",        "double",          "numeric",        "double",          "float"}},
    {"datetime",    {"datetime",   "datetime",         "date",           "datetime",     "timestamp",       "timestamp",      "datetime",        "datetime"}},
    {"date",        {"date",       "datetime",         "date",           "date",         "date",            "date",           "date",            "date"}},
    {"time",        {"time",       "datetime",         "date",           "time",         "time",            "time",           "time",            "datetime"}},
    {"timestamp",   {"timestamp",  "datetime",         "timestamp",      "timestamp",    "timestamp",       "timestamp",      "timestamp",       "datetime"}},
    {"guid",        {nullptr,      "uniqueidentifier", nullptr,          nullptr,        nullptr,           nullptr,          nullptr,           nullptr}},
    {"unknown",     {"text(255)",  "varchar(255)",     "varchar2(255)",  "varchar(255)", "varchar(255)",    "varchar(255)",   "varchar(255)",    "varchar(254)"}},
};
// clang-format on

}  // namespace

std::string SimplifyDefaultValue(const std::string& defaultValue) {
    std::string value = defaultValue;
    if (Contains(value, "(") && Contains(value, ")") && !Contains(value, "()")) {
        size_t open = value.find('(');
        size_t close = value.find(')', open);
        if (close != std::string::npos) value = value.substr(open + 1, close - open - 1);
    }
    if (size_t open = value.find('('); open != std::string::npos) value = value.substr(open + 1);
    if (size_t cast = value.find("::"); cast != std::string::npos)
        value = Contains(value, "seq") ? "" : value.substr(0, cast);
    if (Contains(value, "N'")) value = value.substr(value.find('N') + 1);
    if (StartsWith(value, "'")) value = Dequote(value);
    LogDebug("TTableInfoMapper.SimplifyDefaultValue: " + defaultValue + " => " + value);
    return value;
}

std::unique_ptr<TTableInfo> TTableInfoMapper::Map(
    const std::string& sourceDBType, const std::string& sourceSchema, const std::string& sourceTable,
    const std::string& destDBType, const std::string& destSchema, const std::string& destTable) {
    LogDebug("TTableInfoMapper.Map: " + sourceDBType + " " + sourceSchema + "." + sourceTable + " to " +
             destDBType + " " + destSchema + "." + destTable);
    std::unique_ptr<TTableInfo> info = FSourceDictionary.GetTableInfo(sourceSchema, sourceTable);
    info->Schema = destSchema;
    info->TableName = destTable;
    MapTableInfo(*info, sourceDBType, destDBType);
    return info;
}

void TTableInfoMapper::MapTableInfo(TTableInfo& info, const std::string& sourceDBType,
                                    const std::string& destDBType) {
    FSourceDBType = sourceDBType;
    FDestDBType = destDBType;
    FSourceKind = TDBFieldTypeMap::KindKey(sourceDBType);
    FDestKind = TDBFieldTypeMap::KindKey(destDBType);
    // Access defaults are expressions, whose meaning the simplifying rules would lose.
    bool accessToDB2 = FSourceKind == "access" && FDestKind == "db2";
    TNameValueList sourceTypes = info.FieldTypes;
    if (!accessToDB2) ConvertDefaultValuesBySourceDBType(info);
    FTypeMap.SetSourceDBType(sourceDBType);
    FTypeMap.SetDestDBType(destDBType);
    info.FieldTypes = FTypeMap.ConvertTypes(info.FieldTypes);
    RepairTypes(info);
    if (accessToDB2)
        TranslateAccessDefaults(info, sourceTypes);
    else
        ConvertDefaultValuesByDestDBType(info);
    ConvertKeysAndIndexes(info);
}

// Each default becomes the DB2 expression of its meaning; one DB2 cannot take is left out.
void TTableInfoMapper::TranslateAccessDefaults(TTableInfo& info, const TNameValueList& sourceTypes) {
    for (const auto& [column, value] : info.DefaultValues.Entries()) {
        bool yesNo = TypeBaseName(sourceTypes.Value(column)) == "bit";
        std::string type = info.FieldTypes.Value(column);
        std::optional<std::string> expression = DB2DefaultExpression(value, type, yesNo);
        if (!expression)
            FReport.Note(TableText(info) + ": the default " + Trim(value) + " of column \"" + column +
                         "\" is left out: a " + type + " column cannot take it.");
        LogDebug("TTableInfoMapper.TranslateAccessDefaults: " + value + " => " + expression.value_or(""));
        info.DefaultValues.SetValue(column, expression.value_or(""));
    }
}

void TTableInfoMapper::ConvertDefaultValuesBySourceDBType(TTableInfo& info) const {
    const auto entries = info.DefaultValues.Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const std::string& column = it->first;
        std::string value = SimplifyDefaultValue(it->second);
        info.DefaultValues.SetValue(column, value);
        if (FSourceKind == FDestKind) continue;

        std::string type = info.FieldTypes.Value(column);
        std::string converted = value;
        if (FSourceKind == "mysql") {
            if (type == "bit")
                converted = Contains(value, "1") ? "1" : "0";
            else if (Contains(type, "int"))
                converted = RemoveEnclosingDoubleQuotes(value);
        } else if (FSourceKind == "postgres") {
            if (Contains(type, "int") && Contains(value, "seq")) converted = "";
        } else if (FSourceKind == "sqlite") {
            if (type == "boolean") converted = Contains(LowerCase(value), "t") ? "1" : "0";
        }
        if (converted != value) {
            info.DefaultValues.SetValue(column, converted);
            LogDebug("TTableInfoMapper.ConvertDefaultValuesBySourceDBType: " + value + " => " + converted);
        }
    }
}

void TTableInfoMapper::RepairTypes(TTableInfo& info) const {
    if (FSourceKind == FDestKind) return;
    const auto entries = info.FieldTypes.Entries();
    for (const auto& [column, type] : entries) {
        if (FDestKind == "db2" && Contains(type, "decimal(")) {
            size_t open = type.find('(');
            size_t comma = type.find(',', open);
            int precision =
                comma == std::string::npos ? 0 : StrToIntDef(type.substr(open + 1, comma - open - 1), 0);
            if (precision > 31) info.FieldTypes.SetValue(column, "double");
        }
        if (LenientBool(info.AutoIncrements.Value(column)) && type == "numeric(18,0)")
            info.FieldTypes.SetValue(column, "bigint");
    }
}

void TTableInfoMapper::ConvertDefaultValuesByDestDBType(TTableInfo& info) const {
    if (FSourceKind == FDestKind) return;
    const auto entries = info.DefaultValues.Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const auto& [column, value] = *it;
        std::string type = info.FieldTypes.Value(column);
        std::string converted = value;
        if (FDestKind == "mysql" && (Contains(type, "text") || type == "datetime")) converted = "";
        if (FDestKind == "mssql" && SameText(info.PrimaryKeys.Value(column), "true")) converted = "";
        if (SameText(converted, "null")) converted = Contains(type, "int") ? "0" : "";
        if (converted != value) {
            info.DefaultValues.SetValue(column, converted);
            LogDebug("TTableInfoMapper.ConvertDefaultValuesByDestDBType: " + value + " => " + converted);
        }
    }
    if (FDestKind != "mysql") return;
    int timestamps = 0;
    for (const auto& entry : info.FieldTypes.Entries()) timestamps += entry.second == "timestamp";
    if (timestamps > 1)
        for (const auto& [column, type] : info.FieldTypes.Entries())
            if (type == "timestamp") info.DefaultValues.SetValue(column, "");
}

bool TTableInfoMapper::DestCannotIndex(const std::string& type) const {
    if (FDestKind == "db2") {
        std::string length;
        if (Contains(type, "varchar") && Contains(type, "(") && Contains(type, ")")) {
            int n = 0;
            if (!TypeLength(type, n)) {
                size_t open = type.find('(');
                throw EError("'" + type.substr(open + 1, type.find(')', open) - open - 1) +
                             "' is not a valid integer value");
            }
            return n >= 1023;
        }
        // LOB types with or without a length.
        std::string base = TypeBaseName(type);
        for (const char* lob : {"blob", "clob", "dbclob", "long varchar", "long vargraphic"})
            if (base == lob) return true;
        return false;
    }
    if (FDestKind == "oracle") return type == "blob" || type == "clob" || type == "nclob";
    if (FDestKind == "mysql") return Contains(LowerCase(type), "blob") || Contains(LowerCase(type), "text");
    if (FDestKind == "mssql") return Contains(LowerCase(type), "(max)");
    return false;
}

std::string TTableInfoMapper::UnindexableColumn(const TTableInfo& info,
                                                const std::vector<std::string>& columns) const {
    for (const std::string& column : columns)
        if (DestCannotIndex(info.FieldTypes.Value(column))) return column;
    return "";
}

// Keys and indexes over columns the destination cannot index are left out, and said so.
void TTableInfoMapper::ConvertKeysAndIndexes(TTableInfo& info) {
    std::vector<std::string> key;
    for (const auto& [column, flag] : info.PrimaryKeys.Entries())
        if (LenientBool(flag)) key.push_back(column);
    if (std::string column = UnindexableColumn(info, key); !column.empty()) {
        for (const std::string& k : key) info.PrimaryKeys.SetValue(k, "false");
        FReport.Loss(TableText(info) + ": the primary key is not created: its column \"" + column +
                     "\" is a " + info.FieldTypes.Value(column) + ", which can not be indexed.");
    }
    const auto entries = info.IndexColumns.Entries();
    for (const auto& [index, columns] : entries) {
        std::string column = UnindexableColumn(info, SplitString(columns, ','));
        if (column.empty()) continue;
        info.IndexTypes = Without(info.IndexTypes, index);
        info.IndexColumns = Without(info.IndexColumns, index);
        FReport.Loss(TableText(info) + ": index " + index + " is not created: its column \"" + column +
                     "\" is a " + info.FieldTypes.Value(column) + ", which can not be indexed.");
    }
}

TFieldTypeNameMap::TFieldTypeNameMap() {
    for (const TFieldTypeRow& row : FieldTypeRows)
        for (size_t k = 0; k < std::size(FieldTypeKinds); ++k)
            if (row.types[k]) FLists[FieldTypeKinds[k]].SetValue(row.fieldType, row.types[k]);
}

void TFieldTypeNameMap::SetDestDBType(const std::string& dbType) {
    FDestDBType = dbType;
    if (auto it = FLists.find(TDBFieldTypeMap::KindKey(dbType)); it != FLists.end()) FList = &it->second;
}

std::string TFieldTypeNameMap::MapFieldType(const std::string& fieldTypeName) const {
    if (!FList) return "";
    std::string name = ReplaceAll(LowerCase(fieldTypeName), "ft", "");
    return FList->Contains(name) ? FList->Value(name) : FList->Value("unknown");
}

void TTableCreateHelper::SetColumns(const TNameValueList& columns, const std::string& destDBType) {
    FFieldTypeMap.SetDestDBType(destDBType);
    LogDebug("Source DB Type: Query");
    LogDebug(ListText(columns));
    for (const auto& [name, fieldType] : columns.Entries())
        ColumnTypes.SetValue(name, FFieldTypeMap.MapFieldType(fieldType));
    LogDebug("Dest DB Type: " + destDBType);
    LogDebug(ListText(ColumnTypes));
}
