#pragma once
// DB2 column types and the value rules of assignment: range checks, string lengths, exact decimals,
// date/time text forms. Used by the SQL functions the engine registers in SQLite and by the CLI layer.
#include <cstdint>
#include <optional>
#include <string>

enum class EDb2Kind {
    SmallInt,
    Integer,
    BigInt,
    Decimal,
    Real,
    Double,
    DecFloat,
    Char,
    VarChar,
    LongVarChar,
    Clob,
    Graphic,
    VarGraphic,
    LongVarGraphic,
    DbClob,
    Blob,
    Binary,
    VarBinary,
    Date,
    Time,
    Timestamp,
    Boolean
};

constexpr int BitDataScale = 1;

struct TDb2Type {
    EDb2Kind Kind = EDb2Kind::VarChar;
    int64_t Length = 0;  // precision for DECIMAL, characters/bytes for strings, fraction digits for TIMESTAMP
    int Scale = 0;       // for BINARY and VARBINARY: BitDataScale when they are CHAR/VARCHAR FOR BIT DATA

    std::string TypeName() const;    // SYSCAT.COLUMNS.TYPENAME
    int64_t CatalogLength() const;   // SYSCAT.COLUMNS.LENGTH
    int CatalogScale() const;        // SYSCAT.COLUMNS.SCALE
    std::string SqliteDecl() const;  // declared type of the SQLite column
    int SqlType() const;             // CLI SQL type (DB2 CLI codes for LOB and graphic types)
    int64_t ColumnSize() const;      // CLI column size
    int DecimalDigits() const;
    bool IsString() const;
    bool IsGraphic() const;
    bool IsBinary() const;
    bool IsBitData()
        const;  // CHAR or VARCHAR FOR BIT DATA: binary, but padded with blanks and named as strings
    bool IsNumeric() const;
    bool IsDateTime() const;
};

// Type from a SYSCAT.COLUMNS-like triple (TYPENAME, LENGTH, SCALE) plus the FOR BIT DATA flag.
TDb2Type TypeFromCatalog(const std::string& typeName, int64_t length, int scale, bool forBitData);

// Canonical forms: "YYYY-MM-DD", "HH:MM:SS", "YYYY-MM-DD HH:MM:SS[.f...]". Throw TDb2Error 22007 on bad text.
std::string NormalizeDate(const std::string& text);
std::string NormalizeTime(const std::string& text);
std::string NormalizeTimestamp(const std::string& text, int fractionDigits);

// Exact decimal text: throws 22018 when the text is not a number, 22003 when it exceeds precision.
// The fraction beyond the scale is truncated, as DB2 assigns.
std::string NormalizeDecimal(const std::string& text, int precision, int scale);
// Text of a number for the decimal routines; doubles use at most 15 significant digits.
std::string DoubleText(double value);
// Formats a stored decimal (integer, double or text) with exactly `scale` fraction digits.
std::string FormatDecimal(const std::string& stored, int scale);

// An exact decimal number: Digits (no leading zeros, "" for zero) scaled by 10^-Scale.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    int Scale = 0;  // for BINARY and VARBINARY: BitDataScale when they are CHAR/VARCHAR FOR BIT DATA

    std::string Text() const;  // "-12.50": at least one integer digit, Scale fraction digits
};
// Parses a number text (sign, digits, point, exponent, blanks around); false when it is not a number.
bool ParseDecimal(const char* text, size_t size, TDecimal& out);
TDecimal DecimalAdd(const TDecimal& a, const TDecimal& b);
TDecimal DecimalNegate(TDecimal a);
TDecimal DecimalMultiply(const TDecimal& a, const TDecimal& b);
// a / b with `scale` fraction digits, the rest truncated as DB2 divides decimals; b must not be zero.
TDecimal DecimalDivide(const TDecimal& a, const TDecimal& b, int scale);
// Numeric order of two texts ('1.50' equals '1.5', '-0' equals '0'); texts that are not numbers sort after
// all numbers, by their bytes.
int CompareDecimalText(const char* a, size_t aSize, const char* b, size_t bSize);

// Parses a whole number text (spaces allowed around); nullopt when not an integer literal.
std::optional<int64_t> ParseInteger(const std::string& text);
// Parses a number text; throws 22018 when it is not numeric.
double ParseNumber(const std::string& text);

// DB2's own text form of a timestamp, "YYYY-MM-DD-HH.MM.SS.ffffff".
std::string Db2TimestampText(const std::string& canonical);

// Bytes in UTF-8 counted as UTF-16 code units (the length unit of graphic strings).
int64_t Utf16Length(const std::string& utf8);
std::string Upper(std::string text);
