#include "UDb2Catalog.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include <nettle/pbkdf2.h>

#include "UDb2CatalogViews.h"
#include "UDb2Error.h"
#include "UDb2ForeignKeyRules.h"

namespace {

const int HashIterations = 20000;

const char* const BootstrapSql = R"SQL(
CREATE TABLE IF NOT EXISTS db2_auth(owner TEXT NOT NULL, salt TEXT NOT NULL, hash TEXT NOT NULL,
  iterations INTEGER NOT NULL, created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS db2_schemata(schemaname TEXT PRIMARY KEY, owner TEXT, create_time TEXT);
CREATE TABLE IF NOT EXISTS db2_tables(tabschema TEXT, tabname TEXT, type TEXT, owner TEXT, create_time TEXT,
  PRIMARY KEY(tabschema, tabname));
CREATE TABLE IF NOT EXISTS db2_columns(tabschema TEXT, tabname TEXT, colname TEXT, colno INTEGER,
  typename TEXT, length INTEGER, scale INTEGER, forbit INTEGER, nulls TEXT, dflt TEXT, dflt_sql TEXT,
  identity TEXT, keyseq INTEGER, PRIMARY KEY(tabschema, tabname, colname));
CREATE TABLE IF NOT EXISTS db2_indexes(indschema TEXT, indname TEXT, tabschema TEXT, tabname TEXT,
  uniquerule TEXT, owner TEXT, create_time TEXT, keyconstraint INTEGER NOT NULL DEFAULT 0,
  nullkeys TEXT NOT NULL DEFAULT 'Y', PRIMARY KEY(indschema, indname));
CREATE TABLE IF NOT EXISTS db2_indexcols(indschema TEXT, indname TEXT, colname TEXT, colseq INTEGER,
  colorder TEXT, PRIMARY KEY(indschema, indname, colseq));
CREATE TABLE IF NOT EXISTS db2_identity(tabschema TEXT, tabname TEXT, colname TEXT, nextval INTEGER,
  increment INTEGER, start INTEGER, PRIMARY KEY(tabschema, tabname, colname));
INSERT OR IGNORE INTO db2_schemata VALUES ('SYSIBM','SYSIBM','2000-01-01 00:00:00'),
  ('SYSCAT','SYSIBM','2000-01-01 00:00:00'), ('SYSFUN','SYSIBM','2000-01-01 00:00:00'),
  ('SYSPROC','SYSIBM','2000-01-01 00:00:00'), ('SYSSTAT','SYSIBM','2000-01-01 00:00:00'),
  ('NULLID','SYSIBM','2000-01-01 00:00:00');
CREATE VIEW IF NOT EXISTS "SYSCAT.INDEXCOLUSE" AS SELECT indschema AS INDSCHEMA, indname AS INDNAME,
  colname AS COLNAME, colseq AS COLSEQ, colorder AS COLORDER FROM db2_indexcols;
CREATE VIEW IF NOT EXISTS "SYSCAT.SCHEMATA" AS SELECT schemaname AS SCHEMANAME, owner AS OWNER,
  'U' AS OWNERTYPE, owner AS DEFINER, create_time AS CREATE_TIME, NULL AS REMARKS FROM db2_schemata;
CREATE VIEW IF NOT EXISTS "SYSIBM.SYSSCHEMATA" AS SELECT schemaname AS NAME, owner AS OWNER,
  owner AS DEFINER, create_time AS CREATE_TIME FROM db2_schemata;
CREATE VIEW IF NOT EXISTS "SYSIBM.SYSDUMMY1" AS SELECT 'Y' AS IBMREQD;
CREATE VIEW IF NOT EXISTS "SYSIBM.SYSVERSIONS" AS SELECT 11050900 AS VERSIONNUMBER,
  '2023-01-01-00.00.00.000000' AS VERSION_TIMESTAMP, 'SYSIBM' AS AUTHID, 's2301' AS VERSIONBUILDLEVEL;
)SQL";

// Constraints and the views that show them, made again by each upgrade. The index of a primary key or unique
// constraint has the constraint's name; a foreign key keeps the text that follows its name in the table's
// SQLite definition, by which it is found there again.
const char* const ConstraintSql = R"SQL(
CREATE TABLE IF NOT EXISTS db2_references(tabschema TEXT, tabname TEXT, constname TEXT, owner TEXT,
  refkeyname TEXT, reftabschema TEXT, reftabname TEXT, deleterule TEXT, updaterule TEXT, create_time TEXT,
  clause TEXT, PRIMARY KEY(tabschema, tabname, constname));
CREATE TABLE IF NOT EXISTS db2_refcols(tabschema TEXT, tabname TEXT, constname TEXT, colseq INTEGER,
  colname TEXT, refcolname TEXT, PRIMARY KEY(tabschema, tabname, constname, colseq));
DROP VIEW IF EXISTS "SYSCAT.KEYCOLUSE";
CREATE VIEW "SYSCAT.KEYCOLUSE" AS SELECT i.indname AS CONSTNAME, i.tabschema AS TABSCHEMA,
  i.tabname AS TABNAME, c.colname AS COLNAME, c.colseq AS COLSEQ FROM db2_indexes i
  JOIN db2_indexcols c ON c.indschema = i.indschema AND c.indname = i.indname WHERE i.keyconstraint = 1
  UNION ALL SELECT constname, tabschema, tabname, colname, colseq FROM db2_refcols;
DROP VIEW IF EXISTS "SYSCAT.REFERENCES";
CREATE VIEW "SYSCAT.REFERENCES" AS SELECT r.constname AS CONSTNAME, r.tabschema AS TABSCHEMA,
  r.tabname AS TABNAME, r.owner AS OWNER, 'U' AS OWNERTYPE, r.refkeyname AS REFKEYNAME,
  r.reftabschema AS REFTABSCHEMA, r.reftabname AS REFTABNAME,
  (SELECT count(*) FROM db2_refcols c WHERE c.tabschema = r.tabschema AND c.tabname = r.tabname
     AND c.constname = r.constname) AS COLCOUNT,
  r.deleterule AS DELETERULE, r.updaterule AS UPDATERULE, r.create_time AS CREATE_TIME,
  (SELECT group_concat(' ' || colname, '') FROM (SELECT colname FROM db2_refcols c WHERE c.tabschema = r.tabschema
     AND c.tabname = r.tabname AND c.constname = r.constname ORDER BY colseq)) AS FK_COLNAMES,
  (SELECT group_concat(' ' || refcolname, '') FROM (SELECT refcolname FROM db2_refcols c
     WHERE c.tabschema = r.tabschema AND c.tabname = r.tabname AND c.constname = r.constname ORDER BY colseq))
     AS PK_COLNAMES,
  r.owner AS DEFINER FROM db2_references r;
CREATE TABLE IF NOT EXISTS db2_sequences(seqschema TEXT, seqname TEXT, typename TEXT, precision INTEGER,
  start INTEGER, increment INTEGER, minvalue INTEGER, maxvalue INTEGER, cycle TEXT, owner TEXT,
  create_time TEXT, PRIMARY KEY(seqschema, seqname));
DROP VIEW IF EXISTS "SYSCAT.SEQUENCES";
CREATE VIEW "SYSCAT.SEQUENCES" AS SELECT s.seqschema AS SEQSCHEMA, s.seqname AS SEQNAME, s.owner AS DEFINER,
  s.owner AS OWNER, 'U' AS OWNERTYPE, 'S' AS SEQTYPE, s.increment AS INCREMENT, s.start AS START,
  s.maxvalue AS MAXVALUE, s.minvalue AS MINVALUE, i.nextval AS NEXTCACHEFIRSTVALUE, s.cycle AS CYCLE,
  20 AS CACHE, 'N' AS "ORDER", s.precision AS PRECISION, s.create_time AS CREATE_TIME,
  'U' AS ORIGIN, NULL AS REMARKS FROM db2_sequences s
  LEFT JOIN db2_identity i ON i.tabschema = s.seqschema AND i.tabname = '' AND i.colname = s.seqname;
DROP VIEW IF EXISTS "SYSCAT.TABCONST";
CREATE VIEW "SYSCAT.TABCONST" AS SELECT indname AS CONSTNAME, tabschema AS TABSCHEMA, tabname AS TABNAME,
  owner AS OWNER, 'U' AS OWNERTYPE, uniquerule AS TYPE, 'Y' AS ENFORCED, 'Y' AS TRUSTED,
  'I' AS CHECKEXISTINGDATA, 'Y' AS ENABLEQUERYOPT, owner AS DEFINER, NULL AS REMARKS
  FROM db2_indexes WHERE keyconstraint = 1
  UNION ALL SELECT constname, tabschema, tabname, owner, 'U', 'F', 'Y', 'Y', 'I', 'Y', owner, NULL
  FROM db2_references;
)SQL";

