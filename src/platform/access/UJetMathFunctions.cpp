/*
 * Implements Access's math, conversion and extra text functions as SQLite scalar callbacks, which
 * RegisterJetMathFunctions installs under jet_ names. Most numeric callbacks begin with Number,
 * which sets a Null result for a Null argument or an error for text that is no number, so the
 * callback only goes on with a valid double. Text callbacks work on code-point vectors from
 * JetCodePoints and turn them back into UTF-8 with JetUtf8, so multibyte characters count as one.
 * JetAddFunction gets each function's lowest and highest argument count, and optional arguments
 * are read only when argc reaches them.
 */
#include "platform/access/UJetMathFunctions.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/access/UJetSql.h"
#include "platform/access/UJetSqlCollation.h"
#include "platform/access/UJetSqlValues.h"
#include "platform/os/UTextUtil.h"

namespace {

const char* const BadCall = "Invalid procedure call or argument";

// The first argument as a number; false when it is Null (result set) or no number (error set).
bool Number(sqlite3_context* ctx, sqlite3_value** argv, double& x) {
    if (JetArgIsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (JetArgNumber(argv[0], x)) return true;
    sqlite3_result_error(ctx, "Data type mismatch in expression", -1);
    return false;
}

// Adapts any plain double(double) function to a SQLite callback; Number has already dealt with
// Null and non-numbers, so F only ever sees a number.
template <double (*F)(double)>
void Math(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double x;
    if (Number(ctx, argv, x)) sqlite3_result_double(ctx, F(x));
}

void Round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    double x;
    if (!Number(ctx, argv, x)) return;
    // Without a second argument the rounding is to a whole number; more than 15 decimals or a
    // negative count is refused.
    int decimals = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    if (decimals < 0 || decimals > 15) return sqlite3_result_error(ctx, BadCall, -1);
    double r = JetRoundEven(x, decimals);
    // An integer argument or zero decimals hands the result to JetResultNumber; a real with
    // decimals stays a double.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER || decimals == 0)
        JetResultNumber(ctx, r);
    else
        sqlite3_result_double(ctx, r);
}

void Abs(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double x;
    if (!Number(ctx, argv, x)) return;
    // INT64_MIN is left out because llabs of it does not fit in 64 bits; that one value falls
    // through to fabs on the double.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) != INT64_MIN)
        return sqlite3_result_int64(ctx, std::llabs(sqlite3_value_int64(argv[0])));
    sqlite3_result_double(ctx, std::fabs(x));
}

void Sgn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double x;
    if (Number(ctx, argv, x)) sqlite3_result_int(ctx, x > 0 ? 1 : x < 0 ? -1 : 0);
}

void Sqr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double x;
    if (!Number(ctx, argv, x)) return;
    if (x < 0) return sqlite3_result_error(ctx, BadCall, -1);
    sqlite3_result_double(ctx, std::sqrt(x));
}

void Log(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double x;
    if (!Number(ctx, argv, x)) return;
    if (x <= 0) return sqlite3_result_error(ctx, BadCall, -1);
    sqlite3_result_double(ctx, std::log(x));
}

// Hex and Oct of a whole number; negative Long values show their 32-bit two's complement, as Access does.
void Radix(sqlite3_context* ctx, sqlite3_value** argv, const char* format) {
    double x;
    if (!Number(ctx, argv, x)) return;
    x = JetRoundEven(x, 0);
    // The range is -2^31 to 2^32-1. Masking to 32 bits makes -1 into 0xFFFFFFFF, so Hex(-1) gives
    // "FFFFFFFF" and Oct(-1) "37777777777", while Hex(255) gives "FF"; 24 bytes hold the longest,
    // eleven octal digits.
    if (x < -2147483648.0 || x > 4294967295.0) return sqlite3_result_error(ctx, "Overflow", -1);
    char buf[24];
    std::snprintf(buf, sizeof buf, format,
                  static_cast<unsigned long long>(static_cast<long long>(x) & 0xFFFFFFFFLL));
    JetResultText(ctx, buf);
}

