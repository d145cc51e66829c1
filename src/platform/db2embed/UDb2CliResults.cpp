// The exported CLI functions of result sets: description of columns, bound columns, fetch and
// SQLGetData.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "UDb2CliHandles.h"
#include "platform/os/UUtf16.h"

using namespace cli;

void cli::CloseCursor(TStmt* s) {
    if (s->Query) sqlite3_reset(s->Query);
    s->CursorOpen = s->RowPending = s->HasRow = s->PastEnd = false;
    s->RowsFetched = 0;
    s->GetDataCol = 0;
}

void cli::Describe(TStmt* s) {
    s->Cols.clear();
    s->ColsTyped = false;
    if (!s->Query) return;
    int n = sqlite3_column_count(s->Query);
    for (int i = 0; i < n; ++i) {
        TColDesc d;
        d.Name = sqlite3_column_name(s->Query, i);
        d.Type.Kind = EDb2Kind::VarChar;
        d.Type.Length = 32672;
        const char* table = sqlite3_column_table_name(s->Query, i);
        const char* origin = sqlite3_column_origin_name(s->Query, i);
        if (table && origin) {
            std::string t = table;
            auto dot = t.find('.');
            if (dot != std::string::npos) {
                d.Schema = t.substr(0, dot);
                d.Table = t.substr(dot + 1);
                d.Column = origin;
                if (auto info = s->Conn->Catalog->FindTable(d.Schema, d.Table))
                    if (auto* c = info->Find(origin)) {
                        d.Type = c->Type;
                        d.Nullable = c->Nullable;
                        d.Identity = c->Identity != ' ';
                        d.Known = d.Typed = true;
                    }
            }
        }
        auto converted = s->Tr.ResultTypes.find(i);
        if (!d.Typed && converted != s->Tr.ResultTypes.end()) {
            d.Type = converted->second;
            d.Typed = true;
        }
        s->Cols.push_back(d);
    }
}

// Columns of expressions take their type from the first row's values.
void cli::TypeFromRow(TStmt* s) {
    if (s->ColsTyped) return;
    s->ColsTyped = true;
    for (size_t i = 0; i < s->Cols.size(); ++i) {
        TColDesc& d = s->Cols[i];
        if (d.Typed) continue;
        switch (sqlite3_column_type(s->Query, static_cast<int>(i))) {
            case SQLITE_INTEGER: {
                int64_t v = sqlite3_column_int64(s->Query, static_cast<int>(i));
                d.Type.Kind = v >= INT32_MIN && v <= INT32_MAX ? EDb2Kind::Integer : EDb2Kind::BigInt;
                break;
            }
            case SQLITE_FLOAT:
                d.Type.Kind = EDb2Kind::Double;
                break;
            case SQLITE_BLOB:
                d.Type.Kind = EDb2Kind::Blob;
                d.Type.Length = 2147483647;
                break;
            default:
                break;
        }
    }
}

