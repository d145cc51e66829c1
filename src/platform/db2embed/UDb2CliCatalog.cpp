// The exported CLI catalog functions: SQLTables, SQLColumns, SQLStatistics, SQLPrimaryKeys,
// SQLForeignKeys and SQLSpecialColumns, as queries over the engine's catalog tables.
#include <set>

#include "UDb2CliHandles.h"

using namespace cli;

namespace {

// ODBC search pattern (%, _, \ escape) as a case-sensitive GLOB pattern.
std::string PatternToGlob(const std::string& pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            c = pattern[++i];
            if (c == '*' || c == '?' || c == '[')
                out += std::string("[") + c + "]";
            else
                out += c;
        } else if (c == '%')
            out += '*';
        else if (c == '_')
            out += '?';
        else if (c == '*' || c == '?' || c == '[')
            out += std::string("[") + c + "]";
        else
            out += c;
    }
    return out;
}

// Result columns of the catalog functions, typed as ODBC defines them (not from the first row, which may be
// NULL): character data except the named SMALLINT and INTEGER columns.
struct TCatalogNumbers {
    std::set<std::string> SmallInts, Integers;
};

void RunCatalogQuery(TStmt* s, const std::string& sql, const std::vector<std::string>& args,
                     const TCatalogNumbers& numbers = {}) {
    CloseCursor(s);
    s->Finalize();
    s->Tr = TTranslation();
    s->Tr.Kind = EStmtKind::Query;
    if (sqlite3_prepare_v2(s->Conn->Db, sql.c_str(), -1, &s->Query, nullptr) != SQLITE_OK)
        ThrowSqlite(s->Conn->Db, SQLITE_ERROR);
    for (size_t i = 0; i < args.size(); ++i)
        sqlite3_bind_text(s->Query, static_cast<int>(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
    Describe(s);
    s->Prepared = true;
    int rc = sqlite3_step(s->Query);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) ThrowSqlite(s->Conn->Db, rc);
    s->CursorOpen = true;
    s->RowPending = rc == SQLITE_ROW;
    for (auto& c : s->Cols) {
        c.Type = TDb2Type();
        c.Type.Kind = numbers.SmallInts.count(c.Name)  ? EDb2Kind::SmallInt
                      : numbers.Integers.count(c.Name) ? EDb2Kind::Integer
                                                       : EDb2Kind::VarChar;
        c.Type.Length = c.Type.Kind == EDb2Kind::VarChar ? 128 : 0;
        c.Typed = true;
    }
    s->ColsTyped = true;
}

// A filter on a name column: a pattern (GLOB) or an exact name; nothing when the argument is absent.
std::string NameFilter(const char* column, const SQLCHAR* value, SQLSMALLINT len, bool pattern,
                       std::vector<std::string>& args) {
    if (!value) return "";
    std::string v = Str(value, len);
    // Every DB2 object has a schema and a name, so an empty pattern can only mean "any".
    if (pattern && (v == "%" || v.empty())) return "";
    args.push_back(pattern ? PatternToGlob(v) : v);
    return std::string(" AND ") + column + (pattern ? " GLOB ?" : " = ?") + std::to_string(args.size());
}

const char* const ColumnTypeSql = "db2_typeinfo('%s', c.typename, c.length, c.scale, c.forbit)";

std::string TypeInfo(const char* what) {
    char buf[128];
    std::snprintf(buf, sizeof buf, ColumnTypeSql, what);
    return buf;
}

// What COMMENT ON wrote for the table of `alias` (column '') or for one of its columns.
std::string Remarks(const std::string& alias, const std::string& column) {
    return "(SELECT remarks FROM db2_remarks m WHERE m.tabschema = " + alias +
           ".tabschema AND m.tabname = " + alias + ".tabname AND m.colname = " + column + ")";
}

}  // namespace