void Hex(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Radix(ctx, argv, "%llX");
}
void Oct(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Radix(ctx, argv, "%llo");
}

// CCur keeps four decimals, rounding half to even.
void CCur(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double x;
    if (Number(ctx, argv, x)) sqlite3_result_double(ctx, JetRoundEven(x, 4));
}

void CBool(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (JetArgIsNull(argv[0])) return sqlite3_result_error(ctx, "Invalid use of Null", -1);
    std::string text = LowerCase(Trim(JetArgText(argv[0])));
    double x;
    // Only a text value of "true" or "false", trimmed and in any case, maps directly; True is -1
    // as in Access. Anything else must read as a number, and any nonzero number gives -1.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && (text == "true" || text == "false"))
        return sqlite3_result_int(ctx, text == "true" ? -1 : 0);
    if (!JetArgNumber(argv[0], x)) return sqlite3_result_error(ctx, "Data type mismatch in expression", -1);
    sqlite3_result_int(ctx, x != 0 ? -1 : 0);
}

void CByte(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double x;
    if (!Number(ctx, argv, x)) return;
    // Rounds before the range check, so 255.4 passes as 255 while 255.6 rounds to 256 and
    // overflows.
    x = JetRoundEven(x, 0);
    if (x < 0 || x > 255) return sqlite3_result_error(ctx, "Overflow", -1);
    sqlite3_result_int(ctx, static_cast<int>(x));
}

void CVar(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, argv[0]);
}

void IsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double x;
    // Gives -1 or 0 rather than 1 or 0, the Access form of True and False.
    sqlite3_result_int(ctx, JetArgNumber(argv[0], x) ? -1 : 0);
}

void IsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TDalDateTime dt;
    std::string iso;
    // Only text values can be dates here; a text counts when JetArgDate reads it or it parses as a
    // Jet date literal. The parsed ISO text itself is not used.
    bool date = sqlite3_value_type(argv[0]) == SQLITE_TEXT &&
                (JetArgDate(argv[0], dt) || ParseJetDateLiteral(JetArgText(argv[0]), iso));
    sqlite3_result_int(ctx, date ? -1 : 0);
}

void Chr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double x;
    if (!Number(ctx, argv, x)) return;
    // 0x10FFFF is the highest Unicode code point; the cast drops any fraction, so Chr(65.7) gives
    // "A".
    if (x < 0 || x > 0x10FFFF) return sqlite3_result_error(ctx, BadCall, -1);
    JetResultText(ctx, JetUtf8({static_cast<uint32_t>(x)}));
}

void Asc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (JetArgIsNull(argv[0])) return sqlite3_result_error(ctx, "Invalid use of Null", -1);
    auto cps = JetCodePoints(JetArgText(argv[0]));
    // An empty text has no first character and is an error rather than 0.
    if (cps.empty()) return sqlite3_result_error(ctx, BadCall, -1);
    sqlite3_result_int64(ctx, cps[0]);
}

// Space(n) and String(n, c) are bounded so that a query cannot ask for gigabytes.
constexpr double MaxRepeat = 1 << 20;

void Space(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double n;
    if (!Number(ctx, argv, n)) return;
    // The cast drops a fraction, so Space(2.9) gives two spaces.
    if (n < 0 || n > MaxRepeat) return sqlite3_result_error(ctx, BadCall, -1);
    JetResultText(ctx, std::string(static_cast<size_t>(n), ' '));
}

void String(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double n;
    // A Null count or Null character gives Null here, unlike Space, which passes Null through
    // Number alone.
    if (!Number(ctx, argv, n) || JetArgIsNull(argv[1])) return sqlite3_result_null(ctx);
    if (n < 0 || n > MaxRepeat) return sqlite3_result_error(ctx, BadCall, -1);
    std::string c;
    // A text argument repeats its first code point; a number uses only its low 8 bits as the code
    // point, so String(3, 321) gives "AAA" because 321 & 0xFF is 65.
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        auto cps = JetCodePoints(JetArgText(argv[1]));
        if (cps.empty()) return sqlite3_result_error(ctx, BadCall, -1);
        c = JetUtf8({cps[0]});
    } else {
        c = JetUtf8({static_cast<uint32_t>(sqlite3_value_int(argv[1]) & 0xFF)});
    }
    std::string out;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) out += c;
    JetResultText(ctx, out);
}

