/*
 * Describes DB2 column types and converts DB2 values between their text forms and the forms kept
 * in SQLite. TypeFromCatalog turns a catalog row into a TDb2Type holding a kind, a Length and a
 * Scale, and that type reports itself back as DB2 catalog values, a SQLite column declaration, and
 * ODBC type codes and sizes. The datetime normalizers accept ISO, USA and EUR dates and colon or
 * dotted times, and they produce canonical YYYY-MM-DD HH:MM:SS text. On bad syntax or out-of-range
 * fields they throw TDb2Error with DB2's SQLSTATE and SQLCODE. Decimals stay as text:
 * NormalizeDecimal applies a precision and scale, TDecimal does exact sign-and-digit-string
 * arithmetic, and CompareDecimalText orders decimal texts numerically, trying a byte comparison of
 * stored-form keys before a full parse.
 */
#include "UDb2Values.h"

#include <sqlext.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "Db2Embed.h"
#include "UDb2Error.h"
#include "platform/os/UUtf16.h"

// Maps the kind to its DB2 type name. BINARY and VARBINARY that carry the bit-data mark report
// CHARACTER and VARCHAR, the names that TypeFromCatalog, given forBitData, turns back into those
// kinds. The final return covers a Kind value outside the listed enumerators.
std::string TDb2Type::TypeName() const {
    switch (Kind) {
        case EDb2Kind::SmallInt:
            return "SMALLINT";
        case EDb2Kind::Integer:
            return "INTEGER";
        case EDb2Kind::BigInt:
            return "BIGINT";
        case EDb2Kind::Decimal:
            return "DECIMAL";
        case EDb2Kind::Real:
            return "REAL";
        case EDb2Kind::Double:
            return "DOUBLE";
        case EDb2Kind::DecFloat:
            return "DECFLOAT";
        case EDb2Kind::Char:
            return "CHARACTER";
        case EDb2Kind::VarChar:
            return "VARCHAR";
        case EDb2Kind::Binary:
            return IsBitData() ? "CHARACTER" : "BINARY";
        case EDb2Kind::VarBinary:
            return IsBitData() ? "VARCHAR" : "VARBINARY";
        case EDb2Kind::LongVarChar:
            return "LONG VARCHAR";
        case EDb2Kind::Clob:
            return "CLOB";
        case EDb2Kind::Graphic:
            return "GRAPHIC";
        case EDb2Kind::VarGraphic:
            return "VARGRAPHIC";
        case EDb2Kind::LongVarGraphic:
            return "LONG VARGRAPHIC";
        case EDb2Kind::DbClob:
            return "DBCLOB";
        case EDb2Kind::Blob:
            return "BLOB";
        case EDb2Kind::Date:
            return "DATE";
        case EDb2Kind::Time:
            return "TIME";
        case EDb2Kind::Timestamp:
            return "TIMESTAMP";
        case EDb2Kind::Boolean:
            return "BOOLEAN";
    }
    return "VARCHAR";
}

// Gives fixed byte lengths for the fixed-size kinds and fixed limits for LONG VARCHAR and LONG
// VARGRAPHIC. Every other kind (strings, DECIMAL, DECFLOAT, binaries) reports its stored Length.
int64_t TDb2Type::CatalogLength() const {
    switch (Kind) {
        case EDb2Kind::SmallInt:
            return 2;
        case EDb2Kind::Integer:
        case EDb2Kind::Real:
        case EDb2Kind::Date:
            return 4;
        case EDb2Kind::BigInt:
        case EDb2Kind::Double:
            return 8;
        case EDb2Kind::Time:
            return 3;
        case EDb2Kind::Timestamp:
            return 10;
        case EDb2Kind::Boolean:
            return 1;
        case EDb2Kind::LongVarChar:
            return 32700;
        case EDb2Kind::LongVarGraphic:
            return 16350;
        default:
            return Length;
    }
}

// A timestamp keeps its fractional-second digits in Length, because TypeFromCatalog moves the
// catalog scale there, so that value is reported as its scale. DECIMAL reports Scale and every
// other kind reports 0.
int TDb2Type::CatalogScale() const {
    if (Kind == EDb2Kind::Decimal) return Scale;
    if (Kind == EDb2Kind::Timestamp) return static_cast<int>(Length);
    return 0;
}

// Picks the SQLite declared type, and so the affinity and collation, for a column of this kind.
// DATE, TIME, TIMESTAMP and the LONG and LOB string kinds fall through to plain TEXT.
std::string TDb2Type::SqliteDecl() const {
    if (IsNumeric()) {
        if (Kind == EDb2Kind::Real || Kind == EDb2Kind::Double) return "REAL";
        // Exact text in numeric order: the collation compares the digits, not the characters.
        if (Kind == EDb2Kind::Decimal) return "TEXT COLLATE DB2DECIMAL";
        // NUMERIC affinity lets SQLite store a DECFLOAT as an integer or a real, whichever the
        // value allows.
        if (Kind == EDb2Kind::DecFloat) return "NUMERIC";
        // "INT", not "INTEGER": an INTEGER PRIMARY KEY would become the rowid and turn NULL into a new key.
        return "INT";
    }
    // Booleans are stored as integers and use INT for the same rowid reason as the integer kinds.
    if (Kind == EDb2Kind::Boolean) return "INT";
    if (IsBinary()) return "BLOB";
    // DB2 compares strings as if the shorter were padded with blanks, for varying lengths too (fixed-length
    // ones are stored padded): trailing blanks do not count in comparisons, keys, DISTINCT and GROUP BY.
    if (Kind == EDb2Kind::Char || Kind == EDb2Kind::Graphic || Kind == EDb2Kind::VarChar ||
        Kind == EDb2Kind::VarGraphic)
        return "TEXT COLLATE RTRIM";
    return "TEXT";
}

