// The exported DB2 CLI functions: handles, connect, statements, results, diagnostics and catalog functions.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "Db2Embed.h"
#include "UDb2Catalog.h"
#include "UDb2Error.h"
#include "UDb2Functions.h"
#include "UDb2Sql.h"
#include "UDb2SqlLexer.h"
#include "UDb2StatementCache.h"
#include "UDb2Values.h"

namespace {

const int EnvMagic = 0x454e5631, ConnMagic = 0x434f4e31, StmtMagic = 0x53544d31;
const int CliNative = -99999;

void FnTypeInfo(sqlite3_context* ctx, int, sqlite3_value** argv);

struct TDiag {
    std::string State;
    int Native;
    std::string Message;
};

struct THandle {
    int Magic;
    std::vector<TDiag> Diags;
    explicit THandle(int magic) : Magic(magic) {}
    void Error(const TDb2Error& e) { Diags.push_back({e.SqlState(), e.SqlCode(), e.what()}); }
    void CliError(const std::string& state, const std::string& text) {
        Diags.push_back({state, CliNative, "CLI0000E  " + text + "  SQLSTATE=" + state});
    }
};

struct TStmt;

struct TEnv : THandle {
    TEnv() : THandle(EnvMagic) {}
    std::set<struct TConn*> Conns;
};

// A statement this connection runs for every MERGE or DDL statement, prepared once.
struct TFixedStmt {
    explicit TFixedStmt(const char* sql) : Sql(sql) {}
    ~TFixedStmt() { sqlite3_finalize(S); }
    TFixedStmt(const TFixedStmt&) = delete;
    TFixedStmt& operator=(const TFixedStmt&) = delete;
    const char* Sql;
    sqlite3_stmt* S = nullptr;
};

struct TConn : THandle {
    explicit TConn(TEnv* env) : THandle(ConnMagic), Env(env) {}
    TFixedStmt Savepoint{"SAVEPOINT db2stmt"}, Release{"RELEASE db2stmt"};
    // A decimal literal lifted out of a statement is read by SQLite's own conversion, as in the text.
    TFixedStmt RealOf{"SELECT CAST(?1 AS REAL)"};
    TDb2StatementCache Cache;
    TEnv* Env;
    sqlite3* Db = nullptr;
    std::unique_ptr<TDb2Catalog> Catalog;
    TDb2Session Session;
    bool AutoCommit = true;
    bool CreateDatabase = false;  // SQL_ATTR_CREATE_DATABASE: the next connect makes a new database
    std::string Alias;
    std::set<TStmt*> Stmts;
};

struct TParam {
    SQLSMALLINT CType = 0, SqlType = 0;
    SQLPOINTER Value = nullptr;
    SQLLEN BufferLength = 0;
    SQLLEN* Ind = nullptr;
};

struct TColDesc {
    std::string Name;
    TDb2Type Type;
    bool Known = false;  // a table column: type and nullability from the catalog
    bool Typed = false;  // the type is settled (a table column or a conversion)
    bool Nullable = true;
    bool Identity = false;
    std::string Schema, Table, Column;
};

struct TBoundCol {
    SQLSMALLINT CType = 0;
    SQLPOINTER Value = nullptr;
    SQLLEN BufferLength = 0;
    SQLLEN* Ind = nullptr;
};

struct TStmt : THandle {
    explicit TStmt(TConn* conn) : THandle(StmtMagic), Conn(conn) {}
    ~TStmt() { Finalize(); }
    void Finalize() {
        if (Query && !CacheKey.empty() && Conn->Catalog)
            ReturnToCache();
        else
            sqlite3_finalize(Query);
        Query = nullptr;
        CacheKey.clear();
        for (sqlite3_stmt* u : Unit) sqlite3_finalize(u);
        Unit.clear();
    }
    void ReturnToCache() {
        sqlite3_reset(Query);
        sqlite3_clear_bindings(Query);
        try {
            Conn->Cache.Put(CacheKey, {Tr, Query}, Conn->Catalog->SchemaVersion());
        } catch (const TDb2Error&) {
            sqlite3_finalize(Query);
        }
    }
    TConn* Conn;
    TTranslation Tr;
    std::string CacheKey;  // where Query goes back to when done with; empty for one of its own
    std::vector<db2sql::TLiteral> Literals;  // lifted out of the statement, bound as ?1..?n
    bool Prepared = false;
    sqlite3_stmt* Query = nullptr;
    std::vector<sqlite3_stmt*> Unit;  // the prepared statements of a MERGE, run together
    std::vector<TParam> Params;
    std::vector<TColDesc> Cols;
    bool ColsTyped = false;
    std::vector<TBoundCol> Bound;
    bool CursorOpen = false, RowPending = false, HasRow = false;
    int64_t RowCount = -1;
    SQLULEN MaxRows = 0, RowsFetched = 0;  // SQL_ATTR_MAX_ROWS: 0 is no limit
    int GetDataCol = 0;
    size_t GetDataOffset = 0;
    bool GetDataDone = false;
};

template <class T>
T* Cast(SQLHANDLE h, int magic) {
    auto* p = static_cast<T*>(h);
    return p && p->Magic == magic ? p : nullptr;
}

std::string Str(const SQLCHAR* p, SQLINTEGER len) {
    if (!p) return "";
    if (len == SQL_NTS || len < 0) return reinterpret_cast<const char*>(p);
    return std::string(reinterpret_cast<const char*>(p), len);
}

// Copies text into an output buffer with a terminator; true when it had to be cut.
template <class LenT>
bool CopyOut(const std::string& s, SQLPOINTER buf, SQLLEN bufLen, LenT* outLen) {
    if (outLen) *outLen = static_cast<LenT>(s.size());
    if (!buf || bufLen <= 0) return !s.empty();
    size_t n = std::min<size_t>(s.size(), bufLen - 1);
    std::memcpy(buf, s.data(), n);
    static_cast<char*>(buf)[n] = '\0';
    return n < s.size();
}

SQLRETURN Truncated(THandle* h) {
    h->Diags.push_back({"01004", CliNative, "CLI0002W  Data truncated.  SQLSTATE=01004"});
    return SQL_SUCCESS_WITH_INFO;
}

// --- connect -----------------------------------------------------------------------------------

std::string DataFolder() {
    if (const char* home = std::getenv("DB2EMBED_HOME"); home && *home) return home;
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    return base + "/db2embed";
}

void MakeFolders(const std::string& path) {
    for (size_t pos = 1; pos <= path.size(); ++pos)
        if (pos == path.size() || path[pos] == '/') mkdir(path.substr(0, pos).c_str(), 0700);
}

TDb2Error NotFound(const std::string& name) {
    return TDb2Error("42705", -1013,
                     "The database alias name or database name \"" + name + "\" could not be found.");
}

// The file of a database: an alias names one in the data folder, a name with a '/' is a path.
std::string DatabasePath(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    // Anything that could leave the data folder is refused.
    bool valid = !name.empty() && name.size() <= 64;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '@' && c != '#' && c != '$')
            valid = false;
    if (!valid) throw NotFound(name);
    return DataFolder() + "/" + Upper(name) + ".db2e";
}

std::string OsUser() {
    if (passwd* pw = getpwuid(geteuid())) return pw->pw_name;
    if (const char* u = std::getenv("USER")) return u;
    return "DB2INST1";
}

// A file that holds tables but not the engine's catalog belongs to someone else: it is never taken over.
void RefuseForeignDatabase(sqlite3* db, const std::string& path) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(
            db, "SELECT count(*), count(CASE WHEN name = 'db2_auth' THEN 1 END) FROM sqlite_master", -1, &q,
            nullptr) != SQLITE_OK)
        throw Db2ErrorFromSqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(q, sqlite3_finalize);
    if (sqlite3_step(q) != SQLITE_ROW)
        throw Db2ErrorFromSqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    if (sqlite3_column_int64(q, 0) > 0 && sqlite3_column_int64(q, 1) == 0)
        throw TDb2Error("58031", -1036, "\"" + path + "\" is not a database of this engine.");
}

bool HoldsCatalog(sqlite3* db) {
    sqlite3_stmt* probe = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'db2_auth'", -1, &probe, nullptr);
    bool found = sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    return found;
}

// Makes the file of a new database, private to its owner: it holds the password hash. A file left
// empty by a create that did not finish may be taken.
void CreateDatabaseFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw TDb2Error("58031", -1031,
                        "The database directory cannot be found on the indicated file system.  (" + path +
                            ": " + std::strerror(errno) + ")");
    close(fd);
}

