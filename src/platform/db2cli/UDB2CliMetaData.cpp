// The metadata kinds of the DB2 provider, read through the CLI catalog functions.
#include <functional>

#include "platform/dal/UDalMemoryCursor.h"
#include "platform/db2cli/UDB2CliDiag.h"
#include "platform/db2cli/UDB2CliSession.h"
#include "platform/db2cli/UDB2CliStatement.h"
#include "platform/os/UTextUtil.h"

namespace {

struct TOutField {
    const char* Name;
    TFieldType Type;
};

std::vector<TDalFieldDesc> FieldDescs(std::initializer_list<TOutField> fields) {
    std::vector<TDalFieldDesc> descs;
    for (const auto& f : fields) {
        TDalFieldDesc desc;
        desc.Name = f.Name;
        desc.DataType = f.Type;
        desc.TypeName = f.Type == TFieldType::ftString ? "VARCHAR" : "INTEGER";
        descs.push_back(desc);
    }
    return descs;
}

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;

// A restriction value; names arrive quoted when the caller formatted them as SQL names.
std::string Restriction(const TDalOptions& restrictions, const char* name) {
    auto found = restrictions.find(name);
    if (found == restrictions.end()) return {};
    std::string value = found->second;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = ReplaceAll(value.substr(1, value.size() - 2), "\"\"", "\"");
    return value;
}

// An optional catalog argument: NULL when empty.
SQLCHAR* Arg(const std::string& value) {
    return value.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(const_cast<char*>(value.c_str()));
}

SQLSMALLINT ArgLength(const std::string& value) {
    return value.empty() ? 0 : SQL_NTS;
}

// A number of a catalog row; drivers that describe such columns as text give it as digits.
int64_t IntOf(const TDalValue& v) {
    if (v.Kind == TDalValueKind::Integer) return v.Int;
    return v.IsNull() ? 0 : StrToIntDef(v.Data, 0);
}

std::string TextOf(const TDalValue& v) {
    if (v.Kind == TDalValueKind::Integer) return std::to_string(v.Int);
    return v.IsNull() ? std::string() : v.Data;
}

// Every row of the open result of a catalog function (1-based columns become 0-based); the result
// must have at least the standard columns the caller reads.
std::vector<TDalRow> ReadAll(const std::shared_ptr<TDB2CliLink>& link, SQLHANDLE stmt, const char* call,
                             int minColumns) {
    SQLSMALLINT columns = 0;
    CheckCli(*link->Api, link->Api->SQLNumResultCols(stmt, &columns), SQL_HANDLE_STMT, stmt,
             "SQLNumResultCols");
    if (columns < minColumns)
        throw EUniError(std::string(call) + " returned " + std::to_string(columns) + " columns instead of " +
                        std::to_string(minColumns) + ".");
    TDB2CliCursor cursor(link, stmt, columns);
    std::vector<TDalRow> all;
    std::vector<TDalRow> block(64, TDalRow(static_cast<size_t>(columns)));
    while (size_t count = cursor.FetchBlock(block, block.size()))
        all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count));
    return all;
}

bool IsSizedType(SQLSMALLINT sqlType) {
    TDB2CliRead read = DescribeCliColumn(sqlType, false).Read;
    return read == TDB2CliRead::Text || read == TDB2CliRead::WideText || read == TDB2CliRead::Bytes;
}

bool IsNumericSqlType(SQLSMALLINT sqlType) {
    TDB2CliRead read = DescribeCliColumn(sqlType, false).Read;
    return read == TDB2CliRead::Integer || read == TDB2CliRead::Double || read == TDB2CliRead::Decimal;
}

// The catalog functions behind the metadata kinds, on one statement handle.
class TCatalogReader {
  public:
    TCatalogReader(std::shared_ptr<TDB2CliLink> link, SQLHANDLE stmt, const TDalOptions& restrictions,
                   std::function<std::string(const std::string&)> pattern)
        : FLink(std::move(link)),
          FApi(*FLink->Api),
          FStmt(stmt),
          FRestrictions(restrictions),
          FPattern(std::move(pattern)),
          FSchema(Restriction(restrictions, "TABLE_SCHEMA")),
          FTable(Restriction(restrictions, "TABLE_NAME")) {}

