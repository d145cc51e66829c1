// The exported CLI functions of statements: prepare, parameters, execute and statement attributes.
#include <algorithm>
#include <cstring>
#include <memory>

#include "UDb2CliHandles.h"
#include "platform/os/UUtf16.h"

using namespace cli;

void cli::ThrowSqlite(sqlite3* db, int rc) {
    throw Db2ErrorFromSqlite(sqlite3_extended_errcode(db) ? sqlite3_extended_errcode(db) : rc,
                             sqlite3_errmsg(db));
}

SQLLEN cli::ElementSize(SQLSMALLINT ctype, SQLLEN bufferLength) {
    switch (ctype) {
        case SQL_C_SLONG:
        case SQL_C_LONG:
        case SQL_C_ULONG:
            return sizeof(SQLINTEGER);
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
        case SQL_C_USHORT:
            return sizeof(SQLSMALLINT);
        case SQL_C_STINYINT:
        case SQL_C_TINYINT:
        case SQL_C_UTINYINT:
        case SQL_C_BIT:
            return 1;
        case SQL_C_SBIGINT:
        case SQL_C_UBIGINT:
            return sizeof(SQLBIGINT);
        case SQL_C_DOUBLE:
            return sizeof(double);
        case SQL_C_FLOAT:
            return sizeof(float);
        case SQL_C_TYPE_DATE:
        case SQL_C_DATE:
            return sizeof(SQL_DATE_STRUCT);
        case SQL_C_TYPE_TIME:
        case SQL_C_TIME:
            return sizeof(SQL_TIME_STRUCT);
        case SQL_C_TYPE_TIMESTAMP:
        case SQL_C_TIMESTAMP:
            return sizeof(SQL_TIMESTAMP_STRUCT);
        default:
            return bufferLength;
    }
}

namespace {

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
            std::string u = Utf16ToUtf8(std::u16string(w, units));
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

// The values of the parameter set being run.
TParam InSet(const TStmt* s, const TParam& p) {
    if (s->ParamRow == 0) return p;
    TParam at = p;
    at.Value = ElementAt(p.Value, s->ParamRow, s->ParamBindType, ElementSize(p.CType, p.BufferLength));
    at.Ind = IndicatorAt(p.Ind, s->ParamRow, s->ParamBindType);
    return at;
}

void BindAll(TStmt* s, sqlite3_stmt* q, sqlite3_destructor_type keep = SQLITE_TRANSIENT) {
    int count = sqlite3_bind_parameter_count(q);
    // Markers are numbered ?1..?n in every statement; binding a number a statement does not use is harmless.
    for (int i = 1; i <= count && i <= static_cast<int>(s->Params.size()); ++i)
        BindOne(q, i, InSet(s, s->Params[i - 1]), keep);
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
    if (c->AutoCommit || !sqlite3_get_autocommit(c->Db)) return;
    // Savepoints of a unit of work that SQLite ended on its own (a full disk, say) ended with it.
    c->Savepoints.clear();
    ExecSql(c->Db, "BEGIN");
}

bool CursorOpen(sqlite3* db) {
    for (sqlite3_stmt* q = sqlite3_next_stmt(db, nullptr); q; q = sqlite3_next_stmt(db, q))
        if (sqlite3_stmt_busy(q)) return true;
    return false;
}

// A unit of work that has only read sees the database as it was at its first read; a write on that view
// fails once another connection has committed. Reads keep no locks under cursor stability, so the first
// write starts from the latest committed state instead (unless a cursor still reads the old view).
// Savepoints hold no changes yet then, and are set again.
void RefreshBeforeFirstWrite(TConn* c, EStmtKind kind) {
    if (kind == EStmtKind::Query || c->AutoCommit || sqlite3_txn_state(c->Db, nullptr) != SQLITE_TXN_READ ||
        CursorOpen(c->Db))
        return;
    ExecSql(c->Db, "COMMIT");
    ExecSql(c->Db, "BEGIN");
    SetSavepointsAgain(c);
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
        if (sqlite3_get_autocommit(s->Conn->Db)) {
            s->Conn->Session.IdentitiesReached.clear();
            // Each statement is a unit of work of its own.
            if (s->Conn->AutoCommit && s->Tr.Kind != EStmtKind::Query)
                s->Conn->Catalog->EndDeclaredRows(true);
        }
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
        case EStmtKind::SetIsolation:
            c->Session.Isolation = s->Tr.NewIsolation;
            return SQL_SUCCESS;
        case EStmtKind::SetLockTimeout:
            SetLockTimeout(c, s->Tr.NewLockTimeout.value_or(DatabaseLockTimeout));
            return SQL_SUCCESS;
        default:
            break;
    }
    BeginIfManual(c);
    if (IsSavepointStatement(s->Tr.Kind)) {
        RunSavepointStatement(c, s->Tr);
        return SQL_SUCCESS;
    }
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

// A lost unit of work or connection ends an array: the sets after it would run in another one.
bool EndsArray(const TDb2Error& e) {
    return e.SqlState().compare(0, 2, "40") == 0 || e.SqlState().compare(0, 2, "08") == 0;
}

// Runs every parameter set as DB2 runs array input without atomicity: a set that fails leaves the
// others, has the status SQL_PARAM_ERROR and diagnostics with its number; SQL_SUCCESS_WITH_INFO when
// some sets failed, SQL_ERROR when all did.
SQLRETURN ExecuteSets(TStmt* s) {
    if (s->ParamsetSize <= 1) return Execute(s);
    if (s->Tr.Kind == EStmtKind::Query) throw TDb2Error("HYC00", CliNative, "Driver not capable.");
    struct TReset {
        TStmt* S;
        ~TReset() { S->ParamRow = 0; }
    } reset{s};
    if (s->ParamStatus) std::fill(s->ParamStatus, s->ParamStatus + s->ParamsetSize, SQL_PARAM_UNUSED);
    int64_t changed = 0;
    SQLULEN failed = 0, done = 0;
    bool noData = true;
    for (; done < s->ParamsetSize; ++done) {
        s->ParamRow = done;
        SQLUSMALLINT status = SQL_PARAM_SUCCESS;
        try {
            if (Execute(s) != SQL_NO_DATA) noData = false;
            changed += std::max<int64_t>(0, s->RowCount);
        } catch (const TDb2Error& e) {
            s->Error(e, static_cast<SQLLEN>(done + 1));
            status = SQL_PARAM_ERROR;
            ++failed;
            if (EndsArray(e)) {
                if (s->ParamStatus) s->ParamStatus[done++] = status;
                break;
            }
        }
        if (s->ParamStatus) s->ParamStatus[done] = status;
    }
    if (s->ParamsProcessed) *s->ParamsProcessed = done;
    s->RowCount = changed;
    if (failed == done) return SQL_ERROR;
    if (failed > 0) return SQL_SUCCESS_WITH_INFO;
    return noData ? SQL_NO_DATA : SQL_SUCCESS;
}

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT SQLRETURN SQL_API SQLPrepare(SQLHSTMT hstmt, SQLCHAR* text, SQLINTEGER len) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        Prepare(s, Str(text, len));
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLExecute(SQLHSTMT hstmt) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] { return ExecuteSets(s); });
}

