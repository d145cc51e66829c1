#include "platform/db2cli/UDB2CliStatement.h"

#include <algorithm>
#include <memory>

#include "platform/db2cli/UDB2CliColumnArrays.h"
#include "platform/db2cli/UDB2CliDiag.h"
#include "platform/db2cli/UDB2CliDriver.h"
#include "platform/os/UUtf16.h"

namespace {

// DB2 CLI's statement attribute for array input (sqlcli1.h), not in the ODBC headers.
constexpr SQLINTEGER SqlAttrParamoptAtomic = 1260;
constexpr SQLULEN SqlAtomicNo = 0;

constexpr size_t ChunkSize = 32 * 1024;

// The database's name of a result column's type; empty when the driver gives none.
std::string TypeNameOf(const TDB2CliApi& api, SQLHANDLE stmt, SQLUSMALLINT column) {
    SQLCHAR name[129] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = api.SQLColAttribute(stmt, column, SQL_DESC_TYPE_NAME, name, sizeof name, &length, nullptr);
    return CliSucceeded(rc) ? reinterpret_cast<char*>(name) : "";
}

}  // namespace

TDB2CliColumn DescribeCliColumn(SQLSMALLINT sqlType, bool unicode) {
    using R = TDB2CliRead;
    using F = TFieldType;
    auto make = [](F type, R read) {
        TDB2CliColumn column;
        column.Desc.DataType = type;
        column.Read = read;
        return column;
    };
    switch (sqlType) {
        case SQL_SMALLINT:
        case SQL_TINYINT:
            return make(F::ftSmallint, R::Integer);
        case SQL_INTEGER:
            return make(F::ftInteger, R::Integer);
        case SQL_BIGINT:
            return make(F::ftLargeint, R::Integer);
        case SQL_BIT:
        case DB2CliDriver::SqlBoolean:
            return make(F::ftBoolean, R::Integer);
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return make(F::ftFloat, R::Double);
        case SQL_DECIMAL:
        case SQL_NUMERIC:
        case DB2CliDriver::SqlDecFloat:
            return make(F::ftFMTBcd, R::Decimal);
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return make(F::ftDate, R::Date);
        case SQL_TYPE_TIME:
        case SQL_TIME:
            return make(F::ftTime, R::Time);
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return make(F::ftDateTime, R::Timestamp);
        case SQL_BINARY:
            return make(F::ftBytes, R::Bytes);
        case SQL_VARBINARY:
            return make(F::ftVarBytes, R::Bytes);
        case SQL_LONGVARBINARY:
        case DB2CliDriver::SqlBlob:
            return make(F::ftBlob, R::Bytes);
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case DB2CliDriver::SqlGraphic:
        case DB2CliDriver::SqlVarGraphic:
            return make(F::ftWideString, R::WideText);
        case SQL_WLONGVARCHAR:
        case DB2CliDriver::SqlLongVarGraphic:
        case DB2CliDriver::SqlDbClob:
            return make(F::ftWideMemo, R::WideText);
        case SQL_LONGVARCHAR:
        case DB2CliDriver::SqlClob:
        case DB2CliDriver::SqlXml:
            return unicode ? make(F::ftWideMemo, R::WideText) : make(F::ftMemo, R::Text);
        default:
            return unicode ? make(F::ftWideString, R::WideText) : make(F::ftString, R::Text);
    }
}

// ---- TDB2CliCursor ----

TDB2CliCursor::TDB2CliCursor(std::shared_ptr<TDB2CliLink> link, SQLHANDLE stmt, SQLSMALLINT columnCount)
    : FLink(std::move(link)), FApi(*FLink->Api), FStmt(stmt), FChunk(ChunkSize) {
    const TDB2CliApi& api = FApi;
    std::vector<SQLULEN> sizes;
    for (SQLUSMALLINT i = 1; i <= columnCount; ++i) {
        std::vector<SQLCHAR> name(256);
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        auto describe = [&] {
            return api.SQLDescribeCol(stmt, i, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                      &nameLength, &sqlType, &size, &digits, &nullable);
        };
        SQLRETURN rc = describe();
        if (CliSucceeded(rc) && nameLength >= static_cast<SQLSMALLINT>(name.size())) {
            name.resize(static_cast<size_t>(nameLength) + 1);
            rc = describe();
        }
        CheckCli(api, rc, SQL_HANDLE_STMT, stmt, "SQLDescribeCol");
        TDB2CliColumn column = DescribeCliColumn(sqlType, FLink->UseUnicode);
        column.Desc.Name = reinterpret_cast<char*>(name.data());
        bool exact = column.Read == TDB2CliRead::Decimal;
        bool sized = column.Read == TDB2CliRead::Text || column.Read == TDB2CliRead::WideText ||
                     column.Read == TDB2CliRead::Bytes;
        if (sized && !IsLobType(column.Desc.DataType)) column.Desc.Size = static_cast<int>(size);
        if (exact) {
            column.Desc.Precision = static_cast<int>(size);
            column.Desc.Scale = digits;
        }
        column.Desc.Required = nullable == SQL_NO_NULLS;
        column.Desc.TypeName = TypeNameOf(api, stmt, i);
        FFields.push_back(std::move(column.Desc));
        FReads.push_back(column.Read);
        sizes.push_back(size);
    }
    FArrays = std::make_unique<TDB2CliColumnArrays>(FReads, sizes);
}