std::string Hex(const uint8_t* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::string HashPassword(const std::string& password, const std::string& salt, int iterations) {
    uint8_t out[32];
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), iterations,
                       salt.size(), reinterpret_cast<const uint8_t*>(salt.data()), sizeof out, out);
    return Hex(out, sizeof out);
}

std::string RandomSalt() {
    uint8_t bytes[16] = {};
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0 || read(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) {
        if (fd >= 0) close(fd);
        throw TDb2Error("58004", -901, "No random source for the password salt.");
    }
    close(fd);
    return Hex(bytes, sizeof bytes);
}

// Prepared statement that finalizes itself.
struct TStmt {
    sqlite3_stmt* S = nullptr;
    TStmt(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &S, nullptr) != SQLITE_OK)
            throw Db2ErrorFromSqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    }
    ~TStmt() { sqlite3_finalize(S); }
    std::string Text(int i) const {
        auto p = sqlite3_column_text(S, i);
        return p ? reinterpret_cast<const char*>(p) : "";
    }
};

}  // namespace

const TColumnInfo* TTableInfo::Find(const std::string& column) const {
    for (const auto& c : Columns)
        if (c.Name == column) return &c;
    return nullptr;
}

std::string SqlQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string SqliteIndexName(const std::string& schema, const std::string& name) {
    std::string out = "~ix~";
    for (char c : schema + "." + name) {
        if ((c >= 'a' && c <= 'z') || c == '~') out += '~';
        out += c;
    }
    return out;
}