// Catalog and owner of a new database, in one transaction that a second creator waits for.
void InitialiseDatabase(sqlite3* db, TDb2Catalog& catalog, const std::string& path, const std::string& name,
                        const std::string& user, const std::string& password) {
    ExecSql(db, "BEGIN IMMEDIATE");
    try {
        if (HoldsCatalog(db))
            throw TDb2Error("42710", -1005,
                            "The database alias \"" + name +
                                "\" already exists in either the local "
                                "database directory or system database directory.");
        RefuseForeignDatabase(db, path);
        catalog.Bootstrap();
        catalog.RecordOwner(Upper(user), password);
        ExecSql(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    ExecSql(db, "PRAGMA journal_mode = WAL");
}

// Opens the database, or with `create` makes a new one: a connect never creates a database, so a
// mistyped name fails instead of opening an empty one.
void Connect(TConn* c, const std::string& database, std::string user, const std::string& password,
             bool create) {
    if (c->Db) throw TDb2Error("08002", CliNative, "Connection name in use.");
    if (database.empty())
        throw TDb2Error("08001", -1013, "The database alias name or database name \"\" could not be found.");
    std::string path = DatabasePath(database);
    if (user.empty()) user = OsUser();
    std::string name = database.find('/') == std::string::npos ? Upper(database) : database;
    if (create) {
        if (password.empty())
            throw TDb2Error("08001", -30082,
                            "Security processing failed with reason \"3\" (\"PASSWORD MISSING\").");
        if (database.find('/') == std::string::npos) MakeFolders(DataFolder());
        CreateDatabaseFile(path);
    } else if (access(path.c_str(), F_OK) != 0) {
        throw NotFound(name);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw TDb2Error("58031", -1031, "The database cannot be opened: " + msg + ".");
    }
    auto closeOnError = std::unique_ptr<sqlite3, int (*)(sqlite3*)>(db, sqlite3_close);
    sqlite3_busy_timeout(db, 30000);
    // A double-quoted name is always an identifier, never a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_extended_result_codes(db, 1);
    auto catalog = std::make_unique<TDb2Catalog>(db);
    ExecSql(db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL");
    if (create) {
        InitialiseDatabase(db, *catalog, path, name, user, password);
    } else if (!HoldsCatalog(db)) {
        RefuseForeignDatabase(db, path);
        throw NotFound(name);
    } else if (!catalog->CheckLogin(user, password)) {
        throw TDb2Error("08001", -30082,
                        "Security processing failed with reason \"24\" (\"USERNAME AND/OR "
                        "PASSWORD INVALID\").");
    }
    if (!catalog->IsCurrent()) {
        ExecSql(db, "BEGIN IMMEDIATE");
        try {
            catalog->Upgrade();
            ExecSql(db, "COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    RegisterDb2Functions(db, &c->Session);
    ExecSql(db, MergeRowsTableDdl);
    // Type facts for the catalog functions' result sets.
    sqlite3_create_function_v2(db, "db2_typeinfo", 5, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FnTypeInfo,
                               nullptr, nullptr, nullptr);
    c->Session.User = Upper(user);
    c->Session.Schema = Upper(user);
    c->Session.Server = Upper(database.find('/') == std::string::npos ? database : "DB2EMBED");
    c->Alias = Upper(database);
    c->Catalog = std::move(catalog);
    c->Db = closeOnError.release();
}

// "KEY=VALUE;..." with optional {braced} values, in which "}}" stands for one '}'.
std::map<std::string, std::string> ParseConnectionString(const std::string& text) {
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t eq = text.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = text.substr(i, eq - i);
        key.erase(0, key.find_first_not_of(" \t;"));
        key.erase(key.find_last_not_of(" \t") + 1);
        std::string value;
        i = eq + 1;
        if (i < text.size() && text[i] == '{') {
            for (++i; i < text.size(); ++i) {
                if (text[i] != '}')
                    value += text[i];
                else if (i + 1 < text.size() && text[i + 1] == '}')
                    value += text[i++];
                else
                    break;
            }
            i = text.find(';', i);
            i = i == std::string::npos ? text.size() : i + 1;
        } else {
            size_t semi = text.find(';', i);
            value = text.substr(i, (semi == std::string::npos ? text.size() : semi) - i);
            i = semi == std::string::npos ? text.size() : semi + 1;
        }
        out[Upper(key)] = value;
    }
    return out;
}

// --- statements --------------------------------------------------------------------------------

void CloseCursor(TStmt* s) {
    if (s->Query) sqlite3_reset(s->Query);
    s->CursorOpen = s->RowPending = s->HasRow = false;
    s->RowsFetched = 0;
    s->GetDataCol = 0;
}

void ThrowSqlite(sqlite3* db, int rc) {
    throw Db2ErrorFromSqlite(sqlite3_extended_errcode(db) ? sqlite3_extended_errcode(db) : rc,
                             sqlite3_errmsg(db));
}

void Describe(TStmt* s) {
    s->Cols.clear();
    s->ColsTyped = false;
    if (!s->Query) return;
    int n = sqlite3_column_count(s->Query);
    for (int i = 0; i < n; ++i) {
        TColDesc d;
        d.Name = sqlite3_column_name(s->Query, i);
        d.Type.Kind = EDb2Kind::VarChar;
        d.Type.Length = 32672;
        const char* table = sqlite3_column_table_name(s->Query, i);
        const char* origin = sqlite3_column_origin_name(s->Query, i);
        if (table && origin) {
            std::string t = table;
            auto dot = t.find('.');
            if (dot != std::string::npos) {
                d.Schema = t.substr(0, dot);
                d.Table = t.substr(dot + 1);
                d.Column = origin;
                if (auto info = s->Conn->Catalog->FindTable(d.Schema, d.Table))
                    if (auto* c = info->Find(origin)) {
                        d.Type = c->Type;
                        d.Nullable = c->Nullable;
                        d.Identity = c->Identity != ' ';
                        d.Known = d.Typed = true;
                    }
            }
        }
        auto converted = s->Tr.ResultTypes.find(i);
        if (!d.Typed && converted != s->Tr.ResultTypes.end()) {
            d.Type = converted->second;
            d.Typed = true;
        }
        s->Cols.push_back(d);
    }
}

// Columns of expressions take their type from the first row's values.
void TypeFromRow(TStmt* s) {
    if (s->ColsTyped) return;
    s->ColsTyped = true;
    for (size_t i = 0; i < s->Cols.size(); ++i) {
        TColDesc& d = s->Cols[i];
        if (d.Typed) continue;
        switch (sqlite3_column_type(s->Query, static_cast<int>(i))) {
            case SQLITE_INTEGER: {
                int64_t v = sqlite3_column_int64(s->Query, static_cast<int>(i));
                d.Type.Kind = v >= INT32_MIN && v <= INT32_MAX ? EDb2Kind::Integer : EDb2Kind::BigInt;
                break;
            }
            case SQLITE_FLOAT:
                d.Type.Kind = EDb2Kind::Double;
                break;
            case SQLITE_BLOB:
                d.Type.Kind = EDb2Kind::Blob;
                d.Type.Length = 2147483647;
                break;
            default:
                break;
        }
    }
}

// keep: how SQLite holds the application's own buffers (SQLITE_STATIC only while they cannot change).
void BindOne(sqlite3_stmt* q, int index, const TParam& p, sqlite3_destructor_type keep) {
    SQLLEN ind = p.Ind ? *p.Ind : SQL_NTS;
    if (ind == SQL_NULL_DATA || !p.Value) {
        sqlite3_bind_null(q, index);
        return;
    }
    const char* v = static_cast<const char*>(p.Value);
    switch (p.CType) {
        case SQL_C_CHAR:
        case SQL_C_DEFAULT: {
            size_t len = ind == SQL_NTS || ind < 0 ? std::strlen(v) : static_cast<size_t>(ind);
            sqlite3_bind_text64(q, index, v, len, keep, SQLITE_UTF8);
            return;
        }
        case SQL_C_WCHAR: {
            auto w = reinterpret_cast<const char16_t*>(v);
            size_t units = 0;
            if (ind == SQL_NTS || ind < 0)
                while (w[units]) ++units;
            else
                units = ind / 2;
            std::string u = Utf16ToUtf8(w, units);
            sqlite3_bind_text64(q, index, u.data(), u.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            return;
        }
        case SQL_C_BINARY: {
            size_t len = ind < 0 ? static_cast<size_t>(p.BufferLength) : static_cast<size_t>(ind);
            sqlite3_bind_blob64(q, index, v, len, keep);
            return;
        }
        case SQL_C_SLONG:
        case SQL_C_LONG:
            sqlite3_bind_int64(q, index, *reinterpret_cast<const SQLINTEGER*>(v));
            return;
        case SQL_C_ULONG:
            sqlite3_bind_int64(q, index, *reinterpret_cast<const SQLUINTEGER*>(v));
            return;
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            sqlite3_bind_int(q, index, *reinterpret_cast<const SQLSMALLINT*>(v));
            return;
        case SQL_C_USHORT:
            sqlite3_bind_int(q, index, *reinterpret_cast<const SQLUSMALLINT*>(v));
            return;
        case SQL_C_STINYINT:
        case SQL_C_TINYINT:
            sqlite3_bind_int(q, index, *reinterpret_cast<const signed char*>(v));
            return;
        case SQL_C_UTINYINT:
        case SQL_C_BIT:
            sqlite3_bind_int(q, index, *reinterpret_cast<const unsigned char*>(v));
            return;
        case SQL_C_SBIGINT:
            sqlite3_bind_int64(q, index, *reinterpret_cast<const SQLBIGINT*>(v));
            return;
        case SQL_C_UBIGINT:
            sqlite3_bind_int64(q, index, static_cast<int64_t>(*reinterpret_cast<const SQLUBIGINT*>(v)));
            return;
        case SQL_C_DOUBLE:
            sqlite3_bind_double(q, index, *reinterpret_cast<const double*>(v));
            return;
        case SQL_C_FLOAT:
            sqlite3_bind_double(q, index, *reinterpret_cast<const float*>(v));
            return;
        case SQL_C_TYPE_DATE:
        case SQL_C_DATE: {
            auto d = reinterpret_cast<const SQL_DATE_STRUCT*>(v);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", d->year, d->month, d->day);
            sqlite3_bind_text(q, index, buf, -1, SQLITE_TRANSIENT);
            return;
        }
        case SQL_C_TYPE_TIME:
        case SQL_C_TIME: {
            auto t = reinterpret_cast<const SQL_TIME_STRUCT*>(v);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", t->hour, t->minute, t->second);
            sqlite3_bind_text(q, index, buf, -1, SQLITE_TRANSIENT);
            return;
        }
        case SQL_C_TYPE_TIMESTAMP:
        case SQL_C_TIMESTAMP: {
            // The stored forms: a date, a time, or a timestamp with microseconds (nanoseconds only when
            // present).
            auto t = reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(v);
            char buf[48];
            if (p.SqlType == SQL_TYPE_DATE || p.SqlType == SQL_DATE)
                std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", t->year, t->month, t->day);
            else if (p.SqlType == SQL_TYPE_TIME || p.SqlType == SQL_TIME)
                std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", t->hour, t->minute, t->second);
            else if (t->fraction % 1000 == 0)
                std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u.%06u", t->year, t->month,
                              t->day, t->hour, t->minute, t->second, t->fraction / 1000);
            else
                std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u.%09u", t->year, t->month,
                              t->day, t->hour, t->minute, t->second, t->fraction);
            sqlite3_bind_text(q, index, buf, -1, SQLITE_TRANSIENT);
            return;
        }
        default:
            throw TDb2Error("HY003", CliNative, "Program type out of range.");
    }
}

void BindAll(TStmt* s, sqlite3_stmt* q, sqlite3_destructor_type keep = SQLITE_TRANSIENT) {
    int count = sqlite3_bind_parameter_count(q);
    // Markers are numbered ?1..?n in every statement; binding a number a statement does not use is harmless.
    for (int i = 1; i <= count && i <= static_cast<int>(s->Params.size()); ++i)
        BindOne(q, i, s->Params[i - 1], keep);
}

double RealOf(TConn* c, const std::string& text) {
    TFixedStmt& conversion = c->RealOf;
    if (!conversion.S && sqlite3_prepare_v3(c->Db, conversion.Sql, -1, SQLITE_PREPARE_PERSISTENT,
                                            &conversion.S, nullptr) != SQLITE_OK)
        ThrowSqlite(c->Db, SQLITE_ERROR);
    sqlite3_bind_text(conversion.S, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    sqlite3_step(conversion.S);
    double value = sqlite3_column_double(conversion.S, 0);
    sqlite3_reset(conversion.S);
    return value;
}

void BindLiterals(TStmt* s, sqlite3_stmt* q) {
    for (size_t i = 0; i < s->Literals.size(); ++i) {
        const db2sql::TLiteral& literal = s->Literals[i];
        int index = static_cast<int>(i + 1);
        switch (literal.Kind) {
            case db2sql::TLiteral::EKind::Integer:
                sqlite3_bind_int64(q, index, literal.Integer);
                break;
            case db2sql::TLiteral::EKind::Real:
                sqlite3_bind_double(q, index, RealOf(s->Conn, literal.Text));
                break;
            case db2sql::TLiteral::EKind::Text:
                sqlite3_bind_text(q, index, literal.Text.data(), static_cast<int>(literal.Text.size()),
                                  SQLITE_STATIC);
                break;
        }
    }
}

bool IsSingle(const TTranslation& t) {
    return t.Statements.size() == 1 && t.Kind != EStmtKind::Ddl && t.Kind != EStmtKind::Merge;
}

void Prepare(TStmt* s, const std::string& sql) {
    CloseCursor(s);
    s->Finalize();
    s->Prepared = false;
    s->Cols.clear();
    s->RowCount = -1;
    TConn* c = s->Conn;
    std::vector<db2sql::TToken> tokens = db2sql::Tokenize(sql);
    s->Literals = db2sql::LiftInsertLiterals(tokens);
    std::string key = c->Session.Schema + '\x02' + c->Session.User + '\x02' + db2sql::ShapeKey(tokens);
    if (auto cached = c->Cache.Take(key, c->Catalog->SchemaVersion())) {
        s->Tr = std::move(cached->Tr);
        s->Query = cached->Query;
        s->CacheKey = key;
        if (s->Tr.Kind == EStmtKind::Query) Describe(s);
        s->Prepared = true;
        return;
    }
    TDb2Translator translator(*c->Catalog, c->Session.Schema, c->Session.User);
    s->Tr = translator.Translate(tokens);
    if (!s->Literals.empty()) {
        // The markers of lifted literals are not the caller's to bind or describe.
        s->Tr.ParamCount = 0;
        s->Tr.ParamTargets.clear();
    }
    auto prepare = [&](const std::string& text) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v3(s->Conn->Db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &q, nullptr) !=
            SQLITE_OK)
            ThrowSqlite(s->Conn->Db, SQLITE_ERROR);
        return q;
    };
    if (IsSingle(s->Tr)) {
        s->Query = prepare(s->Tr.Statements[0]);
        s->CacheKey = key;
        if (s->Tr.Kind == EStmtKind::Query) Describe(s);
    } else if (s->Tr.Kind == EStmtKind::Merge) {
        // DDL is prepared step by step as it runs (each step may change the schema); a MERGE once, here.
        for (const auto& text : s->Tr.Statements) s->Unit.push_back(prepare(text));
    }
    s->Prepared = true;
}

void BeginIfManual(TConn* c) {
    if (!c->AutoCommit && sqlite3_get_autocommit(c->Db)) ExecSql(c->Db, "BEGIN");
}

bool CursorOpen(sqlite3* db) {
    for (sqlite3_stmt* q = sqlite3_next_stmt(db, nullptr); q; q = sqlite3_next_stmt(db, q))
        if (sqlite3_stmt_busy(q)) return true;
    return false;
}

// A unit of work that has only read sees the database as it was at its first read; a write on that view
// fails once another connection has committed. Reads keep no locks under cursor stability, so the first
// write starts from the latest committed state instead (unless a cursor still reads the old view).
void RefreshBeforeFirstWrite(TConn* c, EStmtKind kind) {
    if (kind == EStmtKind::Query || c->AutoCommit || sqlite3_txn_state(c->Db, nullptr) != SQLITE_TXN_READ ||
        CursorOpen(c->Db))
        return;
    ExecSql(c->Db, "COMMIT");
    ExecSql(c->Db, "BEGIN");
}

// After a rollback: identity counters go back to where this connection had taken them, as DB2 never
// gives a generated value out twice.
void KeepIdentitiesReached(TConn* c) {
    for (const auto& [column, reached] : c->Session.IdentitiesReached) {
        const auto& [schema, table, name] = column;
        ExecSql(c->Db, "UPDATE db2_identity SET nextval = " + std::to_string(reached.first) +
                           " WHERE tabschema = " + SqlQuote(schema) + " AND tabname = " + SqlQuote(table) +
                           " AND colname = " + SqlQuote(name) + " AND nextval " +
                           (reached.second > 0 ? "<" : ">") + " " + std::to_string(reached.first));
    }
    if (sqlite3_get_autocommit(c->Db)) c->Session.IdentitiesReached.clear();
}

void EndTransaction(TConn* c, bool commit) {
    if (!sqlite3_get_autocommit(c->Db)) ExecSql(c->Db, commit ? "COMMIT" : "ROLLBACK");
    if (commit)
        c->Session.IdentitiesReached.clear();
    else
        KeepIdentitiesReached(c);
}

int64_t RunToEnd(sqlite3* db, sqlite3_stmt* q) {
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        TDb2Error e = Db2ErrorFromSqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        sqlite3_reset(q);
        throw e;
    }
    // A check that reads only leaves the count of the last write as it was.
    return sqlite3_stmt_readonly(q) ? 0 : sqlite3_changes64(db);
}

// The statements to run, with system-generated names filled in once this connection
// holds the write lock (a write that changes nothing takes it): no other connection can choose them then.
std::vector<std::string> NamedStatements(TStmt* s) {
    const TTranslation& t = s->Tr;
    std::vector<std::string> statements = t.Statements;
    if (t.GeneratedNames.empty()) return statements;
    ExecSql(s->Conn->Db, "UPDATE db2_indexes SET indname = indname WHERE 0");
    std::vector<std::string> names;
    for (int i = 0; i < t.GeneratedNameCount; ++i) names.push_back(s->Conn->Catalog->FreeSystemName(names));
    for (const auto& slot : t.GeneratedNames)
        statements[slot.Statement].replace(slot.Offset, GeneratedNamePlaceholder.size(), names[slot.Name]);
    return statements;
}

void RunFixed(sqlite3* db, TFixedStmt& fixed) {
    if (!fixed.S &&
        sqlite3_prepare_v3(db, fixed.Sql, -1, SQLITE_PREPARE_PERSISTENT, &fixed.S, nullptr) != SQLITE_OK)
        ThrowSqlite(db, SQLITE_ERROR);
    int rc = sqlite3_step(fixed.S);
    sqlite3_reset(fixed.S);
    if (rc != SQLITE_DONE) ThrowSqlite(db, rc);
}

bool ProbeHolds(sqlite3* db, sqlite3_stmt* q) {
    int rc = sqlite3_step(q);
    bool holds = rc == SQLITE_ROW && sqlite3_column_int(q, 0) != 0;
    if (rc != SQLITE_ROW) {
        TDb2Error e = Db2ErrorFromSqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        sqlite3_reset(q);
        throw e;
    }
    sqlite3_reset(q);
    return holds;
}

// A MERGE of one row whose INSERT runs only when the UPDATE or DELETE before it changed nothing
// changes rows with one statement at most, and a failed statement undoes itself: inside a
// transaction it needs no savepoint.
bool NeedsSavepoint(sqlite3* db, const TTranslation& t) {
    const bool oneChange = t.Statements.size() == 2 && t.SkipWhenChanged.count(1) && t.Probes.empty();
    return !oneChange || sqlite3_get_autocommit(db);
}

// Runs several SQLite statements as one DB2 statement: all or nothing. The application's buffers are
// bound as they are, without copying them: the bindings are cleared before control returns.
int64_t RunUnit(TStmt* s) {
    sqlite3* db = s->Conn->Db;
    const bool savepoint = NeedsSavepoint(db, s->Tr);
    if (savepoint) RunFixed(db, s->Conn->Savepoint);
    struct TClear {
        const std::vector<sqlite3_stmt*>& Unit;
        ~TClear() {
            for (sqlite3_stmt* q : Unit) sqlite3_clear_bindings(q);
        }
    } clear{s->Unit};
    int64_t changes = 0;
    try {
        int64_t lastChanges = 0;
        for (size_t i = 0; i < s->Unit.size(); ++i) {
            if (lastChanges > 0 && s->Tr.SkipWhenChanged.count(i)) continue;
            sqlite3_stmt* q = s->Unit[i];
            sqlite3_reset(q);
            BindAll(s, q, SQLITE_STATIC);
            if (s->Tr.Probes.count(i)) {
                if (!ProbeHolds(db, q)) ++i;
                continue;
            }
            lastChanges = RunToEnd(db, q);
            if (!s->Tr.Notes.count(i)) changes += lastChanges;
            sqlite3_reset(q);
        }
        // DDL, prepared step by step as each step may change the schema.
        std::vector<std::string> statements =
            s->Unit.empty() ? NamedStatements(s) : std::vector<std::string>();
        for (const std::string& text : statements) {
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(db, text.c_str(), -1, &q, nullptr) != SQLITE_OK)
                ThrowSqlite(db, SQLITE_ERROR);
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(q, sqlite3_finalize);
            BindAll(s, q);
            changes += RunToEnd(db, q);
        }
    } catch (...) {
        if (savepoint) sqlite3_exec(db, "ROLLBACK TO db2stmt; RELEASE db2stmt", nullptr, nullptr, nullptr);
        throw;
    }
    if (savepoint) RunFixed(db, s->Conn->Release);
    return changes;
}

// Runs a statement that returns no rows on the application's buffers as they are, without copying
// them: the bindings are cleared before control returns, so none outlives this call.
int64_t RunBoundInPlace(TStmt* s, sqlite3_stmt* q) {
    struct TClear {
        sqlite3_stmt* Q;
        ~TClear() { sqlite3_clear_bindings(Q); }
    } clear{q};
    BindAll(s, q, SQLITE_STATIC);
    BindLiterals(s, q);
    int64_t changes = RunToEnd(s->Conn->Db, q);
    sqlite3_reset(q);
    return changes;
}

SQLRETURN ExecuteTranslated(TStmt* s);

SQLRETURN Execute(TStmt* s) {
    try {
        SQLRETURN rc = ExecuteTranslated(s);
        if (sqlite3_get_autocommit(s->Conn->Db)) s->Conn->Session.IdentitiesReached.clear();
        return rc;
    } catch (const TDb2Error& e) {
        try {
            KeepIdentitiesReached(s->Conn);
        } catch (const TDb2Error&) {
            // The statement's own error is the one to report.
        }
        // SQLite reports both sides of a foreign key alike; a DELETE can only hit the parent side.
        if (e.SqlState() == "23503" && s->Tr.Kind == EStmtKind::Delete)
            throw TDb2Error("23504", -532,
                            "The parent row cannot be deleted because the relationship restricts "
                            "the deletion.");
        // A unique index or key being defined over rows that hold a key twice.
        if (e.SqlState() == "23505" && s->Tr.Kind == EStmtKind::Ddl)
            throw TDb2Error("23515", -603,
                            "A unique index cannot be created because the table contains data that "
                            "would result in duplicate index entries.");
        throw;
    }
}

SQLRETURN ExecuteTranslated(TStmt* s) {
    if (!s->Prepared) throw TDb2Error("HY010", CliNative, "Function sequence error.");
    CloseCursor(s);
    if (static_cast<int>(s->Params.size()) < s->Tr.ParamCount)
        throw TDb2Error("07002", -313,
                        "The number of variables in the EXECUTE statement, the number of variables in "
                        "the OPEN statement, or the number of arguments in an OPEN statement for a "
                        "parameterized cursor is not equal to the number of values required.");
    TConn* c = s->Conn;
    s->RowCount = -1;
    switch (s->Tr.Kind) {
        case EStmtKind::Commit:
            EndTransaction(c, true);
            return SQL_SUCCESS;
        case EStmtKind::Rollback:
            EndTransaction(c, false);
            return SQL_SUCCESS;
        case EStmtKind::SetSchema:
            c->Session.Schema = s->Tr.NewSchema;
            return SQL_SUCCESS;
        default:
            break;
    }
    BeginIfManual(c);
    RefreshBeforeFirstWrite(c, s->Tr.Kind);
    c->Session.StatementTime = std::chrono::system_clock::now();
    if (!s->Query) {
        s->RowCount = RunUnit(s);
        if (s->Tr.Kind == EStmtKind::Ddl) {
            s->RowCount = -1;
            // Not every change of the catalog changes SQLite's schema (a column's default, say).
            c->Cache.Clear();
        }
    } else {
        sqlite3_reset(s->Query);
        sqlite3_clear_bindings(s->Query);
        if (s->Tr.Kind == EStmtKind::Query) {
            BindAll(s, s->Query);
            BindLiterals(s, s->Query);
            int rc = sqlite3_step(s->Query);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                TDb2Error e = Db2ErrorFromSqlite(sqlite3_extended_errcode(c->Db), sqlite3_errmsg(c->Db));
                sqlite3_reset(s->Query);
                throw e;
            }
            s->CursorOpen = true;
            s->RowPending = rc == SQLITE_ROW;
            if (s->RowPending) TypeFromRow(s);
            return SQL_SUCCESS;
        }
        s->RowCount = RunBoundInPlace(s, s->Query);
    }
    if (s->Tr.NoDataWhenNoRows && s->RowCount == 0) return SQL_NO_DATA;
    return SQL_SUCCESS;
}