// Returns the ODBC SQL type code for the kind. The datetime kinds use the SQL_TYPE_* codes, and a
// Kind outside the listed enumerators falls back to SQL_VARCHAR.
int TDb2Type::SqlType() const {
    switch (Kind) {
        case EDb2Kind::SmallInt:
            return SQL_SMALLINT;
        case EDb2Kind::Integer:
            return SQL_INTEGER;
        case EDb2Kind::BigInt:
            return SQL_BIGINT;
        case EDb2Kind::Decimal:
            return SQL_DECIMAL;
        case EDb2Kind::Real:
            return SQL_REAL;
        case EDb2Kind::Double:
            return SQL_DOUBLE;
        case EDb2Kind::DecFloat:
            return SQL_DECFLOAT;
        case EDb2Kind::Char:
            return SQL_CHAR;
        case EDb2Kind::VarChar:
            return SQL_VARCHAR;
        case EDb2Kind::LongVarChar:
            return SQL_LONGVARCHAR;
        case EDb2Kind::Clob:
            return SQL_CLOB;
        case EDb2Kind::Graphic:
            return SQL_GRAPHIC;
        case EDb2Kind::VarGraphic:
            return SQL_VARGRAPHIC;
        case EDb2Kind::LongVarGraphic:
            return SQL_LONGVARGRAPHIC;
        case EDb2Kind::DbClob:
            return SQL_DBCLOB;
        case EDb2Kind::Blob:
            return SQL_BLOB;
        case EDb2Kind::Binary:
            return SQL_BINARY;
        case EDb2Kind::VarBinary:
            return SQL_VARBINARY;
        case EDb2Kind::Date:
            return SQL_TYPE_DATE;
        case EDb2Kind::Time:
            return SQL_TYPE_TIME;
        case EDb2Kind::Timestamp:
            return SQL_TYPE_TIMESTAMP;
        case EDb2Kind::Boolean:
            return SQL_BOOLEAN;
    }
    return SQL_VARCHAR;
}

// Returns the ODBC column size. A timestamp with Length fraction digits takes the 19 characters of
// YYYY-MM-DD HH:MM:SS plus a point and those digits, so Length 6 gives 26 and Length 0 gives 19.
// Strings, DECIMAL and binaries defer to CatalogLength.
int64_t TDb2Type::ColumnSize() const {
    switch (Kind) {
        case EDb2Kind::SmallInt:
            return 5;
        case EDb2Kind::Integer:
            return 10;
        case EDb2Kind::BigInt:
            return 19;
        case EDb2Kind::Real:
            return 24;
        case EDb2Kind::Double:
            return 53;
        case EDb2Kind::DecFloat:
            return 34;
        case EDb2Kind::Date:
            return 10;
        case EDb2Kind::Time:
            return 8;
        case EDb2Kind::Timestamp:
            return Length > 0 ? 20 + Length : 19;
        case EDb2Kind::Boolean:
            return 1;
        default:
            return CatalogLength();
    }
}

// Returns the ODBC decimal digits: the DECIMAL scale, or the fraction digits a timestamp keeps in
// Length. It matches CatalogScale.
int TDb2Type::DecimalDigits() const {
    if (Kind == EDb2Kind::Decimal) return Scale;
    if (Kind == EDb2Kind::Timestamp) return static_cast<int>(Length);
    return 0;
}

// Relies on declaration order in EDb2Kind: every enumerator from Char through DbClob counts as a
// string, so any kind declared between them becomes one too.
bool TDb2Type::IsString() const {
    return Kind >= EDb2Kind::Char && Kind <= EDb2Kind::DbClob;
}

// Follows the same ordering rule, with Graphic through DbClob as the graphic string kinds.
bool TDb2Type::IsGraphic() const {
    return Kind >= EDb2Kind::Graphic && Kind <= EDb2Kind::DbClob;
}

// Bit data is marked by Scale holding BitDataScale, which TypeFromCatalog sets. Only BINARY and
// VARBINARY pass this test.
bool TDb2Type::IsBitData() const {
    return (Kind == EDb2Kind::Binary || Kind == EDb2Kind::VarBinary) && Scale == BitDataScale;
}

bool TDb2Type::IsBinary() const {
    return Kind == EDb2Kind::Blob || Kind == EDb2Kind::Binary || Kind == EDb2Kind::VarBinary;
}

// Every enumerator up to DecFloat counts as numeric, so the numeric kinds must stay first in
// EDb2Kind.
bool TDb2Type::IsNumeric() const {
    return Kind <= EDb2Kind::DecFloat;
}

bool TDb2Type::IsDateTime() const {
    return Kind == EDb2Kind::Date || Kind == EDb2Kind::Time || Kind == EDb2Kind::Timestamp;
}