namespace {

std::string NumberAsText(double d, EDb2Kind kind) {
    char buf[64];
    std::snprintf(buf, sizeof buf, kind == EDb2Kind::Real ? "%.7g" : "%.15g", d);
    return buf;
}

std::string HexText(const unsigned char* p, int n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

bool HasScale(const std::string& decimalText, int scale) {
    size_t dot = decimalText.find('.');
    return scale == 0
               ? dot == std::string::npos
               : dot != std::string::npos && decimalText.size() - dot - 1 == static_cast<size_t>(scale);
}

std::string ColumnText(sqlite3_stmt* q, int i, const TDb2Type& type, bool binaryAsHex) {
    switch (sqlite3_column_type(q, i)) {
        case SQLITE_INTEGER: {
            std::string s = std::to_string(sqlite3_column_int64(q, i));
            return type.Kind == EDb2Kind::Decimal && type.Scale > 0 ? FormatDecimal(s, type.Scale) : s;
        }
        case SQLITE_FLOAT: {
            double d = sqlite3_column_double(q, i);
            if (type.Kind == EDb2Kind::Decimal) return FormatDecimal(DoubleText(d), type.Scale);
            return NumberAsText(d, type.Kind);
        }
        case SQLITE_BLOB: {
            auto p = static_cast<const unsigned char*>(sqlite3_column_blob(q, i));
            int n = sqlite3_column_bytes(q, i);
            if (binaryAsHex) return HexText(p, n);
            return std::string(reinterpret_cast<const char*>(p), n);
        }
        default: {
            auto p = sqlite3_column_text(q, i);
            std::string text =
                p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(q, i)) : std::string();
            // Decimals are stored at their column's scale; a computed one is brought to the described scale.
            if (type.Kind == EDb2Kind::Decimal && !HasScale(text, type.Scale))
                return FormatDecimal(text, type.Scale);
            return text;
        }
    }
}

SQLRETURN Chunk(TStmt* s, const std::string& data, SQLPOINTER buf, SQLLEN bufLen, SQLLEN* ind, int unit,
                int term) {
    if (s->GetDataDone) return SQL_NO_DATA;
    size_t remaining = data.size() - s->GetDataOffset;
    if (ind) *ind = static_cast<SQLLEN>(remaining);
    size_t cap = bufLen > term ? static_cast<size_t>(bufLen - term) : 0;
    cap -= cap % unit;
    size_t n = std::min(remaining, cap);
    if (buf && bufLen >= term) {
        std::memcpy(buf, data.data() + s->GetDataOffset, n);
        std::memset(static_cast<char*>(buf) + n, 0, term);
    }
    s->GetDataOffset += n;
    if (n < remaining) return Truncated(s);
    s->GetDataDone = true;
    return SQL_SUCCESS;
}

template <class T>
void Store(SQLPOINTER buf, SQLLEN* ind, T value) {
    if (buf) std::memcpy(buf, &value, sizeof value);
    if (ind) *ind = sizeof value;
}

SQLRETURN GetData(TStmt* s, SQLUSMALLINT col, SQLSMALLINT ctype, SQLPOINTER buf, SQLLEN bufLen, SQLLEN* ind) {
    if (!s->HasRow) throw TDb2Error("24000", CliNative, "Invalid cursor state.");
    if (col < 1 || col > s->Cols.size()) throw TDb2Error("07009", CliNative, "Invalid column number.");
    if (col != s->GetDataCol) {
        s->GetDataCol = col;
        s->GetDataOffset = 0;
        s->GetDataDone = false;
    }
    sqlite3_stmt* q = s->Query;
    int i = col - 1;
    const TDb2Type& type = s->Cols[i].Type;
    int vt = sqlite3_column_type(q, i);
    if (vt == SQLITE_NULL) {
        if (s->GetDataDone) return SQL_NO_DATA;
        if (!ind) throw TDb2Error("22002", CliNative, "Indicator variable required but not supplied.");
        *ind = SQL_NULL_DATA;
        s->GetDataDone = true;
        return SQL_SUCCESS;
    }
    if (ctype == SQL_C_DEFAULT) {
        ctype = type.IsBinary() ? SQL_C_BINARY : type.IsGraphic() ? SQL_C_WCHAR : SQL_C_CHAR;
        if (type.Kind <= EDb2Kind::BigInt) ctype = SQL_C_SBIGINT;
        if (type.Kind == EDb2Kind::Double || type.Kind == EDb2Kind::Real) ctype = SQL_C_DOUBLE;
    }
    bool variable = ctype == SQL_C_CHAR || ctype == SQL_C_WCHAR || ctype == SQL_C_BINARY;
    if (!variable && s->GetDataDone) return SQL_NO_DATA;
    auto integer = [&]() -> int64_t {
        if (vt == SQLITE_INTEGER) return sqlite3_column_int64(q, i);
        if (vt == SQLITE_TEXT) {
            // Decimal text: the whole part exactly, beyond what a double holds.
            std::string text = ColumnText(q, i, type, false);
            TDecimal d;
            if (ParseDecimal(text.data(), text.size(), d)) {
                std::string whole = d.Text();
                whole = whole.substr(0, whole.find('.'));
                if (auto v = ParseInteger(whole)) return *v;
            }
        }
        double d =
            vt == SQLITE_FLOAT ? sqlite3_column_double(q, i) : ParseNumber(ColumnText(q, i, type, false));
        if (!(d > -9.3e18 && d < 9.3e18)) throw TDb2Error("22003", CliNative, "Numeric value out of range.");
        return static_cast<int64_t>(std::trunc(d));
    };
    auto ranged = [&](int64_t lo, int64_t hi) {
        int64_t v = integer();
        if (v < lo || v > hi) throw TDb2Error("22003", CliNative, "Numeric value out of range.");
        return v;
    };
    switch (ctype) {
        case SQL_C_CHAR:
            return Chunk(s, ColumnText(q, i, type, true), buf, bufLen, ind, 1, 1);
        case SQL_C_WCHAR: {
            std::u16string w = Utf8ToUtf16(ColumnText(q, i, type, true));
            return Chunk(s, std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2), buf, bufLen,
                         ind, 2, 2);
        }
        case SQL_C_BINARY:
            return Chunk(s, ColumnText(q, i, type, false), buf, bufLen, ind, 1, 0);
        case SQL_C_SLONG:
        case SQL_C_LONG:
            Store<SQLINTEGER>(buf, ind, static_cast<SQLINTEGER>(ranged(INT32_MIN, INT32_MAX)));
            break;
        case SQL_C_ULONG:
            Store<SQLUINTEGER>(buf, ind, static_cast<SQLUINTEGER>(ranged(0, UINT32_MAX)));
            break;
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            Store<SQLSMALLINT>(buf, ind, static_cast<SQLSMALLINT>(ranged(-32768, 32767)));
            break;
        case SQL_C_USHORT:
            Store<SQLUSMALLINT>(buf, ind, static_cast<SQLUSMALLINT>(ranged(0, 65535)));
            break;
        case SQL_C_STINYINT:
        case SQL_C_TINYINT:
            Store<signed char>(buf, ind, static_cast<signed char>(ranged(-128, 127)));
            break;
        case SQL_C_UTINYINT:
        case SQL_C_BIT:
            Store<unsigned char>(buf, ind, static_cast<unsigned char>(ranged(0, 255)));
            break;
        case SQL_C_SBIGINT:
            Store<SQLBIGINT>(buf, ind, integer());
            break;
        case SQL_C_UBIGINT:
            Store<SQLUBIGINT>(buf, ind, static_cast<SQLUBIGINT>(ranged(0, INT64_MAX)));
            break;
        case SQL_C_DOUBLE:
        case SQL_C_FLOAT: {
            double d =
                vt == SQLITE_TEXT ? ParseNumber(ColumnText(q, i, type, false)) : sqlite3_column_double(q, i);
            if (ctype == SQL_C_DOUBLE)
                Store<double>(buf, ind, d);
            else
                Store<float>(buf, ind, static_cast<float>(d));
            break;
        }
        case SQL_C_TYPE_DATE:
        case SQL_C_DATE:
        case SQL_C_TYPE_TIME:
        case SQL_C_TIME:
        case SQL_C_TYPE_TIMESTAMP:
        case SQL_C_TIMESTAMP: {
            std::string text = ColumnText(q, i, type, false);
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
            std::string fraction;
            if (type.Kind == EDb2Kind::Time || (text.size() == 8 && text[2] == ':')) {
                std::sscanf(NormalizeTime(text).c_str(), "%d:%d:%d", &h, &mi, &sec);
            } else {
                std::string ts = NormalizeTimestamp(text, 9);
                std::sscanf(ts.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &sec);
                fraction = ts.substr(20, 9);
            }
            if (ctype == SQL_C_TYPE_DATE || ctype == SQL_C_DATE)
                Store<SQL_DATE_STRUCT>(buf, ind,
                                       {static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(mo),
                                        static_cast<SQLUSMALLINT>(d)});
            else if (ctype == SQL_C_TYPE_TIME || ctype == SQL_C_TIME)
                Store<SQL_TIME_STRUCT>(buf, ind,
                                       {static_cast<SQLUSMALLINT>(h), static_cast<SQLUSMALLINT>(mi),
                                        static_cast<SQLUSMALLINT>(sec)});
            else
                Store<SQL_TIMESTAMP_STRUCT>(
                    buf, ind,
                    {static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(mo), static_cast<SQLUSMALLINT>(d),
                     static_cast<SQLUSMALLINT>(h), static_cast<SQLUSMALLINT>(mi),
                     static_cast<SQLUSMALLINT>(sec), static_cast<SQLUINTEGER>(std::atol(fraction.c_str()))});
            break;
        }
        default:
            throw TDb2Error("HYC00", CliNative, "Driver not capable.");
    }
    // A fixed-length value is returned once; asking again gives SQL_NO_DATA.
    s->GetDataDone = true;
    return SQL_SUCCESS;
}