TDB2CliCursor::~TDB2CliCursor() {
    if (!FLink->Alive) return;
    FApi.SQLFreeStmt(FStmt, SQL_CLOSE);
    if (FBlocks) TDB2CliColumnArrays::Release(FApi, FStmt);
}

size_t TDB2CliCursor::FetchBlock(std::vector<TDalRow>& rows, size_t maxRows) {
    const TDB2CliApi& api = FApi;
    if (!FBlocks && !FDone && FArrays->Usable() && maxRows > 1) FBlocks = true;
    if (FBlocks) {
        // DB2's limit of an array.
        const size_t count = FDone ? 0 : FArrays->Fetch(api, FStmt, std::min<size_t>(maxRows, 32767));
        FDone = count == 0;
        for (size_t r = 0; r < count; ++r)
            for (size_t c = 0; c < FReads.size(); ++c) FArrays->Read(r, c, rows[r][c]);
        return count;
    }
    size_t count = 0;
    TDB2CliRunning running(*FLink, FStmt);
    while (count < maxRows && !FDone) {
        SQLRETURN rc = api.SQLFetch(FStmt);
        if (rc == SQL_NO_DATA) {
            FDone = true;
            break;
        }
        CheckCli(api, rc, SQL_HANDLE_STMT, FStmt, "SQLFetch");
        TDalRow& row = rows[count++];
        for (size_t c = 0; c < FReads.size(); ++c)
            ReadColumn(static_cast<SQLUSMALLINT>(c + 1), FReads[c], row[c]);
    }
    return count;
}

template <class T>
bool TDB2CliCursor::ReadFixed(SQLUSMALLINT column, SQLSMALLINT cType, T& out) {
    SQLLEN indicator = 0;
    CheckCli(FApi, FApi.SQLGetData(FStmt, column, cType, &out, sizeof(out), &indicator), SQL_HANDLE_STMT,
             FStmt, "SQLGetData");
    return indicator != SQL_NULL_DATA;
}

bool TDB2CliCursor::ReadLong(SQLUSMALLINT column, SQLSMALLINT cType, size_t terminator, std::string& out) {
    const TDB2CliApi& api = FApi;
    out.clear();
    const size_t room = FChunk.size() - terminator;
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = api.SQLGetData(FStmt, column, cType, FChunk.data(), static_cast<SQLLEN>(FChunk.size()),
                                      &indicator);
        if (rc == SQL_NO_DATA) return true;
        CheckCli(api, rc, SQL_HANDLE_STMT, FStmt, "SQLGetData");
        if (indicator == SQL_NULL_DATA) return false;
        bool truncated = indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(room);
        out.append(FChunk.data(), truncated ? room : static_cast<size_t>(indicator));
        if (!truncated) return true;
    }
}

