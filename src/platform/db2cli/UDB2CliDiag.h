#pragma once
// Turning CLI diagnostic records into errors: the driver's own message text with its SQLSTATE.
#include <string>
#include <vector>

#include "platform/dal/UDalTypes.h"
#include "platform/db2cli/UDB2CliApi.h"

inline bool CliSucceeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// One diagnostic record; Row is the parameter set (from 1) it is about, or SQL_NO_ROW_NUMBER.
struct TDB2CliDiagRecord {
    std::string State;
    long Native = 0;
    std::string Message;  // carrying its SQLSTATE (MessageWithSqlState)
    SQLLEN Row = SQL_NO_ROW_NUMBER;
};

// Every diagnostic record of a handle, in order.
std::vector<TDB2CliDiagRecord> DiagRecords(const TDB2CliApi& api, SQLSMALLINT handleType, SQLHANDLE handle);

// The error for diagnostic records: their messages one per line; ErrorCode and SqlState are those of
// the first.
EUniError RecordsError(const std::vector<TDB2CliDiagRecord>& records);

// The error for the diagnostic records of a handle: every record's message, each carrying its
// SQLSTATE, one per line; ErrorCode and SqlState are those of the first record. `call` names the
// failed function when the driver left no record.
EUniError DiagError(const TDB2CliApi& api, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc,
                    const char* call);

// Throws DiagError unless `rc` is a success.
inline void CheckCli(const TDB2CliApi& api, SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                     const char* call) {
    if (!CliSucceeded(rc)) throw DiagError(api, handleType, handle, rc, call);
}

// One message with its SQLSTATE: the text as given when it already names the state, else the text
// followed by " SQLSTATE=" and the state.
std::string MessageWithSqlState(const std::string& message, const std::string& sqlState);