// Moves the cursor to its next row; false past the last one (or SQL_ATTR_MAX_ROWS).
bool NextRow(TStmt* s) {
    s->GetDataCol = 0;
    s->HasRow = false;
    if (s->PastEnd || (s->MaxRows > 0 && s->RowsFetched >= s->MaxRows)) return false;
    if (s->RowPending) {
        s->RowPending = false;
    } else {
        int rc = sqlite3_step(s->Query);
        s->PastEnd = rc == SQLITE_DONE;
        if (s->PastEnd) return false;
        if (rc != SQLITE_ROW) ThrowSqlite(s->Conn->Db, rc);
        TypeFromRow(s);
    }
    ++s->RowsFetched;
    s->HasRow = true;
    return true;
}

// Copies the current row into the bound columns, as row `row` of their arrays.
SQLRETURN FillBound(TStmt* s, SQLULEN row) {
    SQLRETURN result = SQL_SUCCESS;
    for (size_t i = 0; i < s->Bound.size() && i < s->Cols.size(); ++i) {
        const TBoundCol& b = s->Bound[i];
        if (!b.Value && !b.Ind) continue;
        s->GetDataCol = 0;
        SQLPOINTER value = ElementAt(b.Value, row, s->RowBindType, ElementSize(b.CType, b.BufferLength));
        if (GetData(s, static_cast<SQLUSMALLINT>(i + 1), b.CType, value, b.BufferLength,
                    IndicatorAt(b.Ind, row, s->RowBindType)) == SQL_SUCCESS_WITH_INFO)
            result = SQL_SUCCESS_WITH_INFO;
    }
    s->GetDataCol = 0;
    return result;
}

