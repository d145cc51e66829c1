/*
 * Adds Access/Jet-style SQL functions (Nz, Len, Mid, InStr, Format, DateSerial, CStr, CLng, Val
 * and others) to a SQLite connection, so queries can call them as jet_len, jet_mid and so on. Most
 * functions first pass their arguments to JetNullArgs and stop when it returns true; text results
 * go out through JetResultText. Text positions and lengths are counted in UTF-8 characters through
 * CharCount, ByteOffset and Substr, not in bytes. Dates move between functions as text in the form
 * ParseSqliteDateTime reads, so Format, CStr and Str detect a date by parsing the text.
 * RegisterJetFunctions must run on each connection before queries use these names.
 */
#include "platform/access/UJetFunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/access/UAccessValue.h"
#include "platform/access/UJetDateFunctions.h"
#include "platform/access/UJetFormat.h"
#include "platform/access/UJetMathFunctions.h"
#include "platform/access/UJetRegion.h"
#include "platform/access/UJetSqlCollation.h"
#include "platform/access/UJetSqlOperators.h"
#include "platform/access/UJetSqlValues.h"
#include "platform/os/UCivilDate.h"
#include "platform/os/UTextUtil.h"

namespace {

// ---- UTF-8 helpers: Jet counts characters, not bytes ----

size_t CharCount(const std::string& s) {
    size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" (C3 A9) counts as
    // one character.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Byte offset of character index i (clamped to the end).
size_t ByteOffset(const std::string& s, size_t chars) {
    // Each step moves past one lead byte and then past its continuation bytes; asking for more
    // characters than the text has stops at s.size().
    size_t pos = 0;
    while (pos < s.size() && chars > 0) {
        ++pos;
        while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
        --chars;
    }
    return pos;
}

std::string Substr(const std::string& s, size_t firstChar, size_t count) {
    size_t from = ByteOffset(s, firstChar);
    // The end offset is measured inside the tail that starts at `from`, so count is relative to
    // firstChar and is clamped to the end of the text.
    size_t to = from + ByteOffset(s.substr(from), count);
    return s.substr(from, to - from);
}

std::string Text(sqlite3_value* v) {
    return JetArgText(v);
}
bool IsNull(sqlite3_value* v) {
    return JetArgIsNull(v);
}
void ResultText(sqlite3_context* ctx, const std::string& s) {
    JetResultText(ctx, s);
}

// &H and &O numbers as Val reads them: up to 16 bits an Integer, up to 32 bits a Long, each wrapping
// into the negative as the type does (&HFFFF is -1).
double RadixNumber(const std::string& digits, int radix) {
    // strtoull stops at the first character that is not a digit in the radix, so "FFzz" reads as
    // 255.
    unsigned long long v = std::strtoull(digits.c_str(), nullptr, radix);
    // Values that fit in 16 bits are read as a signed 16-bit value: 0xFFFF gives -1 and 0x8000
    // gives -32768.
    if (v <= 0xFFFF) return static_cast<double>(static_cast<std::int16_t>(v));
    // 0xFFFFFFFF gives -1 and 0x80000000 gives -2147483648; larger values stay positive.
    if (v <= 0xFFFFFFFF) return static_cast<double>(static_cast<std::int32_t>(v));
    return static_cast<double>(v);
}

// The leading number of a text, as Val reads it (blanks are skipped; "" gives 0).
double LeadingNumber(const std::string& text) {
    // Spaces and tabs are dropped everywhere, not only at the start, so "1 2 3" reads as 123.
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t') s += c;
    std::string lower = LowerCase(s);
    if (StartsWith(lower, "&h")) return RadixNumber(s.substr(2), 16);
    if (StartsWith(lower, "&o")) return RadixNumber(s.substr(2), 8);
    // strtod reads the longest numeric prefix: "12abc" gives 12, and text with no number gives 0.
    return std::strtod(s.c_str(), nullptr);
}

bool DateArg(sqlite3_value* v, TDalDateTime& dt) {
    return JetArgDate(v, dt);
}

void ResultInteger(sqlite3_context* ctx, double d) {
    // 9.2e18 is just below the int64 limit (about 9.22e18), so the cast cannot overflow; larger
    // magnitudes are returned as a double.
    if (std::fabs(d) < 9.2e18)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

// ---- the functions ----

void FnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A non-Null value is returned with its original type; Null with no replacement argument gives
    // the empty text.
    if (!IsNull(argv[0]))
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        ResultText(ctx, "");
}

void FnLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetNullArgs(ctx, argc, argv)) return;
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(CharCount(Text(argv[0]))));
}

void FnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetNullArgs(ctx, argc, argv)) return;
    // A negative length clamps to 0, and a length past the end returns the whole text.
    ResultText(ctx, Substr(Text(argv[0]), 0,
                           static_cast<size_t>(std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[1])))));
}

void FnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetNullArgs(ctx, argc, argv)) return;
    std::string s = Text(argv[0]);
    size_t n = static_cast<size_t>(std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[1])));
    size_t len = CharCount(s);
    // Right("abcde", 2): len 5 gives start 3 and "de"; when n is at least the length, the start is
    // 0 and the whole text comes back.
    ResultText(ctx, Substr(s, len > n ? len - n : 0, n));
}

void FnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetNullArgs(ctx, argc, argv)) return;
    std::string s = Text(argv[0]);
    // A start below 1 is raised to 1.
    sqlite3_int64 start = std::max<sqlite3_int64>(1, sqlite3_value_int64(argv[1]));
    size_t count =
        argc > 2 ? static_cast<size_t>(std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[2]))) : s.size();
    ResultText(ctx, Substr(s, static_cast<size_t>(start - 1), count));
}

void FnUCase(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!JetNullArgs(ctx, argc, argv)) ResultText(ctx, JetUpper(Text(argv[0])));
}

void FnLCase(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!JetNullArgs(ctx, argc, argv)) ResultText(ctx, JetLower(Text(argv[0])));
}

void TrimSides(sqlite3_context* ctx, sqlite3_value* v, bool left, bool right) {
    if (IsNull(v)) return sqlite3_result_null(ctx);
    std::string s = Text(v);
    // Only the ASCII space is trimmed; tabs and other blanks stay.
    size_t b = 0, e = s.size();
    while (left && b < e && s[b] == ' ') ++b;
    while (right && e > b && s[e - 1] == ' ') --e;
    ResultText(ctx, s.substr(b, e - b));
}
void FnTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TrimSides(ctx, argv[0], true, true);
}
void FnLTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TrimSides(ctx, argv[0], true, false);
}
void FnRTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TrimSides(ctx, argv[0], false, true);
}

// InStr([start,] text, search [, compare]): 1-based character position, 0 when absent; text
// comparison (the default) ignores case.
void FnInStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A start argument is assumed only when there are three or more arguments and the first is not
    // text; `first` then shifts text and search one place right.
    bool hasStart = argc >= 3 && sqlite3_value_type(argv[0]) != SQLITE_TEXT;
    int first = hasStart ? 1 : 0;
    // Only start, text and search are checked for Null; the compare argument is not.
    if (JetNullArgs(ctx, std::min(argc, first + 2), argv)) return;
    sqlite3_int64 start = hasStart ? std::max<sqlite3_int64>(1, sqlite3_value_int64(argv[0])) : 1;
    // Compare 0 selects a binary, case-sensitive search; any other value, or none, lowercases both
    // sides.
    bool binary = argc > first + 2 && sqlite3_value_int64(argv[first + 2]) == 0;
    std::string text = Text(argv[first]);
    std::string search = Text(argv[first + 1]);
    if (!binary) {
        text = JetLower(text);
        search = JetLower(search);
    }
    size_t from = ByteOffset(text, static_cast<size_t>(start - 1));
    size_t at = text.find(search, from);
    sqlite3_result_int64(
        ctx, at == std::string::npos ? 0 : static_cast<sqlite3_int64>(CharCount(text.substr(0, at)) + 1));
}

void FnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A missing or Null format becomes the empty format.
    std::string format = argc > 1 && !IsNull(argv[1]) ? Text(argv[1]) : "";
    std::string text;
    if (IsNull(argv[0]))
        return JetFormatNull(format, text) ? ResultText(ctx, text) : sqlite3_result_null(ctx);
    TDalDateTime dt;
    int type = sqlite3_value_type(argv[0]);
    // Text that parses as a date is formatted as a date before the number and text cases are
    // tried.
    if (type == SQLITE_TEXT && ParseSqliteDateTime(Text(argv[0]), dt))
        return ResultText(ctx, JetFormatDate(dt, format));
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return ResultText(ctx, JetFormatNumber(sqlite3_value_double(argv[0]), format));
    ResultText(ctx, JetFormatText(Text(argv[0]), format));
}

// One template instance per TDalDateTime field (via a pointer to member) serves Year through
// Second.
template <int TDalDateTime::*Part>
void FnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TDalDateTime dt;
    // Null, or a value DateArg cannot read as a date, gives Null.
    if (IsNull(argv[0]) || !DateArg(argv[0], dt)) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, dt.*Part);
}

TDalDateTime LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r converts the current time to local time, to whole seconds.
    localtime_r(&t, &tm);
    TDalDateTime dt;
    dt.Year = tm.tm_year + 1900, dt.Month = tm.tm_mon + 1, dt.Day = tm.tm_mday;
    dt.Hour = tm.tm_hour, dt.Minute = tm.tm_min, dt.Second = tm.tm_sec;
    return dt;
}

void FnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, DalDateTimeText(LocalNow()));
}

void FnDate(sqlite3_context* ctx, int, sqlite3_value**) {
    TDalDateTime dt = LocalNow();
    // Date is Now with the time of day set to midnight.
    dt.Hour = dt.Minute = dt.Second = 0;
    ResultText(ctx, DalDateTimeText(dt));
}

// DateSerial rolls months and days over, as Jet does (month 13 is January of the next year).
void FnDateSerial(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetNullArgs(ctx, argc, argv)) return;
    int64_t year = sqlite3_value_int64(argv[0]);
    int64_t month = sqlite3_value_int64(argv[1]) - 1;
    int64_t day = sqlite3_value_int64(argv[2]);
    // Two-digit years are windowed: 0–29 become 2000–2029 and 30–99 become 1930–1999.
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    // Month is zero-based here, and negative months use floor division: month 0 (month-1 = -1)
    // takes one year off and becomes index 11, which is December of the previous year.
    year += month >= 0 ? month / 12 : (month - 11) / 12;
    month = ((month % 12) + 12) % 12;
    // Years outside 100–9999 after the month rollover give Null.
    if (year < 100 || year > 9999) return sqlite3_result_null(ctx);
    // Days are added to the first of the month, so day 0 is the last day of the previous month.
    // DateSerial(2024, 13, 1) gives 2025-01-01.
    int64_t days = DaysFromCivil(static_cast<int>(year), static_cast<int>(month + 1), 1) + day - 1;
    TDalDateTime dt;
    CivilFromDays(days, dt.Year, dt.Month, dt.Day);
    ResultText(ctx, DalDateTimeText(dt));
}

// A date as CStr shows it; false for other values. Dates travel as text in their full internal form.
bool DateText(sqlite3_value* v, std::string& out) {
    TDalDateTime dt;
    std::string text = Text(v);
    // At least 19 characters are required, so a date-only text such as "2024-01-05" is not treated
    // as a date here.
    if (sqlite3_value_type(v) != SQLITE_TEXT || text.size() < 19 || !ParseSqliteDateTime(text, dt))
        return false;
    out = JetDateText(dt);
    return true;
}

// CStr follows the regional settings: the short date and long time, the decimal separator.
void FnCStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetNullArgs(ctx, argc, argv)) return;
    std::string date;
    // Floats are written with the regional decimal separator; integers and non-date texts fall
    // through to their plain text.
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
        return ResultText(
            ctx, JetNumberText(sqlite3_value_double(argv[0]), TJetRegion::Current().DecimalSeparator));
    ResultText(ctx, DateText(argv[0], date) ? date : Text(argv[0]));
}

