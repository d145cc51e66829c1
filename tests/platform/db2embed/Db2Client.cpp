#include "Db2Client.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "platform/db2embed/Db2Embed.h"

const TDb2Api& TDb2Api::Get() {
    static TDb2Api api = [] {
        TDb2Api a;
        std::string path = std::string(MG_BIN_DIR) + "/libdb2embed.so";
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) throw std::runtime_error(std::string("dlopen: ") + dlerror());
// clang-format off
#define DB2_FN(name) a.name = reinterpret_cast<decltype(a.name)>(dlsym(lib, #name));
        DB2_FN(SQLAllocHandle) DB2_FN(SQLFreeHandle) DB2_FN(SQLSetEnvAttr) DB2_FN(SQLConnect)
        DB2_FN(SQLDriverConnect) DB2_FN(SQLDisconnect) DB2_FN(SQLSetConnectAttr) DB2_FN(SQLGetConnectAttr)
        DB2_FN(SQLEndTran) DB2_FN(SQLExecDirect) DB2_FN(SQLPrepare) DB2_FN(SQLExecute) DB2_FN(SQLBindParameter)
        DB2_FN(SQLNumParams) DB2_FN(SQLNumResultCols) DB2_FN(SQLDescribeCol) DB2_FN(SQLColAttribute)
        DB2_FN(SQLBindCol) DB2_FN(SQLFetch) DB2_FN(SQLGetData) DB2_FN(SQLRowCount) DB2_FN(SQLFreeStmt)
        DB2_FN(SQLCloseCursor) DB2_FN(SQLGetDiagRec) DB2_FN(SQLGetInfo) DB2_FN(SQLTables) DB2_FN(SQLColumns)
        DB2_FN(SQLStatistics) DB2_FN(SQLSpecialColumns) DB2_FN(SQLPrimaryKeys) DB2_FN(SQLDescribeParam) DB2_FN(SQLSetStmtAttr) DB2_FN(SQLGetDiagField)
        DB2_FN(SQLForeignKeys)
#undef DB2_FN
        return a;
        // clang-format on
    }();
    return api;
}

namespace {
SQLCHAR* Text(const std::string& s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}
}  // namespace

void TDb2Client::Init() {
    if (FEnv) return;
    Api().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv);
    Api().SQLSetEnvAttr(FEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Api().SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FDbc);
}

TDb2Client::~TDb2Client() {
    if (!FEnv) return;
    Api().SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_ROLLBACK);
    Api().SQLDisconnect(FDbc);
    Api().SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
    Api().SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
}

SQLRETURN TDb2Client::Connect(const std::string& database, const std::string& user,
                              const std::string& password) {
    Init();
    SQLRETURN rc =
        Api().SQLConnect(FDbc, Text(database), SQL_NTS, Text(user), SQL_NTS, Text(password), SQL_NTS);
    FLast = Diag(SQL_HANDLE_DBC, FDbc);
    return rc;
}

void TDb2Client::CreateOnConnect() {
    Init();
    Api().SQLSetConnectAttr(FDbc, SQL_ATTR_CREATE_DATABASE, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0);
}

SQLRETURN TDb2Client::Create(const std::string& database, const std::string& user,
                             const std::string& password) {
    CreateOnConnect();
    return Connect(database, user, password);
}

SQLRETURN TDb2Client::DriverConnect(const std::string& connectionString) {
    Init();
    SQLCHAR out[512];
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = Api().SQLDriverConnect(FDbc, nullptr, Text(connectionString), SQL_NTS, out, sizeof out,
                                          &outLen, SQL_DRIVER_NOPROMPT);
    FLast = Diag(SQL_HANDLE_DBC, FDbc);
    return rc;
}

TDiagInfo TDb2Client::Diag(SQLSMALLINT type, SQLHANDLE handle) const {
    TDiagInfo d;
    SQLCHAR state[6] = {}, message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (Api().SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &len) == SQL_SUCCESS) {
        d.State = reinterpret_cast<char*>(state);
        d.Native = native;
        d.Message = reinterpret_cast<char*>(message);
    }
    return d;
}

SQLHSTMT TDb2Client::NewStmt() {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &stmt));
    return stmt;
}

SQLRETURN TDb2Client::Exec(const std::string& sql) {
    SQLHSTMT stmt = NewStmt();
    SQLRETURN rc = Api().SQLExecDirect(stmt, Text(sql), SQL_NTS);
    FLast = Diag(SQL_HANDLE_STMT, stmt);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rc;
}

void TDb2Client::Ok(const std::string& sql) {
    SQLRETURN rc = Exec(sql);
    EXPECT_TRUE(rc == SQL_SUCCESS || rc == SQL_NO_DATA) << sql << "\n" << FLast.Message;
}

std::string TDb2Client::ErrorState(const std::string& sql) {
    SQLRETURN rc = Exec(sql);
    EXPECT_EQ(SQL_ERROR, rc) << sql;
    return FLast.State;
}

std::vector<std::string> FetchAll(const TDb2Api& api, SQLHSTMT stmt) {
    std::vector<std::string> rows;
    SQLSMALLINT cols = 0;
    api.SQLNumResultCols(stmt, &cols);
    SQLRETURN rc;
    while ((rc = api.SQLFetch(stmt)) == SQL_SUCCESS) {
        std::string row;
        for (SQLSMALLINT i = 1; i <= cols; ++i) {
            char buf[8192];
            SQLLEN ind = 0;
            EXPECT_TRUE(SQL_SUCCEEDED(api.SQLGetData(stmt, i, SQL_C_CHAR, buf, sizeof buf, &ind)));
            row += (i > 1 ? "|" : "") + (ind == SQL_NULL_DATA ? std::string("NULL") : std::string(buf));
        }
        rows.push_back(row);
    }
    EXPECT_EQ(SQL_NO_DATA, rc);
    return rows;
}

std::vector<std::string> TDb2Client::Rows(const std::string& sql) {
    SQLHSTMT stmt = NewStmt();
    SQLRETURN rc = Api().SQLExecDirect(stmt, Text(sql), SQL_NTS);
    FLast = Diag(SQL_HANDLE_STMT, stmt);
    EXPECT_EQ(SQL_SUCCESS, rc) << sql << "\n" << FLast.Message;
    std::vector<std::string> rows = rc == SQL_SUCCESS ? FetchAll(Api(), stmt) : std::vector<std::string>{};
    Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}