std::string ForeignKeyIndexName(const std::string& schema, const std::string& table,
                                const std::string& name) {
    return "~fk" + SqliteIndexName(schema, table + "." + name);
}

std::string SqlIdent(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

void ExecSql(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "";
        sqlite3_free(error);
        throw Db2ErrorFromSqlite(sqlite3_extended_errcode(db), message);
    }
}

void TDb2Catalog::Bootstrap() {
    ExecSql(FDb, BootstrapSql);
    ExecSql(FDb, ConstraintSql);
    CreateCatalogViews(FDb);
}

bool TDb2Catalog::HasIndexColumn(const char* column) {
    TStmt s(FDb, "SELECT 1 FROM pragma_table_info('db2_indexes') WHERE name = ?1");
    sqlite3_bind_text(s.S, 1, column, -1, SQLITE_STATIC);
    return sqlite3_step(s.S) == SQLITE_ROW;
}

bool TDb2Catalog::HasTable(const char* table) {
    TStmt s(FDb, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    sqlite3_bind_text(s.S, 1, table, -1, SQLITE_STATIC);
    return sqlite3_step(s.S) == SQLITE_ROW;
}

// The last upgrades added a column of indexes, the sequences' table and the remarks' table (with the
// foreign keys' triggers).
bool TDb2Catalog::IsCurrent() {
    return HasIndexColumn("nullkeys") && HasTable("db2_sequences") && HasTable("db2_remarks");
}

void TDb2Catalog::Upgrade() {
    if (IsCurrent()) return;
    if (!HasIndexColumn("keyconstraint")) MarkKeyConstraints();
    if (!HasIndexColumn("nullkeys"))
        ExecSql(FDb, "ALTER TABLE db2_indexes ADD COLUMN nullkeys TEXT NOT NULL DEFAULT 'Y'");
    const bool triggers = !HasTable("db2_remarks");
    ExecSql(FDb, ConstraintSql);
    CreateCatalogViews(FDb);
    if (triggers) AddForeignKeyTriggers();
}

void TDb2Catalog::AddForeignKeyTriggers() {
    std::vector<TForeignKeyDef> keys;
    TStmt s(FDb,
            "SELECT r.tabschema, r.tabname, r.constname, r.reftabschema, r.reftabname, r.deleterule, "
            "r.updaterule, c.colname, c.refcolname FROM db2_references r JOIN db2_refcols c ON "
            "c.tabschema = r.tabschema AND c.tabname = r.tabname AND c.constname = r.constname "
            "ORDER BY 1, 2, 3, c.colseq");
    while (sqlite3_step(s.S) == SQLITE_ROW) {
        if (keys.empty() || keys.back().Schema != s.Text(0) || keys.back().Table != s.Text(1) ||
            keys.back().Name != s.Text(2))
            keys.push_back(
                {s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), {}, {}, s.Text(5)[0], s.Text(6)[0]});
        keys.back().Columns.push_back(s.Text(7));
        keys.back().ParentColumns.push_back(s.Text(8));
    }
    for (const auto& key : keys)
        for (const auto& trigger : ForeignKeyTriggers(key)) ExecSql(FDb, trigger);
}