// --- results -----------------------------------------------------------------------------------

std::string NumberAsText(double d, EDb2Kind kind) {
    char buf[64];
    std::snprintf(buf, sizeof buf, kind == EDb2Kind::Real ? "%.7g" : "%.15g", d);
    return buf;
}

std::string HexText(const unsigned char* p, int n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

bool HasScale(const std::string& decimalText, int scale) {
    size_t dot = decimalText.find('.');
    return scale == 0
               ? dot == std::string::npos
               : dot != std::string::npos && decimalText.size() - dot - 1 == static_cast<size_t>(scale);
}

std::string ColumnText(sqlite3_stmt* q, int i, const TDb2Type& type, bool binaryAsHex) {
    switch (sqlite3_column_type(q, i)) {
        case SQLITE_INTEGER: {
            std::string s = std::to_string(sqlite3_column_int64(q, i));
            return type.Kind == EDb2Kind::Decimal && type.Scale > 0 ? FormatDecimal(s, type.Scale) : s;
        }
        case SQLITE_FLOAT: {
            double d = sqlite3_column_double(q, i);
            if (type.Kind == EDb2Kind::Decimal) return FormatDecimal(DoubleText(d), type.Scale);
            return NumberAsText(d, type.Kind);
        }
        case SQLITE_BLOB: {
            auto p = static_cast<const unsigned char*>(sqlite3_column_blob(q, i));
            int n = sqlite3_column_bytes(q, i);
            if (binaryAsHex) return HexText(p, n);
            return std::string(reinterpret_cast<const char*>(p), n);
        }
        default: {
            auto p = sqlite3_column_text(q, i);
            std::string text =
                p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(q, i)) : std::string();
            // Decimals are stored at their column's scale; a computed one is brought to the described scale.
            if (type.Kind == EDb2Kind::Decimal && !HasScale(text, type.Scale))
                return FormatDecimal(text, type.Scale);
            return text;
        }
    }
}