void cli::FnTypeInfo(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string what = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    auto name = sqlite3_value_text(argv[1]);
    TDb2Type t =
        TypeFromCatalog(name ? reinterpret_cast<const char*>(name) : "", sqlite3_value_int64(argv[2]),
                        sqlite3_value_int(argv[3]), sqlite3_value_int(argv[4]) != 0);
    if (what == "TYPE")
        sqlite3_result_int(ctx, t.SqlType());
    else if (what == "SIZE")
        sqlite3_result_int64(ctx, t.ColumnSize());
    else if (what == "DIGITS") {
        if (t.IsNumeric() || t.Kind == EDb2Kind::Timestamp)
            sqlite3_result_int(ctx, t.DecimalDigits());
        else
            sqlite3_result_null(ctx);
    } else if (what == "RADIX") {
        if (t.Kind == EDb2Kind::Real || t.Kind == EDb2Kind::Double)
            sqlite3_result_int(ctx, 2);
        else if (t.IsNumeric())
            sqlite3_result_int(ctx, 10);
        else
            sqlite3_result_null(ctx);
    } else if (what == "BUFFER") {
        int64_t size = t.IsString() || t.IsBinary()    ? t.CatalogLength() * (t.IsGraphic() ? 2 : 1)
                       : t.Kind == EDb2Kind::Decimal   ? t.Length + 2
                       : t.Kind == EDb2Kind::Date      ? 6
                       : t.Kind == EDb2Kind::Time      ? 6
                       : t.Kind == EDb2Kind::Timestamp ? 16
                                                       : t.CatalogLength();
        sqlite3_result_int64(ctx, size);
    } else if (what == "OCTETS") {
        if (t.IsString() || t.IsBinary())
            sqlite3_result_int64(ctx, t.CatalogLength() * (t.IsGraphic() ? 2 : 1));
        else
            sqlite3_result_null(ctx);
    } else if (what == "SQLTYPE") {
        int st = t.SqlType();
        sqlite3_result_int(ctx, t.IsDateTime() ? SQL_DATETIME : st);
    } else if (what == "SUB") {
        if (t.IsDateTime())
            sqlite3_result_int(ctx, t.Kind == EDb2Kind::Date   ? SQL_CODE_DATE
                                    : t.Kind == EDb2Kind::Time ? SQL_CODE_TIME
                                                               : SQL_CODE_TIMESTAMP);
        else
            sqlite3_result_null(ctx);
    } else
        sqlite3_result_null(ctx);
}

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT SQLRETURN SQL_API SQLTables(SQLHSTMT hstmt, SQLCHAR*, SQLSMALLINT, SQLCHAR* schema,
                                   SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen,
                                   SQLCHAR* types, SQLSMALLINT typesLen) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        std::vector<std::string> args;
        if (schema && Str(schema, schemaLen) == SQL_ALL_SCHEMAS && table && Str(table, tableLen).empty()) {
            RunCatalogQuery(
                s,
                "SELECT CAST(NULL AS TEXT) AS TABLE_CAT, schemaname AS TABLE_SCHEM, CAST(NULL AS TEXT) "
                "AS TABLE_NAME, CAST(NULL AS TEXT) AS TABLE_TYPE, CAST(NULL AS TEXT) AS REMARKS "
                "FROM db2_schemata ORDER BY 2",
                {});
            return SQL_SUCCESS;
        }
        std::string where = "WHERE 1" + NameFilter("tabschema", schema, schemaLen, true, args) +
                            NameFilter("tabname", table, tableLen, true, args);
        if (types) {
            std::string list = Upper(Str(types, typesLen));
            bool tables = list.find("TABLE") != std::string::npos,
                 views = list.find("VIEW") != std::string::npos;
            if (list != "%" && !list.empty()) {
                std::string kinds = std::string(tables ? "'T'," : "") + (views ? "'V'," : "") + "''";
                where += " AND type IN (" + kinds + ")";
            }
        }
        RunCatalogQuery(
            s,
            "SELECT CAST(NULL AS TEXT) AS TABLE_CAT, tabschema AS TABLE_SCHEM, tabname AS TABLE_NAME, "
            "CASE type WHEN 'V' THEN 'VIEW' ELSE 'TABLE' END AS TABLE_TYPE, " +
                Remarks("db2_tables", "''") + " AS REMARKS FROM db2_tables " + where + " ORDER BY 4, 2, 3",
            args);
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLColumns(SQLHSTMT hstmt, SQLCHAR*, SQLSMALLINT, SQLCHAR* schema,
                                    SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen,
                                    SQLCHAR* column, SQLSMALLINT columnLen) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        std::vector<std::string> args;
        std::string where = "WHERE 1" + NameFilter("c.tabschema", schema, schemaLen, true, args) +
                            NameFilter("c.tabname", table, tableLen, true, args) +
                            NameFilter("c.colname", column, columnLen, true, args);
        RunCatalogQuery(
            s,
            "SELECT CAST(NULL AS TEXT) AS TABLE_CAT, c.tabschema AS TABLE_SCHEM, c.tabname AS TABLE_NAME, "
            "c.colname AS COLUMN_NAME, " +
                TypeInfo("TYPE") + " AS DATA_TYPE, c.typename AS TYPE_NAME, " + TypeInfo("SIZE") +
                " AS COLUMN_SIZE, " + TypeInfo("BUFFER") + " AS BUFFER_LENGTH, " + TypeInfo("DIGITS") +
                " AS DECIMAL_DIGITS, " + TypeInfo("RADIX") +
                " AS NUM_PREC_RADIX, CASE c.nulls WHEN 'N' THEN 0 ELSE 1 END AS NULLABLE, " +
                Remarks("c", "c.colname") + " AS REMARKS, c.dflt AS COLUMN_DEF, " + TypeInfo("SQLTYPE") +
                " AS SQL_DATA_TYPE, " + TypeInfo("SUB") + " AS SQL_DATETIME_SUB, " + TypeInfo("OCTETS") +
                " AS CHAR_OCTET_LENGTH, c.colno + 1 AS ORDINAL_POSITION, CASE c.nulls WHEN 'N' THEN 'NO' "
                "ELSE 'YES' END AS IS_NULLABLE FROM db2_columns c " +
                where + " ORDER BY 2, 3, 17",
            args,
            {{"DATA_TYPE", "DECIMAL_DIGITS", "NUM_PREC_RADIX", "NULLABLE", "SQL_DATA_TYPE",
              "SQL_DATETIME_SUB"},
             {"COLUMN_SIZE", "BUFFER_LENGTH", "CHAR_OCTET_LENGTH", "ORDINAL_POSITION"}});
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLStatistics(SQLHSTMT hstmt, SQLCHAR*, SQLSMALLINT, SQLCHAR* schema,
                                       SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen,
                                       SQLUSMALLINT unique, SQLUSMALLINT) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        std::vector<std::string> args;
        if (!table) throw TDb2Error("HY009", CliNative, "Invalid argument value.");
        std::string tableWhere = "WHERE 1" + NameFilter("t.tabschema", schema, schemaLen, false, args) +
                                 NameFilter("t.tabname", table, tableLen, false, args);
        std::string indexWhere = tableWhere;
        for (const char* col : {"tabschema", "tabname"}) {
            auto pos = indexWhere.find(std::string("t.") + col);
            if (pos != std::string::npos) indexWhere.replace(pos, 1, "i");
        }
        if (unique == SQL_INDEX_UNIQUE) indexWhere += " AND i.uniquerule <> 'D'";
        RunCatalogQuery(
            s,
            "SELECT CAST(NULL AS TEXT) AS TABLE_CAT, t.tabschema AS TABLE_SCHEM, t.tabname AS TABLE_NAME, "
            "NULL AS NON_UNIQUE, CAST(NULL AS TEXT) AS INDEX_QUALIFIER, CAST(NULL AS TEXT) AS INDEX_NAME, "
            "0 AS TYPE, NULL AS ORDINAL_POSITION, CAST(NULL AS TEXT) AS COLUMN_NAME, CAST(NULL AS TEXT) "
            "AS ASC_OR_DESC, -1 AS CARDINALITY, -1 AS PAGES, CAST(NULL AS TEXT) AS FILTER_CONDITION "
            "FROM db2_tables t " +
                tableWhere +
                " UNION ALL SELECT NULL, i.tabschema, i.tabname, CASE i.uniquerule WHEN 'D' THEN 1 ELSE 0 "
                "END, i.indschema, i.indname, 3, k.colseq, k.colname, k.colorder, -1, -1, NULL FROM "
                "db2_indexes i JOIN db2_indexcols k ON k.indschema = i.indschema AND k.indname = "
                "i.indname " +
                indexWhere + " ORDER BY 4, 7, 6, 8",
            args, {{"NON_UNIQUE", "TYPE", "ORDINAL_POSITION"}, {"CARDINALITY", "PAGES"}});
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT hstmt, SQLCHAR*, SQLSMALLINT, SQLCHAR* schema,
                                        SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        std::vector<std::string> args;
        std::string where = "WHERE i.uniquerule = 'P'" +
                            NameFilter("i.tabschema", schema, schemaLen, false, args) +
                            NameFilter("i.tabname", table, tableLen, false, args);
        RunCatalogQuery(
            s,
            "SELECT CAST(NULL AS TEXT) AS TABLE_CAT, i.tabschema AS TABLE_SCHEM, i.tabname AS "
            "TABLE_NAME, k.colname AS COLUMN_NAME, k.colseq AS KEY_SEQ, i.indname AS PK_NAME FROM "
            "db2_indexes i JOIN db2_indexcols k ON k.indschema = i.indschema AND k.indname = "
            "i.indname " +
                where + " ORDER BY 2, 3, 5",
            args, {{"KEY_SEQ"}, {}});
        return SQL_SUCCESS;
    });
}