// Builds a type from catalog columns by an exact, case-sensitive lookup in the table below; a name
// that is not found leaves Kind as a default TDb2Type has it. A timestamp's scale, its fraction
// digits, moves into Length, which is where CatalogScale, ColumnSize and DecimalDigits read it.
// With forBitData, CHARACTER becomes BINARY and VARCHAR becomes VARBINARY, and Scale is
// overwritten with BitDataScale whatever the kind.
TDb2Type TypeFromCatalog(const std::string& typeName, int64_t length, int scale, bool forBitData) {
    static const struct {
        const char* Name;
        EDb2Kind Kind;
    } names[] = {{"SMALLINT", EDb2Kind::SmallInt},
                 {"INTEGER", EDb2Kind::Integer},
                 {"BIGINT", EDb2Kind::BigInt},
                 {"DECIMAL", EDb2Kind::Decimal},
                 {"REAL", EDb2Kind::Real},
                 {"DOUBLE", EDb2Kind::Double},
                 {"DECFLOAT", EDb2Kind::DecFloat},
                 {"CHARACTER", EDb2Kind::Char},
                 {"VARCHAR", EDb2Kind::VarChar},
                 {"LONG VARCHAR", EDb2Kind::LongVarChar},
                 {"CLOB", EDb2Kind::Clob},
                 {"GRAPHIC", EDb2Kind::Graphic},
                 {"VARGRAPHIC", EDb2Kind::VarGraphic},
                 {"LONG VARGRAPHIC", EDb2Kind::LongVarGraphic},
                 {"DBCLOB", EDb2Kind::DbClob},
                 {"BLOB", EDb2Kind::Blob},
                 {"DATE", EDb2Kind::Date},
                 {"TIME", EDb2Kind::Time},
                 {"TIMESTAMP", EDb2Kind::Timestamp},
                 {"BOOLEAN", EDb2Kind::Boolean},
                 {"BINARY", EDb2Kind::Binary},
                 {"VARBINARY", EDb2Kind::VarBinary}};
    TDb2Type type;
    for (const auto& n : names)
        if (typeName == n.Name) type.Kind = n.Kind;
    type.Length = length;
    type.Scale = scale;
    if (type.Kind == EDb2Kind::Timestamp) type.Length = scale;
    if (forBitData && type.Kind == EDb2Kind::Char) type.Kind = EDb2Kind::Binary;
    if (forBitData && type.Kind == EDb2Kind::VarChar) type.Kind = EDb2Kind::VarBinary;
    if (forBitData) type.Scale = BitDataScale;
    return type;
}

namespace {

// Throws SQLSTATE 22007 with SQLCODE -180 for malformed datetime text and quotes the text it is
// given. The datetime parsers call it for every syntax error.
[[noreturn]] void BadDateTime(const std::string& text) {
    throw TDb2Error(
        "22007", -180,
        "The syntax of the string representation of a datetime value is incorrect.  (\"" + text + "\")");
}

// Throws the same SQLSTATE with SQLCODE -181 when the text is well formed but a field is out of
// range, such as month 13 or hour 25.
[[noreturn]] void DateTimeRange(const std::string& text) {
    throw TDb2Error("22007", -181,
                    "The string representation of a datetime value is out of range.  (\"" + text + "\")");
}

// Drops leading and trailing characters that std::isspace accepts; an all-blank text gives an
// empty string.
std::string Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

// Reads 1..maxDigits digits at pos; -1 when none.
int ReadNumber(const std::string& s, size_t& pos, int maxDigits) {
    int value = 0, n = 0;
    // Stops at maxDigits even when more digits follow and leaves pos on the next one, so reading
    // 20240 with 4 digits yields 2024 with pos on the 0.
    while (pos < s.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(s[pos]))) {
        value = value * 10 + (s[pos++] - '0');
        ++n;
    }
    return n == 0 ? -1 : value;
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be in 1..12 because it indexes the table; ParseDatePart checks the month before it calls
// this.
int DaysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

struct TParsedDate {
    int Y, M, D;
};

// Parses a date at the start of s (ISO, USA or EUR form); pos is left after it.
TParsedDate ParseDatePart(const std::string& s, size_t& pos, const std::string& original) {
    // Reads up to four digits, then takes whatever character follows as the separator. The middle
    // field must be followed by that same separator.
    int a = ReadNumber(s, pos, 4);
    if (a < 0 || pos >= s.size()) BadDateTime(original);
    char sep = s[pos++];
    int b = ReadNumber(s, pos, 2);
    if (b < 0 || pos >= s.size() || s[pos] != sep) BadDateTime(original);
    ++pos;
    int c = ReadNumber(s, pos, 4);
    if (c < 0) BadDateTime(original);
    TParsedDate d{};
    // The separator picks the field order: '-' is year-month-day, '/' is month/day/year and '.' is
    // day.month.year. So 12/25/2023 gives Y 2023, M 12, D 25. The year field holds at most four
    // digits, so the year stays within 1..9999.
    if (sep == '-')
        d = {a, b, c};
    else if (sep == '/')
        d = {c, a, b};
    else if (sep == '.')
        d = {c, b, a};
    else
        BadDateTime(original);
    // Range errors (-181) are raised only after the syntax is accepted. For example 2023-02-29
    // fails here because DaysIn gives 28 for February 2023.
    if (d.Y < 1 || d.M < 1 || d.M > 12 || d.D < 1 || d.D > DaysIn(d.Y, d.M)) DateTimeRange(original);
    return d;
}

// Fraction holds the digits after the seconds as written (at most 12): a view into the parsed text.
struct TParsedTime {
    int H, Mi, S;
    std::string_view Fraction;
};

// Parses H:M[:S] or H.M[.S] at pos. The first separator found must be repeated before the seconds,
// and the seconds default to 0. With allowFraction, a '.' or ',' after the last field starts at
// most 12 fraction digits, kept as a view into s, so s must outlive the result. 24:00:00 passes
// only when minutes, seconds and fraction are all zero.
TParsedTime ParseTimePart(const std::string& s, size_t& pos, const std::string& original,
                          bool allowFraction) {
    TParsedTime t{};
    t.H = ReadNumber(s, pos, 2);
    if (t.H < 0 || pos >= s.size() || (s[pos] != ':' && s[pos] != '.')) BadDateTime(original);
    char sep = s[pos++];
    t.Mi = ReadNumber(s, pos, 2);
    if (t.Mi < 0) BadDateTime(original);
    t.S = 0;
    if (pos < s.size() && s[pos] == sep) {
        ++pos;
        t.S = ReadNumber(s, pos, 2);
        if (t.S < 0) BadDateTime(original);
    }
    if (allowFraction && pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
        size_t start = ++pos;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
        t.Fraction = std::string_view(s).substr(start, pos - start);
        if (t.Fraction.size() > 12) BadDateTime(original);
    }
    if (t.H > 24 || t.Mi > 59 || t.S > 59 ||
        (t.H == 24 && (t.Mi || t.S || t.Fraction.find_first_not_of('0') != std::string_view::npos)))
        DateTimeRange(original);
    return t;
}

// Writes v (0 <= v < 10^width) as width digits with leading zeros.
char* PutDigits(char* out, int v, int width) {
    for (int i = width - 1; i >= 0; --i, v /= 10) out[i] = static_cast<char>('0' + v % 10);
    return out + width;
}

// "YYYY-MM-DD"; the date parser keeps the year within four digits.
char* PutDate(char* out, const TParsedDate& d) {
    out = PutDigits(out, d.Y, 4);
    *out++ = '-';
    out = PutDigits(out, d.M, 2);
    *out++ = '-';
    return PutDigits(out, d.D, 2);
}

// "HH:MM:SS"
char* PutTime(char* out, const TParsedTime& t) {
    out = PutDigits(out, t.H, 2);
    *out++ = ':';
    out = PutDigits(out, t.Mi, 2);
    *out++ = ':';
    return PutDigits(out, t.S, 2);
}

// Builds a string from exactly the ten characters that PutDate writes.
std::string DateText(const TParsedDate& d) {
    char buf[10];
    return std::string(buf, PutDate(buf, d));
}

}  // namespace