SQLRETURN Chunk(TStmt* s, const std::string& data, SQLPOINTER buf, SQLLEN bufLen, SQLLEN* ind, int unit,
                int term) {
    if (s->GetDataDone) return SQL_NO_DATA;
    size_t remaining = data.size() - s->GetDataOffset;
    if (ind) *ind = static_cast<SQLLEN>(remaining);
    size_t cap = bufLen > term ? static_cast<size_t>(bufLen - term) : 0;
    cap -= cap % unit;
    size_t n = std::min(remaining, cap);
    if (buf && bufLen >= term) {
        std::memcpy(buf, data.data() + s->GetDataOffset, n);
        std::memset(static_cast<char*>(buf) + n, 0, term);
    }
    s->GetDataOffset += n;
    if (n < remaining) return Truncated(s);
    s->GetDataDone = true;
    return SQL_SUCCESS;
}

template <class T>
void Store(SQLPOINTER buf, SQLLEN* ind, T value) {
    if (buf) std::memcpy(buf, &value, sizeof value);
    if (ind) *ind = sizeof value;
}

SQLRETURN GetData(TStmt* s, SQLUSMALLINT col, SQLSMALLINT ctype, SQLPOINTER buf, SQLLEN bufLen, SQLLEN* ind) {
    if (!s->HasRow) throw TDb2Error("24000", CliNative, "Invalid cursor state.");
    if (col < 1 || col > s->Cols.size()) throw TDb2Error("07009", CliNative, "Invalid column number.");
    if (col != s->GetDataCol) {
        s->GetDataCol = col;
        s->GetDataOffset = 0;
        s->GetDataDone = false;
    }
    sqlite3_stmt* q = s->Query;
    int i = col - 1;
    const TDb2Type& type = s->Cols[i].Type;
    int vt = sqlite3_column_type(q, i);
    if (vt == SQLITE_NULL) {
        if (s->GetDataDone) return SQL_NO_DATA;
        if (!ind) throw TDb2Error("22002", CliNative, "Indicator variable required but not supplied.");
        *ind = SQL_NULL_DATA;
        s->GetDataDone = true;
        return SQL_SUCCESS;
    }
    if (ctype == SQL_C_DEFAULT) {
        ctype = type.IsBinary() ? SQL_C_BINARY : type.IsGraphic() ? SQL_C_WCHAR : SQL_C_CHAR;
        if (type.Kind <= EDb2Kind::BigInt) ctype = SQL_C_SBIGINT;
        if (type.Kind == EDb2Kind::Double || type.Kind == EDb2Kind::Real) ctype = SQL_C_DOUBLE;
    }
    bool variable = ctype == SQL_C_CHAR || ctype == SQL_C_WCHAR || ctype == SQL_C_BINARY;
    if (!variable && s->GetDataDone) return SQL_NO_DATA;
    auto integer = [&]() -> int64_t {
        if (vt == SQLITE_INTEGER) return sqlite3_column_int64(q, i);
        if (vt == SQLITE_TEXT) {
            // Decimal text: the whole part exactly, beyond what a double holds.
            std::string text = ColumnText(q, i, type, false);
            TDecimal d;
            if (ParseDecimal(text.data(), text.size(), d)) {
                std::string whole = d.Text();
                whole = whole.substr(0, whole.find('.'));
                if (auto v = ParseInteger(whole)) return *v;
            }
        }
        double d =
            vt == SQLITE_FLOAT ? sqlite3_column_double(q, i) : ParseNumber(ColumnText(q, i, type, false));
        if (!(d > -9.3e18 && d < 9.3e18)) throw TDb2Error("22003", CliNative, "Numeric value out of range.");
        return static_cast<int64_t>(std::trunc(d));
    };
    auto ranged = [&](int64_t lo, int64_t hi) {
        int64_t v = integer();
        if (v < lo || v > hi) throw TDb2Error("22003", CliNative, "Numeric value out of range.");
        return v;
    };
    switch (ctype) {
        case SQL_C_CHAR:
            return Chunk(s, ColumnText(q, i, type, true), buf, bufLen, ind, 1, 1);
        case SQL_C_WCHAR: {
            std::u16string w = Utf8ToUtf16(ColumnText(q, i, type, true));
            return Chunk(s, std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2), buf, bufLen,
                         ind, 2, 2);
        }
        case SQL_C_BINARY:
            return Chunk(s, ColumnText(q, i, type, false), buf, bufLen, ind, 1, 0);
        case SQL_C_SLONG:
        case SQL_C_LONG:
            Store<SQLINTEGER>(buf, ind, static_cast<SQLINTEGER>(ranged(INT32_MIN, INT32_MAX)));
            break;
        case SQL_C_ULONG:
            Store<SQLUINTEGER>(buf, ind, static_cast<SQLUINTEGER>(ranged(0, UINT32_MAX)));
            break;
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            Store<SQLSMALLINT>(buf, ind, static_cast<SQLSMALLINT>(ranged(-32768, 32767)));
            break;
        case SQL_C_USHORT:
            Store<SQLUSMALLINT>(buf, ind, static_cast<SQLUSMALLINT>(ranged(0, 65535)));
            break;
        case SQL_C_STINYINT:
        case SQL_C_TINYINT:
            Store<signed char>(buf, ind, static_cast<signed char>(ranged(-128, 127)));
            break;
        case SQL_C_UTINYINT:
        case SQL_C_BIT:
            Store<unsigned char>(buf, ind, static_cast<unsigned char>(ranged(0, 255)));
            break;
        case SQL_C_SBIGINT:
            Store<SQLBIGINT>(buf, ind, integer());
            break;
        case SQL_C_UBIGINT:
            Store<SQLUBIGINT>(buf, ind, static_cast<SQLUBIGINT>(ranged(0, INT64_MAX)));
            break;
        case SQL_C_DOUBLE:
        case SQL_C_FLOAT: {
            double d =
                vt == SQLITE_TEXT ? ParseNumber(ColumnText(q, i, type, false)) : sqlite3_column_double(q, i);
            if (ctype == SQL_C_DOUBLE)
                Store<double>(buf, ind, d);
            else
                Store<float>(buf, ind, static_cast<float>(d));
            break;
        }
        case SQL_C_TYPE_DATE:
        case SQL_C_DATE:
        case SQL_C_TYPE_TIME:
        case SQL_C_TIME:
        case SQL_C_TYPE_TIMESTAMP:
        case SQL_C_TIMESTAMP: {
            std::string text = ColumnText(q, i, type, false);
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
            std::string fraction;
            if (type.Kind == EDb2Kind::Time || (text.size() == 8 && text[2] == ':')) {
                std::sscanf(NormalizeTime(text).c_str(), "%d:%d:%d", &h, &mi, &sec);
            } else {
                std::string ts = NormalizeTimestamp(text, 9);
                std::sscanf(ts.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &sec);
                fraction = ts.substr(20, 9);
            }
            if (ctype == SQL_C_TYPE_DATE || ctype == SQL_C_DATE)
                Store<SQL_DATE_STRUCT>(buf, ind,
                                       {static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(mo),
                                        static_cast<SQLUSMALLINT>(d)});
            else if (ctype == SQL_C_TYPE_TIME || ctype == SQL_C_TIME)
                Store<SQL_TIME_STRUCT>(buf, ind,
                                       {static_cast<SQLUSMALLINT>(h), static_cast<SQLUSMALLINT>(mi),
                                        static_cast<SQLUSMALLINT>(sec)});
            else
                Store<SQL_TIMESTAMP_STRUCT>(
                    buf, ind,
                    {static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(mo), static_cast<SQLUSMALLINT>(d),
                     static_cast<SQLUSMALLINT>(h), static_cast<SQLUSMALLINT>(mi),
                     static_cast<SQLUSMALLINT>(sec), static_cast<SQLUINTEGER>(std::atol(fraction.c_str()))});
            break;
        }
        default:
            throw TDb2Error("HYC00", CliNative, "Driver not capable.");
    }
    // A fixed-length value is returned once; asking again gives SQL_NO_DATA.
    s->GetDataDone = true;
    return SQL_SUCCESS;
}

