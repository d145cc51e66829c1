#include "platform/db2cli/UDB2CliStatement.h"

#include <algorithm>

#include "platform/db2cli/UDB2CliDiag.h"
#include "platform/db2cli/UDB2CliDriver.h"
#include "platform/db2cli/UDB2CliUtf16.h"

namespace {

constexpr size_t ChunkSize = 32 * 1024;

bool IsIntegerType(TFieldType t) {
    switch (t) {
        case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord:
        case TFieldType::ftAutoInc: case TFieldType::ftLargeint: case TFieldType::ftLongWord:
        case TFieldType::ftShortint: case TFieldType::ftByte: case TFieldType::ftBoolean:
            return true;
        default:
            return false;
    }
}

bool IsFloatType(TFieldType t) {
    return t == TFieldType::ftFloat || t == TFieldType::ftSingle || t == TFieldType::ftExtended;
}

bool IsDecimalType(TFieldType t) {
    return t == TFieldType::ftBCD || t == TFieldType::ftFMTBcd || t == TFieldType::ftCurrency;
}

bool IsBlobType(TFieldType t) {
    return t == TFieldType::ftBlob || t == TFieldType::ftGraphic || t == TFieldType::ftOraBlob;
}

bool IsWideType(TFieldType t) { return t == TFieldType::ftWideString || t == TFieldType::ftWideMemo; }

// Precision and scale of a plain decimal text ("-12.50" is 4,2); false for anything else.
bool DecimalShape(const std::string& text, SQLULEN& precision, SQLSMALLINT& scale) {
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    size_t whole = 0, fraction = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            ++(point ? fraction : whole);
        } else {
            return false;
        }
    }
    if (whole + fraction == 0) return false;
    precision = whole + fraction;
    scale = static_cast<SQLSMALLINT>(fraction);
    return true;
}

// SQL type of a text value: numbers as the column's kind, so the driver converts and range-checks
// them; dates stay text because statements convert them with a format of their own.
SQLSMALLINT TextSqlType(TFieldType t, const std::string& text, SQLULEN& size, SQLSMALLINT& digits) {
    if (IsIntegerType(t)) return SQL_BIGINT;
    if (IsFloatType(t)) return SQL_DOUBLE;
    if (IsDecimalType(t) && DecimalShape(text, size, digits)) return SQL_DECIMAL;
    size = std::max<SQLULEN>(1, text.size());
    digits = 0;
    return IsTextLobType(t) || text.size() > DB2CliDriver::MaxVarLength ? DB2CliDriver::SqlClob : SQL_VARCHAR;
}

SQLSMALLINT NullSqlType(TFieldType t, SQLULEN& size) {
    size = 1;
    if (IsIntegerType(t)) return SQL_BIGINT;
    if (IsFloatType(t)) return SQL_DOUBLE;
    if (IsDecimalType(t)) {
        size = 31;
        return SQL_DECIMAL;
    }
    if (IsBlobType(t)) return DB2CliDriver::SqlBlob;
    if (t == TFieldType::ftBytes || t == TFieldType::ftVarBytes) return SQL_VARBINARY;
    if (IsTextLobType(t)) return DB2CliDriver::SqlClob;
    return SQL_VARCHAR;
}

bool IsVaryingSqlType(SQLSMALLINT t) {
    return t == SQL_VARCHAR || t == SQL_VARBINARY || t == DB2CliDriver::SqlClob || t == DB2CliDriver::SqlBlob;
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
        case SQL_SMALLINT: case SQL_TINYINT: return make(F::ftSmallint, R::Integer);
        case SQL_INTEGER: return make(F::ftInteger, R::Integer);
        case SQL_BIGINT: return make(F::ftLargeint, R::Integer);
        case SQL_BIT: case DB2CliDriver::SqlBoolean: return make(F::ftBoolean, R::Integer);
        case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return make(F::ftFloat, R::Double);
        case SQL_DECIMAL: case SQL_NUMERIC: case DB2CliDriver::SqlDecFloat: return make(F::ftFMTBcd, R::Decimal);
        case SQL_TYPE_DATE: case SQL_DATE: return make(F::ftDate, R::Date);
        case SQL_TYPE_TIME: case SQL_TIME: return make(F::ftTime, R::Time);
        case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return make(F::ftDateTime, R::Timestamp);
        case SQL_BINARY: return make(F::ftBytes, R::Bytes);
        case SQL_VARBINARY: return make(F::ftVarBytes, R::Bytes);
        case SQL_LONGVARBINARY: case DB2CliDriver::SqlBlob: return make(F::ftBlob, R::Bytes);
        case SQL_WCHAR: case SQL_WVARCHAR: case DB2CliDriver::SqlGraphic: case DB2CliDriver::SqlVarGraphic:
            return make(F::ftWideString, R::WideText);
        case SQL_WLONGVARCHAR: case DB2CliDriver::SqlLongVarGraphic: case DB2CliDriver::SqlDbClob:
            return make(F::ftWideMemo, R::WideText);
        case SQL_LONGVARCHAR: case DB2CliDriver::SqlClob: case DB2CliDriver::SqlXml:
            return unicode ? make(F::ftWideMemo, R::WideText) : make(F::ftMemo, R::Text);
        default:
            return unicode ? make(F::ftWideString, R::WideText) : make(F::ftString, R::Text);
    }
}