// Returns a date text as YYYY-MM-DD. Text that continues after the date must be a whole valid
// timestamp; NormalizeTimestamp runs only to raise its errors and its result is dropped. So
// 12/25/2023 10:00 yields 2023-12-25, while 2023-12-25 25:00 fails with -181.
std::string NormalizeDate(const std::string& text) {
    std::string s = Trim(text);
    size_t pos = 0;
    TParsedDate d = ParseDatePart(s, pos, text);
    if (pos != s.size()) {
        // A timestamp's text assigns its date part.
        if (s[pos] != ' ' && s[pos] != '-' && s[pos] != 'T') BadDateTime(text);
        NormalizeTimestamp(s, 12);
    }
    return DateText(d);
}

// Returns a time text as HH:MM:SS. Text that starts with a date is normalized as a whole timestamp
// and keeps the part from offset 11 of YYYY-MM-DD HH:MM:SS. Other text is parsed as a time without
// fraction, optionally followed by AM or PM in any letter case.
std::string NormalizeTime(const std::string& text) {
    std::string s = Trim(text);
    // A timestamp's text assigns its time part.
    bool isoDate = s.size() >= 10 && s[4] == '-';
    // Digit tests at offsets 6 and 9 tell a USA or EUR date from a dotted time. The time 10.30.00
    // AM has '.' at 2 and 5 and a digit at 6, but 'A' at 9, so it is not taken as a date.
    bool otherDate = s.size() >= 10 && (s[2] == '/' || s[2] == '.') && s[5] == s[2] &&
                     std::isdigit(static_cast<unsigned char>(s[6])) &&
                     std::isdigit(static_cast<unsigned char>(s[9]));
    if (isoDate || otherDate) return NormalizeTimestamp(s, 0).substr(11);
    size_t pos = 0;
    TParsedTime t = ParseTimePart(s, pos, text, false);
    std::string rest = Upper(Trim(s.substr(pos)));
    // A 12-hour clock needs an hour in 1..12. 12 AM maps to hour 0 and 12 PM stays 12, so 12:30 AM
    // gives 00:30:00 and 1:05 PM gives 13:05:00.
    if (rest == "AM" || rest == "PM") {
        if (t.H < 1 || t.H > 12) DateTimeRange(text);
        t.H = (t.H % 12) + (rest == "PM" ? 12 : 0);
    } else if (!rest.empty()) {
        BadDateTime(text);
    }
    char buf[8];
    return std::string(buf, PutTime(buf, t));
}

std::string NormalizeTimestamp(const std::string& text, int fractionDigits) {
    std::string s = Trim(text);
    size_t pos = 0;
    TParsedDate d = ParseDatePart(s, pos, text);
    TParsedTime t{0, 0, 0, {}};
    if (pos < s.size()) {
        if (s[pos] != ' ' && s[pos] != '-' && s[pos] != 'T') BadDateTime(text);
        ++pos;
        t = ParseTimePart(s, pos, text, true);
        if (pos != s.size()) BadDateTime(text);
    }
    // The buffer holds 19 bytes: ten for the date, one blank and eight for the time.
    char buf[19];
    char* out = PutDate(buf, d);
    *out++ = ' ';
    std::string result(buf, PutTime(out, t));
    if (fractionDigits > 0) {
        // The fraction as written, cut or padded with zeros to fractionDigits.
        const size_t kept = std::min(t.Fraction.size(), static_cast<size_t>(fractionDigits));
        result.reserve(result.size() + 1 + static_cast<size_t>(fractionDigits));
        // Extra digits are cut, not rounded: a written fraction 123456789 kept to 6 digits gives
        // .123456. t.Fraction still views s, which lives until the return.
        result.append(1, '.').append(t.Fraction.substr(0, kept)).append(fractionDigits - kept, '0');
    }
    return result;
}