// The foreign keys that refer to the primary key table, or those of the foreign key table, or the one
// between the two; the rules as ODBC numbers them.
EXPORT SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT hstmt, SQLCHAR*, SQLSMALLINT, SQLCHAR* pkSchema,
                                        SQLSMALLINT pkSchemaLen, SQLCHAR* pkTable, SQLSMALLINT pkTableLen,
                                        SQLCHAR*, SQLSMALLINT, SQLCHAR* fkSchema, SQLSMALLINT fkSchemaLen,
                                        SQLCHAR* fkTable, SQLSMALLINT fkTableLen) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (!pkTable && !fkTable) throw TDb2Error("HY009", CliNative, "Invalid argument value.");
        std::vector<std::string> args;
        std::string where = "WHERE 1";
        if (pkTable)
            where += NameFilter("r.reftabschema", pkSchema, pkSchemaLen, false, args) +
                     NameFilter("r.reftabname", pkTable, pkTableLen, false, args);
        if (fkTable)
            where += NameFilter("r.tabschema", fkSchema, fkSchemaLen, false, args) +
                     NameFilter("r.tabname", fkTable, fkTableLen, false, args);
        const char* rule =
            " WHEN 'C' THEN 0 WHEN 'R' THEN 1 WHEN 'N' THEN 2 ELSE 3 END";  // SQL_CASCADE ... SQL_NO_ACTION
        RunCatalogQuery(
            s,
            "SELECT CAST(NULL AS TEXT) AS PKTABLE_CAT, r.reftabschema AS PKTABLE_SCHEM, r.reftabname AS "
            "PKTABLE_NAME, k.refcolname AS PKCOLUMN_NAME, CAST(NULL AS TEXT) AS FKTABLE_CAT, r.tabschema AS "
            "FKTABLE_SCHEM, r.tabname AS FKTABLE_NAME, k.colname AS FKCOLUMN_NAME, k.colseq AS KEY_SEQ, "
            "CASE r.updaterule" +
                std::string(rule) + " AS UPDATE_RULE, CASE r.deleterule" + rule +
                " AS DELETE_RULE, r.constname AS FK_NAME, r.refkeyname AS PK_NAME, 7 AS DEFERRABILITY "
                "FROM db2_references r JOIN db2_refcols k ON k.tabschema = r.tabschema AND k.tabname = "
                "r.tabname AND k.constname = r.constname " +
                where + (pkTable ? " ORDER BY 6, 7, 9" : " ORDER BY 2, 3, 9"),
            args, {{"KEY_SEQ", "UPDATE_RULE", "DELETE_RULE", "DEFERRABILITY"}, {}});
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT hstmt, SQLUSMALLINT idType, SQLCHAR*, SQLSMALLINT,
                                           SQLCHAR* schema, SQLSMALLINT schemaLen, SQLCHAR* table,
                                           SQLSMALLINT tableLen, SQLUSMALLINT, SQLUSMALLINT) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        std::vector<std::string> args;
        // The best row identifier: the primary key, else the first unique index.
        std::string where = "WHERE 1" + NameFilter("i.tabschema", schema, schemaLen, false, args) +
                            NameFilter("i.tabname", table, tableLen, false, args);
        std::string sql =
            "SELECT 2 AS SCOPE, c.colname AS COLUMN_NAME, " + TypeInfo("TYPE") +
            " AS DATA_TYPE, c.typename AS "
            "TYPE_NAME, " +
            TypeInfo("SIZE") + " AS COLUMN_SIZE, " + TypeInfo("BUFFER") + " AS BUFFER_LENGTH, " +
            TypeInfo("DIGITS") +
            " AS DECIMAL_DIGITS, 1 AS PSEUDO_COLUMN FROM db2_indexcols k JOIN db2_columns c ON "
            "c.colname = k.colname JOIN (SELECT i.indschema, i.indname, i.tabschema, i.tabname FROM "
            "db2_indexes i " +
            where +
            " AND i.uniquerule <> 'D' ORDER BY i.uniquerule = 'P' DESC, i.create_time LIMIT 1) b ON "
            "k.indschema = b.indschema AND k.indname = b.indname AND c.tabschema = b.tabschema AND c.tabname "
            "= "
            "b.tabname" +
            std::string(idType == SQL_BEST_ROWID ? "" : " WHERE 0") + " ORDER BY k.colseq";
        RunCatalogQuery(
            s, sql, args,
            {{"SCOPE", "DATA_TYPE", "DECIMAL_DIGITS", "PSEUDO_COLUMN"}, {"COLUMN_SIZE", "BUFFER_LENGTH"}});
        return SQL_SUCCESS;
    });
}
