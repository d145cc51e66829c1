#pragma once
// Test access to libdb2embed.so exactly as the product loads it: dlopen from the binary folder and the
// CLI functions looked up by name.
#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

struct TDb2Api {
// clang-format off
#define DB2_FN(name) decltype(&::name) name = nullptr;
    DB2_FN(SQLAllocHandle) DB2_FN(SQLFreeHandle) DB2_FN(SQLSetEnvAttr) DB2_FN(SQLConnect) DB2_FN(SQLDriverConnect)
    DB2_FN(SQLDisconnect) DB2_FN(SQLSetConnectAttr) DB2_FN(SQLGetConnectAttr) DB2_FN(SQLEndTran)
    DB2_FN(SQLExecDirect) DB2_FN(SQLPrepare) DB2_FN(SQLExecute) DB2_FN(SQLBindParameter) DB2_FN(SQLNumParams)
    DB2_FN(SQLNumResultCols) DB2_FN(SQLDescribeCol) DB2_FN(SQLColAttribute) DB2_FN(SQLBindCol) DB2_FN(SQLFetch)
    DB2_FN(SQLGetData) DB2_FN(SQLRowCount) DB2_FN(SQLFreeStmt) DB2_FN(SQLCloseCursor) DB2_FN(SQLGetDiagRec)
    DB2_FN(SQLGetInfo) DB2_FN(SQLTables) DB2_FN(SQLColumns) DB2_FN(SQLStatistics) DB2_FN(SQLSpecialColumns)
    DB2_FN(SQLPrimaryKeys) DB2_FN(SQLDescribeParam) DB2_FN(SQLSetStmtAttr) DB2_FN(SQLGetDiagField)
    DB2_FN(SQLForeignKeys)
#undef DB2_FN
        // clang-format on
        static const TDb2Api& Get();
};

struct TDiagInfo {
    std::string State;
    int Native = 0;
    std::string Message;
};

// One connection with helpers that fail the test on unexpected errors.
class TDb2Client {
  public:
    TDb2Client() = default;
    ~TDb2Client();
    TDb2Client(const TDb2Client&) = delete;
    TDb2Client& operator=(const TDb2Client&) = delete;

    // SQLConnect; returns the return code (diagnostics in LastDiag()).
    SQLRETURN Connect(const std::string& database, const std::string& user, const std::string& password);
    // The next connect creates the database (the engine's SQL_ATTR_CREATE_DATABASE).
    void CreateOnConnect();
    // SQLConnect that creates the database.
    SQLRETURN Create(const std::string& database, const std::string& user, const std::string& password);
    SQLRETURN DriverConnect(const std::string& connectionString);
    // Runs a statement; the return code of SQLExecDirect.
    SQLRETURN Exec(const std::string& sql);
    // Runs a statement that must succeed.
    void Ok(const std::string& sql);
    // Rows of a query as text ("NULL" for null), columns joined with '|'.
    std::vector<std::string> Rows(const std::string& sql);
    // The SQLSTATE of a statement that must fail.
    std::string ErrorState(const std::string& sql);

    SQLHSTMT NewStmt();
    TDiagInfo Diag(SQLSMALLINT type, SQLHANDLE handle) const;
    const TDiagInfo& LastDiag() const { return FLast; }
    SQLHDBC Dbc() const { return FDbc; }
    const TDb2Api& Api() const { return TDb2Api::Get(); }

  private:
    SQLHENV FEnv = SQL_NULL_HENV;
    SQLHDBC FDbc = SQL_NULL_HDBC;
    TDiagInfo FLast;
    void Init();
};

// Rows of the open cursor of stmt, as Rows() renders them.
std::vector<std::string> FetchAll(const TDb2Api& api, SQLHSTMT stmt);