// ---- TDB2CliCursor ----

TDB2CliCursor::TDB2CliCursor(std::shared_ptr<TDB2CliLink> link, SQLHANDLE stmt, SQLSMALLINT columnCount)
    : FLink(std::move(link)), FApi(*FLink->Api), FStmt(stmt), FChunk(ChunkSize) {
    const TDB2CliApi& api = FApi;
    for (SQLUSMALLINT i = 1; i <= columnCount; ++i) {
        std::vector<SQLCHAR> name(256);
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        auto describe = [&] {
            return api.SQLDescribeCol(stmt, i, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
                                      &sqlType, &size, &digits, &nullable);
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
        FFields.push_back(std::move(column.Desc));
        FReads.push_back(column.Read);
    }
}

TDB2CliCursor::~TDB2CliCursor() {
    if (FLink->Alive) FApi.SQLFreeStmt(FStmt, SQL_CLOSE);
}

size_t TDB2CliCursor::FetchBlock(std::vector<TDalRow>& rows, size_t maxRows) {
    const TDB2CliApi& api = FApi;
    size_t count = 0;
    while (count < maxRows && !FDone) {
        SQLRETURN rc = api.SQLFetch(FStmt);
        if (rc == SQL_NO_DATA) {
            FDone = true;
            break;
        }
        CheckCli(api, rc, SQL_HANDLE_STMT, FStmt, "SQLFetch");
        TDalRow& row = rows[count++];
        for (size_t c = 0; c < FReads.size(); ++c) ReadColumn(static_cast<SQLUSMALLINT>(c + 1), FReads[c], row[c]);
    }
    return count;
}

template <class T>
bool TDB2CliCursor::ReadFixed(SQLUSMALLINT column, SQLSMALLINT cType, T& out) {
    SQLLEN indicator = 0;
    CheckCli(FApi, FApi.SQLGetData(FStmt, column, cType, &out, sizeof(out), &indicator),
             SQL_HANDLE_STMT, FStmt, "SQLGetData");
    return indicator != SQL_NULL_DATA;
}

bool TDB2CliCursor::ReadLong(SQLUSMALLINT column, SQLSMALLINT cType, size_t terminator, std::string& out) {
    const TDB2CliApi& api = FApi;
    out.clear();
    const size_t room = FChunk.size() - terminator;
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = api.SQLGetData(FStmt, column, cType, FChunk.data(), static_cast<SQLLEN>(FChunk.size()), &indicator);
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
            if ((present = ReadFixed(column, SQL_C_TYPE_DATE, d))) value.SetDateTime({d.year, d.month, d.day});
            break;
        }
        case TDB2CliRead::Time: {
            SQL_TIME_STRUCT t{};
            if ((present = ReadFixed(column, SQL_C_TYPE_TIME, t))) value.SetDateTime({0, 0, 0, t.hour, t.minute, t.second});
            break;
        }
        case TDB2CliRead::Timestamp: {
            SQL_TIMESTAMP_STRUCT t{};
            if ((present = ReadFixed(column, SQL_C_TYPE_TIMESTAMP, t)))
                value.SetDateTime({t.year, t.month, t.day, t.hour, t.minute, t.second, static_cast<int>(t.fraction)});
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
    CheckCli(api, api.SQLPrepare(FStmt.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
             SQL_HANDLE_STMT, FStmt.Get(), "SQLPrepare");
    CheckCli(api, api.SQLNumResultCols(FStmt.Get(), &FColumnCount), SQL_HANDLE_STMT, FStmt.Get(), "SQLNumResultCols");
    FPrepared = true;
}

void TDB2CliStatement::Bind(SQLUSMALLINT marker, const TDalParam& param, TDB2CliParamBuffer& b) {
    const TDalValue& v = param.Value;
    const TFieldType t = param.DataType;
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
    SQLULEN size = 0;
    SQLPOINTER data = nullptr;
    SQLLEN length = 0;
    switch (v.Kind) {
        case TDalValueKind::Null:
            cType = IsBlobType(t) || t == TFieldType::ftBytes || t == TFieldType::ftVarBytes ? SQL_C_BINARY : SQL_C_CHAR;
            sqlType = NullSqlType(t, size);
            data = b.Bytes.data();
            break;
        case TDalValueKind::Integer:
            b.Int = v.Int;
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            data = &b.Int;
            break;
        case TDalValueKind::Double:
            b.Dbl = v.Dbl;
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            data = &b.Dbl;
            break;
        case TDalValueKind::DateTime: {
            const TDalDateTime& d = v.DateTime;
            if (t == TFieldType::ftDate) {
                b.Date = {static_cast<SQLSMALLINT>(d.Year), static_cast<SQLUSMALLINT>(d.Month), static_cast<SQLUSMALLINT>(d.Day)};
                cType = SQL_C_TYPE_DATE, sqlType = SQL_TYPE_DATE, size = 10, data = &b.Date;
            } else if (t == TFieldType::ftTime) {
                b.Time = {static_cast<SQLUSMALLINT>(d.Hour), static_cast<SQLUSMALLINT>(d.Minute), static_cast<SQLUSMALLINT>(d.Second)};
                cType = SQL_C_TYPE_TIME, sqlType = SQL_TYPE_TIME, size = 8, data = &b.Time;
            } else {
                b.Timestamp = {static_cast<SQLSMALLINT>(d.Year), static_cast<SQLUSMALLINT>(d.Month),
                               static_cast<SQLUSMALLINT>(d.Day), static_cast<SQLUSMALLINT>(d.Hour),
                               static_cast<SQLUSMALLINT>(d.Minute), static_cast<SQLUSMALLINT>(d.Second),
                               static_cast<SQLUINTEGER>(d.Fraction)};
                cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, size = 26, digits = 6, data = &b.Timestamp;
            }
            break;
        }
        case TDalValueKind::Bytes:
            b.Bytes.assign(v.Data);
            cType = SQL_C_BINARY;
            sqlType = IsBlobType(t) || v.Data.size() > DB2CliDriver::MaxVarLength ? DB2CliDriver::SqlBlob : SQL_VARBINARY;
            size = std::max<SQLULEN>(1, v.Data.size());
            data = b.Bytes.data();
            length = static_cast<SQLLEN>(b.Bytes.size());
            break;
        case TDalValueKind::Decimal:
        case TDalValueKind::Text:
            sqlType = v.Kind == TDalValueKind::Decimal ? TextSqlType(TFieldType::ftFMTBcd, v.Data, size, digits)
                                                       : TextSqlType(t, v.Data, size, digits);
            if (IsWideType(t)) {
                b.Wide = Utf8ToUtf16(v.Data);
                cType = SQL_C_WCHAR;
                data = b.Wide.data();
                length = static_cast<SQLLEN>(b.Wide.size() * sizeof(char16_t));
            } else {
                b.Bytes.assign(v.Data);
                data = b.Bytes.data();
                length = static_cast<SQLLEN>(b.Bytes.size());
            }
            break;
    }
    b.Indicator = v.IsNull() ? SQL_NULL_DATA : length;
    bool sameKind = b.Bound && b.CType == cType && b.SqlType == sqlType;
    // Varying lengths only grow, so values of changing length do not force a new bind each time.
    if (sameKind && IsVaryingSqlType(sqlType)) size = std::max(size, b.ColumnSize);
    if (sameKind && b.ColumnSize == size && b.Digits == digits && b.Data == data && b.BufferLength == length) return;
    const TDB2CliApi& api = FApi;
    b.Bound = false;
    CheckCli(api, api.SQLBindParameter(FStmt.Get(), marker, SQL_PARAM_INPUT, cType, sqlType, size, digits, data, length,
                                       &b.Indicator),
             SQL_HANDLE_STMT, FStmt.Get(), "SQLBindParameter");
    b.CType = cType, b.SqlType = sqlType, b.ColumnSize = size, b.Digits = digits, b.Data = data, b.BufferLength = length;
    b.Bound = true;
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
    SQLRETURN rc = api.SQLExecute(FStmt.Get());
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