void TDb2Catalog::MarkKeyConstraints() {
    ExecSql(FDb, "ALTER TABLE db2_indexes ADD COLUMN keyconstraint INTEGER NOT NULL DEFAULT 0");
    // Older databases did not mark constraint indexes: a primary key, or a unique index without an SQLite
    // index of its own (one that CREATE TABLE declared), carries a constraint.
    std::vector<std::pair<std::string, std::string>> keys;
    {
        TStmt unique(FDb,
                     "SELECT indschema, indname, uniquerule FROM db2_indexes WHERE uniquerule IN ('P', 'U')");
        while (sqlite3_step(unique.S) == SQLITE_ROW)
            if (unique.Text(2) == "P" || StandaloneIndex(unique.Text(0), unique.Text(1)).empty())
                keys.emplace_back(unique.Text(0), unique.Text(1));
    }
    for (const auto& [schema, name] : keys)
        ExecSql(FDb, "UPDATE db2_indexes SET keyconstraint = 1 WHERE indschema = " + SqlQuote(schema) +
                         " AND indname = " + SqlQuote(name));
}

int64_t TDb2Catalog::SchemaVersion() {
    if (!FVersionQuery &&
        sqlite3_prepare_v2(FDb, "PRAGMA schema_version", -1, &FVersionQuery, nullptr) != SQLITE_OK)
        throw Db2ErrorFromSqlite(sqlite3_extended_errcode(FDb), sqlite3_errmsg(FDb));
    sqlite3_step(FVersionQuery);
    int64_t version = sqlite3_column_int64(FVersionQuery, 0);
    sqlite3_reset(FVersionQuery);
    return version;
}

void TDb2Catalog::RefreshIfChanged() {
    int64_t current = SchemaVersion();
    if (current != FSchemaVersion) {
        FCache.clear();
        FSchemaVersion = current;
    }
}

std::optional<size_t> TDb2Catalog::ColumnCount(const std::string& sqliteName) {
    sqlite3_stmt* s = nullptr;
    std::string sql = "SELECT * FROM " + sqliteName;
    if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return std::nullopt;
    size_t n = static_cast<size_t>(sqlite3_column_count(s));
    sqlite3_finalize(s);
    return n;
}

