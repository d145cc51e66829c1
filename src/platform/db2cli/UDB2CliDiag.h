#pragma once
// Turning CLI diagnostic records into error messages: the driver's own text with its SQLSTATE.
#include <string>

#include "platform/db2cli/UDB2CliApi.h"
#include "platform/os/UErrors.h"

// A failed CLI call; the message is what users and logs see, the SQLSTATE is kept for callers that
// react to a particular state.
class EDB2CliError : public EError {
public:
    EDB2CliError(const std::string& message, std::string sqlState, long nativeError)
        : EError(message), FSqlState(std::move(sqlState)), FNativeError(nativeError) {}
    const std::string& SqlState() const { return FSqlState; }
    long NativeError() const { return FNativeError; }

private:
    std::string FSqlState;
    long FNativeError;
};

inline bool CliSucceeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The error for the diagnostic records of a handle: every record's message, each carrying its
// SQLSTATE, one per line. `call` names the failed function when the driver left no record.
EDB2CliError DiagError(const TDB2CliApi& api, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc,
                       const char* call);

// Throws DiagError unless `rc` is a success.
inline void CheckCli(const TDB2CliApi& api, SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                     const char* call) {
    if (!CliSucceeded(rc)) throw DiagError(api, handleType, handle, rc, call);
}

// One message with its SQLSTATE: the text as given when it already names the state, else the text
// followed by " SQLSTATE=" and the state.
std::string MessageWithSqlState(const std::string& message, const std::string& sqlState);
