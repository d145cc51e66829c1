// libmg_cli_link.so: stands between the DB2 provider and a CLI library as a network link would.
// Every CLI function goes to the library named by MG_CLI_LINK_TARGET (default: libdb2embed.so in
// this library's folder); each call that would make a round trip to a DB2 server (connect,
// disconnect, prepare, execute, fetch, commit and rollback, catalog calls) first waits
// MG_CLI_LINK_US microseconds. A fetch is one round trip whether it brings a row or a block of
// rows (SQL_ATTR_ROW_ARRAY_SIZE), and statement attributes such as the array sizes pass through.
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string TargetPath() {
    if (const char* target = std::getenv("MG_CLI_LINK_TARGET"); target && *target) return target;
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&TargetPath), &self);
    std::string path = self.dli_fname ? self.dli_fname : "";
    return path.substr(0, path.find_last_of('/') + 1) + "libdb2embed.so";
}

// A link that cannot reach its target is a broken bench set-up: say so and stop.
[[noreturn]] void Broken(const std::string& message) {
    std::fprintf(stderr, "libmg_cli_link: %s\n", message.c_str());
    std::abort();
}

void* Target() {
    static void* const handle = [] {
        const std::string path = TargetPath();
        void* opened = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!opened) Broken("cannot load " + path + ": " + dlerror());
        return opened;
    }();
    return handle;
}

template <typename TFunction>
TFunction Resolve(const char* name) {
    void* function = dlsym(Target(), name);
    if (!function) Broken(TargetPath() + " lacks " + name);
    return reinterpret_cast<TFunction>(function);
}

// One round trip's wait. Linux lets a sleeping thread wake up to 50 µs late by default (its timer
// slack), which would add a quarter to a 200 µs link; each waiting thread asks for exact wake-ups.
void CrossLink() {
    static const long delay = [] {
        const char* text = std::getenv("MG_CLI_LINK_US");
        return text ? std::strtol(text, nullptr, 10) : 0L;
    }();
    if (delay <= 0) return;
    [[maybe_unused]] thread_local const int exact = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
}

}  // namespace