    std::unique_ptr<TDalCursor> Tables() {
        std::string schema = FPattern(FSchema), table = FPattern(FTable),
                    type = Restriction(FRestrictions, "TABLE_TYPE");
        Check(FApi.SQLTables(FStmt, nullptr, 0, Arg(schema), ArgLength(schema), Arg(table), ArgLength(table),
                             Arg(type), ArgLength(type)),
              "SQLTables");
        std::vector<TDalRow> out;
        for (auto& row : ReadAll(FLink, FStmt, "SQLTables", 4))
            out.push_back({row[0], row[1], row[2], row[3]});
        return Rows({{"TABLE_CATALOG", S}, {"TABLE_SCHEMA", S}, {"TABLE_NAME", S}, {"TABLE_TYPE", S}},
                    std::move(out));
    }

    std::unique_ptr<TDalCursor> Columns() {
        std::string schema = FPattern(FSchema), table = FPattern(FTable);
        std::string column = FPattern(Restriction(FRestrictions, "COLUMN_NAME"));
        Check(FApi.SQLColumns(FStmt, nullptr, 0, Arg(schema), ArgLength(schema), Arg(table), ArgLength(table),
                              Arg(column), ArgLength(column)),
              "SQLColumns");
        // ODBC columns: 2 schema, 3 table, 4 column, 5 SQL type, 6 type name, 7 size, 9 digits,
        // 11 nullable, 13 default, 17 position.
        std::vector<TDalRow> out;
        for (auto& row : ReadAll(FLink, FStmt, "SQLColumns", 17)) {
            auto sqlType = static_cast<SQLSMALLINT>(IntOf(row[4]));
            bool numeric = IsNumericSqlType(sqlType);
            TDalValue none;
            out.push_back({row[1], row[2], row[3], row[16], row[5], IsSizedType(sqlType) ? row[6] : none,
                           numeric ? row[6] : none, numeric ? row[8] : none, row[10], row[12]});
        }
        return Rows({{"TABLE_SCHEMA", S},
                     {"TABLE_NAME", S},
                     {"COLUMN_NAME", S},
                     {"COLUMN_POSITION", I},
                     {"DATA_TYPE", S},
                     {"DATA_LENGTH", I},
                     {"DATA_PRECISION", I},
                     {"DATA_SCALE", I},
                     {"NULLABLE", I},
                     {"DEFAULT_VALUE", S}},
                    std::move(out));
    }

    // One row per index, or with `columns` one row per index column.
    std::unique_ptr<TDalCursor> Indexes(bool columns) {
        NeedTable(columns ? "IndexColumns" : "Indexes");
        Check(FApi.SQLStatistics(FStmt, nullptr, 0, Arg(FSchema), ArgLength(FSchema), Arg(FTable), SQL_NTS,
                                 SQL_INDEX_ALL, SQL_QUICK),
              "SQLStatistics");
        // ODBC columns: 2 schema, 3 table, 4 non-unique, 6 index, 7 type, 8 position, 9 column, 10 order.
        std::string index = Restriction(FRestrictions, "INDEX_NAME"), last;
        std::vector<TDalRow> out;
        for (auto& row : ReadAll(FLink, FStmt, "SQLStatistics", 10)) {
            if (IntOf(row[6]) == SQL_TABLE_STAT || row[5].IsNull()) continue;
            std::string name = TextOf(row[5]);
            if (!index.empty() && name != index) continue;
            if (columns)
                out.push_back({row[1], row[2], row[5], row[8], row[7],
                               DalText(TextOf(row[9]) == "D" ? "DESC" : "ASC")});
            else if (name != last)
                out.push_back({row[1], row[2], row[5], DalInt(IntOf(row[3]) == SQL_FALSE ? 1 : 0)});
            last = name;
        }
        if (columns)
            return Rows({{"TABLE_SCHEMA", S},
                         {"TABLE_NAME", S},
                         {"INDEX_NAME", S},
                         {"COLUMN_NAME", S},
                         {"COLUMN_POSITION", I},
                         {"SORT_ORDER", S}},
                        std::move(out));
        return Rows({{"TABLE_SCHEMA", S}, {"TABLE_NAME", S}, {"INDEX_NAME", S}, {"UNIQUE", I}},
                    std::move(out));
    }

