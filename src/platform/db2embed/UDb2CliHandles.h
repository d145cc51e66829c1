#pragma once
// What the CLI functions of the engine share: the handles behind the CLI's opaque pointers, the guard
// that turns exceptions into diagnostics, and the steps one job's functions take from another's.
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Db2Embed.h"
#include "UDb2Catalog.h"
#include "UDb2Error.h"
#include "UDb2Functions.h"
#include "UDb2Sql.h"
#include "UDb2SqlLexer.h"
#include "UDb2StatementCache.h"
#include "UDb2Values.h"

namespace cli {

const int EnvMagic = 0x454e5631, ConnMagic = 0x434f4e31, StmtMagic = 0x53544d31;
const int CliNative = -99999;

struct TDiag {
    std::string State;
    int Native;
    std::string Message;
    SQLLEN Row = SQL_NO_ROW_NUMBER;  // the parameter set or fetched row (from 1) the record is about
};

struct THandle {
    int Magic;
    std::vector<TDiag> Diags;
    explicit THandle(int magic) : Magic(magic) {}
    void Error(const TDb2Error& e, SQLLEN row = SQL_NO_ROW_NUMBER) {
        Diags.push_back({e.SqlState(), e.SqlCode(), e.what(), row});
    }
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
    ~TFixedStmt() { Finalize(); }
    // Before the connection closes: the next one prepares it again.
    void Finalize() {
        sqlite3_finalize(S);
        S = nullptr;
    }
    TFixedStmt(const TFixedStmt&) = delete;
    TFixedStmt& operator=(const TFixedStmt&) = delete;
    const char* Sql;
    sqlite3_stmt* S = nullptr;
};

// A savepoint of the application's: its name, whether the name may not be reused, and the SQLite
// savepoint that carries it.
struct TUserSavepoint {
    std::string Name;
    bool Unique = false;
    std::string SqliteName;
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
    SQLUINTEGER TxnIsolation = SQL_TXN_READ_COMMITTED;
    // The active savepoints of the unit of work, oldest first, and how many this connection has set.
    std::vector<TUserSavepoint> Savepoints;
    int64_t SavepointsSet = 0;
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
    bool PastEnd = false;  // the cursor gave its last row: SQLite would start the query again
    int64_t RowCount = -1;
    SQLULEN MaxRows = 0, RowsFetched = 0;  // SQL_ATTR_MAX_ROWS: 0 is no limit
    // Array input: ParamsetSize sets of values, column-wise or in rows of ParamBindType bytes; ParamRow
    // is the set being bound.
    SQLULEN ParamsetSize = 1, ParamBindType = SQL_PARAM_BIND_BY_COLUMN, ParamRow = 0;
    SQLUSMALLINT* ParamStatus = nullptr;
    SQLULEN* ParamsProcessed = nullptr;
    // Block fetch: RowArraySize rows per SQLFetch into bound columns, column-wise or in rows of
    // RowBindType bytes.
    SQLULEN RowArraySize = 1, RowBindType = SQL_BIND_BY_COLUMN;
    SQLUSMALLINT* RowStatus = nullptr;
    SQLULEN* RowsFetchedPtr = nullptr;
    int GetDataCol = 0;
    size_t GetDataOffset = 0;
    bool GetDataDone = false;
};

template <class T>
T* Cast(SQLHANDLE h, int magic) {
    auto* p = static_cast<T*>(h);
    return p && p->Magic == magic ? p : nullptr;
}

inline std::string Str(const SQLCHAR* p, SQLINTEGER len) {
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

inline SQLRETURN Truncated(THandle* h) {
    h->Diags.push_back({"01004", CliNative, "CLI0002W  Data truncated.  SQLSTATE=01004"});
    return SQL_SUCCESS_WITH_INFO;
}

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

// The bytes one value of C type ctype takes in a column-wise array; character and binary values
// take bufferLength.
SQLLEN ElementSize(SQLSMALLINT ctype, SQLLEN bufferLength);

// Where value `row` of a bound array lies: column-wise arrays step by the element's size, arrays of
// rows by bindType bytes.
inline SQLPOINTER ElementAt(SQLPOINTER base, SQLULEN row, SQLULEN bindType, SQLLEN elementSize) {
    if (!base) return nullptr;
    return static_cast<char*>(base) + row * (bindType ? bindType : static_cast<SQLULEN>(elementSize));
}

inline SQLLEN* IndicatorAt(SQLLEN* base, SQLULEN row, SQLULEN bindType) {
    if (!base) return nullptr;
    return bindType ? reinterpret_cast<SQLLEN*>(reinterpret_cast<char*>(base) + row * bindType) : base + row;
}

THandle* AnyHandle(SQLSMALLINT type, SQLHANDLE h);
void FreeStmt(TStmt* s);
void EndTransaction(TConn* c, bool commit);
// CURRENT LOCK TIMEOUT: how long the connection's statements wait for another connection's write lock.
void SetLockTimeout(TConn* c, int seconds);
void KeepIdentitiesReached(TConn* c);
// SAVEPOINT, RELEASE SAVEPOINT and ROLLBACK TO SAVEPOINT (UDb2CliSavepoints.cpp).
bool IsSavepointStatement(EStmtKind kind);
void RunSavepointStatement(TConn* c, const TTranslation& t);
// Sets the active savepoints again in a new transaction (when they hold no changes).
void SetSavepointsAgain(TConn* c);

void ThrowSqlite(sqlite3* db, int rc);
void CloseCursor(TStmt* s);
void Describe(TStmt* s);
void TypeFromRow(TStmt* s);

// db2_typeinfo(what, typename, length, scale, forbit): a type fact of a catalog column.
void FnTypeInfo(sqlite3_context* ctx, int, sqlite3_value** argv);

}  // namespace cli