// compare 0 is binary; the default, as in Access queries, ignores case.
void StrComp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetArgIsNull(argv[0]) || JetArgIsNull(argv[1])) return sqlite3_result_null(ctx);
    std::string a = JetArgText(argv[0]), b = JetArgText(argv[1]);
    // Binary only when a third argument is given and equals 0; the result is then normalised to
    // -1, 0 or 1 whichever comparison ran.
    bool binary = argc > 2 && sqlite3_value_int(argv[2]) == 0;
    int r = binary ? a.compare(b) : JetCompareText(a, b);
    sqlite3_result_int(ctx, r < 0 ? -1 : r > 0 ? 1 : 0);
}

void StrReverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (JetArgIsNull(argv[0])) return sqlite3_result_error(ctx, "Invalid use of Null", -1);
    auto cps = JetCodePoints(JetArgText(argv[0]));
    // Reverses code points, not bytes, so multibyte UTF-8 characters stay whole.
    JetResultText(ctx, JetUtf8({cps.rbegin(), cps.rend()}));
}

const char* const InvalidCall = "Invalid procedure call or argument";

// Text comparison (the default, compare 1) ignores case; binary (compare 0) does not.
bool SameChars(const std::vector<uint32_t>& text, size_t at, const std::vector<uint32_t>& find, bool binary) {
    for (size_t k = 0; k < find.size(); ++k)
        if (binary ? text[at + k] != find[k] : JetLowerChar(text[at + k]) != JetLowerChar(find[k]))
            return false;
    return true;
}

// A missing compare argument means text comparison; only an explicit 0 selects binary.
bool BinaryCompare(int argc, sqlite3_value** argv, int at) {
    return argc > at && sqlite3_value_int64(argv[at]) == 0;
}

// Replace(text, find, with[, start[, count[, compare]]]): the text from start on, with the first count
// occurrences (-1: all) replaced.
void Replace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetArgIsNull(argv[0])) return sqlite3_result_null(ctx);
    for (int i = 1; i < argc; ++i)
        if (JetArgIsNull(argv[i])) return sqlite3_result_error(ctx, "Invalid use of Null", -1);
    sqlite3_int64 start = argc > 3 ? sqlite3_value_int64(argv[3]) : 1;
    sqlite3_int64 count = argc > 4 ? sqlite3_value_int64(argv[4]) : -1;
    // A count of -1 replaces all matches and 0 replaces none. The text before start is dropped,
    // and a start past the end leaves an empty text: Replace("abcabc", "b", "X", 3) works on
    // "cabc" and gives "caXc".
    if (start < 1 || count < -1) return sqlite3_result_error(ctx, InvalidCall, -1);
    bool binary = BinaryCompare(argc, argv, 5);
    auto all = JetCodePoints(JetArgText(argv[0]));
    std::vector<uint32_t> text(
        all.begin() + std::min<sqlite3_int64>(start - 1, static_cast<sqlite3_int64>(all.size())), all.end());
    auto find = JetCodePoints(JetArgText(argv[1]));
    std::string with = JetArgText(argv[2]);
    std::string out;
    std::vector<uint32_t> pending;
    // Unmatched code points gather in pending and are converted in one go before each replacement
    // and at the end. An empty find never matches, so the text from start on comes back unchanged.
    for (size_t i = 0; i < text.size();) {
        if (!find.empty() && count != 0 && i + find.size() <= text.size() &&
            SameChars(text, i, find, binary)) {
            out += JetUtf8(pending) + with;
            pending.clear();
            i += find.size();
            if (count > 0) --count;
        } else {
            pending.push_back(text[i++]);
        }
    }
    JetResultText(ctx, out + JetUtf8(pending));
}

