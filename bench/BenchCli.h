#pragma once
// The embedded engine's CLI API loaded as the product loads it (dlopen of libdb2embed.so beside the
// benchmark), and a connection to a new database, for the benchmarks that time bare CLI calls.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchFolder.h"
#include "platform/db2embed/Db2Embed.h"

// Ends the run, naming the call, when a CLI call fails; a statement that changes no row is no failure.
#define CLI_CHECK(call)                                  \
    do {                                                 \
        SQLRETURN rc_ = (call);                          \
        if (!SQL_SUCCEEDED(rc_) && rc_ != SQL_NO_DATA) { \
            std::fprintf(stderr, "failed: %s\n", #call); \
            std::exit(1);                                \
        }                                                \
    } while (0)

// Every CLI function the benchmarks call (kept from clang-format, which reflows the list anew each run).
// clang-format off
#define BENCH_CLI_FUNCTIONS(X)                                                                 \
    X(SQLAllocHandle) X(SQLDriverConnect) X(SQLExecDirect) X(SQLPrepare) X(SQLBindParameter)   \
    X(SQLExecute) X(SQLEndTran) X(SQLSetConnectAttr) X(SQLDisconnect) X(SQLFreeHandle)         \
    X(SQLFetch) X(SQLGetData) X(SQLFreeStmt)
// clang-format on

// The CLI functions the benchmarks call, by their own names.
struct TBenchCli {
#define BENCH_CLI_MEMBER(name) decltype(&::name) name = nullptr;
    BENCH_CLI_FUNCTIONS(BENCH_CLI_MEMBER)
#undef BENCH_CLI_MEMBER
};

// The functions of libdb2embed.so, loaded on first use; ends the run when the library cannot be loaded.
inline const TBenchCli& BenchCli() {
    static const TBenchCli cli = [] {
        void* lib = dlopen((BinaryFolder() + "/libdb2embed.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            std::fprintf(stderr, "%s\n", dlerror());
            std::exit(1);
        }
        TBenchCli loaded;
#define BENCH_CLI_LOOKUP(name) loaded.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));
        BENCH_CLI_FUNCTIONS(BENCH_CLI_LOOKUP)
#undef BENCH_CLI_LOOKUP
        return loaded;
    }();
    return cli;
}

// A new database file owned by the user "bench", connected with autocommit off, and one statement.
class TBenchCliConnection {
  public:
    explicit TBenchCliConnection(const std::string& file) : FCli(BenchCli()) {
        CLI_CHECK(FCli.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv));
        CLI_CHECK(FCli.SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FDbc));
        std::string cs = "DATABASE=" + file + ";UID=bench;PWD=bench";
        CLI_CHECK(FCli.SQLSetConnectAttr(FDbc, SQL_ATTR_CREATE_DATABASE,
                                         reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0));
        CLI_CHECK(FCli.SQLDriverConnect(FDbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS,
                                        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
        CLI_CHECK(FCli.SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
        CLI_CHECK(FCli.SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &FStmt));
    }
    ~TBenchCliConnection() {
        FCli.SQLFreeHandle(SQL_HANDLE_STMT, FStmt);
        FCli.SQLDisconnect(FDbc);
        FCli.SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
        FCli.SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
    }
    TBenchCliConnection(const TBenchCliConnection&) = delete;
    TBenchCliConnection& operator=(const TBenchCliConnection&) = delete;

    SQLHSTMT Statement() const { return FStmt; }
    // Runs a statement (table definitions) on the connection's statement and commits it.
    void Exec(const std::string& sql) const {
        CLI_CHECK(
            FCli.SQLExecDirect(FStmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS));
        Commit();
    }
    void Commit() const { CLI_CHECK(FCli.SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_COMMIT)); }

  private:
    const TBenchCli& FCli;
    SQLHENV FEnv = nullptr;
    SQLHDBC FDbc = nullptr;
    SQLHSTMT FStmt = nullptr;
};
