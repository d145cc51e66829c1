#include "schema/UDBFieldTypeMap.h"

#include <charconv>

#include "base/ULogger.h"
#include "db/UDBType.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

struct TSourceRow {
    const char* kind;
    const char* name;
    const char* neutral;
};

// Source type name = neutral name, per kind. The sqlite rows serve dbf as well.
// clang-format off
const TSourceRow SourceRows[] = {
    {"access", "varchar", "nvarchar"},
    {"access", "longchar", "nclob"},
    {"access", "byte", "int"},
    {"access", "smallint", "int"},  // Access Integer (16 bit) columns
    {"access", "integer", "bigint"},
    {"access", "counter", "bigint"},
    {"access", "real", "real"},
    {"access", "double", "double"},
    {"access", "numeric", "numeric"},
    {"access", "currency", "money"},
    {"access", "guid", "varchar"},
    {"access", "datetime", "datetime"},
    {"access", "datetime2", "datetime2"},  // Date/Time Extended: 100 ns steps, years 1 to 9999
    {"access", "date", "date"},
    {"access", "time", "time"},
    {"access", "timestamp", "timestamp"},
    {"access", "bit", "bit"},
    {"access", "longbinary", "blob"},
    {"access", "binary", "raw"},

    {"db2", "smallint", "int"},
    {"db2", "integer", "int"},
    {"db2", "bigint", "bigint"},
    {"db2", "decimal", "decimal"},
    {"db2", "real", "real"},
    {"db2", "double", "double"},
    {"db2", "character", "char"},
    {"db2", "varchar", "varchar"},
    {"db2", "graphic", "nvarchar"},
    {"db2", "vargraphic", "nvarchar"},
    {"db2", "date", "date"},
    {"db2", "time", "time"},
    {"db2", "timestamp", "timestamp"},
    {"db2", "blob", "blob"},
    {"db2", "clob", "clob"},
    {"db2", "dbclob", "nclob"},
    {"db2", "long varchar", "nclob"},
    {"db2", "long vargraphic", "nclob"},

    {"mssql", "bigint", "bigint"},
    {"mssql", "binary", "raw"},
    {"mssql", "bit", "bit"},
    {"mssql", "char", "char"},
    {"mssql", "date", "date"},
    {"mssql", "datetime", "datetime"},
    {"mssql", "decimal", "decimal"},
    {"mssql", "float", "float"},
    {"mssql", "image", "blob"},
    {"mssql", "int", "int"},
    {"mssql", "money", "money"},
    {"mssql", "nchar", "nchar"},
    {"mssql", "ntext", "nclob"},
    {"mssql", "numeric", "numeric"},
    {"mssql", "nvarchar", "nvarchar"},
    {"mssql", "nvarchar(MAX)", "nclob"},
    {"mssql", "real", "real"},
    {"mssql", "smalldatetime", "datetime"},
    {"mssql", "smallint", "int"},
    {"mssql", "smallmoney", "money"},
    {"mssql", "sql_variant", "other"},
    {"mssql", "text", "clob"},
    {"mssql", "timestamp", "varchar"},
    {"mssql", "tinyint", "int"},
    {"mssql", "uniqueidentifier", "varchar"},
    {"mssql", "varbinary", "blob"},
    {"mssql", "varbinary(MAX)", "blob"},
    {"mssql", "varchar", "varchar"},
    {"mssql", "varchar(MAX)", "clob"},
    {"mssql", "xml", "xml"},

    {"oracle", "binary_double", "double"},
    {"oracle", "binary_float", "float"},
    {"oracle", "long", "blob"},
    {"oracle", "long raw", "clob"},
    {"oracle", "blob", "blob"},
    {"oracle", "clob", "clob"},
    {"oracle", "nclob", "nclob"},
    {"oracle", "char", "char"},
    {"oracle", "nchar", "nchar"},
    {"oracle", "varchar2", "varchar"},
    {"oracle", "nvarchar2", "nvarchar"},
    {"oracle", "date", "datetime"},
    {"oracle", "timestamp", "timestamp"},
    {"oracle", "number", "decimal"},
    {"oracle", "raw", "raw"},

    {"mysql", "bigint", "bigint"},
    {"mysql", "binary", "raw"},
    {"mysql", "bit", "bit"},
    {"mysql", "blob", "blob"},
    {"mysql", "bool", "bit"},
    {"mysql", "boolean", "bit"},
    {"mysql", "char", "nchar"},
    {"mysql", "date", "date"},
    {"mysql", "datetime", "datetime"},
    {"mysql", "decimal", "decimal"},
    {"mysql", "double", "double"},
    {"mysql", "enum", "nvarchar"},
    {"mysql", "float", "float"},
    {"mysql", "int", "int"},
    {"mysql", "longblob", "blob"},
    {"mysql", "longtext", "nclob"},
    {"mysql", "mediumblob", "blob"},
    {"mysql", "mediumint", "int"},
    {"mysql", "mediumtext", "nclob"},
    {"mysql", "numeric", "numeric"},
    {"mysql", "real", "real"},
    {"mysql", "set", "int"},
    {"mysql", "smallint", "int"},
    {"mysql", "text", "nclob"},
    {"mysql", "time", "time"},
    {"mysql", "timestamp", "timestamp"},
    {"mysql", "tinyblob", "blob"},
    {"mysql", "tinyint", "int"},
    {"mysql", "tinytext", "nclob"},
    {"mysql", "varbinary", "raw"},
    {"mysql", "varchar", "nvarchar"},
    {"mysql", "year", "int"},

    {"postgres", "smallint", "int"},
    {"postgres", "integer", "int"},
    {"postgres", "bigint", "bigint"},
    {"postgres", "serial", "int"},
    {"postgres", "bigserial", "bigint"},
    {"postgres", "decimal", "decimal"},
    {"postgres", "numeric", "numeric"},
    {"postgres", "real", "real"},
    {"postgres", "double", "double"},
    {"postgres", "char", "nchar"},
    {"postgres", "varchar", "nvarchar"},
    {"postgres", "character varying", "nvarchar"},
    {"postgres", "interval", "varchar"},
    {"postgres", "date", "date"},
    {"postgres", "time", "time"},
    {"postgres", "timestamp", "timestamp"},
    {"postgres", "timestamp without time zone", "timestamp"},
    {"postgres", "timestamp with time zone", "timestamp"},
    {"postgres", "boolean", "bit"},
    {"postgres", "bit", "raw"},
    {"postgres", "bit varying", "raw"},
    {"postgres", "xml", "xml"},
    {"postgres", "text", "clob"},
    {"postgres", "bytea", "blob"},
    {"postgres", "cidr", "varchar"},
    {"postgres", "inet", "varchar"},
    {"postgres", "macaddr", "varchar"},

    {"sqlite", "integer", "bigint"},
    {"sqlite", "int", "bigint"},
    {"sqlite", "tinyint", "int"},
    {"sqlite", "numeric", "numeric"},
    {"sqlite", "real", "real"},
    {"sqlite", "float", "float"},
    {"sqlite", "decimal", "decimal"},
    {"sqlite", "nvarchar", "nvarchar"},
    {"sqlite", "nchar", "nchar"},
    {"sqlite", "varchar", "varchar"},
    {"sqlite", "char", "char"},
    {"sqlite", "date", "date"},
    {"sqlite", "datetime", "datetime"},
    {"sqlite", "text", "clob"},
    {"sqlite", "ntext", "nclob"},
    {"sqlite", "clob", "clob"},
    {"sqlite", "blob", "blob"},
    {"sqlite", "boolean", "bit"},
    {"sqlite", "bit", "bit"},
};
// clang-format on