    std::unique_ptr<TDalCursor> SpecialColumns() {
        NeedTable("SpecialColumns");
        Check(FApi.SQLSpecialColumns(FStmt, SQL_BEST_ROWID, nullptr, 0, Arg(FSchema), ArgLength(FSchema),
                                     Arg(FTable), SQL_NTS, SQL_SCOPE_CURROW, SQL_NULLABLE),
              "SQLSpecialColumns");
        // ODBC column 2 is the column name; the rows come in key order.
        std::vector<TDalRow> out;
        int position = 0;
        for (auto& row : ReadAll(FLink, FStmt, "SQLSpecialColumns", 2))
            out.push_back({DalText(FSchema), DalText(FTable), row[1], DalInt(++position)});
        return Rows({{"TABLE_SCHEMA", S}, {"TABLE_NAME", S}, {"COLUMN_NAME", S}, {"COLUMN_POSITION", I}},
                    std::move(out));
    }

  private:
    void Check(SQLRETURN rc, const char* call) { CheckCli(FApi, rc, SQL_HANDLE_STMT, FStmt, call); }
    void NeedTable(const char* kind) {
        if (FTable.empty())
            throw EUniError(std::string("The metadata kind ") + kind + " needs the restriction TABLE_NAME");
    }
    static std::unique_ptr<TDalCursor> Rows(std::initializer_list<TOutField> fields,
                                            std::vector<TDalRow> rows) {
        auto cursor = std::make_unique<TDalMemoryCursor>(FieldDescs(fields));
        for (auto& row : rows) cursor->AddRow(std::move(row));
        return cursor;
    }

    std::shared_ptr<TDB2CliLink> FLink;
    const TDB2CliApi& FApi;
    SQLHANDLE FStmt;
    const TDalOptions& FRestrictions;
    std::function<std::string(const std::string&)> FPattern;
    std::string FSchema, FTable;
};

}  // namespace

std::string TDB2CliSession::SearchPattern(const std::string& name) {
    if (!FSearchEscapeRead) {
        char escape[8] = {};
        SQLSMALLINT length = 0;
        if (CliSucceeded(
                Api().SQLGetInfo(FDbc.Get(), SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof(escape), &length)))
            FSearchEscape = escape;
        FSearchEscapeRead = true;
    }
    if (FSearchEscape.empty()) return name;
    std::string pattern;
    for (char c : name) {
        if (c == '_' || c == '%' || FSearchEscape.find(c) != std::string::npos) pattern += FSearchEscape;
        pattern += c;
    }
    return pattern;
}

std::unique_ptr<TDalCursor> TDB2CliSession::OpenMetaData(const std::string& kind,
                                                         const TDalOptions& restrictions) {
    TDB2CliHandle stmt = AllocStatement();
    TCatalogReader reader(FLink, stmt.Get(), restrictions,
                          [this](const std::string& name) { return SearchPattern(name); });
    if (SameText(kind, "Tables")) return reader.Tables();
    if (SameText(kind, "Columns")) return reader.Columns();
    if (SameText(kind, "Indexes")) return reader.Indexes(false);
    if (SameText(kind, "IndexColumns")) return reader.Indexes(true);
    if (SameText(kind, "SpecialColumns")) return reader.SpecialColumns();
    throw EUniError("Unknown metadata kind: " + kind);
}