// Fetches up to SQL_ATTR_ROW_ARRAY_SIZE rows into the bound columns.
SQLRETURN Fetch(TStmt* s) {
    if (!s->CursorOpen) throw TDb2Error("24000", CliNative, "Invalid cursor state.");
    SQLULEN fetched = 0;
    SQLRETURN result = SQL_SUCCESS;
    struct TReport {
        TStmt* S;
        SQLULEN& Fetched;
        ~TReport() {
            if (S->RowsFetchedPtr) *S->RowsFetchedPtr = Fetched;
            if (S->RowStatus)
                std::fill(S->RowStatus + Fetched, S->RowStatus + S->RowArraySize, SQL_ROW_NOROW);
        }
    } report{s, fetched};
    while (fetched < s->RowArraySize && NextRow(s)) {
        SQLRETURN rc = FillBound(s, fetched);
        if (rc == SQL_SUCCESS_WITH_INFO) result = rc;
        if (s->RowStatus)
            s->RowStatus[fetched] = rc == SQL_SUCCESS ? SQL_ROW_SUCCESS : SQL_ROW_SUCCESS_WITH_INFO;
        ++fetched;
    }
    return fetched == 0 ? SQL_NO_DATA : result;
}

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT hstmt, SQLSMALLINT* count) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (count) *count = static_cast<SQLSMALLINT>(s->Tr.Kind == EStmtKind::Query ? s->Cols.size() : 0);
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT hstmt, SQLUSMALLINT col, SQLCHAR* name, SQLSMALLINT bufLen,
                                        SQLSMALLINT* nameLen, SQLSMALLINT* dataType, SQLULEN* size,
                                        SQLSMALLINT* digits, SQLSMALLINT* nullable) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (col < 1 || col > s->Cols.size()) throw TDb2Error("07009", CliNative, "Invalid column number.");
        const TColDesc& d = s->Cols[col - 1];
        if (dataType) *dataType = static_cast<SQLSMALLINT>(d.Type.SqlType());
        if (size) *size = static_cast<SQLULEN>(d.Type.ColumnSize());
        if (digits) *digits = static_cast<SQLSMALLINT>(d.Type.DecimalDigits());
        if (nullable) *nullable = d.Known ? (d.Nullable ? SQL_NULLABLE : SQL_NO_NULLS) : SQL_NULLABLE_UNKNOWN;
        return CopyOut(d.Name, name, bufLen, nameLen) ? Truncated(s) : SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLColAttribute(SQLHSTMT hstmt, SQLUSMALLINT col, SQLUSMALLINT field,
                                         SQLPOINTER charAttr, SQLSMALLINT bufLen, SQLSMALLINT* strLen,
                                         SQLLEN* numAttr) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT) {
            if (numAttr) *numAttr = static_cast<SQLLEN>(s->Cols.size());
            return SQL_SUCCESS;
        }
        if (col < 1 || col > s->Cols.size()) throw TDb2Error("07009", CliNative, "Invalid column number.");
        const TColDesc& d = s->Cols[col - 1];
        auto text = [&](const std::string& v) {
            return CopyOut(v, charAttr, bufLen, strLen) ? Truncated(s) : SQL_SUCCESS;
        };
        auto number = [&](SQLLEN v) {
            if (numAttr) *numAttr = v;
            return SQL_SUCCESS;
        };
        switch (field) {
            case SQL_DESC_NAME:
            case SQL_COLUMN_NAME:
            case SQL_DESC_LABEL:
                return text(d.Name);
            case SQL_DESC_BASE_COLUMN_NAME:
                return text(d.Column);
            case SQL_DESC_BASE_TABLE_NAME:
            case SQL_DESC_TABLE_NAME:
                return text(d.Table);
            case SQL_DESC_SCHEMA_NAME:
                return text(d.Schema);
            case SQL_DESC_CATALOG_NAME:
                return text("");
            case SQL_DESC_TYPE_NAME:
                return text(d.Type.TypeName());
            case SQL_DESC_TYPE:
            case SQL_DESC_CONCISE_TYPE:
                return number(d.Type.SqlType());
            case SQL_DESC_LENGTH:
            case SQL_COLUMN_LENGTH:
            case SQL_DESC_OCTET_LENGTH:
            case SQL_DESC_PRECISION:
            case SQL_COLUMN_PRECISION:
            case SQL_DESC_DISPLAY_SIZE:
                return number(static_cast<SQLLEN>(d.Type.ColumnSize()));
            case SQL_DESC_SCALE:
            case SQL_COLUMN_SCALE:
                return number(d.Type.DecimalDigits());
            case SQL_DESC_NULLABLE:
            case SQL_COLUMN_NULLABLE:
                return number(d.Known ? (d.Nullable ? SQL_NULLABLE : SQL_NO_NULLS) : SQL_NULLABLE_UNKNOWN);
            case SQL_DESC_UNSIGNED:
                return number(d.Type.IsNumeric() ? SQL_FALSE : SQL_TRUE);
            case SQL_DESC_AUTO_UNIQUE_VALUE:
                return number(d.Identity ? SQL_TRUE : SQL_FALSE);
            case SQL_DESC_CASE_SENSITIVE:
                return number(d.Type.IsString() ? SQL_TRUE : SQL_FALSE);
            case SQL_DESC_SEARCHABLE:
                return number(SQL_PRED_SEARCHABLE);
            case SQL_DESC_UPDATABLE:
                return number(SQL_ATTR_READWRITE_UNKNOWN);
            case SQL_DESC_FIXED_PREC_SCALE:
                return number(d.Type.Kind == EDb2Kind::Decimal ? SQL_TRUE : SQL_FALSE);
            default:
                throw TDb2Error("HY091", CliNative, "Invalid descriptor field identifier.");
        }
    });
}