const char* const DestKinds[] = {"access", "mssql", "oracle", "mysql", "db2", "postgres", "sqlite", "dbf"};

struct TDestRow {
    const char* neutral;
    const char* types[8];  // in the order of DestKinds
};

// Neutral name = destination type, per kind. DB2 LOBs carry the largest length DB2 still logs (a
// bare LOB holds only 1M), DB2 money holds every Access Currency value, and an Access Binary
// column (at most 255 bytes) stays a short binary that can be indexed.
// clang-format off
const TDestRow DestRows[] = {
    //            access        mssql             oracle       mysql       db2             postgres     sqlite         dbf
    {"char",      {"varchar",    "char",           "char",      "char",     "character",    "char",      "char",        "char"}},
    {"nchar",     {"varchar",    "nchar",          "nchar",     "char",     "character",    "char",      "nchar",       "char"}},
    {"varchar",   {"varchar",    "varchar",        "varchar2",  "varchar",  "varchar",      "varchar",   "varchar",     "varchar"}},
    {"nvarchar",  {"varchar",    "nvarchar",       "nvarchar2", "nvarchar", "nvarchar",     "varchar",   "nvarchar",    "varchar"}},
    {"blob",      {"longbinary", "varbinary(MAX)", "blob",      "longblob", "blob(1G)",     "bytea",     "blob",        "blob"}},
    {"clob",      {"longchar",   "varchar(MAX)",   "clob",      "longtext", "clob(1G)",     "text",      "clob",        "memo"}},
    {"nclob",     {"longchar",   "nvarchar(MAX)",  "nclob",     "longtext", "dbclob(512M)", "text",      "ntext",       "memo"}},
    {"raw",       {"binary",     "binary",         "raw",       "binary",   "varbinary",    "bytea",     "bit varying", "blob"}},
    {"bigint",    {"integer",    "bigint",         "number",    "bigint",   "bigint",       "bigint",    "integer",     "integer"}},
    {"int",       {"integer",    "int",            "number",    "int",      "integer",      "bigint",    "integer",     "integer"}},
    {"bit",       {"bit",        "bit",            "number(1)", "boolean",  "smallint",     "boolean",   "boolean",     "logical"}},
    {"xml",       {"longchar",   "xml",            "nclob",     "longtext", "clob(1G)",     "xml",       "xml",         "memo"}},
    {"date",      {"date",       "datetime",       "date",      "date",     "date",         "date",      "date",        "date"}},
    {"time",      {"time",       "datetime",       "date",      "time",     "time",         "time",      "datetime",    "datetime"}},
    {"datetime",  {"datetime",   "datetime",       "date",      "datetime", "timestamp",    "timestamp", "datetime",    "datetime"}},
    {"timestamp", {"timestamp",  "datetime",       "timestamp", "timestamp","timestamp",    "timestamp", "datetime",    "datetime"}},
    {"datetime2", {"datetime",   "datetime2",      "timestamp(9)", "datetime(6)", "timestamp(9)", "timestamp", "datetime", "datetime"}},
    {"real",      {"real",       "real",           "number",    "real",     "real",         "real",      "real",        "double"}},
    {"double",    {"double",     "real",           "number",    "double",   "double",       "decimal",   "real",        "double"}},
    {"decimal",   {"numeric",    "decimal",        "number",    "decimal",  "decimal",      "decimal",   "numeric",     "numeric"}},
    {"float",     {"numeric",    "float",          "number",    "float",    "real",         "real",      "real",        "float"}},
    {"numeric",   {"numeric",    "numeric",        "number",    "numeric",  "decimal",      "numeric",   "numeric",     "numeric"}},
    {"money",     {"currency",   "money",          "number",    "decimal",  "decimal(19,4)","decimal",   "numeric",     "currency"}},
    {"other",     {"varchar",    "varchar",        "varchar2",  "varchar",  "varchar",      "varchar",   "varchar",     "varchar"}},
};
// clang-format on

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool ParseInt(const std::string& text, int& value) {
    std::string t = Trim(text);
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size();
}