EXPORT SQLRETURN SQL_API SQLExecDirect(SQLHSTMT hstmt, SQLCHAR* text, SQLINTEGER len) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        Prepare(s, Str(text, len));
        return ExecuteSets(s);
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

EXPORT SQLRETURN SQL_API SQLRowCount(SQLHSTMT hstmt, SQLLEN* count) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (count) *count = static_cast<SQLLEN>(s->RowCount);
        return SQL_SUCCESS;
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
        const auto number = reinterpret_cast<SQLULEN>(value);
        switch (attr) {
            case SQL_ATTR_MAX_ROWS:
                s->MaxRows = number;
                break;
            case SQL_ATTR_PARAMSET_SIZE:
            case SQL_ATTR_ROW_ARRAY_SIZE:
                // DB2's limit of an array.
                if (number < 1 || number > 32767)
                    throw TDb2Error("HY024", CliNative, "Invalid attribute value.");
                (attr == SQL_ATTR_PARAMSET_SIZE ? s->ParamsetSize : s->RowArraySize) = number;
                break;
            case SQL_ATTR_PARAM_BIND_TYPE:
                s->ParamBindType = number;
                break;
            case SQL_ATTR_ROW_BIND_TYPE:
                s->RowBindType = number;
                break;
            case SQL_ATTR_PARAM_STATUS_PTR:
                s->ParamStatus = static_cast<SQLUSMALLINT*>(value);
                break;
            case SQL_ATTR_PARAMS_PROCESSED_PTR:
                s->ParamsProcessed = static_cast<SQLULEN*>(value);
                break;
            case SQL_ATTR_ROW_STATUS_PTR:
                s->RowStatus = static_cast<SQLUSMALLINT*>(value);
                break;
            case SQL_ATTR_ROWS_FETCHED_PTR:
                s->RowsFetchedPtr = static_cast<SQLULEN*>(value);
                break;
            default:
                break;
        }
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT hstmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER,
                                        SQLINTEGER*) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (!value) return SQL_SUCCESS;
        auto pointer = [&](void* p) { *static_cast<SQLPOINTER*>(value) = p; };
        auto number = [&](SQLULEN v) { *static_cast<SQLULEN*>(value) = v; };
        switch (attr) {
            case SQL_ATTR_MAX_ROWS:
                number(s->MaxRows);
                break;
            case SQL_ATTR_PARAMSET_SIZE:
                number(s->ParamsetSize);
                break;
            case SQL_ATTR_ROW_ARRAY_SIZE:
                number(s->RowArraySize);
                break;
            case SQL_ATTR_PARAM_BIND_TYPE:
                number(s->ParamBindType);
                break;
            case SQL_ATTR_ROW_BIND_TYPE:
                number(s->RowBindType);
                break;
            case SQL_ATTR_PARAM_STATUS_PTR:
                pointer(s->ParamStatus);
                break;
            case SQL_ATTR_PARAMS_PROCESSED_PTR:
                pointer(s->ParamsProcessed);
                break;
            case SQL_ATTR_ROW_STATUS_PTR:
                pointer(s->RowStatus);
                break;
            case SQL_ATTR_ROWS_FETCHED_PTR:
                pointer(s->RowsFetchedPtr);
                break;
            default:
                number(0);
                break;
        }
        return SQL_SUCCESS;
    });
}