// Turns the canonical YYYY-MM-DD HH:MM:SS[.f] text into YYYY-MM-DD-HH.MM.SS[.f] by replacing the
// characters at offsets 10, 13 and 16. Text shorter than 19 characters is returned unchanged.
std::string Db2TimestampText(const std::string& canonical) {
    std::string s = canonical;
    if (s.size() >= 19) {
        s[10] = '-';
        s[13] = '.';
        s[16] = '.';
    }
    return s;
}

// After trimming, accepts only an optional sign followed by decimal digits, so 12.0, 1e3 and an
// embedded blank give nullopt. A value outside long long also gives nullopt, because strtoll
// reports it through ERANGE; 9223372036854775808 is one such value.
std::optional<int64_t> ParseInteger(const std::string& text) {
    std::string s = Trim(text);
    if (s.empty()) return std::nullopt;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) return std::nullopt;
    for (size_t j = i; j < s.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(s[j]))) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno == ERANGE) return std::nullopt;
    return v;
}

// Parses floating-point text or throws SQLSTATE 22018 with SQLCODE -420, and empty text also
// throws. strtod must consume the whole trimmed text. The character check also rejects forms
// strtod would take, such as inf, nan or 0x1p3, because they contain letters other than e.
// NormalizeDecimal calls ParseNumber("x") only to raise this same error.
double ParseNumber(const std::string& text) {
    std::string s = Trim(text);
    char* end = nullptr;
    double v = s.empty() ? 0 : std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || std::isnan(v) ||
        s.find_first_not_of("0123456789+-.eE") != std::string::npos)
        throw TDb2Error(
            "22018", -420,
            "Invalid character found in a character string argument of the function \"DECFLOAT\".");
    return v;
}

// Formats with 15 significant digits in %g style: 0.1 gives 0.1, 2.50 gives 2.5, and 1e20 gives
// 1e+20.
std::string DoubleText(double value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

namespace {

// The decimal text of a number's digits: leading zeros dropped, the fraction cut or padded to scale.
std::string DecimalResult(bool negative, std::string_view intPart, std::string_view fracPart, int precision,
                          int scale) {
    intPart.remove_prefix(std::min(intPart.find_first_not_of('0'), intPart.size()));
    if (static_cast<int>(fracPart.size()) > scale) fracPart = fracPart.substr(0, static_cast<size_t>(scale));
    // After leading zeros are gone, the integer digits must fit in precision - scale. With
    // precision 5 and scale 2, 1234.5 overflows with -413, while 123.456 gives 123.45 because the
    // fraction is cut rather than rounded.
    if (static_cast<int>(intPart.size()) > precision - scale)
        throw TDb2Error("22003", -413, "Overflow occurred during numeric data type conversion.");
    // A value whose kept digits are all zero loses its sign, so -0.001 at scale 2 gives 0.00.
    const bool zero = intPart.empty() && fracPart.find_first_not_of('0') == std::string_view::npos;
    std::string result;
    result.reserve(intPart.size() + static_cast<size_t>(scale) + 3);
    if (negative && !zero) result += '-';
    result.append(intPart.empty() ? std::string_view("0") : intPart);
    if (scale > 0) result.append(1, '.').append(fracPart).append(scale - fracPart.size(), '0');
    return result;
}

}  // namespace

// Checks a decimal text and rewrites it for DECIMAL(precision, scale). After trimming it accepts
// an optional sign, digits with at most one point, and an optional exponent in -1000..1000 after
// at least one digit. Any other character, a second point, or no digit at all raises the -420
// error through ParseNumber("x"). The digits then go through DecimalResult.
std::string NormalizeDecimal(const std::string& text, int precision, int scale) {
    const std::string trimmed = Trim(text);
    const std::string_view s = trimmed;
    bool negative = false;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // Digits with at most one point, then an optional exponent.
    size_t intBegin = i, intEnd = std::string_view::npos, fracBegin = s.size(), fracEnd = s.size();
    bool any = false;
    int exponent = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            any = true;
        } else if (c == '.' && intEnd == std::string_view::npos) {
            intEnd = i;
            fracBegin = i + 1;
        } else if ((c == 'e' || c == 'E') && any) {
            auto e = ParseInteger(std::string(s.substr(i + 1)));
            if (!e || *e > 1000 || *e < -1000) ParseNumber("x");
            exponent = static_cast<int>(*e);
            break;
        } else {
            ParseNumber("x");
        }
    }
    if (!any) ParseNumber("x");
    // Without a point, the integer part runs to i and the fraction is empty. With a point, the
    // fraction ends at i, which is either the end or the exponent letter.
    if (intEnd == std::string_view::npos)
        intEnd = fracBegin = fracEnd = i;
    else
        fracEnd = i;
    const std::string_view intPart = s.substr(intBegin, intEnd - intBegin);
    const std::string_view fracPart = s.substr(fracBegin, fracEnd - fracBegin);
    if (exponent == 0) return DecimalResult(negative, intPart, fracPart, precision, scale);
    // Shift the decimal point by the exponent.
    std::string digits = std::string(intPart).append(fracPart);
    // The point moves exponent places right from the end of the integer digits. 1.25e2 gives
    // digits 125 with the point at 3, so 125. 12e-3 gives pointPos -1, so one zero is prepended to
    // make 012 with the point at 0, which is 0.012.
    int pointPos = static_cast<int>(intPart.size()) + exponent;
    if (pointPos < 0) {
        digits.insert(0, -pointPos, '0');
        pointPos = 0;
    }
    // A point beyond the last digit is filled with zeros, so 5e3 becomes 5000.
    if (pointPos > static_cast<int>(digits.size())) digits.append(pointPos - digits.size(), '0');
    const std::string_view shifted = digits;
    return DecimalResult(negative, shifted.substr(0, pointPos), shifted.substr(pointPos), precision, scale);
}