std::optional<TTableInfo> TDb2Catalog::FindTable(const std::string& schema, const std::string& name) {
    // A declared temporary table hides a table of the same name; it is not in SQLite's main schema, so it is
    // not cached by that schema's version.
    if (schema == DeclaredSchema && IsDeclared(name)) {
        TTableInfo info{schema, name, 'T', {}};
        ReadColumns(info, DeclaredColumnsTable);
        return info;
    }
    RefreshIfChanged();
    std::string key = schema + "." + name;
    auto cached = FCache.find(key);
    if (cached != FCache.end()) return cached->second;
    std::optional<TTableInfo> result;
    TStmt table(FDb, "SELECT type FROM db2_tables WHERE tabschema = ?1 AND tabname = ?2");
    sqlite3_bind_text(table.S, 1, schema.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(table.S, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(table.S) == SQLITE_ROW) {
        TTableInfo info;
        info.Schema = schema;
        info.Name = name;
        info.Type = table.Text(0).empty() ? 'T' : table.Text(0)[0];
        ReadColumns(info, "db2_columns");
        result = info;
    }
    FCache[key] = result;
    return result;
}

void TDb2Catalog::ReadColumns(TTableInfo& info, const std::string& catalogTable) {
    TStmt cols(
        FDb,
        "SELECT colname, typename, length, scale, forbit, nulls, dflt, dflt_sql, identity, keyseq FROM " +
            catalogTable + " WHERE tabschema = ?1 AND tabname = ?2 ORDER BY colno");
    sqlite3_bind_text(cols.S, 1, info.Schema.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(cols.S, 2, info.Name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(cols.S) == SQLITE_ROW) {
        TColumnInfo c;
        c.Name = cols.Text(0);
        c.Type = TypeFromCatalog(cols.Text(1), sqlite3_column_int64(cols.S, 2), sqlite3_column_int(cols.S, 3),
                                 sqlite3_column_int(cols.S, 4) != 0);
        c.Nullable = cols.Text(5) != "N";
        c.DefaultText = cols.Text(6);
        c.DefaultSql = cols.Text(7);
        c.Identity = cols.Text(8).empty() ? ' ' : cols.Text(8)[0];
        c.KeySeq = sqlite3_column_int(cols.S, 9);
        info.Columns.push_back(c);
    }
}

bool TDb2Catalog::HasDeclaredTables() {
    if (!FDeclaredQuery &&
        sqlite3_prepare_v3(FDb, "SELECT 1 FROM sqlite_temp_master WHERE name = 'db2_declared_tables'", -1,
                           SQLITE_PREPARE_PERSISTENT, &FDeclaredQuery, nullptr) != SQLITE_OK)
        throw Db2ErrorFromSqlite(sqlite3_extended_errcode(FDb), sqlite3_errmsg(FDb));
    bool declared = sqlite3_step(FDeclaredQuery) == SQLITE_ROW;
    sqlite3_reset(FDeclaredQuery);
    return declared;
}

bool TDb2Catalog::IsDeclared(const std::string& name) {
    FSessionLookups = true;
    if (!HasDeclaredTables()) return false;
    TStmt s(FDb, std::string("SELECT 1 FROM ") + DeclaredTablesTable + " WHERE tabname = ?1");
    sqlite3_bind_text(s.S, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(s.S) == SQLITE_ROW;
}

void TDb2Catalog::EndDeclaredRows(bool commit) {
    if (!FSessionLookups || !HasDeclaredTables()) return;
    std::vector<std::string> names;
    {
        TStmt s(FDb, std::string("SELECT tabname FROM ") + DeclaredTablesTable + " WHERE " +
                         (commit ? "oncommit" : "onrollback") + " = 'D'");
        while (sqlite3_step(s.S) == SQLITE_ROW) names.push_back(s.Text(0));
    }
    for (const auto& name : names)
        ExecSql(FDb, "DELETE FROM temp." + SqlIdent(std::string(DeclaredSchema) + "." + name));
}

std::vector<TColumnInfo> TDb2Catalog::ResultColumns(const std::string& query) {
    TStmt s(FDb, query);
    std::vector<TColumnInfo> columns;
    for (int i = 0; i < sqlite3_column_count(s.S); ++i) {
        TColumnInfo& c = columns.emplace_back();
        c.Name = sqlite3_column_name(s.S, i);
        c.Type.Kind = EDb2Kind::VarChar;
        c.Type.Length = 32672;
        const char* table = sqlite3_column_table_name(s.S, i);
        const char* origin = sqlite3_column_origin_name(s.S, i);
        if (!table || !origin) continue;
        std::string t = table;
        auto dot = t.find('.');
        if (dot == std::string::npos) continue;
        if (auto info = FindTable(t.substr(0, dot), t.substr(dot + 1)))
            if (auto* source = info->Find(origin)) c.Type = source->Type;
    }
    return columns;
}

bool TDb2Catalog::SchemaExists(const std::string& schema) {
    TStmt s(FDb, "SELECT 1 FROM db2_schemata WHERE schemaname = ?1");
    sqlite3_bind_text(s.S, 1, schema.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(s.S) == SQLITE_ROW;
}

std::optional<TSequenceInfo> TDb2Catalog::FindSequence(const std::string& schema, const std::string& name) {
    TStmt s(FDb,
            "SELECT typename, precision, start, increment, minvalue, maxvalue, cycle FROM db2_sequences "
            "WHERE seqschema = ?1 AND seqname = ?2");
    sqlite3_bind_text(s.S, 1, schema.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.S, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s.S) != SQLITE_ROW) return std::nullopt;
    TSequenceInfo seq;
    seq.Schema = schema;
    seq.Name = name;
    seq.Type = TypeFromCatalog(reinterpret_cast<const char*>(sqlite3_column_text(s.S, 0)),
                               sqlite3_column_int64(s.S, 1), 0, false);
    seq.Start = sqlite3_column_int64(s.S, 2);
    seq.Increment = sqlite3_column_int64(s.S, 3);
    seq.Min = sqlite3_column_int64(s.S, 4);
    seq.Max = sqlite3_column_int64(s.S, 5);
    seq.Cycle = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s.S, 6))) == "Y";
    return seq;
}