SQLRETURN Fetch(TStmt* s) {
    if (!s->CursorOpen) throw TDb2Error("24000", CliNative, "Invalid cursor state.");
    s->GetDataCol = 0;
    if (s->MaxRows > 0 && s->RowsFetched >= s->MaxRows) {
        s->HasRow = false;
        return SQL_NO_DATA;
    }
    ++s->RowsFetched;
    if (s->RowPending) {
        s->RowPending = false;
        s->HasRow = true;
    } else {
        int rc = sqlite3_step(s->Query);
        if (rc == SQLITE_DONE) {
            s->HasRow = false;
            return SQL_NO_DATA;
        }
        if (rc != SQLITE_ROW) {
            s->HasRow = false;
            ThrowSqlite(s->Conn->Db, rc);
        }
        s->HasRow = true;
        TypeFromRow(s);
    }
    SQLRETURN result = SQL_SUCCESS;
    for (size_t i = 0; i < s->Bound.size() && i < s->Cols.size(); ++i) {
        const TBoundCol& b = s->Bound[i];
        if (!b.Value && !b.Ind) continue;
        s->GetDataCol = 0;
        if (GetData(s, static_cast<SQLUSMALLINT>(i + 1), b.CType, b.Value, b.BufferLength, b.Ind) ==
            SQL_SUCCESS_WITH_INFO)
            result = SQL_SUCCESS_WITH_INFO;
    }
    s->GetDataCol = 0;
    return result;
}