// Str keeps a place for the sign ("Str(459)" is " 459") and always writes a decimal point.
void FnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetNullArgs(ctx, argc, argv)) return;
    std::string date;
    if (DateText(argv[0], date)) return ResultText(ctx, date);
    double x;
    // Values that JetArgNumber cannot read as numbers raise an error instead of returning Null.
    if (!JetArgNumber(argv[0], x)) return sqlite3_result_error(ctx, "Data type mismatch in expression", -1);
    // Integers are written exactly with to_string, so they avoid JetNumberText's 15-digit limit;
    // floats always use '.', whatever the region.
    std::string digits = sqlite3_value_type(argv[0]) == SQLITE_INTEGER
                             ? std::to_string(sqlite3_value_int64(argv[0]))
                             : JetNumberText(x, '.');
    ResultText(ctx, x < 0 ? digits : " " + digits);
}

std::string ProperCase(const std::string& text) {
    std::string lower = JetLower(text), out;
    bool wordStart = true;
    for (size_t i = 0; i < lower.size();) {
        size_t n = 1;
        while (i + n < lower.size() && (static_cast<unsigned char>(lower[i + n]) & 0xC0) == 0x80) ++n;
        std::string c = lower.substr(i, n);
        out += wordStart ? JetUpper(c) : c;
        // Only whitespace and NUL start a new word, so "o'neil" becomes "O'neil".
        wordStart = c == " " || c == "\t" || c == "\n" || c == "\r" || c == "\f" || c == "\v" ||
                    c == std::string(1, '\0');
        i += n;
    }
    return out;
}

// StrConv with vbUpperCase (1), vbLowerCase (2) or vbProperCase (3); the other conversions are for
// byte strings and wide characters, which Access's texts do not have.
void FnStrConv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Only the text and the conversion code are checked for Null; a third argument is ignored.
    if (JetNullArgs(ctx, 2, argv)) return;
    std::string text = Text(argv[0]);
    switch (sqlite3_value_int(argv[1])) {
        case 1:
            return ResultText(ctx, JetUpper(text));
        case 2:
            return ResultText(ctx, JetLower(text));
        case 3:
            return ResultText(ctx, ProperCase(text));
        default:
            sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    }
}

// CLng and CInt round half to even, as Jet does.
// The conversions take a number or a text that is one as a whole ("12abc" is a mismatch, unlike Val).
bool ConvertibleNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv, double& out) {
    if (JetNullArgs(ctx, argc, argv)) return false;
    // JetArgNumber decides whether the text as a whole is a number.
    if (JetArgNumber(argv[0], out)) return true;
    sqlite3_result_error(ctx, "Data type mismatch in expression", -1);
    return false;
}

void FnCLng(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    double x;
    // nearbyint uses the current rounding mode, which is round-half-to-even by default: 2.5 gives
    // 2 and 3.5 gives 4.
    if (ConvertibleNumber(ctx, argc, argv, x)) ResultInteger(ctx, std::nearbyint(x));
}

void FnCDbl(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    double x;
    if (ConvertibleNumber(ctx, argc, argv, x)) sqlite3_result_double(ctx, x);
}

void FnInt(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    double x;
    // Int floors and Fix truncates: -2.5 gives -3 from Int and -2 from Fix.
    if (ConvertibleNumber(ctx, argc, argv, x)) ResultInteger(ctx, std::floor(x));
}

void FnFix(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    double x;
    if (ConvertibleNumber(ctx, argc, argv, x)) ResultInteger(ctx, std::trunc(x));
}

void FnVal(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetNullArgs(ctx, argc, argv)) return;
    double d = LeadingNumber(Text(argv[0]));
    // Whole values that fit in int64 are returned as integers ("&HFFFF" gives -1); others, such as
    // 12.5, are returned as doubles.
    if (d == std::trunc(d) && std::fabs(d) < 9.2e18)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

}  // namespace