bool TDb2Catalog::IndexExists(const std::string& schema, const std::string& name, char* uniqueRule) {
    TStmt s(FDb, "SELECT uniquerule FROM db2_indexes WHERE indschema = ?1 AND indname = ?2");
    sqlite3_bind_text(s.S, 1, schema.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.S, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s.S) != SQLITE_ROW) return false;
    if (uniqueRule) *uniqueRule = s.Text(0).empty() ? 'D' : s.Text(0)[0];
    return true;
}

std::string TDb2Catalog::FreeSystemName(const std::vector<std::string>& taken) {
    TStmt used(FDb,
               "SELECT 1 FROM db2_indexes WHERE indname = ?1 UNION ALL "
               "SELECT 1 FROM db2_references WHERE constname = ?1");
    auto isUsed = [&](const char* name) {
        sqlite3_reset(used.S);
        sqlite3_bind_text(used.S, 1, name, -1, SQLITE_TRANSIENT);
        return sqlite3_step(used.S) == SQLITE_ROW;
    };
    for (std::time_t t = std::time(nullptr);; ++t) {
        std::tm tm{};
        gmtime_r(&t, &tm);
        for (int n = 0; n < 1000; ++n) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "SQL%02d%02d%02d%02d%02d%02d%03d", tm.tm_year % 100, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, n);
            if (std::find(taken.begin(), taken.end(), buf) == taken.end() && !isUsed(buf)) return buf;
        }
    }
}

std::string TDb2Catalog::StandaloneIndex(const std::string& schema, const std::string& name) {
    // Databases made before index names had a mark of their own named them schema.name.
    for (const std::string& candidate : {SqliteIndexName(schema, name), schema + "." + name}) {
        TStmt s(FDb, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1");
        sqlite3_bind_text(s.S, 1, candidate.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s.S) == SQLITE_ROW) return candidate;
    }
    return "";
}

std::vector<TKeyInfo> TDb2Catalog::Keys(const std::string& schema, const std::string& table) {
    std::vector<TKeyInfo> keys;
    TStmt s(FDb,
            "SELECT i.indname, i.uniquerule, c.colname FROM db2_indexes i JOIN db2_indexcols c "
            "ON c.indschema = i.indschema AND c.indname = i.indname WHERE i.keyconstraint = 1 "
            "AND i.tabschema = ?1 AND i.tabname = ?2 ORDER BY i.indschema, i.indname, c.colseq");
    sqlite3_bind_text(s.S, 1, schema.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.S, 2, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s.S) == SQLITE_ROW) {
        if (keys.empty() || keys.back().Name != s.Text(0)) keys.push_back({s.Text(0), s.Text(1)[0], {}});
        keys.back().Columns.push_back(s.Text(2));
    }
    return keys;
}

bool TDb2Catalog::ConstraintExists(const std::string& schema, const std::string& table,
                                   const std::string& name) {
    TStmt s(FDb,
            "SELECT 1 FROM db2_indexes WHERE keyconstraint = 1 AND tabschema = ?1 AND tabname = ?2 AND "
            "indname = ?3 UNION ALL SELECT 1 FROM db2_references WHERE tabschema = ?1 AND tabname = ?2 AND "
            "constname = ?3");
    sqlite3_bind_text(s.S, 1, schema.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.S, 2, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.S, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(s.S) == SQLITE_ROW;
}

std::vector<TForeignKeyRef> TDb2Catalog::ForeignKeys(const std::string& where,
                                                     const std::vector<std::string>& values) {
    std::vector<TForeignKeyRef> keys;
    TStmt s(FDb, "SELECT tabschema, tabname, constname, clause FROM db2_references WHERE " + where);
    for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(s.S, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s.S) == SQLITE_ROW) keys.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3)});
    return keys;
}