// --- catalog functions -------------------------------------------------------------------------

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

void FnTypeInfo(sqlite3_context* ctx, int, sqlite3_value** argv) {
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

// --- entry guard -------------------------------------------------------------------------------

template <class F>
SQLRETURN Run(THandle* h, F body) {
    if (!h) return SQL_INVALID_HANDLE;
    h->Diags.clear();
    try {
        return body();
    } catch (const TDb2Error& e) {
        h->Error(e);
    } catch (const std::bad_alloc&) {
        h->CliError("HY001", "Memory allocation error.");
    } catch (const std::exception& e) {
        h->CliError("HY000", std::string("General error: ") + e.what());
    }
    return SQL_ERROR;
}

THandle* AnyHandle(SQLSMALLINT type, SQLHANDLE h) {
    switch (type) {
        case SQL_HANDLE_ENV:
            return Cast<TEnv>(h, EnvMagic);
        case SQL_HANDLE_DBC:
            return Cast<TConn>(h, ConnMagic);
        case SQL_HANDLE_STMT:
            return Cast<TStmt>(h, StmtMagic);
        default:
            return nullptr;
    }
}

void FreeStmt(TStmt* s) {
    s->Conn->Stmts.erase(s);
    s->Magic = 0;
    delete s;
}

void Disconnect(TConn* c) {
    while (!c->Stmts.empty()) FreeStmt(*c->Stmts.begin());
    c->Cache.Clear();
    c->Catalog.reset();
    sqlite3_close_v2(c->Db);
    c->Db = nullptr;
}

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
    if (!output) return SQL_ERROR;
    *output = SQL_NULL_HANDLE;
    if (type == SQL_HANDLE_ENV) {
        *output = new TEnv;
        return SQL_SUCCESS;
    }
    if (type == SQL_HANDLE_DBC) {
        TEnv* env = Cast<TEnv>(input, EnvMagic);
        if (!env) return SQL_INVALID_HANDLE;
        auto* c = new TConn(env);
        env->Conns.insert(c);
        *output = c;
        return SQL_SUCCESS;
    }
    if (type == SQL_HANDLE_STMT) {
        TConn* c = Cast<TConn>(input, ConnMagic);
        if (!c) return SQL_INVALID_HANDLE;
        return Run(c, [&] {
            if (!c->Db) throw TDb2Error("08003", CliNative, "Connection is closed.");
            auto* s = new TStmt(c);
            c->Stmts.insert(s);
            *output = s;
            return SQL_SUCCESS;
        });
    }
    return SQL_ERROR;
}

EXPORT SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) {
    if (type == SQL_HANDLE_STMT) {
        TStmt* s = Cast<TStmt>(handle, StmtMagic);
        if (!s) return SQL_INVALID_HANDLE;
        FreeStmt(s);
        return SQL_SUCCESS;
    }
    if (type == SQL_HANDLE_DBC) {
        TConn* c = Cast<TConn>(handle, ConnMagic);
        if (!c) return SQL_INVALID_HANDLE;
        if (c->Db) Disconnect(c);
        c->Env->Conns.erase(c);
        c->Magic = 0;
        delete c;
        return SQL_SUCCESS;
    }
    if (type == SQL_HANDLE_ENV) {
        TEnv* e = Cast<TEnv>(handle, EnvMagic);
        if (!e) return SQL_INVALID_HANDLE;
        if (!e->Conns.empty()) {
            e->CliError("HY010", "Function sequence error.");
            return SQL_ERROR;
        }
        e->Magic = 0;
        delete e;
        return SQL_SUCCESS;
    }
    return SQL_INVALID_HANDLE;
}

EXPORT SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV env, SQLINTEGER, SQLPOINTER, SQLINTEGER) {
    return Cast<TEnv>(env, EnvMagic) ? SQL_SUCCESS : SQL_INVALID_HANDLE;
}

EXPORT SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV env, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER,
                                       SQLINTEGER*) {
    if (!Cast<TEnv>(env, EnvMagic)) return SQL_INVALID_HANDLE;
    if (attr == SQL_ATTR_ODBC_VERSION && value) *static_cast<SQLINTEGER*>(value) = SQL_OV_ODBC3;
    return SQL_SUCCESS;
}

