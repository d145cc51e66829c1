/*
 * Wraps the engine's CLI handles. One environment and connection handle pair lasts as long as the
 * processor, statement handles are scoped by TClpStatement, and helpers describe result columns
 * and read column values as text. Connect first resets any earlier connection, committing its
 * work, and applies the processor's autocommit choice after each successful connect. Passwords
 * come from the environment before any prompt at the terminal.
 */
#include "UClpConnection.h"

#include <iostream>

#include "platform/os/UPasswordPrompt.h"

void TClpStatement::BindText(SQLUSMALLINT number, const std::optional<std::string>& value,
                             SQLLEN& indicator) {
    // The indicator holds the byte length, or SQL_NULL_DATA for NULL. A NULL still passes a column
    // size of 1, with no buffer.
    indicator = value ? static_cast<SQLLEN>(value->size()) : SQL_NULL_DATA;
    SQLBindParameter(FHandle, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, value ? value->size() : 1, 0,
                     value ? const_cast<char*>(value->data()) : nullptr, 0, &indicator);
}

std::vector<TClpResultColumn> ResultColumns(SQLHSTMT stmt) {
    SQLSMALLINT count = 0;
    SQLNumResultCols(stmt, &count);
    std::vector<TClpResultColumn> columns;
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        SQLCHAR name[256];
        SQLSMALLINT nameLength, type, digits, nullable;
        SQLULEN size;
        SQLDescribeCol(stmt, i, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
        // The name is copied into a std::string while the local buffer is still in scope.
        columns.push_back({reinterpret_cast<char*>(name), type, size, digits});
    }
    return columns;
}

bool ColumnText(SQLHSTMT stmt, SQLUSMALLINT column, std::optional<std::string>& value) {
    // Starting from an empty string keeps a zero-length value apart from NULL.
    value = std::string();
    char buffer[4096];
    SQLLEN indicator = 0;
    SQLRETURN rc;
    // Long values come in pieces: each call fills the buffer with at most 4095 characters and a
    // terminator, and SQL_SUCCESS_WITH_INFO means more remain, so the loop appends and calls
    // again. SQL_SUCCESS ends it after the last piece, and SQL_NO_DATA ends it when nothing is
    // left.
    while ((rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator)) != SQL_NO_DATA) {
        if (rc == SQL_ERROR) return false;
        if (indicator == SQL_NULL_DATA) {
            value.reset();
            return true;
        }
        *value += buffer;
        if (rc == SQL_SUCCESS) break;
    }
    return true;
}

TClpConnection::TClpConnection(bool autoCommit) : FAutoCommit(autoCommit) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv);
    SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FDbc);
}

TClpConnection::~TClpConnection() {
    Reset();
    SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
    SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
}

bool TClpConnection::Connect(const std::string& database, const std::string& user,
                             const std::string& password, bool create) {
    Reset();
    SQLSetConnectAttr(FDbc, SQL_ATTR_CREATE_DATABASE,
                      reinterpret_cast<SQLPOINTER>(create ? SQL_TRUE : SQL_FALSE), 0);
    // SQLConnect takes non-const SQLCHAR pointers, so the arguments are copied into local strings
    // whose data can be passed.
    std::string d = database, u = user, p = password;
    SQLRETURN rc =
        SQLConnect(FDbc, reinterpret_cast<SQLCHAR*>(d.data()), SQL_NTS, reinterpret_cast<SQLCHAR*>(u.data()),
                   SQL_NTS, reinterpret_cast<SQLCHAR*>(p.data()), SQL_NTS);
    // Only SQL_ERROR counts as failure; SQL_SUCCESS_WITH_INFO still leaves a connection.
    FConnected = rc != SQL_ERROR;
    if (!FConnected) return false;
    // The processor's autocommit choice is applied to each new connection. Import later restores
    // it from FAutoCommit after its own unit of work.
    SetAutoCommit(FAutoCommit);
    return true;
}

void TClpConnection::Reset(SQLSMALLINT completion) {
    // Returning early when not connected lets the destructor and Connect call this whether or not
    // a connection is open.
    if (!FConnected) return;
    SQLEndTran(SQL_HANDLE_DBC, FDbc, completion);
    SQLDisconnect(FDbc);
    FConnected = false;
}

void TClpConnection::SetAutoCommit(bool on) {
    SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
}

std::string TClpConnection::Info(SQLUSMALLINT type) const {
    char text[256] = {};
    SQLSMALLINT length = 0;
    SQLGetInfo(FDbc, type, text, sizeof text, &length);
    return text;
}

std::string LogonPassword(const std::string& user) {
    // An environment password is used even when no user is named. With neither, the logon gets an
    // empty password and no prompt.
    if (std::optional<std::string> password = EnvironmentPassword()) return *password;
    return user.empty() ? "" : PromptPassword("Enter current password for " + user + ": ");
}

std::string NewDatabasePassword() {
    if (std::optional<std::string> password = EnvironmentPassword()) return *password;
    std::string password = PromptPassword("Password: ");
    // An empty first answer skips the repeat prompt and is returned as is, the same empty result
    // that a mismatch gives.
    if (!password.empty() && PromptPassword("Repeat password: ") != password) {
        std::cerr << "The two passwords differ.\n";
        return "";
    }
    return password;
}