std::optional<TForeignKeyRef> TDb2Catalog::ForeignKey(const std::string& schema, const std::string& table,
                                                      const std::string& name) {
    auto keys = ForeignKeys("tabschema = ?1 AND tabname = ?2 AND constname = ?3", {schema, table, name});
    if (keys.empty()) return std::nullopt;
    return keys[0];
}

std::vector<TForeignKeyRef> TDb2Catalog::Dependents(const std::string& schema, const std::string& table) {
    return ForeignKeys("reftabschema = ?1 AND reftabname = ?2", {schema, table});
}

std::vector<TForeignKeyRef> TDb2Catalog::OwnForeignKeys(const std::string& schema, const std::string& table) {
    return ForeignKeys("tabschema = ?1 AND tabname = ?2", {schema, table});
}

std::vector<TForeignKeyRef> TDb2Catalog::DependentsOfKey(const std::string& schema, const std::string& table,
                                                         const std::string& key) {
    return ForeignKeys("reftabschema = ?1 AND reftabname = ?2 AND refkeyname = ?3", {schema, table, key});
}

bool TDb2Catalog::InReferentialConstraint(const std::string& schema, const std::string& table) {
    return !ForeignKeys("(tabschema = ?1 AND tabname = ?2) OR (reftabschema = ?1 AND reftabname = ?2)",
                        {schema, table})
                .empty();
}

std::string TDb2Catalog::SqliteDefinition(const std::string& schema, const std::string& table) {
    TStmt s(FDb, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
    std::string name = schema + "." + table;
    sqlite3_bind_text(s.S, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(s.S) == SQLITE_ROW ? s.Text(0) : "";
}

std::vector<std::pair<std::string, std::vector<std::string>>> TDb2Catalog::ClauseIndexes(
    const std::string& schema, const std::string& table) {
    std::vector<std::pair<std::string, std::vector<std::string>>> indexes;
    // SQLite names them sqlite_autoindex_TABLE_N, N counting the clauses.
    std::string prefix = "sqlite_autoindex_" + schema + "." + table + "_";
    TStmt s(
        FDb,
        "SELECT name, (SELECT group_concat(name, char(1)) FROM (SELECT name FROM pragma_index_info(m.name) "
        "ORDER BY seqno)) FROM sqlite_master m WHERE type = 'index' AND substr(name, 1, ?2) = ?1 "
        "ORDER BY CAST(substr(name, ?2 + 1) AS INTEGER)");
    sqlite3_bind_text(s.S, 1, prefix.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s.S, 2, static_cast<int>(prefix.size()));
    while (sqlite3_step(s.S) == SQLITE_ROW) {
        auto& index = indexes.emplace_back(s.Text(0), std::vector<std::string>());
        std::string columns = s.Text(1);
        for (size_t start = 0, end; start <= columns.size(); start = end + 1) {
            end = std::min(columns.find('\1', start), columns.size());
            index.second.push_back(columns.substr(start, end - start));
        }
    }
    return indexes;
}

bool TDb2Catalog::RecordOwner(const std::string& user, const std::string& password) {
    {
        TStmt any(FDb, "SELECT 1 FROM db2_auth");
        if (sqlite3_step(any.S) == SQLITE_ROW) return false;
    }
    std::string salt = RandomSalt();
    TStmt ins(FDb, "INSERT INTO db2_auth VALUES (?1, ?2, ?3, ?4, datetime('now'))");
    std::string hash = HashPassword(password, salt, HashIterations);
    sqlite3_bind_text(ins.S, 1, user.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins.S, 2, salt.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins.S, 3, hash.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins.S, 4, HashIterations);
    if (sqlite3_step(ins.S) != SQLITE_DONE)
        throw Db2ErrorFromSqlite(sqlite3_extended_errcode(FDb), sqlite3_errmsg(FDb));
    return true;
}

bool TDb2Catalog::CheckLogin(const std::string& user, const std::string& password) {
    TStmt s(FDb, "SELECT owner, salt, hash, iterations FROM db2_auth");
    if (sqlite3_step(s.S) != SQLITE_ROW) return false;
    if (Upper(s.Text(0)) != Upper(user)) return false;
    std::string expected = s.Text(2);
    std::string actual = HashPassword(password, s.Text(1), sqlite3_column_int(s.S, 3));
    // Constant-time comparison of the two hex digests.
    unsigned diff = expected.size() ^ actual.size();
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) diff |= expected[i] ^ actual[i];
    return diff == 0;
}
