#include "platform/db2cli/UDB2CliParam.h"

#include <algorithm>

#include "platform/db2cli/UDB2CliDriver.h"
#include "platform/os/UUtf16.h"

namespace {

bool IsIntegerType(TFieldType t) {
    switch (t) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
        case TFieldType::ftAutoInc:
        case TFieldType::ftLargeint:
        case TFieldType::ftLongWord:
        case TFieldType::ftShortint:
        case TFieldType::ftByte:
        case TFieldType::ftBoolean:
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

bool IsWideType(TFieldType t) {
    return t == TFieldType::ftWideString || t == TFieldType::ftWideMemo;
}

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

bool IsBinaryType(TFieldType t) {
    return IsBlobType(t) || t == TFieldType::ftBytes || t == TFieldType::ftVarBytes;
}

}  // namespace

TDB2CliBindShape TDB2CliParamBuffer::Load(const TDalParam& param) {
    const TDalValue& v = param.Value;
    const TFieldType t = param.DataType;
    TDB2CliBindShape shape;
    switch (v.Kind) {
        case TDalValueKind::Null:
            shape.CType = IsBinaryType(t) ? SQL_C_BINARY : SQL_C_CHAR;
            shape.SqlType = NullSqlType(t, shape.ColumnSize);
            shape.Data = FBytes.data();
            break;
        case TDalValueKind::Integer:
            FInt = v.Int;
            shape = {SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &FInt, 0};
            break;
        case TDalValueKind::Double:
            FDouble = v.Dbl;
            shape = {SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &FDouble, 0};
            break;
        case TDalValueKind::DateTime:
            shape = DateTimeShape(v.DateTime, t);
            break;
        case TDalValueKind::Bytes:
            FBytes.assign(v.Data);
            shape.CType = SQL_C_BINARY;
            shape.SqlType = IsBlobType(t) || v.Data.size() > DB2CliDriver::MaxVarLength
                                ? DB2CliDriver::SqlBlob
                                : SQL_VARBINARY;
            shape.ColumnSize = std::max<SQLULEN>(1, v.Data.size());
            shape.Data = FBytes.data();
            shape.BufferLength = static_cast<SQLLEN>(FBytes.size());
            break;
        case TDalValueKind::Decimal:
            shape = TextShape(v.Data, TFieldType::ftFMTBcd);
            break;
        case TDalValueKind::Text:
            shape = TextShape(v.Data, t);
            break;
    }
    Indicator = v.IsNull() ? SQL_NULL_DATA : shape.BufferLength;
    return shape;
}

TDB2CliBindShape TDB2CliParamBuffer::DateTimeShape(const TDalDateTime& d, TFieldType type) {
    auto u = [](int part) { return static_cast<SQLUSMALLINT>(part); };
    if (type == TFieldType::ftDate) {
        FDate = {static_cast<SQLSMALLINT>(d.Year), u(d.Month), u(d.Day)};
        return {SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &FDate, 0};
    }
    if (type == TFieldType::ftTime) {
        FTime = {u(d.Hour), u(d.Minute), u(d.Second)};
        return {SQL_C_TYPE_TIME, SQL_TYPE_TIME, 8, 0, &FTime, 0};
    }
    FTimestamp = {
        static_cast<SQLSMALLINT>(d.Year),    u(d.Month), u(d.Day), u(d.Hour), u(d.Minute), u(d.Second),
        static_cast<SQLUINTEGER>(d.Fraction)};
    return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 26, 6, &FTimestamp, 0};
}

TDB2CliBindShape TDB2CliParamBuffer::TextShape(const std::string& text, TFieldType type) {
    TDB2CliBindShape shape;
    shape.SqlType = TextSqlType(type, text, shape.ColumnSize, shape.Digits);
    if (IsWideType(type)) {
        FWide = Utf8ToUtf16(text);
        shape.CType = SQL_C_WCHAR;
        shape.Data = FWide.data();
        shape.BufferLength = static_cast<SQLLEN>(FWide.size() * sizeof(char16_t));
    } else {
        FBytes.assign(text);
        shape.Data = FBytes.data();
        shape.BufferLength = static_cast<SQLLEN>(FBytes.size());
    }
    return shape;
}

bool TDB2CliParamBuffer::IsBoundAs(TDB2CliBindShape& shape) const {
    if (!FIsBound || FBound.CType != shape.CType || FBound.SqlType != shape.SqlType) return false;
    if (IsVaryingSqlType(shape.SqlType)) shape.ColumnSize = std::max(shape.ColumnSize, FBound.ColumnSize);
    return FBound.ColumnSize == shape.ColumnSize && FBound.Digits == shape.Digits &&
           FBound.Data == shape.Data && FBound.BufferLength == shape.BufferLength;
}

void TDB2CliParamBuffer::SetBound(const TDB2CliBindShape& shape) {
    FBound = shape;
    FIsBound = true;
}