// Reformats a stored decimal text to scale digits with precision 63, so only texts with more than
// 63 - scale integer digits overflow. It uses NormalizeDecimal's parsing and errors.
std::string FormatDecimal(const std::string& stored, int scale) {
    return NormalizeDecimal(stored, 63, scale);
}

namespace {

// In the magnitude helpers zero is the empty string: 000 strips to nothing, and every helper
// treats empty text as 0.
std::string StripLeadingZeros(std::string digits) {
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    return digits;
}

// Magnitudes are digit strings without leading zeros.
int CompareMagnitude(const std::string& a, const std::string& b) {
    // Without leading zeros, the longer digit string is the larger. Equal lengths compare as text,
    // which matches numeric order for digits.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0;
}

// Adds digit by digit from the right with a carry, building the result reversed and flipping it at
// the end. The loop runs on while a carry remains, so 999 + 1 gives 1000.
std::string AddMagnitude(const std::string& a, const std::string& b) {
    std::string out;
    int carry = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int sum = carry + (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) +
                  (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        out += static_cast<char>('0' + sum % 10);
        carry = sum / 10;
    }
    return StripLeadingZeros(std::string(out.rbegin(), out.rend()));
}

// a - b for a >= b.
std::string SubtractMagnitude(const std::string& a, const std::string& b) {
    std::string out;
    int borrow = 0;
    // Borrows from right to left; with a >= b no borrow is left after the last digit. The result
    // is stripped, so 1000 - 1 builds 0999 and returns 999, and equal operands return the empty
    // zero.
    for (size_t i = 0; i < a.size(); ++i) {
        int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = d < 0;
        out += static_cast<char>('0' + d + (borrow ? 10 : 0));
    }
    return StripLeadingZeros(std::string(out.rbegin(), out.rend()));
}

// Multiplies by 10^extra by appending zeros, but leaves zero (the empty string) empty so it never
// gains leading zeros.
std::string ScaleUp(const std::string& digits, int extra) {
    return digits.empty() ? digits : digits + std::string(extra, '0');
}

// A number text split in place: integer digits without leading zeros, fraction without trailing zeros.
struct TDecimalSpan {
    // Number is false for text with no digits or with trailing characters. Exponent marks an e or
    // E after the digits; nothing after that letter is checked here and no zeros are trimmed.
    bool Number = false, Exponent = false, Negative = false;
    // Int and Fraction point into the caller's text, which must outlive the span.
    const char* Int = nullptr;
    size_t IntSize = 0;
    const char* Fraction = nullptr;
    size_t FractionSize = 0;
};

// Splits p[0..n) without copying: blanks (only ' '), a sign, integer digits, an optional point and
// fraction digits, then either an exponent letter or blanks to the end. Plain numbers have leading
// integer zeros and trailing fraction zeros trimmed, so -007.500 gives Int 7, Fraction 5 and
// Negative set, and -0.0 loses its sign.
TDecimalSpan SplitDecimal(const char* p, size_t n) {
    TDecimalSpan s;
    size_t i = 0;
    while (i < n && p[i] == ' ') ++i;
    if (i < n && (p[i] == '-' || p[i] == '+')) s.Negative = p[i++] == '-';
    s.Int = p + i;
    while (i < n && p[i] >= '0' && p[i] <= '9') ++i;
    s.IntSize = p + i - s.Int;
    if (i < n && p[i] == '.') ++i;
    s.Fraction = p + i;
    while (i < n && p[i] >= '0' && p[i] <= '9') ++i;
    s.FractionSize = p + i - s.Fraction;
    // When there are neither integer nor fraction digits, as with a lone sign, a lone point or
    // empty text, Number stays false.
    if (s.IntSize + s.FractionSize == 0) return s;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        s.Exponent = s.Number = true;
        return s;
    }
    while (i < n && p[i] == ' ') ++i;
    if (i != n) return s;
    s.Number = true;
    while (s.IntSize && *s.Int == '0') ++s.Int, --s.IntSize;
    while (s.FractionSize && s.Fraction[s.FractionSize - 1] == '0') --s.FractionSize;
    if (!s.IntSize && !s.FractionSize) s.Negative = false;
    return s;
}

