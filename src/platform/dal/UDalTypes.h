#pragma once
// Typed values, field descriptions and parameters that travel between the data access layer and
// its providers, plus the layer's own error type.
#include <cstdint>
#include <string>

#include "platform/dal/UFieldType.h"
#include "platform/os/UErrors.h"

// A calendar date and time of day as the database stores it; Fraction is in nanoseconds.
struct TDalDateTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    int Fraction = 0;
    bool operator==(const TDalDateTime&) const = default;
};

// How a value is held. Integer covers every integer kind and booleans (0/1); Decimal is an exact
// decimal text with "." ("-12.3456"); Bytes and Text share the Data member.
enum class TDalValueKind { Null, Integer, Double, Decimal, DateTime, Bytes, Text };

// One value of a row or a parameter. Plain members so that a fetch block can reuse its storage.
struct TDalValue {
    TDalValueKind Kind = TDalValueKind::Null;
    int64_t Int = 0;
    double Dbl = 0;
    TDalDateTime DateTime;
    std::string Data;  // Text (UTF-8), Bytes, or Decimal text

    bool IsNull() const { return Kind == TDalValueKind::Null; }
    void SetNull() {
        Kind = TDalValueKind::Null;
        Data.clear();
    }
    void SetInteger(int64_t v) {
        Kind = TDalValueKind::Integer;
        Int = v;
    }
    void SetDouble(double v) {
        Kind = TDalValueKind::Double;
        Dbl = v;
    }
    void SetDateTime(const TDalDateTime& v) {
        Kind = TDalValueKind::DateTime;
        DateTime = v;
    }
    void SetDecimal(std::string v) {
        Kind = TDalValueKind::Decimal;
        Data = std::move(v);
    }
    void SetText(std::string v) {
        Kind = TDalValueKind::Text;
        Data = std::move(v);
    }
    void SetBytes(std::string v) {
        Kind = TDalValueKind::Bytes;
        Data = std::move(v);
    }
};

// A result column as the provider describes it. Size is the declared length of text and binary
// columns (0 when unbounded); Precision and Scale describe exact numerics.
struct TDalFieldDesc {
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
    bool Required = false;
    // An attachment column: its values name the attached files; their contents are not in the result.
    bool Attachment = false;
    // The column's type as its database names it ("VARCHAR", "integer"); empty when it gives none.
    std::string TypeName;
};

// A statement parameter: its name (without ":"), the type the caller asks for, and its value.
// DataType ftUnknown lets the provider bind by the value's kind.
struct TDalParam {
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    TDalValue Value;
};

// An error reported by a database; ErrorCode and SqlState are the provider's (0 and "" if none).
class EUniError : public EError {
  public:
    explicit EUniError(const std::string& message, int errorCode = 0, std::string sqlState = "")
        : EError(message), ErrorCode(errorCode), SqlState(std::move(sqlState)) {}
    int ErrorCode;
    std::string SqlState;
};

// The layer's own text of a value (what a field's AsString gives): integers in decimal, booleans
// "True"/"False", floating point in the shortest exact form, decimals as held, dates
// "yyyy-mm-dd hh:nn:ss" (the time part dropped for ftDate, the date part for ftTime, nanoseconds
// added for ftTimeStamp), bytes and
// text as they are; NULL is empty. decimalSeparator replaces "." in numbers.
std::string DalValueText(const TDalValue& value, TFieldType type, char decimalSeparator = '.');
// "2026-12-31 23:59:58"
std::string DalDateTimeText(const TDalDateTime& value);
// "2026-12-31 23:59:58.123456700": with the nine digits of nanoseconds.
std::string DalTimeStampText(const TDalDateTime& value);
// Two upper-case hexadecimal digits per byte.
std::string BytesToHex(const std::string& bytes);
// The bytes of a BytesToHex text (either letter case); fails on an odd length or a non-hex digit.
std::string HexToBytes(const std::string& hex);