EXPORT SQLRETURN SQL_API SQLBindCol(SQLHSTMT hstmt, SQLUSMALLINT col, SQLSMALLINT cType, SQLPOINTER value,
                                    SQLLEN bufLen, SQLLEN* ind) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (col < 1) throw TDb2Error("07009", CliNative, "Invalid column number.");
        if (s->Bound.size() < col) s->Bound.resize(col);
        s->Bound[col - 1] = {cType, value, bufLen, ind};
        return SQL_SUCCESS;
    });
}

EXPORT SQLRETURN SQL_API SQLFetch(SQLHSTMT hstmt) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] { return Fetch(s); });
}

EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT hstmt, SQLUSMALLINT col, SQLSMALLINT cType, SQLPOINTER value,
                                    SQLLEN bufLen, SQLLEN* ind) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        // Which row of a block the call would mean is not settled without SQLSetPos.
        if (s->RowArraySize > 1) throw TDb2Error("HYC00", CliNative, "Driver not capable.");
        return GetData(s, col, cType, value, bufLen, ind);
    });
}

EXPORT SQLRETURN SQL_API SQLMoreResults(SQLHSTMT hstmt) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        CloseCursor(s);
        return SQL_NO_DATA;
    });
}

EXPORT SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT hstmt) {
    TStmt* s = Cast<TStmt>(hstmt, StmtMagic);
    return Run(s, [&] {
        if (!s->CursorOpen) throw TDb2Error("24000", CliNative, "Invalid cursor state.");
        CloseCursor(s);
        return SQL_SUCCESS;
    });
}