void TDB2CliCursor::ReadColumn(SQLUSMALLINT column, TDB2CliRead read, TDalValue& value) {
    bool present = false;
    switch (read) {
        case TDB2CliRead::Integer: {
            SQLBIGINT v = 0;
            if ((present = ReadFixed(column, SQL_C_SBIGINT, v))) value.SetInteger(v);
            break;
        }
        case TDB2CliRead::Double: {
            double v = 0;
            if ((present = ReadFixed(column, SQL_C_DOUBLE, v))) value.SetDouble(v);
            break;
        }
        case TDB2CliRead::Date: {
            SQL_DATE_STRUCT d{};
            if ((present = ReadFixed(column, SQL_C_TYPE_DATE, d)))
                value.SetDateTime({d.year, d.month, d.day});
            break;
        }
        case TDB2CliRead::Time: {
            SQL_TIME_STRUCT t{};
            if ((present = ReadFixed(column, SQL_C_TYPE_TIME, t)))
                value.SetDateTime({0, 0, 0, t.hour, t.minute, t.second});
            break;
        }
        case TDB2CliRead::Timestamp: {
            SQL_TIMESTAMP_STRUCT t{};
            if ((present = ReadFixed(column, SQL_C_TYPE_TIMESTAMP, t)))
                value.SetDateTime(
                    {t.year, t.month, t.day, t.hour, t.minute, t.second, static_cast<int>(t.fraction)});
            break;
        }
        case TDB2CliRead::Decimal:
            if ((present = ReadLong(column, SQL_C_CHAR, 1, value.Data))) value.Kind = TDalValueKind::Decimal;
            break;
        case TDB2CliRead::Text:
            if ((present = ReadLong(column, SQL_C_CHAR, 1, value.Data))) value.Kind = TDalValueKind::Text;
            break;
        case TDB2CliRead::WideText:
            if ((present = ReadLong(column, SQL_C_WCHAR, sizeof(SQLWCHAR), FScratch))) {
                value.Kind = TDalValueKind::Text;
                value.Data = Utf16BytesToUtf8(FScratch);
            }
            break;
        case TDB2CliRead::Bytes:
            if ((present = ReadLong(column, SQL_C_BINARY, 0, value.Data))) value.Kind = TDalValueKind::Bytes;
            break;
    }
    if (!present) value.SetNull();
}

// ---- TDB2CliStatement ----

TDB2CliStatement::TDB2CliStatement(std::shared_ptr<TDB2CliLink> link, TDB2CliHandle stmt)
    : FLink(std::move(link)), FApi(*FLink->Api), FStmt(std::move(stmt)) {}

TDB2CliStatement::~TDB2CliStatement() {
    if (!FLink->Alive) FStmt.Release();
}

void TDB2CliStatement::CheckAlive() const {
    if (!FLink->Alive) throw EUniError("Connection is not opened");
}