// The text between the first "(" and the next ")"; false when there is no such pair.
bool TextInParens(const std::string& text, std::string& inner) {
    size_t open = text.find('(');
    if (open == std::string::npos) return false;
    size_t close = text.find(')', open);
    if (close == std::string::npos) return false;
    inner = text.substr(open + 1, close - open - 1);
    return true;
}

void Log(const std::string& text) {
    TLog::GetLogger().Info(text);
}

}  // namespace

std::string TypeBaseName(const std::string& typeText) {
    std::string lower = LowerCase(Trim(typeText));
    if (Contains(lower, "(max)")) return lower;
    return lower.substr(0, lower.find('('));
}

bool TypeLength(const std::string& typeText, int& length) {
    std::string inner;
    return TextInParens(typeText, inner) && ParseInt(inner, length);
}

TDBFieldTypeMap::TDBFieldTypeMap() {
    for (const TSourceRow& row : SourceRows) FSourceLists[row.kind].SetValue(row.name, row.neutral);
    FSourceLists["dbf"] = FSourceLists["sqlite"];
    for (const TDestRow& row : DestRows)
        for (size_t k = 0; k < std::size(DestKinds); ++k)
            FDestLists[DestKinds[k]].SetValue(row.neutral, row.types[k]);
}

std::string TDBFieldTypeMap::KindKey(const std::string& dbType) {
    return LowerCase(NormalizeDBType(dbType));
}

void TDBFieldTypeMap::SetSourceDBType(const std::string& dbType) {
    FSourceDBType = dbType;
    FSourceKind = KindKey(dbType);
    if (auto it = FSourceLists.find(FSourceKind); it != FSourceLists.end()) FSourceList = &it->second;
}

void TDBFieldTypeMap::SetDestDBType(const std::string& dbType) {
    FDestDBType = dbType;
    FDestKind = KindKey(dbType);
    if (auto it = FDestLists.find(FDestKind); it != FDestLists.end()) FDestList = &it->second;
}

TNameValueList TDBFieldTypeMap::ConvertTypes(const TNameValueList& types) const {
    bool sameKind = FSourceDBType == FDestDBType;
    TNameValueList result;
    for (const auto& [name, type] : types.Entries())
        result.SetValue(name, sameKind ? RepairSameKind(type) : ConvertType(type));
    return result;
}