// Accepts "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", or the latter followed by "." and one to nine
// digits; fields missing from the text stay zero.
bool ParseSqliteDateTime(const std::string& s, TDalDateTime& dt) {
    auto digits = [&](size_t from, size_t n, int& out) {
        if (from + n > s.size()) return false;
        out = 0;
        for (size_t i = from; i < from + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    dt = {};
    // A fraction of one to nine digits may follow the seconds.
    size_t fraction = s.size() > 20 && s[19] == '.' ? s.size() - 20 : 0;
    // The length check runs first, so the fixed indexes 4, 7 and 8 are only read when the text has
    // at least 10 characters.
    if (!(s.size() == 10 || s.size() == 19 || (fraction >= 1 && fraction <= 9)) || !digits(0, 4, dt.Year) ||
        s[4] != '-' || !digits(5, 2, dt.Month) || s[7] != '-' || !digits(8, 2, dt.Day))
        return false;
    if (s.size() >= 19 && (s[10] != ' ' || !digits(11, 2, dt.Hour) || s[13] != ':' ||
                           !digits(14, 2, dt.Minute) || s[16] != ':' || !digits(17, 2, dt.Second)))
        return false;
    if (fraction) {
        if (!digits(20, fraction, dt.Fraction)) return false;
        // The fraction is scaled to nine digits: ".5" becomes 500000000.
        for (size_t i = fraction; i < 9; ++i) dt.Fraction *= 10;
    }
    // Each field is checked only against its own range; the day is limited to 1–31 and is not
    // compared with the length of the month.
    return dt.Month >= 1 && dt.Month <= 12 && dt.Day >= 1 && dt.Day <= 31 && dt.Hour < 24 && dt.Minute < 60 &&
           dt.Second < 60;
}

void RegisterJetFunctions(sqlite3* db) {
    // A "name" that is no column is an error, never a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    RegisterJetCollation(db);
    RegisterJetOperators(db);
    RegisterJetDateFunctions(db);
    RegisterJetMathFunctions(db);
    // The two numbers are the smallest and largest argument counts each name accepts.
    JetAddFunction(db, "jet_nz", 1, 2, FnNz);
    JetAddFunction(db, "jet_len", 1, 1, FnLen);
    JetAddFunction(db, "jet_left", 2, 2, FnLeft);
    JetAddFunction(db, "jet_right", 2, 2, FnRight);
    JetAddFunction(db, "jet_mid", 2, 3, FnMid);
    JetAddFunction(db, "jet_ucase", 1, 1, FnUCase);
    JetAddFunction(db, "jet_lcase", 1, 1, FnLCase);
    JetAddFunction(db, "jet_trim", 1, 1, FnTrim);
    JetAddFunction(db, "jet_ltrim", 1, 1, FnLTrim);
    JetAddFunction(db, "jet_rtrim", 1, 1, FnRTrim);
    JetAddFunction(db, "jet_instr", 2, 4, FnInStr);
    JetAddFunction(db, "jet_format", 1, 2, FnFormat);
    JetAddFunction(db, "jet_year", 1, 1, FnDatePart<&TDalDateTime::Year>);
    JetAddFunction(db, "jet_month", 1, 1, FnDatePart<&TDalDateTime::Month>);
    JetAddFunction(db, "jet_day", 1, 1, FnDatePart<&TDalDateTime::Day>);
    JetAddFunction(db, "jet_hour", 1, 1, FnDatePart<&TDalDateTime::Hour>);
    JetAddFunction(db, "jet_minute", 1, 1, FnDatePart<&TDalDateTime::Minute>);
    JetAddFunction(db, "jet_second", 1, 1, FnDatePart<&TDalDateTime::Second>);
    // Only jet_now and jet_date pass false, and they are the only functions whose results depend
    // on the clock.
    JetAddFunction(db, "jet_now", 0, 0, FnNow, false);
    JetAddFunction(db, "jet_date", 0, 0, FnDate, false);
    JetAddFunction(db, "jet_dateserial", 3, 3, FnDateSerial);
    JetAddFunction(db, "jet_cstr", 1, 1, FnCStr);
    JetAddFunction(db, "jet_str", 1, 1, FnStr);
    JetAddFunction(db, "jet_strconv", 2, 3, FnStrConv);
    JetAddFunction(db, "jet_clng", 1, 1, FnCLng);
    // jet_cint uses the same function as jet_clng.
    JetAddFunction(db, "jet_cint", 1, 1, FnCLng);
    JetAddFunction(db, "jet_cdbl", 1, 1, FnCDbl);
    JetAddFunction(db, "jet_int", 1, 1, FnInt);
    JetAddFunction(db, "jet_fix", 1, 1, FnFix);
    JetAddFunction(db, "jet_val", 1, 1, FnVal);
}