// Compares trimmed magnitudes. The integer part's length decides first, then its bytes, then the
// fractions digit by digit with the shorter one padded by '0'. So 1.5 against 1.55 gives -1, and
// 1.5 against 1.50 gives 0.
int CompareSpanMagnitude(const TDecimalSpan& a, const TDecimalSpan& b) {
    if (a.IntSize != b.IntSize) return a.IntSize < b.IntSize ? -1 : 1;
    if (int c = std::memcmp(a.Int, b.Int, a.IntSize)) return c < 0 ? -1 : 1;
    for (size_t i = 0; i < std::max(a.FractionSize, b.FractionSize); ++i) {
        char x = i < a.FractionSize ? a.Fraction[i] : '0', y = i < b.FractionSize ? b.Fraction[i] : '0';
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace

// Digits holds the unscaled magnitude and Scale the count of digits after the point. Digits is
// zero-padded to Scale + 1 places so there is always an integer digit: Digits 5 with Scale 3 gives
// 0.005, and empty Digits with Scale 2 gives 0.00 with no sign.
std::string TDecimal::Text() const {
    std::string digits = Digits;
    if (static_cast<int>(digits.size()) <= Scale) digits.insert(0, Scale + 1 - digits.size(), '0');
    size_t point = digits.size() - Scale;
    std::string out = Negative && !Digits.empty() ? "-" : "";
    out.append(digits, 0, point);
    if (Scale > 0) {
        out += '.';
        out.append(digits, point, std::string::npos);
    }
    return out;
}

// Parses plain or exponent text into an exact TDecimal. It returns false for text SplitDecimal
// rejects, or for an exponent that is not an integer within -1000..1000. The scale is the count of
// written fraction digits minus the exponent, so 1.50 keeps scale 2. A negative scale becomes
// trailing zeros: 1.5e3 gives digits 1500 at scale 0, and 2.5e-2 gives 25 at scale 3.
bool ParseDecimal(const char* text, size_t size, TDecimal& out) {
    TDecimalSpan s = SplitDecimal(text, size);
    if (!s.Number) return false;
    // Without the trimming SplitDecimal does for plain numbers: re-read the raw digits.
    const char* fractionEnd = s.Fraction;
    while (fractionEnd < text + size && *fractionEnd >= '0' && *fractionEnd <= '9') ++fractionEnd;
    long exponent = 0;
    if (s.Exponent) {
        // For exponent text, fractionEnd sits on the exponent letter, so the exponent is
        // everything after it.
        auto e = ParseInteger(std::string(fractionEnd + 1, text + size));
        if (!e || *e > 1000 || *e < -1000) return false;
        exponent = static_cast<long>(*e);
    }
    std::string digits = std::string(s.Int, s.IntSize) + std::string(s.Fraction, fractionEnd);
    long scale = static_cast<long>(fractionEnd - s.Fraction) - exponent;
    if (scale < 0) {
        digits.append(-scale, '0');
        scale = 0;
    }
    out.Negative = s.Negative;
    out.Digits = StripLeadingZeros(digits);
    out.Scale = static_cast<int>(scale);
    // A zero magnitude, as in -0.00, is never negative.
    if (out.Digits.empty()) out.Negative = false;
    return true;
}

// Brings both operands to the larger scale by appending zeros. Equal signs add magnitudes;
// otherwise the smaller magnitude is subtracted from the larger and the result takes the larger's
// sign. So 1.5 + -0.25 aligns to 150 and 25 at scale 2 and gives 125, which is 1.25.
TDecimal DecimalAdd(const TDecimal& a, const TDecimal& b) {
    TDecimal r;
    r.Scale = std::max(a.Scale, b.Scale);
    std::string x = ScaleUp(a.Digits, r.Scale - a.Scale), y = ScaleUp(b.Digits, r.Scale - b.Scale);
    if (a.Negative == b.Negative) {
        r.Digits = AddMagnitude(x, y);
        r.Negative = a.Negative;
    } else if (CompareMagnitude(x, y) >= 0) {
        r.Digits = SubtractMagnitude(x, y);
        r.Negative = a.Negative;
    } else {
        r.Digits = SubtractMagnitude(y, x);
        r.Negative = b.Negative;
    }
    if (r.Digits.empty()) r.Negative = false;
    return r;
}

// Flips the sign unless the magnitude is zero (empty Digits), which stays non-negative.
TDecimal DecimalNegate(TDecimal a) {
    a.Negative = !a.Negative && !a.Digits.empty();
    return a;
}

// Returns the exact product at scale a.Scale + b.Scale, with no rounding. Digit products are
// summed into acc at index i + j + 1, then carries run from the right; n + m slots hold any
// product of n and m digits. 1.2 times 0.3 fills acc with 0, 3, 6, giving digits 36 at scale 2,
// which is 0.36.
TDecimal DecimalMultiply(const TDecimal& a, const TDecimal& b) {
    TDecimal r;
    r.Scale = a.Scale + b.Scale;
    // A zero operand returns empty Digits at the summed scale.
    if (a.Digits.empty() || b.Digits.empty()) return r;
    std::vector<int> acc(a.Digits.size() + b.Digits.size(), 0);
    for (size_t i = a.Digits.size(); i-- > 0;)
        for (size_t j = b.Digits.size(); j-- > 0;)
            acc[i + j + 1] += (a.Digits[i] - '0') * (b.Digits[j] - '0');
    for (size_t k = acc.size(); k-- > 1;) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    for (int d : acc) r.Digits += static_cast<char>('0' + d);
    r.Digits = StripLeadingZeros(r.Digits);
    r.Negative = a.Negative != b.Negative;
    return r;
}

// Returns the quotient truncated toward zero at the requested scale. Digits are brought down one
// at a time into the remainder, and the divisor is subtracted while it fits, at most nine times
// since the remainder stays below ten divisors. For 1 / 3 at scale 2, shift is 2 and the numerator
// 100, the quotient digits are 0, 3, 3, so 33, which is 0.33.
TDecimal DecimalDivide(const TDecimal& a, const TDecimal& b, int scale) {
    // |a| * 10^(scale - a.Scale + b.Scale) / |b| in whole numbers, by long division.
    int shift = scale - a.Scale + b.Scale;
    // A negative shift scales the divisor up instead, so both operands stay whole numbers.
    std::string numerator = shift >= 0 ? ScaleUp(a.Digits, shift) : a.Digits;
    std::string divisor = shift >= 0 ? b.Digits : ScaleUp(b.Digits, -shift);
    TDecimal r;
    r.Scale = scale;
    std::string remainder;
    for (char digit : numerator) {
        remainder = StripLeadingZeros(remainder + digit);
        char q = '0';
        for (; CompareMagnitude(remainder, divisor) >= 0; ++q)
            remainder = SubtractMagnitude(remainder, divisor);
        r.Digits += q;
    }
    r.Digits = StripLeadingZeros(r.Digits);
    // A quotient that truncates to zero carries no sign.
    r.Negative = !r.Digits.empty() && a.Negative != b.Negative;
    return r;
}

namespace {

// Length of the integer digits of a text in the form decimals are stored in: an optional '-', digits without
// a leading zero (or a lone 0), optionally '.' and at least one more digit. 0 for any other text.
inline size_t StoredIntegerSize(const char* p, size_t n, bool& negative) {
    negative = n && *p == '-';
    const char* end = p + n;
    const char* first = p + negative;
    const char* q = first;
    while (q < end && *q >= '0' && *q <= '9') ++q;
    size_t integerSize = q - first;
    // Empty integer digits, or a leading zero before more digits as in 007, mean the text is not
    // in stored form. 0.5 passes with integer size 1.
    if (!integerSize || (*first == '0' && integerSize > 1)) return 0;
    if (q == end) return integerSize;
    // A point must be followed by at least one digit and then the end of the text, so 5. and 1.5x
    // return 0.
    if (*q != '.' || ++q == end) return 0;
    while (q < end && *q >= '0' && *q <= '9') ++q;
    return q == end ? integerSize : 0;
}

// The value lies outside -1..1, so it cannot be mistaken for a comparison result.
constexpr int Undecided = 2;

// Most comparisons are between stored keys of one column: same sign, and either integer parts of different
// lengths or a point at the same place, so that their bytes compare. Undecided when that does not decide.
int CompareStoredDecimals(const char* a, size_t aSize, const char* b, size_t bSize) {
    bool negativeA, negativeB;
    size_t x = StoredIntegerSize(a, aSize, negativeA), y = StoredIntegerSize(b, bSize, negativeB);
    if (!x || !y || negativeA != negativeB) return Undecided;
    int c;
    // Without leading zeros, the longer integer part has the larger magnitude, so 12.5 against
    // 9.75 gives 1 at once. With equal integer lengths the points line up, so the bytes compare as
    // numbers, including a shared leading '-'.
    if (x != y) {
        c = x < y ? -1 : 1;
    } else {
        c = std::memcmp(a, b, std::min(aSize, bSize));
        if (!c && aSize != bSize) return Undecided;  // 1.5 and 1.50
        c = c < 0 ? -1 : c > 0;
    }
    // For negatives the larger magnitude is the smaller number.
    return negativeA ? -c : c;
}

// Kept out of line: the fast path above stays free of its string and exception set-up.
[[gnu::noinline]] int CompareAnyDecimalTexts(const char* a, size_t aSize, const char* b, size_t bSize) {
    TDecimalSpan x = SplitDecimal(a, aSize), y = SplitDecimal(b, bSize);
    if (x.Exponent || y.Exponent) {
        // Rare (doubles that SQLite turned into text): compare their plain forms.
        TDecimal dx, dy;
        // An exponent text that ParseDecimal rejects is treated as a non-number further down.
        // Text() writes the form StoredIntegerSize accepts, so the recursive call normally takes
        // the byte path.
        bool okX = !x.Exponent || ParseDecimal(a, aSize, dx), okY = !y.Exponent || ParseDecimal(b, bSize, dy);
        if (okX && okY) {
            std::string px = x.Exponent ? dx.Text() : std::string(a, aSize);
            std::string py = y.Exponent ? dy.Text() : std::string(b, bSize);
            return CompareDecimalText(px.data(), px.size(), py.data(), py.size());
        }
        x.Number = okX;
        y.Number = okY;
    }
    // Non-numbers sort after every number. Two non-numbers compare bytewise, and a text that is a
    // prefix of the other comes first.
    if (!x.Number || !y.Number) {
        if (x.Number != y.Number) return x.Number ? -1 : 1;
        int c = std::memcmp(a, b, std::min(aSize, bSize));
        return c ? c : aSize < bSize ? -1 : aSize > bSize;
    }
    // Signs decide first; SplitDecimal has already cleared the sign of any zero, so -0 and 0
    // compare equal.
    if (x.Negative != y.Negative) return x.Negative ? -1 : 1;
    int c = CompareSpanMagnitude(x, y);
    return x.Negative ? -c : c;
}

}  // namespace

// Compares two decimal texts numerically, returning negative, zero or positive; two numbers give
// -1, 0 or 1. The byte-level stored-key comparison is tried first, and the full parse runs only
// when it returns Undecided.
int CompareDecimalText(const char* a, size_t aSize, const char* b, size_t bSize) {
    int c = CompareStoredDecimals(a, aSize, b, bSize);
    return c != Undecided ? c : CompareAnyDecimalTexts(a, aSize, b, bSize);
}

// Counts the UTF-16 code units of UTF-8 text. Each byte that is not a continuation byte (10xxxxxx)
// starts a character and counts one, and a four-byte lead (11110xxx) counts one more for its
// surrogate pair. So 'a', 'é' and a four-byte emoji total 1 + 1 + 2 = 4.
int64_t Utf16Length(const std::string& utf8) {
    int64_t n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++n;
        if ((c & 0xF8) == 0xF0) ++n;  // outside the BMP: a surrogate pair
    }
    return n;
}

// Upper-cases byte by byte with std::toupper in the current C locale. Under the default "C" locale
// only ASCII letters change, and the bytes of multi-byte UTF-8 sequences stay as they are.
std::string Upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
