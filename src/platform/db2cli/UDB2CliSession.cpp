#include "platform/db2cli/UDB2CliSession.h"

#include <optional>
#include <vector>

#include "platform/dal/UUniConnection.h"
#include "platform/db2cli/UDB2CliDiag.h"
#include "platform/db2cli/UDB2CliDriver.h"
#include "platform/db2cli/UDB2CliStatement.h"
#include "platform/os/UTextUtil.h"

namespace {

std::string ConnectionValue(const std::string& value) {
    if (value.find_first_of(";{}") == std::string::npos && Trim(value) == value) return value;
    std::string braced = "{";
    braced += ReplaceAll(value, "}", "}}");
    braced += '}';
    return braced;
}

// Drivers may echo what they were given; a password must not reach a message.
std::string WithoutPassword(std::string message, const std::string& password) {
    return password.empty() ? message : ReplaceAll(std::move(message), password, "***");
}

SQLCHAR* Chars(const std::string& s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

// "LockTimeout": seconds from 0 to 32767, or -1 to wait as long as a lock is held.
std::optional<int> LockTimeoutOption(const TUniConnection& connection) {
    auto option = connection.SpecificOptions.find("LockTimeout");
    if (option == connection.SpecificOptions.end()) return std::nullopt;
    const int seconds = StrToIntDef(option->second, -2);
    if (seconds < -1 || seconds > 32767)
        throw EUniError("LockTimeout " + option->second + " is not a number of seconds from -1 to 32767.");
    return seconds;
}

}  // namespace

std::string DB2ConnectionString(const std::string& database, const std::string& host, int port,
                                const std::string& user, const std::string& password) {
    using namespace DB2CliDriver;
    std::string text = std::string(DatabaseKeyword) + "=" + ConnectionValue(database) + ";" + HostKeyword +
                       "=" + ConnectionValue(host) + ";";
    if (port > 0) text += std::string(PortKeyword) + "=" + std::to_string(port) + ";";
    text += std::string(ProtocolKeyword) + "=" + ProtocolValue + ";";
    text += std::string(UserKeyword) + "=" + ConnectionValue(user) + ";";
    text += std::string(PasswordKeyword) + "=" + ConnectionValue(password) + ";";
    return text;
}

TDB2CliSession::TDB2CliSession(std::shared_ptr<const TDB2CliLibrary> library,
                               const TUniConnection& connection)
    : FLibrary(std::move(library)) {
    const TDB2CliApi& api = Api();
    SQLHANDLE env = SQL_NULL_HANDLE;
    if (!CliSucceeded(api.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw EUniError("Can not allocate a CLI environment with the DB2 CLI library " + FLibrary->Path() +
                        ".");
    FEnv = TDB2CliHandle(&api, SQL_HANDLE_ENV, env);
    CheckCli(api,
             api.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
             SQL_HANDLE_ENV, env, "SQLSetEnvAttr");
    SQLHANDLE dbc = SQL_NULL_HANDLE;
    CheckCli(api, api.SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, "SQLAllocHandle");
    FDbc = TDB2CliHandle(&api, SQL_HANDLE_DBC, dbc);
    auto unicode = connection.SpecificOptions.find("UseUnicode");
    FLink = std::make_shared<TDB2CliLink>();
    FLink->Api = &api;
    FLink->UseUnicode = unicode != connection.SpecificOptions.end() && StrToBoolDef(unicode->second, false);
    Connect(connection);
}

void TDB2CliSession::Connect(const TUniConnection& connection) {
    const TDB2CliApi& api = Api();
    const std::optional<int> lockTimeout = LockTimeoutOption(connection);
    auto create = connection.SpecificOptions.find("CreateDatabase");
    if (create != connection.SpecificOptions.end() && StrToBoolDef(create->second, false))
        CheckCli(api,
                 api.SQLSetConnectAttr(FDbc.Get(), DB2CliDriver::CreateDatabaseAttribute,
                                       reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0),
                 SQL_HANDLE_DBC, FDbc.Get(), "SQLSetConnectAttr");
    SQLRETURN rc;
    std::string host = Trim(connection.Server);
    if (!host.empty()) {
        std::string text = DB2ConnectionString(connection.Database, host, connection.Port,
                                               connection.Username, connection.Password);
        rc = api.SQLDriverConnect(FDbc.Get(), nullptr, Chars(text), SQL_NTS, nullptr, 0, nullptr,
                                  SQL_DRIVER_NOPROMPT);
        std::fill(text.begin(), text.end(), '\0');
    } else {
        rc = api.SQLConnect(FDbc.Get(), Chars(connection.Database), SQL_NTS, Chars(connection.Username),
                            SQL_NTS, Chars(connection.Password), SQL_NTS);
    }
    if (!CliSucceeded(rc)) {
        EUniError error =
            DiagError(api, SQL_HANDLE_DBC, FDbc.Get(), rc, host.empty() ? "SQLConnect" : "SQLDriverConnect");
        throw EUniError(WithoutPassword(error.what(), connection.Password), error.ErrorCode, error.SqlState);
    }
    FConnected = true;
    if (!lockTimeout) return;
    try {
        SetLockTimeout(*lockTimeout);
    } catch (...) {
        api.SQLDisconnect(FDbc.Get());
        FConnected = false;
        throw;
    }
}

void TDB2CliSession::SetLockTimeout(int seconds) {
    const std::string sql = "SET CURRENT LOCK TIMEOUT " + std::to_string(seconds);
    TDB2CliHandle statement = AllocStatement();
    CheckCli(Api(), Api().SQLExecDirect(statement.Get(), Chars(sql), SQL_NTS), SQL_HANDLE_STMT,
             statement.Get(), "SQLExecDirect");
}

TDB2CliSession::~TDB2CliSession() {
    const TDB2CliApi& api = Api();
    if (!FConnected) return;
    FLink->Alive = false;
    if (!FAutoCommit) api.SQLEndTran(SQL_HANDLE_DBC, FDbc.Get(), SQL_ROLLBACK);
    api.SQLDisconnect(FDbc.Get());
}

std::string TDB2CliSession::ServerVersion() {
    std::vector<char> text(256);
    SQLSMALLINT length = 0;
    CheckCli(Api(),
             Api().SQLGetInfo(FDbc.Get(), SQL_DBMS_VER, text.data(), static_cast<SQLSMALLINT>(text.size()),
                              &length),
             SQL_HANDLE_DBC, FDbc.Get(), "SQLGetInfo");
    return text.data();
}

TDB2CliHandle TDB2CliSession::AllocStatement() {
    SQLHANDLE stmt = SQL_NULL_HANDLE;
    CheckCli(Api(), Api().SQLAllocHandle(SQL_HANDLE_STMT, FDbc.Get(), &stmt), SQL_HANDLE_DBC, FDbc.Get(),
             "SQLAllocHandle");
    return TDB2CliHandle(&Api(), SQL_HANDLE_STMT, stmt);
}

std::unique_ptr<TDalStatement> TDB2CliSession::CreateStatement() {
    return std::make_unique<TDB2CliStatement>(FLink, AllocStatement());
}

void TDB2CliSession::SetAutoCommit(bool on) {
    SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    CheckCli(Api(),
             Api().SQLSetConnectAttr(FDbc.Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0),
             SQL_HANDLE_DBC, FDbc.Get(), "SQLSetConnectAttr");
    FAutoCommit = on;
}

void TDB2CliSession::EndTransaction(SQLSMALLINT completion, const char* call) {
    CheckCli(Api(), Api().SQLEndTran(SQL_HANDLE_DBC, FDbc.Get(), completion), SQL_HANDLE_DBC, FDbc.Get(),
             call);
    if (!FAutoCommit) SetAutoCommit(true);
}

void TDB2CliSession::StartTransaction() {
    if (FAutoCommit) SetAutoCommit(false);
}

void TDB2CliSession::Commit() {
    EndTransaction(SQL_COMMIT, "SQLEndTran");
}

void TDB2CliSession::Rollback() {
    EndTransaction(SQL_ROLLBACK, "SQLEndTran");
}

bool TDB2CliSession::Cancel() {
    std::lock_guard lock(FLink->RunningLock);
    if (FLink->Running != SQL_NULL_HANDLE) Api().SQLCancel(FLink->Running);
    return true;
}
