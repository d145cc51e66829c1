#include "platform/db2cli/UDB2CliDiag.h"

#include <vector>

#include "platform/db2cli/UDB2CliDriver.h"

std::string MessageWithSqlState(const std::string& message, const std::string& sqlState) {
    if (sqlState.empty() || message.find(sqlState) != std::string::npos) return message;
    return message + DB2CliDriver::SqlStateSuffix + sqlState;
}

std::vector<TDB2CliDiagRecord> DiagRecords(const TDB2CliApi& api, SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<TDB2CliDiagRecord> records;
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
        TDB2CliDiagRecord r;
        r.State = reinterpret_cast<char*>(state);
        r.Native = native;
        r.Message = MessageWithSqlState(reinterpret_cast<char*>(message.data()), r.State);
        if (handleType == SQL_HANDLE_STMT)
            api.SQLGetDiagField(handleType, handle, record, SQL_DIAG_ROW_NUMBER, &r.Row, 0, nullptr);
        records.push_back(std::move(r));
    }
    return records;
}

EUniError RecordsError(const std::vector<TDB2CliDiagRecord>& records) {
    std::string text;
    for (const TDB2CliDiagRecord& r : records) text += (text.empty() ? "" : "\n") + r.Message;
    return EUniError(text, records.empty() ? 0 : static_cast<int>(records[0].Native),
                     records.empty() ? "" : records[0].State);
}

EUniError DiagError(const TDB2CliApi& api, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc,
                    const char* call) {
    std::vector<TDB2CliDiagRecord> records = DiagRecords(api, handleType, handle);
    if (records.empty())
        return EUniError(std::string(call) + " failed with return code " + std::to_string(rc) +
                         " and no diagnostic record.");
    return RecordsError(records);
}