std::string TDBFieldTypeMap::NeutralName(const std::string& typeText, const std::string& baseName,
                                         std::string& length) const {
    if (!FSourceList->Contains(baseName)) return "other";
    std::string listed = FSourceList->Value(baseName);
    if (FSourceKind == "postgres" && typeText == "numeric(,)") {
        length.clear();
        return "numeric";
    }
    if (FSourceKind == "mssql" && typeText == "decimal(18,0)") {
        length.clear();
        return "bigint";
    }
    if (FSourceKind == "sqlite" && Contains(typeText, "varchar")) {
        int n = 0;
        if (!TypeLength(length, n)) n = 0;
        if (n <= 255) return "";
        length.clear();
        return "clob";
    }
    if (FSourceKind == "oracle") {
        if (baseName == "number" && (Contains(length, ",0") || length == "(,)")) {
            length.clear();
            return "bigint";
        }
        if (baseName == "timestamp") length.clear();
    }
    return listed;
}

std::string TDBFieldTypeMap::ConvertType(const std::string& typeText) const {
    if (!FSourceList || !FDestList) return "";
    std::string baseName = TypeBaseName(typeText);
    size_t at = typeText.find(baseName);
    std::string length = at == std::string::npos ? "" : typeText.substr(at + baseName.size());

    std::string neutral = NeutralName(typeText, baseName, length);
    std::string dest = FDestList->Value(neutral);
    if (dest.empty()) dest = FDestList->Value("other");
    // A destination type with its own length (blob(1G), decimal(19,4)) takes no second one.
    if (Contains(dest, "(")) length.clear();
    if (length == "(,)") length.clear();
    if (length == "(0)") length = "(255)";

    std::string result = AdjustLength(Trim(dest + length));
    Log("TDBFieldTypeMap.ConvertType: " + FSourceDBType + " " + typeText + " => " + FDestDBType + " " +
        result);
    if (IsOldSqlServer()) {
        result = OldSqlServerType(result);
        Log("For SQL Server version : " + FDestServerVersion + " => " + result);
    }
    return result;
}

std::string TDBFieldTypeMap::AdjustLength(const std::string& typeText) const {
    static const char* const bareTypes[] = {"varchar", "varchar2", "nvarchar", "nvarchar2",
                                            "char",    "nchar",    "varbinary"};
    for (const char* bare : bareTypes)
        if (typeText == bare) return typeText + "(255)";

    bool varcharForm = false;
    int n = 0;
    std::string inner;
    if (Contains(typeText, "varchar") && TextInParens(typeText, inner)) {
        if (UpperCase(inner) != "MAX" && !ParseInt(inner, n))
            return typeText.substr(0, typeText.find('(')) + "(255)";
        if (UpperCase(inner) == "MAX") n = 0;
        varcharForm = true;
    }

    if (FDestKind == "access") {
        if (Contains(typeText, "numeric")) return "numeric";
        if (varcharForm && n > 255) return "longchar";
    } else if (FDestKind == "db2") {
        if (varcharForm && n > 4000) return "clob";
    } else if (FDestKind == "mssql") {
        if (varcharForm && n > 4000) return typeText.substr(0, typeText.find('(')) + "(MAX)";
    } else if (FDestKind == "mysql") {
        if (varcharForm && n > 21845) return "text";
    } else if (FDestKind == "oracle") {
        if (varcharForm && n > 2000) return Contains(typeText, "nvarchar2") ? "nclob" : "clob";
    } else if (FDestKind == "postgres") {
        if (Contains(typeText, "bytea")) return "bytea";
    }
    return typeText;
}

std::string TDBFieldTypeMap::RepairSameKind(const std::string& typeText) const {
    if (FDestKind == "mysql") return ReplaceAll(typeText, "enum", "varchar");
    if (FDestKind == "mssql") return IsOldSqlServer() ? OldSqlServerType(typeText) : typeText;
    if (FDestKind == "oracle") return typeText == "number(,)" ? "number" : typeText;
    if (FDestKind == "postgres") {
        if (typeText == "numeric(,)") return "numeric";
        if (typeText == "character varying()") return "character varying(255)";
        if (typeText == "character") return "character(255)";
    }
    return typeText;
}

std::string TDBFieldTypeMap::OldSqlServerType(const std::string& typeText) const {
    std::string upper = UpperCase(typeText);
    if (upper == "VARCHAR(MAX)") return "TEXT";
    if (upper == "NVARCHAR(MAX)") return "NTEXT";
    if (upper == "VARBINARY(MAX)") return "IMAGE";
    return typeText;
}

bool TDBFieldTypeMap::IsOldSqlServer() const {
    if (FDestKind != "mssql") return false;
    if (FDestServerVersion.empty()) return false;  // no destination database: version 12
    std::string version = FDestServerVersion;
    size_t at = version.find("Microsoft SQL Server");
    if (at != std::string::npos) version = version.substr(at + std::string("Microsoft SQL Server").size());
    version = Trim(version);
    std::string major = version.substr(0, version.find('.'));
    int n = 0;
    if (!ParseInt(major, n)) throw EError("'" + major + "' is not a valid integer value");
    return n <= 8;
}