void TDB2CliStatement::Prepare(const std::string& sql) {
    CheckAlive();
    const TDB2CliApi& api = FApi;
    // Old bindings point into buffers that are about to go.
    api.SQLFreeStmt(FStmt.Get(), SQL_RESET_PARAMS);
    FParams.clear();
    FPrepared = false;
    CheckCli(api,
             api.SQLPrepare(FStmt.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
             SQL_HANDLE_STMT, FStmt.Get(), "SQLPrepare");
    CheckCli(api, api.SQLNumResultCols(FStmt.Get(), &FColumnCount), SQL_HANDLE_STMT, FStmt.Get(),
             "SQLNumResultCols");
    FPrepared = true;
}

void TDB2CliStatement::Bind(SQLUSMALLINT marker, const TDalParam& param, TDB2CliParamBuffer& buffer) {
    TDB2CliBindShape shape = buffer.Load(param);
    if (buffer.IsBoundAs(shape)) return;
    CheckCli(FApi,
             FApi.SQLBindParameter(FStmt.Get(), marker, SQL_PARAM_INPUT, shape.CType, shape.SqlType,
                                   shape.ColumnSize, shape.Digits, shape.Data, shape.BufferLength,
                                   &buffer.Indicator),
             SQL_HANDLE_STMT, FStmt.Get(), "SQLBindParameter");
    buffer.SetBound(shape);
}

std::unique_ptr<TDalCursor> TDB2CliStatement::Execute(const std::vector<const TDalParam*>& params) {
    CheckAlive();
    if (!FPrepared) throw EUniError("Statement is not prepared");
    const TDB2CliApi& api = FApi;
    // Buffers are bound by address, so they are created once per prepared text.
    if (FParams.size() != params.size()) {
        api.SQLFreeStmt(FStmt.Get(), SQL_RESET_PARAMS);
        FParams = std::vector<TDB2CliParamBuffer>(params.size());
    }
    for (size_t i = 0; i < params.size(); ++i) Bind(static_cast<SQLUSMALLINT>(i + 1), *params[i], FParams[i]);
    SQLRETURN rc = SQL_SUCCESS;
    {
        TDB2CliRunning running(*FLink, FStmt.Get());
        rc = api.SQLExecute(FStmt.Get());
    }
    // A searched UPDATE or DELETE that matched no row answers SQL_NO_DATA: 0 rows, not an error.
    FNoData = rc == SQL_NO_DATA;
    if (!FNoData) CheckCli(api, rc, SQL_HANDLE_STMT, FStmt.Get(), "SQLExecute");
    if (FColumnCount == 0) return nullptr;
    return std::make_unique<TDB2CliCursor>(FLink, FStmt.Get(), FColumnCount);
}

int64_t TDB2CliStatement::RowsAffected() const {
    if (FNoData) return 0;
    if (FColumnCount > 0 || !FLink->Alive) return -1;
    SQLLEN rows = -1;
    if (!CliSucceeded(FApi.SQLRowCount(FStmt.Get(), &rows))) return -1;
    return rows;
}

std::vector<std::optional<EUniError>> TDB2CliStatement::ExecuteSets(
    const std::vector<std::vector<const TDalParam*>>& sets) {
    CheckAlive();
    if (!FPrepared) throw EUniError("Statement is not prepared");
    if (sets.size() < 2 || FColumnCount > 0) return TDalStatement::ExecuteSets(sets);
    FArrays.resize(sets.front().size());
    for (size_t m = 0; m < FArrays.size(); ++m)
        if (!FArrays[m].Load(sets, m)) return TDalStatement::ExecuteSets(sets);
    const TDB2CliApi& api = FApi;
    SQLHANDLE stmt = FStmt.Get();
    // The single-row buffers are bound no more; after the array the statement takes one set again.
    api.SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    FParams.clear();
    struct TOneSetAgain {
        const TDB2CliApi& Api;
        SQLHANDLE Stmt;
        const TDB2CliLink& Link;
        ~TOneSetAgain() {
            if (!Link.Alive) return;
            Api.SQLSetStmtAttr(Stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
            Api.SQLSetStmtAttr(Stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
            Api.SQLFreeStmt(Stmt, SQL_RESET_PARAMS);
        }
    } oneSetAgain{api, stmt, *FLink};
    for (size_t m = 0; m < FArrays.size(); ++m) {
        const TDB2CliBindShape& shape = FArrays[m].Shape();
        CheckCli(api,
                 api.SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(m + 1), SQL_PARAM_INPUT, shape.CType,
                                      shape.SqlType, shape.ColumnSize, shape.Digits, shape.Data,
                                      shape.BufferLength, FArrays[m].Indicators()),
                 SQL_HANDLE_STMT, stmt, "SQLBindParameter");
    }
    std::vector<SQLUSMALLINT> status(sets.size(), SQL_PARAM_UNUSED);
    // DB2 runs an array as one atomic unit unless told otherwise; one refused row must not take the
    // others with it.
    CheckCli(api,
             api.SQLSetStmtAttr(stmt, SqlAttrParamoptAtomic, reinterpret_cast<SQLPOINTER>(SqlAtomicNo), 0),
             SQL_HANDLE_STMT, stmt, "SQLSetStmtAttr");
    CheckCli(api,
             api.SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(sets.size()), 0),
             SQL_HANDLE_STMT, stmt, "SQLSetStmtAttr");
    CheckCli(api, api.SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0), SQL_HANDLE_STMT,
             stmt, "SQLSetStmtAttr");
    SQLRETURN rc = api.SQLExecute(stmt);
    FNoData = rc == SQL_NO_DATA;
    auto errors = SetErrors(rc, status);
    FSetsRowsAffected = RowsAffected();  // the sum over the sets: DB2 gives no count per set
    return errors;
}

std::vector<std::optional<EUniError>> TDB2CliStatement::SetErrors(SQLRETURN rc,
                                                                  const std::vector<SQLUSMALLINT>& status) {
    std::vector<std::optional<EUniError>> errors(status.size());
    if (rc == SQL_SUCCESS || rc == SQL_NO_DATA) return errors;
    if (rc != SQL_SUCCESS_WITH_INFO && rc != SQL_ERROR)
        throw DiagError(FApi, SQL_HANDLE_STMT, FStmt.Get(), rc, "SQLExecute");
    const std::vector<TDB2CliDiagRecord> records = DiagRecords(FApi, SQL_HANDLE_STMT, FStmt.Get());
    // A set left untried, or a failure of no set, is the failure of the whole array.
    const bool untried = std::find(status.begin(), status.end(), SQL_PARAM_UNUSED) != status.end();
    const bool setFailed = std::find(status.begin(), status.end(), SQL_PARAM_ERROR) != status.end();
    if (untried || (rc == SQL_ERROR && !setFailed)) throw RecordsError(records);
    std::vector<std::vector<TDB2CliDiagRecord>> bySet(status.size());
    for (const TDB2CliDiagRecord& r : records)
        if (r.Row >= 1 && static_cast<size_t>(r.Row) <= status.size()) bySet[r.Row - 1].push_back(r);
    for (size_t i = 0; i < status.size(); ++i) {
        if (status[i] != SQL_PARAM_ERROR) continue;
        errors[i] = bySet[i].empty() ? EUniError("SQLExecute refused parameter set " + std::to_string(i + 1) +
                                                 " without a diagnostic record.")
                                     : RecordsError(bySet[i]);
    }
    return errors;
}
