#include "platform/db2cli/UDB2CliDiag.h"

#include <vector>

#include "platform/db2cli/UDB2CliDriver.h"

std::string MessageWithSqlState(const std::string& message, const std::string& sqlState) {
    if (sqlState.empty() || message.find(sqlState) != std::string::npos) return message;
    return message + DB2CliDriver::SqlStateSuffix + sqlState;
}

EUniError DiagError(const TDB2CliApi& api, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc,
                    const char* call) {
    std::string text, firstState;
    long firstNative = 0;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::vector<SQLCHAR> message(1024);
        SQLRETURN got = api.SQLGetDiagRec(handleType, handle, record, state, &native, message.data(),
                                          static_cast<SQLSMALLINT>(message.size()), &length);
        if (got == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.resize(static_cast<size_t>(length) + 1);
            got = api.SQLGetDiagRec(handleType, handle, record, state, &native, message.data(),
                                    static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!CliSucceeded(got)) break;
        std::string sqlState(reinterpret_cast<char*>(state));
        std::string line = MessageWithSqlState(reinterpret_cast<char*>(message.data()), sqlState);
        if (record == 1) {
            firstState = sqlState;
            firstNative = native;
        } else {
            text += "\n";
        }
        text += line;
    }
    if (text.empty())
        text = std::string(call) + " failed with return code " + std::to_string(rc) +
               " and no diagnostic record.";
    return EUniError(text, static_cast<int>(firstNative), firstState);
}
