/* A DB2 CLI library for tests: the embedded engine, except that
   - commits fail while MG_TEST_FAIL_COMMIT is set. Its value is "K" or "K <tag>": the first K commits
     since the value last changed go through, every later one fails;
   - inserts fail as over a dropped network link (SQLSTATE 08S01) while MG_TEST_FAIL_INSERT is set.
     Its value is "K" or "K <tag>": the first K rows inserted since the value last changed go through
     (a row by row execution counts one, an array execution its parameter sets); the execution that
     would go past them fails whole, as does every later one.
   Every other function is the engine's own (its dependency). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

/* Counts against a limit that starts again whenever the variable's value changes. */
typedef struct {
    char Seen[64];
    long Count;
} TLimit;

/* True when `adding` more would go past the limit the variable sets (none when it is unset). */
static int OverLimit(TLimit* limit, const char* variable, long adding) {
    const char* value = getenv(variable);
    if (!value) return 0;
    if (strncmp(limit->Seen, value, sizeof limit->Seen - 1) != 0) {
        strncpy(limit->Seen, value, sizeof limit->Seen - 1);
        limit->Count = 0;
    }
    if (limit->Count + adding > atol(value)) return 1;
    limit->Count += adding;
    return 0;
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completion) {
    typedef SQLRETURN (*TEndTran)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT);
    static TEndTran real;
    static TLimit commits;
    if (!real) real = (TEndTran)dlsym(RTLD_NEXT, "SQLEndTran");
    if (completion == SQL_COMMIT && OverLimit(&commits, "MG_TEST_FAIL_COMMIT", 1)) return SQL_ERROR;
    return real(handleType, handle, completion);
}

/* The statement prepared last as an insert, and the one whose execution failed last. */
static SQLHSTMT Insert, Dropped;

SQLRETURN SQL_API SQLPrepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) {
    typedef SQLRETURN (*TPrepare)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
    static TPrepare real;
    if (!real) real = (TPrepare)dlsym(RTLD_NEXT, "SQLPrepare");
    const char* sql = (const char*)text;
    while (*sql == ' ') ++sql;
    if (strncasecmp(sql, "insert", 6) == 0)
        Insert = stmt;
    else if (stmt == Insert)
        Insert = NULL;
    return real(stmt, text, length);
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT stmt) {
    typedef SQLRETURN (*TExecute)(SQLHSTMT);
    typedef SQLRETURN (*TGetAttr)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*);
    static TExecute real;
    static TGetAttr getAttr;
    static TLimit rows;
    if (!real) real = (TExecute)dlsym(RTLD_NEXT, "SQLExecute");
    if (!getAttr) getAttr = (TGetAttr)dlsym(RTLD_NEXT, "SQLGetStmtAttr");
    Dropped = NULL;
    if (stmt == Insert) {
        SQLULEN sets = 1;
        getAttr(stmt, SQL_ATTR_PARAMSET_SIZE, &sets, 0, NULL);
        if (OverLimit(&rows, "MG_TEST_FAIL_INSERT", (long)sets)) {
            Dropped = stmt;
            return SQL_ERROR;
        }
    }
    return real(stmt);
}

/* The failed execution's one diagnostic record: the link is gone. */
SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                                SQLINTEGER* native, SQLCHAR* text, SQLSMALLINT length, SQLSMALLINT* textLength) {
    typedef SQLRETURN (*TGetDiagRec)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*,
                                     SQLSMALLINT, SQLSMALLINT*);
    static TGetDiagRec real;
    static const char message[] = "SQL30081N  A communication error has been detected.  SQLSTATE=08S01";
    if (!real) real = (TGetDiagRec)dlsym(RTLD_NEXT, "SQLGetDiagRec");
    if (type != SQL_HANDLE_STMT || handle == NULL || handle != Dropped)
        return real(type, handle, record, state, native, text, length, textLength);
    if (record != 1) return SQL_NO_DATA;
    if (state) memcpy(state, "08S01", 6);
    if (native) *native = -30081;
    if (textLength) *textLength = (SQLSMALLINT)(sizeof message - 1);
    if (text && length > 0) {
        strncpy((char*)text, message, (size_t)length - 1);
        text[length - 1] = 0;
    }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                                  SQLPOINTER value, SQLSMALLINT length, SQLSMALLINT* valueLength) {
    typedef SQLRETURN (*TGetDiagField)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLSMALLINT,
                                       SQLSMALLINT*);
    static TGetDiagField real;
    if (!real) real = (TGetDiagField)dlsym(RTLD_NEXT, "SQLGetDiagField");
    if (type != SQL_HANDLE_STMT || handle == NULL || handle != Dropped)
        return real(type, handle, record, field, value, length, valueLength);
    if (record != 1) return SQL_NO_DATA;
    if (field == SQL_DIAG_ROW_NUMBER && value) *(SQLLEN*)value = SQL_NO_ROW_NUMBER;
    return SQL_SUCCESS;
}