EXPORT SQLRETURN SQL_API SQLConnect(SQLHDBC hdbc, SQLCHAR* dsn, SQLSMALLINT dsnLen, SQLCHAR* uid,
                                    SQLSMALLINT uidLen, SQLCHAR* pwd, SQLSMALLINT pwdLen) {
    TConn* c = Cast<TConn>(hdbc, ConnMagic);
    return Run(c, [&] {
        Connect(c, Str(dsn, dsnLen), Str(uid, uidLen), Str(pwd, pwdLen), c->CreateDatabase);
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLDriverConnect(SQLHDBC hdbc, SQLHWND, SQLCHAR* in, SQLSMALLINT inLen, SQLCHAR* out,
                                          SQLSMALLINT outMax, SQLSMALLINT* outLen, SQLUSMALLINT) {
    TConn* c = Cast<TConn>(hdbc, ConnMagic);
    return Run(c, [&] {
        std::string text = Str(in, inLen);
        auto keys = ParseConnectionString(text);
        std::string database = keys.count("DATABASE")  ? keys["DATABASE"]
                               : keys.count("DBALIAS") ? keys["DBALIAS"]
                                                       : keys["DSN"];
        Connect(c, database, keys["UID"], keys["PWD"], c->CreateDatabase);
        // The connection string goes back without the password.
        std::string echo;
        for (const auto& [k, v] : keys)
            if (k != "PWD") echo += k + "=" + v + ";";
        return CopyOut(echo, out, outMax, outLen) ? Truncated(c) : SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC hdbc) {
    TConn* c = Cast<TConn>(hdbc, ConnMagic);
    return Run(c, [&] {
        if (!c->Db) throw TDb2Error("08003", CliNative, "Connection is closed.");
        if (sqlite3_txn_state(c->Db, nullptr) == SQLITE_TXN_WRITE)
            throw TDb2Error("25000", CliNative, "Invalid transaction state.");
        if (!sqlite3_get_autocommit(c->Db)) sqlite3_exec(c->Db, "ROLLBACK", nullptr, nullptr, nullptr);
        Disconnect(c);
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC hdbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER len) {
    TConn* c = Cast<TConn>(hdbc, ConnMagic);
    return Run(c, [&] {
        if (attr == SQL_ATTR_AUTOCOMMIT) {
            bool on = reinterpret_cast<SQLULEN>(value) == SQL_AUTOCOMMIT_ON;
            // Switching autocommit on commits the open unit of work.
            if (on && !c->AutoCommit && c->Db) EndTransaction(c, true);
            c->AutoCommit = on;
        } else if (attr == SQL_ATTR_CURRENT_SCHEMA) {
            c->Session.Schema = Str(static_cast<SQLCHAR*>(value), len);
        } else if (attr == SQL_ATTR_CREATE_DATABASE) {
            c->CreateDatabase = reinterpret_cast<SQLULEN>(value) == SQL_TRUE;
        }
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC hdbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER bufLen,
                                           SQLINTEGER* outLen) {
    TConn* c = Cast<TConn>(hdbc, ConnMagic);
    return Run(c, [&] {
        if (attr == SQL_ATTR_AUTOCOMMIT) {
            if (value)
                *static_cast<SQLUINTEGER*>(value) = c->AutoCommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
        } else if (attr == SQL_ATTR_CURRENT_SCHEMA) {
            return CopyOut(c->Session.Schema, value, bufLen, outLen) ? Truncated(c) : SQL_SUCCESS;
        } else if (attr == SQL_ATTR_CONNECTION_DEAD) {
            if (value) *static_cast<SQLUINTEGER*>(value) = c->Db ? SQL_CD_FALSE : SQL_CD_TRUE;
        } else if (attr == SQL_ATTR_TXN_ISOLATION) {
            if (value) *static_cast<SQLUINTEGER*>(value) = SQL_TXN_READ_COMMITTED;
        } else {
            if (value) *static_cast<SQLUINTEGER*>(value) = 0;
        }
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion) {
    THandle* h = AnyHandle(type, handle);
    return Run(h, [&] {
        bool commit = completion == SQL_COMMIT;
        if (type == SQL_HANDLE_DBC) {
            TConn* c = static_cast<TConn*>(h);
            if (!c->Db) throw TDb2Error("08003", CliNative, "Connection is closed.");
            EndTransaction(c, commit);
        } else if (type == SQL_HANDLE_ENV) {
            for (TConn* c : static_cast<TEnv*>(h)->Conns)
                if (c->Db) EndTransaction(c, commit);
        } else {
            throw TDb2Error("HY092", CliNative, "Option type out of range.");
        }
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLPrepare(SQLHSTMT hstmt, SQLCHAR* text, SQLINTEGER len) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        Prepare(s, Str(text, len));
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLExecute(SQLHSTMT hstmt) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] { return Execute(s); });
}

EXPORT SQLRETURN SQL_API SQLExecDirect(SQLHSTMT hstmt, SQLCHAR* text, SQLINTEGER len) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        Prepare(s, Str(text, len));
        return Execute(s);
    });
}

EXPORT SQLRETURN SQL_API SQLBindParameter(SQLHSTMT hstmt, SQLUSMALLINT number, SQLSMALLINT ioType,
                                          SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN, SQLSMALLINT,
                                          SQLPOINTER value, SQLLEN bufLen, SQLLEN* ind) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (number < 1) throw TDb2Error("07009", CliNative, "Invalid descriptor index.");
        if (ioType != SQL_PARAM_INPUT) throw TDb2Error("HYC00", CliNative, "Driver not capable.");
        if (s->Params.size() < number) s->Params.resize(number);
        s->Params[number - 1] = {cType, sqlType, value, bufLen, ind};
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLNumParams(SQLHSTMT hstmt, SQLSMALLINT* count) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (!s->Prepared) throw TDb2Error("HY010", CliNative, "Function sequence error.");
        if (count) *count = static_cast<SQLSMALLINT>(s->Tr.ParamCount);
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT hstmt, SQLUSMALLINT number, SQLSMALLINT* dataType,
                                          SQLULEN* size, SQLSMALLINT* digits, SQLSMALLINT* nullable) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (!s->Prepared) throw TDb2Error("HY010", CliNative, "Function sequence error.");
        if (number < 1 || number > s->Tr.ParamCount)
            throw TDb2Error("07009", CliNative, "Invalid descriptor index.");
        // A marker whose target is unknown describes as the widest character value.
        TColumnInfo target;
        target.Type.Kind = EDb2Kind::VarChar;
        target.Type.Length = 32672;
        auto known = s->Tr.ParamTargets.find(number);
        if (known != s->Tr.ParamTargets.end()) target = known->second;
        if (dataType) *dataType = static_cast<SQLSMALLINT>(target.Type.SqlType());
        if (size) *size = static_cast<SQLULEN>(target.Type.ColumnSize());
        if (digits) *digits = static_cast<SQLSMALLINT>(target.Type.DecimalDigits());
        if (nullable)
            *nullable = known == s->Tr.ParamTargets.end() ? SQL_NULLABLE_UNKNOWN
                        : target.Nullable                 ? SQL_NULLABLE
                                                          : SQL_NO_NULLS;
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT hstmt, SQLSMALLINT* count) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (count) *count = static_cast<SQLSMALLINT>(s->Tr.Kind == EStmtKind::Query ? s->Cols.size() : 0);
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT hstmt, SQLUSMALLINT col, SQLCHAR* name, SQLSMALLINT bufLen,
                                        SQLSMALLINT* nameLen, SQLSMALLINT* dataType, SQLULEN* size,
                                        SQLSMALLINT* digits, SQLSMALLINT* nullable) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (col < 1 || col > s->Cols.size()) throw TDb2Error("07009", CliNative, "Invalid column number.");
        const TColDesc& d = s->Cols[col - 1];
        if (dataType) *dataType = static_cast<SQLSMALLINT>(d.Type.SqlType());
        if (size) *size = static_cast<SQLULEN>(d.Type.ColumnSize());
        if (digits) *digits = static_cast<SQLSMALLINT>(d.Type.DecimalDigits());
        if (nullable) *nullable = d.Known ? (d.Nullable ? SQL_NULLABLE : SQL_NO_NULLS) : SQL_NULLABLE_UNKNOWN;
        return CopyOut(d.Name, name, bufLen, nameLen) ? Truncated(s) : SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLColAttribute(SQLHSTMT hstmt, SQLUSMALLINT col, SQLUSMALLINT field,
                                         SQLPOINTER charAttr, SQLSMALLINT bufLen, SQLSMALLINT* strLen,
                                         SQLLEN* numAttr) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT) {
            if (numAttr) *numAttr = static_cast<SQLLEN>(s->Cols.size());
            return SQL_SUCCESS;
        }
        if (col < 1 || col > s->Cols.size()) throw TDb2Error("07009", CliNative, "Invalid column number.");
        const TColDesc& d = s->Cols[col - 1];
        auto text = [&](const std::string& v) {
            return CopyOut(v, charAttr, bufLen, strLen) ? Truncated(s) : SQL_SUCCESS;
        };
        auto number = [&](SQLLEN v) {
            if (numAttr) *numAttr = v;
            return SQL_SUCCESS;
        };
        switch (field) {
            case SQL_DESC_NAME:
            case SQL_COLUMN_NAME:
            case SQL_DESC_LABEL:
                return text(d.Name);
            case SQL_DESC_BASE_COLUMN_NAME:
                return text(d.Column);
            case SQL_DESC_BASE_TABLE_NAME:
            case SQL_DESC_TABLE_NAME:
                return text(d.Table);
            case SQL_DESC_SCHEMA_NAME:
                return text(d.Schema);
            case SQL_DESC_CATALOG_NAME:
                return text("");
            case SQL_DESC_TYPE_NAME:
                return text(d.Type.TypeName());
            case SQL_DESC_TYPE:
            case SQL_DESC_CONCISE_TYPE:
                return number(d.Type.SqlType());
            case SQL_DESC_LENGTH:
            case SQL_COLUMN_LENGTH:
            case SQL_DESC_OCTET_LENGTH:
            case SQL_DESC_PRECISION:
            case SQL_COLUMN_PRECISION:
            case SQL_DESC_DISPLAY_SIZE:
                return number(static_cast<SQLLEN>(d.Type.ColumnSize()));
            case SQL_DESC_SCALE:
            case SQL_COLUMN_SCALE:
                return number(d.Type.DecimalDigits());
            case SQL_DESC_NULLABLE:
            case SQL_COLUMN_NULLABLE:
                return number(d.Known ? (d.Nullable ? SQL_NULLABLE : SQL_NO_NULLS) : SQL_NULLABLE_UNKNOWN);
            case SQL_DESC_UNSIGNED:
                return number(d.Type.IsNumeric() ? SQL_FALSE : SQL_TRUE);
            case SQL_DESC_AUTO_UNIQUE_VALUE:
                return number(d.Identity ? SQL_TRUE : SQL_FALSE);
            case SQL_DESC_CASE_SENSITIVE:
                return number(d.Type.IsString() ? SQL_TRUE : SQL_FALSE);
            case SQL_DESC_SEARCHABLE:
                return number(SQL_PRED_SEARCHABLE);
            case SQL_DESC_UPDATABLE:
                return number(SQL_ATTR_READWRITE_UNKNOWN);
            case SQL_DESC_FIXED_PREC_SCALE:
                return number(d.Type.Kind == EDb2Kind::Decimal ? SQL_TRUE : SQL_FALSE);
            default:
                throw TDb2Error("HY091", CliNative, "Invalid descriptor field identifier.");
        }
    });
}

EXPORT SQLRETURN SQL_API SQLBindCol(SQLHSTMT hstmt, SQLUSMALLINT col, SQLSMALLINT cType, SQLPOINTER value,
                                    SQLLEN bufLen, SQLLEN* ind) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (col < 1) throw TDb2Error("07009", CliNative, "Invalid column number.");
        if (s->Bound.size() < col) s->Bound.resize(col);
        s->Bound[col - 1] = {cType, value, bufLen, ind};
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLFetch(SQLHSTMT hstmt) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] { return Fetch(s); });
}

EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT hstmt, SQLUSMALLINT col, SQLSMALLINT cType, SQLPOINTER value,
                                    SQLLEN bufLen, SQLLEN* ind) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] { return GetData(s, col, cType, value, bufLen, ind); });
}

EXPORT SQLRETURN SQL_API SQLRowCount(SQLHSTMT hstmt, SQLLEN* count) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (count) *count = static_cast<SQLLEN>(s->RowCount);
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLMoreResults(SQLHSTMT hstmt) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        CloseCursor(s);
        return SQL_NO_DATA;
    });
}

EXPORT SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT hstmt, SQLUSMALLINT option) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    if (!s) return SQL_INVALID_HANDLE;
    if (option == SQL_DROP) {
        FreeStmt(s);
        return SQL_SUCCESS;
    }
    return Run(s, [&] {
        if (option == SQL_CLOSE)
            CloseCursor(s);
        else if (option == SQL_UNBIND)
            s->Bound.clear();
        else if (option == SQL_RESET_PARAMS)
            s->Params.clear();
        else
            throw TDb2Error("HY092", CliNative, "Option type out of range.");
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT hstmt) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (!s->CursorOpen) throw TDb2Error("24000", CliNative, "Invalid cursor state.");
        CloseCursor(s);
        return SQL_SUCCESS;
    });
}

