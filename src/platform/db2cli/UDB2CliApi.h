#pragma once
// The DB2 CLI functions this provider calls, resolved at run time from a library loaded with dlopen,
// and the rule that chooses which library to load.
#include <memory>
#include <string>

#include <sql.h>
#include <sqlext.h>

// Every CLI function the provider uses; all are resolved when the library loads, so a library that
// lacks one fails at once instead of in the middle of a conversion.
#define MG_DB2CLI_FUNCTIONS(X) \
    X(SQLAllocHandle)          \
    X(SQLFreeHandle)           \
    X(SQLSetEnvAttr)           \
    X(SQLSetConnectAttr)       \
    X(SQLConnect)              \
    X(SQLDriverConnect)        \
    X(SQLDisconnect)           \
    X(SQLGetInfo)              \
    X(SQLGetDiagRec)           \
    X(SQLGetDiagField)         \
    X(SQLEndTran)              \
    X(SQLExecDirect)           \
    X(SQLPrepare)              \
    X(SQLExecute)              \
    X(SQLSetStmtAttr)          \
    X(SQLCancel)               \
    X(SQLBindParameter)        \
    X(SQLNumResultCols)        \
    X(SQLDescribeCol)          \
    X(SQLColAttribute)         \
    X(SQLBindCol)              \
    X(SQLFetch)                \
    X(SQLGetData)              \
    X(SQLRowCount)             \
    X(SQLFreeStmt)             \
    X(SQLCloseCursor)          \
    X(SQLTables)               \
    X(SQLColumns)              \
    X(SQLStatistics)           \
    X(SQLSpecialColumns)

struct TDB2CliApi {
#define MG_DB2CLI_MEMBER(name) decltype(&::name) name = nullptr;
    MG_DB2CLI_FUNCTIONS(MG_DB2CLI_MEMBER)
#undef MG_DB2CLI_MEMBER
};

// One loaded CLI library. Libraries stay loaded for the life of the process: client drivers keep
// global state that does not survive being unloaded and loaded again.
class TDB2CliLibrary {
  public:
    // The library at `path`, loaded on first use. Fails with an EError naming the path when the
    // library cannot be loaded or lacks one of the functions.
    static std::shared_ptr<const TDB2CliLibrary> Load(const std::string& path);

    const std::string& Path() const { return FPath; }
    const TDB2CliApi& Api() const { return FApi; }

  private:
    TDB2CliLibrary(std::string path, TDB2CliApi api) : FPath(std::move(path)), FApi(api) {}
    std::string FPath;
    TDB2CliApi FApi;
};

// The library to load: $MARROWGATE_DB2_CLI when set, else the client driver of the "CLIDriverFolder"
// setting when it names a folder, else the embedded engine of the executable's folder.
std::string DB2CliLibraryPath();
// The embedded engine in that folder, else in ../lib/marrowgate (the installed layout).
std::string EmbeddedEngineLibraryPath(const std::string& executableFolder);