// InStrRev(text, search[, start[, compare]]): the 1-based position of the last occurrence that ends at
// start or before (-1: the end of the text), 0 when there is none.
void InStrRev(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetArgIsNull(argv[0]) || JetArgIsNull(argv[1])) return sqlite3_result_null(ctx);
    sqlite3_int64 start = argc > 2 ? sqlite3_value_int64(argv[2]) : -1;
    if (start == 0 || start < -1) return sqlite3_result_error(ctx, InvalidCall, -1);
    auto text = JetCodePoints(JetArgText(argv[0]));
    auto find = JetCodePoints(JetArgText(argv[1]));
    auto length = static_cast<sqlite3_int64>(text.size());
    // With start -1 the search ends at the last character. For "abcab", "ab" and start -1, start
    // becomes 5 and the scan begins at index 3, where "ab" matches, giving 4.
    if (start == -1) start = length;
    if (text.empty() || start > length) return sqlite3_result_int64(ctx, 0);
    // An empty search text is found at start itself.
    if (find.empty()) return sqlite3_result_int64(ctx, start);
    bool binary = BinaryCompare(argc, argv, 3);
    // Each candidate must end at or before start. When find is longer than start, at begins
    // negative and the loop never runs, giving 0.
    for (sqlite3_int64 at = start - static_cast<sqlite3_int64>(find.size()); at >= 0; --at)
        if (SameChars(text, static_cast<size_t>(at), find, binary)) return sqlite3_result_int64(ctx, at + 1);
    sqlite3_result_int64(ctx, 0);
}

// Each of these wrappers gives Math a single double(double) address for an overloaded std
// function.
double Atan(double x) {
    return std::atan(x);
}
double Sin(double x) {
    return std::sin(x);
}
double Cos(double x) {
    return std::cos(x);
}
double Tan(double x) {
    return std::tan(x);
}
double Exp(double x) {
    return std::exp(x);
}

}  // namespace

// The two numbers are the lowest and highest argument counts; Replace, for example, takes 3 to 6.
void RegisterJetMathFunctions(sqlite3* db) {
    JetAddFunction(db, "jet_round", 1, 2, Round);
    JetAddFunction(db, "jet_abs", 1, 1, Abs);
    JetAddFunction(db, "jet_sgn", 1, 1, Sgn);
    JetAddFunction(db, "jet_sqr", 1, 1, Sqr);
    JetAddFunction(db, "jet_exp", 1, 1, Math<Exp>);
    JetAddFunction(db, "jet_log", 1, 1, Log);
    JetAddFunction(db, "jet_sin", 1, 1, Math<Sin>);
    JetAddFunction(db, "jet_cos", 1, 1, Math<Cos>);
    JetAddFunction(db, "jet_tan", 1, 1, Math<Tan>);
    JetAddFunction(db, "jet_atn", 1, 1, Math<Atan>);
    JetAddFunction(db, "jet_hex", 1, 1, Hex);
    JetAddFunction(db, "jet_ccur", 1, 1, CCur);
    JetAddFunction(db, "jet_cbool", 1, 1, CBool);
    JetAddFunction(db, "jet_cbyte", 1, 1, CByte);
    JetAddFunction(db, "jet_cvar", 1, 1, CVar);
    JetAddFunction(db, "jet_isnumeric", 1, 1, IsNumeric);
    JetAddFunction(db, "jet_isdate", 1, 1, IsDate);
    JetAddFunction(db, "jet_chr", 1, 1, Chr);
    JetAddFunction(db, "jet_asc", 1, 1, Asc);
    JetAddFunction(db, "jet_space", 1, 1, Space);
    JetAddFunction(db, "jet_string", 2, 2, String);
    JetAddFunction(db, "jet_strcomp", 2, 3, StrComp);
    JetAddFunction(db, "jet_strreverse", 1, 1, StrReverse);
    JetAddFunction(db, "jet_replace", 3, 6, Replace);
    JetAddFunction(db, "jet_instrrev", 2, 4, InStrRev);
    JetAddFunction(db, "jet_oct", 1, 1, Oct);
}