#define MG_LINK(name, crosses, params, args)                          \
    extern "C" SQLRETURN SQL_API name params {                        \
        static const auto target = Resolve<decltype(&::name)>(#name); \
        if (crosses) CrossLink();                                     \
        return target args;                                           \
    }

// Local calls: handles, attributes, bindings, descriptions and the results already fetched.
MG_LINK(SQLAllocHandle, false, (SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output), (type, input, output))
MG_LINK(SQLFreeHandle, false, (SQLSMALLINT type, SQLHANDLE handle), (type, handle))
MG_LINK(SQLSetEnvAttr, false, (SQLHENV env, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER len),
        (env, attr, value, len))
MG_LINK(SQLGetEnvAttr, false,
        (SQLHENV env, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER bufLen, SQLINTEGER* len),
        (env, attr, value, bufLen, len))
MG_LINK(SQLSetConnectAttr, false, (SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER len),
        (dbc, attr, value, len))
MG_LINK(SQLGetConnectAttr, false,
        (SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER bufLen, SQLINTEGER* len),
        (dbc, attr, value, bufLen, len))
MG_LINK(SQLSetStmtAttr, false, (SQLHSTMT stmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER len),
        (stmt, attr, value, len))
MG_LINK(SQLGetStmtAttr, false,
        (SQLHSTMT stmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER bufLen, SQLINTEGER* len),
        (stmt, attr, value, bufLen, len))
MG_LINK(SQLBindParameter, false,
        (SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT cType, SQLSMALLINT sqlType,
         SQLULEN size, SQLSMALLINT digits, SQLPOINTER value, SQLLEN bufLen, SQLLEN* ind),
        (stmt, number, ioType, cType, sqlType, size, digits, value, bufLen, ind))
MG_LINK(SQLNumParams, false, (SQLHSTMT stmt, SQLSMALLINT* count), (stmt, count))
MG_LINK(SQLDescribeParam, false,
        (SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits,
         SQLSMALLINT* nullable),
        (stmt, number, type, size, digits, nullable))
MG_LINK(SQLNumResultCols, false, (SQLHSTMT stmt, SQLSMALLINT* count), (stmt, count))
MG_LINK(SQLDescribeCol, false,
        (SQLHSTMT stmt, SQLUSMALLINT col, SQLCHAR* name, SQLSMALLINT bufLen, SQLSMALLINT* nameLen,
         SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits, SQLSMALLINT* nullable),
        (stmt, col, name, bufLen, nameLen, type, size, digits, nullable))
MG_LINK(SQLColAttribute, false,
        (SQLHSTMT stmt, SQLUSMALLINT col, SQLUSMALLINT field, SQLPOINTER text, SQLSMALLINT bufLen,
         SQLSMALLINT* textLen, SQLLEN* number),
        (stmt, col, field, text, bufLen, textLen, number))
MG_LINK(SQLBindCol, false,
        (SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT cType, SQLPOINTER value, SQLLEN bufLen, SQLLEN* ind),
        (stmt, col, cType, value, bufLen, ind))
MG_LINK(SQLGetData, false,
        (SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT cType, SQLPOINTER value, SQLLEN bufLen, SQLLEN* ind),
        (stmt, col, cType, value, bufLen, ind))
MG_LINK(SQLRowCount, false, (SQLHSTMT stmt, SQLLEN* count), (stmt, count))
MG_LINK(SQLMoreResults, false, (SQLHSTMT stmt), (stmt))
MG_LINK(SQLFreeStmt, false, (SQLHSTMT stmt, SQLUSMALLINT option), (stmt, option))
MG_LINK(SQLCloseCursor, false, (SQLHSTMT stmt), (stmt))
MG_LINK(SQLCancel, false, (SQLHSTMT stmt), (stmt))
MG_LINK(SQLGetDiagRec, false,
        (SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT rec, SQLCHAR* state, SQLINTEGER* native,
         SQLCHAR* text, SQLSMALLINT bufLen, SQLSMALLINT* textLen),
        (type, handle, rec, state, native, text, bufLen, textLen))
MG_LINK(SQLGetDiagField, false,
        (SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT rec, SQLSMALLINT field, SQLPOINTER value,
         SQLSMALLINT bufLen, SQLSMALLINT* len),
        (type, handle, rec, field, value, bufLen, len))
MG_LINK(SQLGetInfo, false,
        (SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT bufLen, SQLSMALLINT* len),
        (dbc, type, value, bufLen, len))

// Round trips to the server.
MG_LINK(SQLConnect, true,
        (SQLHDBC dbc, SQLCHAR* dsn, SQLSMALLINT dsnLen, SQLCHAR* uid, SQLSMALLINT uidLen, SQLCHAR* pwd,
         SQLSMALLINT pwdLen),
        (dbc, dsn, dsnLen, uid, uidLen, pwd, pwdLen))
MG_LINK(SQLDriverConnect, true,
        (SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLen, SQLCHAR* out, SQLSMALLINT outMax,
         SQLSMALLINT* outLen, SQLUSMALLINT completion),
        (dbc, window, in, inLen, out, outMax, outLen, completion))
MG_LINK(SQLDisconnect, true, (SQLHDBC dbc), (dbc))
MG_LINK(SQLEndTran, true, (SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion),
        (type, handle, completion))
MG_LINK(SQLPrepare, true, (SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER len), (stmt, text, len))
MG_LINK(SQLExecute, true, (SQLHSTMT stmt), (stmt))
MG_LINK(SQLExecDirect, true, (SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER len), (stmt, text, len))
MG_LINK(SQLFetch, true, (SQLHSTMT stmt), (stmt))
MG_LINK(SQLTables, true,
        (SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema, SQLSMALLINT schemaLen,
         SQLCHAR* table, SQLSMALLINT tableLen, SQLCHAR* type, SQLSMALLINT typeLen),
        (stmt, catalog, catalogLen, schema, schemaLen, table, tableLen, type, typeLen))
MG_LINK(SQLColumns, true,
        (SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema, SQLSMALLINT schemaLen,
         SQLCHAR* table, SQLSMALLINT tableLen, SQLCHAR* column, SQLSMALLINT columnLen),
        (stmt, catalog, catalogLen, schema, schemaLen, table, tableLen, column, columnLen))
MG_LINK(SQLStatistics, true,
        (SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema, SQLSMALLINT schemaLen,
         SQLCHAR* table, SQLSMALLINT tableLen, SQLUSMALLINT unique, SQLUSMALLINT reserved),
        (stmt, catalog, catalogLen, schema, schemaLen, table, tableLen, unique, reserved))
MG_LINK(SQLPrimaryKeys, true,
        (SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema, SQLSMALLINT schemaLen,
         SQLCHAR* table, SQLSMALLINT tableLen),
        (stmt, catalog, catalogLen, schema, schemaLen, table, tableLen))
MG_LINK(SQLSpecialColumns, true,
        (SQLHSTMT stmt, SQLUSMALLINT idType, SQLCHAR* catalog, SQLSMALLINT catalogLen, SQLCHAR* schema,
         SQLSMALLINT schemaLen, SQLCHAR* table, SQLSMALLINT tableLen, SQLUSMALLINT scope,
         SQLUSMALLINT nullable),
        (stmt, idType, catalog, catalogLen, schema, schemaLen, table, tableLen, scope, nullable))
