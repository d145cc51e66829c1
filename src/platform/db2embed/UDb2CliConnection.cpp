// The exported CLI functions of handles, environments and connections: allocation, connect, connection
// attributes, units of work and SQLGetInfo.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <memory>

#include "UDb2CliHandles.h"

using namespace cli;

namespace {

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
    sqlite3_busy_timeout(db, DatabaseLockTimeout * 1000);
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

// An isolation level of SQL_ATTR_TXN_ISOLATION: uncommitted read, cursor stability, read stability or
// repeatable read.
SQLUINTEGER Isolation(SQLULEN level) {
    if (level != SQL_TXN_READ_UNCOMMITTED && level != SQL_TXN_READ_COMMITTED &&
        level != SQL_TXN_REPEATABLE_READ && level != SQL_TXN_SERIALIZABLE)
        throw TDb2Error("HY024", CliNative, "Invalid attribute value.");
    return static_cast<SQLUINTEGER>(level);
}

}  // namespace

// After a rollback: identity counters go back to where this connection had taken them, as DB2 never
// gives a generated value out twice.
void cli::KeepIdentitiesReached(TConn* c) {
    for (const auto& [column, reached] : c->Session.IdentitiesReached) {
        const auto& [schema, table, name] = column;
        ExecSql(c->Db, "UPDATE db2_identity SET nextval = " + std::to_string(reached.first) +
                           " WHERE tabschema = " + SqlQuote(schema) + " AND tabname = " + SqlQuote(table) +
                           " AND colname = " + SqlQuote(name) + " AND nextval " +
                           (reached.second > 0 ? "<" : ">") + " " + std::to_string(reached.first));
    }
    if (sqlite3_get_autocommit(c->Db)) c->Session.IdentitiesReached.clear();
}

void cli::EndTransaction(TConn* c, bool commit) {
    if (!sqlite3_get_autocommit(c->Db)) ExecSql(c->Db, commit ? "COMMIT" : "ROLLBACK");
    c->Savepoints.clear();
    c->Catalog->EndDeclaredRows(commit);
    if (commit)
        c->Session.IdentitiesReached.clear();
    else
        KeepIdentitiesReached(c);
}

void cli::SetLockTimeout(TConn* c, int seconds) {
    c->Session.LockTimeout = seconds;
    // Waiting without limit: INT_MAX milliseconds are more than three weeks.
    sqlite3_busy_timeout(c->Db, seconds < 0 ? INT_MAX : seconds * 1000);
}

THandle* cli::AnyHandle(SQLSMALLINT type, SQLHANDLE h) {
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

void cli::FreeStmt(TStmt* s) {
    s->Conn->Stmts.erase(s);
    s->Magic = 0;
    delete s;
}

void Disconnect(TConn* c) {
    while (!c->Stmts.empty()) FreeStmt(*c->Stmts.begin());
    c->Cache.Clear();
    c->Savepoints.clear();
    c->Catalog.reset();
    for (TFixedStmt* fixed : {&c->Savepoint, &c->Release, &c->RealOf}) fixed->Finalize();
    sqlite3_close_v2(c->Db);
    c->Db = nullptr;
}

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
        } else if (attr == SQL_ATTR_TXN_ISOLATION) {
            c->TxnIsolation = Isolation(reinterpret_cast<SQLULEN>(value));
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
            if (value) *static_cast<SQLUINTEGER*>(value) = c->TxnIsolation;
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
                return word(SQL_TXN_READ_UNCOMMITTED | SQL_TXN_READ_COMMITTED | SQL_TXN_REPEATABLE_READ |
                            SQL_TXN_SERIALIZABLE);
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