// Called from another thread while the statement runs, so it touches nothing that thread uses:
// no diagnostics are cleared, and sqlite3_interrupt is safe from any thread.
EXPORT SQLRETURN SQL_API SQLCancel(SQLHSTMT hstmt) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    if (!s) return SQL_INVALID_HANDLE;
    sqlite3_interrupt(s->Conn->Db);
    return SQL_SUCCESS;
}

EXPORT SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT hstmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if ((attr == SQL_ATTR_PARAMSET_SIZE || attr == SQL_ATTR_ROW_ARRAY_SIZE) &&
            reinterpret_cast<SQLULEN>(value) != 1)
            throw TDb2Error("HYC00", CliNative, "Driver not capable.");
        if (attr == SQL_ATTR_MAX_ROWS) s->MaxRows = reinterpret_cast<SQLULEN>(value);
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT hstmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER,
                                        SQLINTEGER*) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        SQLULEN v = 0;
        if (attr == SQL_ATTR_MAX_ROWS)
            v = s->MaxRows;
        else if (attr == SQL_ATTR_PARAMSET_SIZE || attr == SQL_ATTR_ROW_ARRAY_SIZE)
            v = 1;
        if (value) *static_cast<SQLULEN*>(value) = v;
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT rec, SQLCHAR* state,
                                       SQLINTEGER* native, SQLCHAR* message, SQLSMALLINT bufLen,
                                       SQLSMALLINT* textLen) {
    THandle* h = AnyHandle(type, handle);
    if (!h) return SQL_INVALID_HANDLE;
    if (rec < 1) return SQL_ERROR;
    if (rec > static_cast<SQLSMALLINT>(h->Diags.size())) return SQL_NO_DATA;
    const TDiag& d = h->Diags[rec - 1];
    if (state) std::memcpy(state, d.State.c_str(), 6);
    if (native) *native = d.Native;
    return CopyOut(d.Message, message, bufLen, textLen) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

EXPORT SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT rec,
                                         SQLSMALLINT field, SQLPOINTER info, SQLSMALLINT bufLen,
                                         SQLSMALLINT* strLen) {
    THandle* h = AnyHandle(type, handle);
    if (!h) return SQL_INVALID_HANDLE;
    if (field == SQL_DIAG_NUMBER) {
        if (info) *static_cast<SQLINTEGER*>(info) = static_cast<SQLINTEGER>(h->Diags.size());
        return SQL_SUCCESS;
    }
    if (field == SQL_DIAG_ROW_COUNT) {
        TStmt* s = Cast<TStmt>(handle, StmtMagic);
        if (info) *static_cast<SQLLEN*>(info) = s ? static_cast<SQLLEN>(s->RowCount) : 0;
        return SQL_SUCCESS;
    }
    if (rec < 1 || rec > static_cast<SQLSMALLINT>(h->Diags.size())) return SQL_NO_DATA;
    const TDiag& d = h->Diags[rec - 1];
    switch (field) {
        case SQL_DIAG_SQLSTATE:
            return CopyOut(d.State, info, bufLen, strLen) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
        case SQL_DIAG_MESSAGE_TEXT:
            return CopyOut(d.Message, info, bufLen, strLen) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
        case SQL_DIAG_NATIVE:
            if (info) *static_cast<SQLINTEGER*>(info) = d.Native;
            return SQL_SUCCESS;
        default:
            return SQL_ERROR;
    }
}

EXPORT SQLRETURN SQL_API SQLGetInfo(SQLHDBC hdbc, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT bufLen,
                                    SQLSMALLINT* outLen) {
    TConn* c = Cast<TConn>(hdbc, ConnMagic);
    return Run(c, [&]() -> SQLRETURN {
        auto text = [&](const std::string& v) {
            return CopyOut(v, value, bufLen, outLen) ? Truncated(c) : SQL_SUCCESS;
        };
        auto small = [&](SQLUSMALLINT v) {
            if (value) *static_cast<SQLUSMALLINT*>(value) = v;
            if (outLen) *outLen = sizeof v;
            return SQL_SUCCESS;
        };
        auto word = [&](SQLUINTEGER v) {
            if (value) *static_cast<SQLUINTEGER*>(value) = v;
            if (outLen) *outLen = sizeof v;
            return SQL_SUCCESS;
        };
        switch (type) {
            case SQL_DBMS_NAME:
                return text("DB2/LINUXX8664");
            case SQL_DBMS_VER:
                return text("11.05.0900");
            case SQL_DRIVER_NAME:
                return text("libdb2embed.so");
            case SQL_DRIVER_VER:
                return text("11.05.0900");
            case SQL_DRIVER_ODBC_VER:
                return text("03.51");
            case SQL_ODBC_VER:
                return text("03.51.0000");
            case SQL_DATABASE_NAME:
            case SQL_DATA_SOURCE_NAME:
                return text(c->Alias);
            case SQL_SERVER_NAME:
                return text("DB2EMBED");
            case SQL_USER_NAME:
                return text(c->Session.User);
            case SQL_IDENTIFIER_QUOTE_CHAR:
                return text("\"");
            case SQL_SEARCH_PATTERN_ESCAPE:
                return text("\\");
            case SQL_CATALOG_NAME:
                return text("N");
            case SQL_CATALOG_NAME_SEPARATOR:
            case SQL_CATALOG_TERM:
                return text("");
            case SQL_SCHEMA_TERM:
                return text("schema");
            case SQL_TABLE_TERM:
                return text("table");
            case SQL_PROCEDURE_TERM:
                return text("stored procedure");
            case SQL_SPECIAL_CHARACTERS:
                return text("@#$");
            case SQL_KEYWORDS:
                return text("");
            case SQL_DATA_SOURCE_READ_ONLY:
                return text("N");
            case SQL_MULT_RESULT_SETS:
                return text("N");
            case SQL_NEED_LONG_DATA_LEN:
                return text("N");
            case SQL_COLUMN_ALIAS:
                return text("Y");
            case SQL_MAX_COLUMN_NAME_LEN:
            case SQL_MAX_TABLE_NAME_LEN:
            case SQL_MAX_SCHEMA_NAME_LEN:
            case SQL_MAX_CURSOR_NAME_LEN:
            case SQL_MAX_USER_NAME_LEN:
                return small(128);
            case SQL_MAX_IDENTIFIER_LEN:
                return small(128);
            case SQL_MAX_CATALOG_NAME_LEN:
                return small(0);
            case SQL_MAX_COLUMNS_IN_TABLE:
                return small(1012);
            case SQL_MAX_CONCURRENT_ACTIVITIES:
            case SQL_MAX_DRIVER_CONNECTIONS:
                return small(0);
            case SQL_TXN_CAPABLE:
                return small(SQL_TC_ALL);
            case SQL_IDENTIFIER_CASE:
                return small(SQL_IC_UPPER);
            case SQL_QUOTED_IDENTIFIER_CASE:
                return small(SQL_IC_SENSITIVE);
            case SQL_CURSOR_COMMIT_BEHAVIOR:
            case SQL_CURSOR_ROLLBACK_BEHAVIOR:
                return small(SQL_CB_PRESERVE);
            case SQL_NULL_COLLATION:
                return small(SQL_NC_HIGH);
            case SQL_CORRELATION_NAME:
                return small(SQL_CN_ANY);
            case SQL_NON_NULLABLE_COLUMNS:
                return small(SQL_NNC_NON_NULL);
            case SQL_DEFAULT_TXN_ISOLATION:
                return word(SQL_TXN_READ_COMMITTED);
            case SQL_TXN_ISOLATION_OPTION:
                return word(SQL_TXN_READ_COMMITTED | SQL_TXN_SERIALIZABLE);
            case SQL_GETDATA_EXTENSIONS:
                return word(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND);
            case SQL_MAX_STATEMENT_LEN:
                return word(2097152);
            case SQL_MAX_CHAR_LITERAL_LEN:
                return word(32672);
            case SQL_SCHEMA_USAGE:
                return word(SQL_SU_DML_STATEMENTS | SQL_SU_TABLE_DEFINITION | SQL_SU_INDEX_DEFINITION);
            case SQL_CATALOG_USAGE:
                return word(0);
            case SQL_SQL_CONFORMANCE:
                return word(SQL_SC_SQL92_ENTRY);
            default:
                throw TDb2Error("HY096", CliNative, "Information type out of range.");
        }
    });
}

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
            "CASE type WHEN 'V' THEN 'VIEW' ELSE 'TABLE' END AS TABLE_TYPE, CAST(NULL AS TEXT) AS "
            "REMARKS FROM db2_tables " +
                where + " ORDER BY 4, 2, 3",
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
                " AS NUM_PREC_RADIX, CASE c.nulls WHEN 'N' THEN 0 ELSE 1 END AS NULLABLE, "
                "CAST(NULL AS TEXT) AS REMARKS, c.dflt AS COLUMN_DEF, " +
                TypeInfo("SQLTYPE") + " AS SQL_DATA_TYPE, " + TypeInfo("SUB") + " AS SQL_DATETIME_SUB, " +
                TypeInfo("OCTETS") +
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
