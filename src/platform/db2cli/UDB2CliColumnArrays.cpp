#include "platform/db2cli/UDB2CliColumnArrays.h"

#include <cstring>

#include "platform/db2cli/UDB2CliDiag.h"
#include "platform/db2cli/UDB2CliStatement.h"
#include "platform/os/UUtf16.h"

namespace {

// Wider columns are read row by row: a block of them would take too much memory.
constexpr size_t MaxWidth = 8192;

template <class T>
T Load(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

TDB2CliColumnArrays::TDB2CliColumnArrays(const std::vector<TDB2CliRead>& reads,
                                         const std::vector<SQLULEN>& sizes) {
    using R = TDB2CliRead;
    for (size_t c = 0; c < reads.size(); ++c) {
        const size_t size = sizes[c];
        TArray array{reads[c], SQL_C_CHAR, 0, {}, {}};
        switch (reads[c]) {
            case R::Integer:
                array.CType = SQL_C_SBIGINT;
                array.Width = sizeof(SQLBIGINT);
                break;
            case R::Double:
                array.CType = SQL_C_DOUBLE;
                array.Width = sizeof(double);
                break;
            case R::Date:
                array.CType = SQL_C_TYPE_DATE;
                array.Width = sizeof(SQL_DATE_STRUCT);
                break;
            case R::Time:
                array.CType = SQL_C_TYPE_TIME;
                array.Width = sizeof(SQL_TIME_STRUCT);
                break;
            case R::Timestamp:
                array.CType = SQL_C_TYPE_TIMESTAMP;
                array.Width = sizeof(SQL_TIMESTAMP_STRUCT);
                break;
            case R::Decimal:
                array.Width = size + 3;  // sign, point and terminator
                break;
            case R::Text:
                array.Width = size + 1;
                break;
            case R::WideText:
                array.CType = SQL_C_WCHAR;
                array.Width = (size + 1) * sizeof(SQLWCHAR);
                break;
            case R::Bytes:
                array.CType = SQL_C_BINARY;
                array.Width = size;
                break;
        }
        if (size == 0 && array.CType != SQL_C_SBIGINT && array.CType != SQL_C_DOUBLE &&
            array.CType != SQL_C_TYPE_DATE && array.CType != SQL_C_TYPE_TIME &&
            array.CType != SQL_C_TYPE_TIMESTAMP)
            FUsable = false;  // no declared size: a large object
        if (array.Width > MaxWidth) FUsable = false;
        FArrays.push_back(std::move(array));
    }
}

void TDB2CliColumnArrays::Bind(const TDB2CliApi& api, SQLHANDLE stmt, size_t rows) {
    CheckCli(api, api.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0),
             SQL_HANDLE_STMT, stmt, "SQLSetStmtAttr");
    CheckCli(api, api.SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &FFetched, 0), SQL_HANDLE_STMT, stmt,
             "SQLSetStmtAttr");
    for (size_t c = 0; c < FArrays.size(); ++c) {
        TArray& array = FArrays[c];
        array.Data.assign(rows * array.Width, 0);
        array.Indicators.assign(rows, 0);
        CheckCli(api,
                 api.SQLBindCol(stmt, static_cast<SQLUSMALLINT>(c + 1), array.CType, array.Data.data(),
                                static_cast<SQLLEN>(array.Width), array.Indicators.data()),
                 SQL_HANDLE_STMT, stmt, "SQLBindCol");
    }
    FRows = rows;
}

size_t TDB2CliColumnArrays::Fetch(const TDB2CliApi& api, SQLHANDLE stmt, size_t rows) {
    if (rows != FRows) Bind(api, stmt, rows);
    SQLRETURN rc = api.SQLFetch(stmt);
    if (rc == SQL_NO_DATA) return 0;
    CheckCli(api, rc, SQL_HANDLE_STMT, stmt, "SQLFetch");
    return static_cast<size_t>(FFetched);
}

void TDB2CliColumnArrays::Read(size_t row, size_t column, TDalValue& value) const {
    using R = TDB2CliRead;
    const TArray& array = FArrays[column];
    const SQLLEN length = array.Indicators[row];
    if (length == SQL_NULL_DATA) {
        value.SetNull();
        return;
    }
    const char* at = array.Data.data() + row * array.Width;
    const size_t terminator = array.CType == SQL_C_CHAR    ? 1
                              : array.CType == SQL_C_WCHAR ? sizeof(SQLWCHAR)
                                                           : 0;
    const bool fixed = array.CType != SQL_C_CHAR && array.CType != SQL_C_WCHAR && array.CType != SQL_C_BINARY;
    if (!fixed && (length < 0 || static_cast<size_t>(length) + terminator > array.Width))
        throw EUniError("A value of result column " + std::to_string(column + 1) +
                        " is longer than the column's declared size");
    switch (array.Read) {
        case R::Integer:
            value.SetInteger(Load<SQLBIGINT>(at));
            break;
        case R::Double:
            value.SetDouble(Load<double>(at));
            break;
        case R::Date: {
            const auto d = Load<SQL_DATE_STRUCT>(at);
            value.SetDateTime({d.year, d.month, d.day});
            break;
        }
        case R::Time: {
            const auto t = Load<SQL_TIME_STRUCT>(at);
            value.SetDateTime({0, 0, 0, t.hour, t.minute, t.second});
            break;
        }
        case R::Timestamp: {
            const auto t = Load<SQL_TIMESTAMP_STRUCT>(at);
            value.SetDateTime(
                {t.year, t.month, t.day, t.hour, t.minute, t.second, static_cast<int>(t.fraction)});
            break;
        }
        case R::Decimal:
            value.Kind = TDalValueKind::Decimal;
            value.Data.assign(at, static_cast<size_t>(length));
            break;
        case R::Text:
            value.Kind = TDalValueKind::Text;
            value.Data.assign(at, static_cast<size_t>(length));
            break;
        case R::WideText:
            value.Kind = TDalValueKind::Text;
            value.Data = Utf16BytesToUtf8(std::string(at, static_cast<size_t>(length)));
            break;
        case R::Bytes:
            value.Kind = TDalValueKind::Bytes;
            value.Data.assign(at, static_cast<size_t>(length));
            break;
    }
}

void TDB2CliColumnArrays::Release(const TDB2CliApi& api, SQLHANDLE stmt) {
    api.SQLFreeStmt(stmt, SQL_UNBIND);
    api.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    api.SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
}
