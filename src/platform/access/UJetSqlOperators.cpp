#include "platform/access/UJetSqlOperators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/access/UJetSqlCollation.h"
#include "platform/access/UJetSqlValues.h"
#include "platform/os/UTextUtil.h"

namespace {

const char* const Mismatch = "Data type mismatch in expression";

// True only when both values are SQLite INTEGERs, the one case that gets exact 64-bit results.
bool BothIntegers(sqlite3_value** argv) {
    return sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER;
}

// Both operands as numbers; false (with the error set) when one is not.
bool Numbers(sqlite3_context* ctx, sqlite3_value** argv, double& a, double& b) {
    if (JetArgNumber(argv[0], a) && JetArgNumber(argv[1], b)) return true;
    sqlite3_result_error(ctx, Mismatch, -1);
    return false;
}

// An operand of date arithmetic: a date as its day count, or a number.
bool DateOrNumber(sqlite3_value* v, double& out, bool& isDate) {
    // A value that JetArgDateText reads as a date counts as a date; anything else must read as a
    // number.
    isDate = JetArgDateText(v, out);
    return isDate || JetArgNumber(v, out);
}

void Add(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (JetNullArgs(ctx, 2, argv)) return;
    sqlite3_int64 sum;
    // Two integers whose sum fits in 64 bits stay integers; on overflow the sum falls through to
    // doubles.
    if (BothIntegers(argv) &&
        !__builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &sum))
        return sqlite3_result_int64(ctx, sum);
    double a, b;
    bool dateA, dateB;
    bool texts = sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT;
    // Two texts are joined, as + does with text in Access. The exception is a first text that
    // reads as a date with a second that reads as a number, which goes on to date arithmetic.
    if (texts && !(JetArgDateText(argv[0], a) && JetArgNumber(argv[1], b)))
        return JetResultText(ctx, JetArgText(argv[0]) + JetArgText(argv[1]));
    if (!DateOrNumber(argv[0], a, dateA) || !DateOrNumber(argv[1], b, dateB))
        return sqlite3_result_error(ctx, Mismatch, -1);
    // If either operand is a date, the sum is a date, produced by JetResultDays.
    if (dateA || dateB) return JetResultDays(ctx, a + b);
    sqlite3_result_double(ctx, a + b);
}

void Subtract(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (JetNullArgs(ctx, 2, argv)) return;
    sqlite3_int64 diff;
    if (BothIntegers(argv) &&
        !__builtin_sub_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &diff))
        return sqlite3_result_int64(ctx, diff);
    double a, b;
    bool dateA, dateB;
    if (!DateOrNumber(argv[0], a, dateA) || !DateOrNumber(argv[1], b, dateB))
        return sqlite3_result_error(ctx, Mismatch, -1);
    // A date minus a date is a number of days; a date minus days is a date.
    if (dateA && !dateB) return JetResultDays(ctx, a - b);
    // A date minus a date, and a number minus a date, end here as plain numbers.
    sqlite3_result_double(ctx, a - b);
}

void Multiply(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (JetNullArgs(ctx, 2, argv)) return;
    sqlite3_int64 product;
    if (BothIntegers(argv) &&
        !__builtin_mul_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &product))
        return sqlite3_result_int64(ctx, product);
    double a, b;
    // Multiplication accepts no dates; a non-number sets the mismatch error.
    if (Numbers(ctx, argv, a, b)) sqlite3_result_double(ctx, a * b);
}

// ---- exact arithmetic of Decimal and Currency values

// A decimal number: Mantissa scaled by 10^-Scale.
struct TExact {
    // The signed 128-bit mantissa holds up to 38 decimal digits.
    __int128 Mantissa = 0;
    int Scale = 0;
};

constexpr int MaxScale = 28;  // Access's Decimal keeps at most 28 decimals

// Multiplies m by 10 the given number of times; on overflow it returns false with m partly scaled.
bool Scale10(__int128& m, int times) {
    for (int i = 0; i < times; ++i)
        if (__builtin_mul_overflow(m, 10, &m)) return false;
    return true;
}

// "12.50", "-3", "1e+20": false for other texts and for numbers beyond 38 digits.
bool ParseExact(const std::string& text, TExact& out) {
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) negative = text[i++] == '-';
    bool digits = false, point = false;
    out = TExact();
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !point)
            point = true;
        else if (c >= '0' && c <= '9') {
            digits = true;
            if (!Scale10(out.Mantissa, 1) || __builtin_add_overflow(out.Mantissa, c - '0', &out.Mantissa))
                return false;
            // Scale counts the digits after the point: "12.50" gives mantissa 1250 and scale 2.
            out.Scale += point;
        } else
            break;
    }
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        char* end = nullptr;
        long exponent = std::strtol(text.c_str() + i + 1, &end, 10);
        // The exponent must take up all the remaining text and stay within ±38.
        if (*end || exponent > 38 || exponent < -38) return false;
        // The exponent lowers the scale, and a negative scale is then folded into the mantissa:
        // "1e+20" gives scale -20, so the mantissa becomes 10^20 and the scale 0.
        out.Scale -= static_cast<int>(exponent);
    } else if (i != text.size()) {
        return false;
    }
    if (out.Scale < 0 && !Scale10(out.Mantissa, -out.Scale)) return false;
    out.Scale = std::max(out.Scale, 0);
    if (negative) out.Mantissa = -out.Mantissa;
    return true;
}

// A value of exact arithmetic: a whole number, a REAL that holds a decimal of up to 15 digits (as
// Decimal and Currency columns travel), or a text that is a number.
bool ExactArg(sqlite3_value* v, TExact& out) {
    char buf[40];
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            out = {sqlite3_value_int64(v), 0};
            return true;
        case SQLITE_FLOAT:
            // %.15g turns a double back into its shortest decimal form, so a REAL 0.1 becomes
            // "0.1" (mantissa 1, scale 1) rather than its binary expansion.
            std::snprintf(buf, sizeof buf, "%.15g", sqlite3_value_double(v));
            return ParseExact(buf, out);
        case SQLITE_TEXT:
            return ParseExact(Trim(JetArgText(v)), out);
        default:
            return false;
    }
}

// Raises the smaller scale to the larger: 1.5 (15, scale 1) and 2 (2, scale 0) become 15 and 20 at
// scale 1.
bool Align(TExact& a, TExact& b) {
    if (a.Scale < b.Scale && !Scale10(a.Mantissa, b.Scale - a.Scale)) return false;
    if (b.Scale < a.Scale && !Scale10(b.Mantissa, a.Scale - b.Scale)) return false;
    a.Scale = b.Scale = std::max(a.Scale, b.Scale);
    return true;
}

std::string ExactText(TExact x) {
    // Beyond 28 decimals Access rounds, half to even.
    while (x.Scale > MaxScale) {
        __int128 q = x.Mantissa / 10, r = x.Mantissa % 10;
        // Drops one digit at a time with round-half-even: mantissa 135 at scale 29 becomes 14 at
        // scale 28, and 125 becomes 12.
        if (r > 5 || r < -5 || ((r == 5 || r == -5) && (q % 2 != 0))) q += r > 0 ? 1 : -1;
        x.Mantissa = q, --x.Scale;
    }
    while (x.Scale > 0 && x.Mantissa % 10 == 0) x.Mantissa /= 10, --x.Scale;
    bool negative = x.Mantissa < 0;
    unsigned __int128 m =
        negative ? static_cast<unsigned __int128>(-x.Mantissa) : static_cast<unsigned __int128>(x.Mantissa);
    std::string digits;
    do digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    while ((m /= 10) != 0);
    // Pads with leading zeros so one digit stands before the point: mantissa 5 at scale 3 becomes
    // "0005" and then "0.005".
    if (static_cast<int>(digits.size()) <= x.Scale)
        digits.insert(0, static_cast<size_t>(x.Scale) + 1 - digits.size(), '0');
    if (x.Scale > 0) digits.insert(digits.size() - static_cast<size_t>(x.Scale), ".");
    return (negative ? "-" : "") + digits;
}

// As Decimal columns travel: REAL while 15 digits hold the value exactly, text beyond.
void ResultExact(sqlite3_context* ctx, const TExact& x) {
    std::string text = ExactText(x);
    // Counts only the digits: "12.5" goes back as REAL 12.5, while a result with 16 or more digits
    // is returned as text to keep it exact.
    if (std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) <= 15)
        return sqlite3_result_double(ctx, std::strtod(text.c_str(), nullptr));
    JetResultText(ctx, text);
}

enum class TExactOp { Add, Subtract, Multiply };

// + - * with a Decimal or Currency operand: exact; operands that are no number (dates, texts) and
// results beyond 38 digits take the plain operator.
template <TExactOp Op>
void Exact(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Exact runs the plain operator whenever the exact path cannot be used: an operand that is not
    // a number, a failed Align, or an overflowing result.
    if (JetNullArgs(ctx, 2, argv)) return;
    TExact a, b;
    bool exact = ExactArg(argv[0], a) && ExactArg(argv[1], b);
    if (exact && Op == TExactOp::Multiply) {
        // Multiplication adds the scales: 1.5 × 2.25 is 15 × 225 = 3375 at scale 3, which is
        // 3.375.
        TExact r{0, a.Scale + b.Scale};
        if (!__builtin_mul_overflow(a.Mantissa, b.Mantissa, &r.Mantissa)) return ResultExact(ctx, r);
    } else if (exact && Align(a, b)) {
        TExact r{0, a.Scale};
        bool overflow = Op == TExactOp::Add ? __builtin_add_overflow(a.Mantissa, b.Mantissa, &r.Mantissa)
                                            : __builtin_sub_overflow(a.Mantissa, b.Mantissa, &r.Mantissa);
        if (!overflow) return ResultExact(ctx, r);
    }
    if (Op == TExactOp::Add)
        Add(ctx, argc, argv);
    else if (Op == TExactOp::Subtract)
        Subtract(ctx, argc, argv);
    else
        Multiply(ctx, argc, argv);
}

// Always divides as doubles, even for two integers; a zero divisor gives Access's error instead of
// Null.
void Divide(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double a, b;
    if (JetNullArgs(ctx, 2, argv) || !Numbers(ctx, argv, a, b)) return;
    if (b == 0) return sqlite3_result_error(ctx, "Division by zero", -1);
    sqlite3_result_double(ctx, a / b);
}

// \ and Mod round their operands to whole numbers first.
bool Integers(sqlite3_context* ctx, sqlite3_value** argv, sqlite3_int64& a, sqlite3_int64& b) {
    double x, y;
    if (JetNullArgs(ctx, 2, argv) || !Numbers(ctx, argv, x, y)) return false;
    // Both operands are rounded to whole numbers with JetRoundEven before the range and zero
    // checks.
    x = JetRoundEven(x, 0), y = JetRoundEven(y, 0);
    // 9.2e18 stays below the int64 limit of about 9.22e18, so the casts below are defined.
    if (std::fabs(x) > 9.2e18 || std::fabs(y) > 9.2e18) {
        sqlite3_result_error(ctx, "Overflow", -1);
        return false;
    }
    if (y == 0) {
        sqlite3_result_error(ctx, "Division by zero", -1);
        return false;
    }
    a = static_cast<sqlite3_int64>(x), b = static_cast<sqlite3_int64>(y);
    return true;
}

void IntDivide(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_int64 a, b;
    if (Integers(ctx, argv, a, b)) sqlite3_result_int64(ctx, b == -1 ? -a : a / b);
}

void Modulo(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_int64 a, b;
    // Any value Mod -1 is 0; this is handled apart for the same reason as in IntDivide.
    if (Integers(ctx, argv, a, b)) sqlite3_result_int64(ctx, b == -1 ? 0 : a % b);
}

void Power(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double a, b;
    if (JetNullArgs(ctx, 2, argv) || !Numbers(ctx, argv, a, b)) return;
    double r = std::pow(a, b);
    // Results that are not finite, such as an overflow or pow(-8, 0.5) giving NaN, become Access's
    // error.
    if (!std::isfinite(r)) return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    sqlite3_result_double(ctx, r);
}

// A number as Access writes it in text: up to 15 significant digits.
std::string NumberText(sqlite3_value* v) {
    // Non-REAL values go through JetArgText unchanged. A REAL prints with %.15g, so 0.1 gives
    // "0.1" and 1e20 gives "1e+20".
    if (sqlite3_value_type(v) != SQLITE_FLOAT) return JetArgText(v);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", sqlite3_value_double(v));
    return buf;
}

void Concat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The result is Null only when both operands are null, so a single null operand still yields
    // text.
    if (JetArgIsNull(argv[0]) && JetArgIsNull(argv[1])) return sqlite3_result_null(ctx);
    JetResultText(ctx, NumberText(argv[0]) + NumberText(argv[1]));
}

// ---- LIKE

struct TPatternItem {
    // Char is a literal character (stored lowered), One is '?', Any is '*', Digit is '#', and List
    // is a bracketed set.
    enum TKind { Char, One, Any, Digit, List } Kind = Char;
    uint32_t Ch = 0;
    std::vector<std::pair<uint32_t, uint32_t>> Ranges;
    bool Negated = false;
    bool Matches(uint32_t c) const {
        switch (Kind) {
            case Char:
                return c == Ch;
            case One:
                return true;
            case Digit:
                return c >= '0' && c <= '9';
            case List: {
                bool in = false;
                // A List matches when the character falls in any of its ranges; Negated inverts
                // the answer.
                for (const auto& r : Ranges) in = in || (c >= r.first && c <= r.second);
                return in != Negated;
            }
            case Any:
                // Any never matches a single character; Match handles it as a backtrack point.
                return false;
        }
        return false;
    }
};

// Folds the pattern's case here and Match folds the text, so Like ignores case. Example "[!a-c]#*"
// compiles to a negated list with the range a..c, a Digit item and an Any item.
std::vector<TPatternItem> CompilePattern(const std::string& pattern) {
    std::vector<uint32_t> p = JetCodePoints(pattern);
    std::vector<TPatternItem> items;
    for (size_t i = 0; i < p.size(); ++i) {
        TPatternItem item;
        uint32_t c = p[i];
        if (c == '*')
            item.Kind = TPatternItem::Any;
        else if (c == '?')
            item.Kind = TPatternItem::One;
        else if (c == '#')
            item.Kind = TPatternItem::Digit;
        else if (c == '[') {
            size_t j = i + 1;
            item.Kind = TPatternItem::List;
            // "[!" negates the set.
            if (j < p.size() && p[j] == '!') item.Negated = true, ++j;
            for (; j < p.size() && p[j] != ']'; ++j) {
                uint32_t from = JetLowerChar(p[j]), to = from;
                // "a-z" becomes a range, but a '-' just before ']' is a literal member: "[a-]"
                // matches 'a' or '-'.
                if (j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']') to = JetLowerChar(p[j += 2]);
                item.Ranges.emplace_back(from, to);
            }
            // An unclosed '[' is an error. "[]" is an empty list, which matches nothing.
            if (j >= p.size()) throw EUniError("Invalid pattern string: " + pattern);
            i = j;
        } else {
            item.Ch = JetLowerChar(c);
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Greedy matching with one backtrack point: linear in text times pattern, whatever the stars.
bool Match(const std::vector<TPatternItem>& p, const std::vector<uint32_t>& text) {
    // starItem remembers the latest '*'. On a mismatch, the star absorbs one more character and
    // matching restarts after it, so each text position is retried at most once per star.
    size_t t = 0, i = 0, starItem = SIZE_MAX, starText = 0;
    while (t < text.size()) {
        if (i < p.size() && p[i].Kind == TPatternItem::Any) {
            starItem = i++;
            starText = t;
        } else if (i < p.size() && p[i].Matches(JetLowerChar(text[t]))) {
            ++i, ++t;
        } else if (starItem != SIZE_MAX) {
            i = starItem + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (i < p.size() && p[i].Kind == TPatternItem::Any) ++i;
    return i == p.size();
}

void Like(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (JetNullArgs(ctx, 2, argv)) return;
    // The pattern is usually a constant: compiled once per statement.
    auto* compiled = static_cast<std::vector<TPatternItem>*>(sqlite3_get_auxdata(ctx, 1));
    if (!compiled) {
        try {
            // A bad pattern becomes an SQL error rather than an exception through SQLite.
            compiled = new std::vector<TPatternItem>(CompilePattern(JetArgText(argv[1])));
        } catch (const std::exception& e) {
            return sqlite3_result_error(ctx, e.what(), -1);
        }
        sqlite3_set_auxdata(ctx, 1, compiled,
                            [](void* p) { delete static_cast<std::vector<TPatternItem>*>(p); });
        // sqlite3_set_auxdata may free the data at once when it cannot keep it, so the pointer is
        // fetched again; null then means the vector is gone.
        compiled = static_cast<std::vector<TPatternItem>*>(sqlite3_get_auxdata(ctx, 1));
        if (!compiled) return sqlite3_result_error_nomem(ctx);
    }
    // Access's True is -1.
    sqlite3_result_int(ctx, Match(*compiled, JetCodePoints(JetArgText(argv[0]))) ? -1 : 0);
}

// ---- aggregates

// Sum: exact while every value has at most four decimals (Currency, whole numbers).
// SQLite hands aggregates zeroed memory: every field starts false or 0.
struct TSum {
    // Any records that a non-null value was seen. Fractional records that a REAL value appeared or
    // an overflow occurred. Inexact means Scaled can no longer be trusted and Total is used.
    bool Any = false, Fractional = false, Inexact = false;
    int64_t Scaled = 0;  // in 1/10000
    double Total = 0;
    void AddScaled(int64_t x) {
        if (__builtin_add_overflow(Scaled, x, &Scaled)) Inexact = Fractional = true;
    }
};

void SumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* s = static_cast<TSum*>(sqlite3_aggregate_context(ctx, sizeof(TSum)));
    if (!s || JetArgIsNull(argv[0])) return;
    double v;
    if (!JetArgNumber(argv[0], v)) return sqlite3_result_error(ctx, Mismatch, -1);
    s->Any = true;
    s->Total += v;
    int64_t scaled;
    // Integers are added as exact multiples of 1/10000 and leave the result an integer.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        if (__builtin_mul_overflow(static_cast<int64_t>(sqlite3_value_int64(argv[0])), int64_t{10000},
                                   &scaled))
            s->Inexact = s->Fractional = true;
        else
            s->AddScaled(scaled);
        return;
    }
    s->Fractional = true;
    double x = v * 10000;
    double r = std::nearbyint(x);
    // A REAL is kept exact only if it is a whole number of 1/10000 within a relative 1e-9: 12.3456
    // gives 123456, while 0.00001 gives 0.1 and makes the sum Inexact.
    if (std::fabs(x - r) > 1e-9 * std::max(1.0, std::fabs(x)) || std::fabs(r) > 9e18)
        s->Inexact = true;
    else
        s->AddScaled(static_cast<int64_t>(r));
}

void SumFinal(sqlite3_context* ctx) {
    auto* s = static_cast<TSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->Any) return sqlite3_result_null(ctx);
    // Every value was an integer, so the result is an integer.
    if (!s->Fractional) return sqlite3_result_int64(ctx, s->Scaled / 10000);
    if (s->Inexact) return sqlite3_result_double(ctx, s->Total);
    // The decimal text read back gives the double nearest to the exact sum.
    auto scaled = static_cast<long long>(s->Scaled);
    char buf[48];
    // Formats scaled -123456 as "-12.3456" so that strtod returns the double nearest the exact
    // decimal.
    std::snprintf(buf, sizeof buf, "%s%lld.%04lld", scaled < 0 ? "-" : "", std::llabs(scaled) / 10000,
                  std::llabs(scaled) % 10000);
    sqlite3_result_double(ctx, std::strtod(buf, nullptr));
}

struct TPick {
    sqlite3_value* Value = nullptr;
    bool Seen = false;
};

template <bool Last>
void PickStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* p = static_cast<TPick*>(sqlite3_aggregate_context(ctx, sizeof(TPick)));
    // First keeps the first row's value, even a null one, while Last replaces it on every row.
    if (!p || (p->Seen && !Last)) return;
    sqlite3_value_free(p->Value);
    // The value is copied because argv does not outlive the step call.
    p->Value = sqlite3_value_dup(argv[0]);
    p->Seen = true;
}

void PickFinal(sqlite3_context* ctx) {
    auto* p = static_cast<TPick*>(sqlite3_aggregate_context(ctx, 0));
    // An empty group gives Null.
    if (!p || !p->Value) return sqlite3_result_null(ctx);
    // sqlite3_result_value copies the value, so it can be freed right after.
    sqlite3_result_value(ctx, p->Value);
    sqlite3_value_free(p->Value);
}

struct TSpread {
    long long N = 0;
    double Mean = 0, M2 = 0;
};

// Uses Welford's running mean and sum of squared deviations. For 2 then 4: after 2, mean 2 and M2
// 0; after 4, delta 2, mean 3, M2 += 2 × (4 − 3) = 2. Var is then 2/1 = 2 and VarP 2/2 = 1.
void SpreadStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* s = static_cast<TSpread*>(sqlite3_aggregate_context(ctx, sizeof(TSpread)));
    double v;
    if (!s || JetArgIsNull(argv[0])) return;
    if (!JetArgNumber(argv[0], v)) return sqlite3_result_error(ctx, Mismatch, -1);
    ++s->N;
    double delta = v - s->Mean;
    s->Mean += delta / static_cast<double>(s->N);
    s->M2 += delta * (v - s->Mean);
}

// Null below two values, but StDevP of one value is 0.
template <bool Sample, bool Root>
void SpreadFinal(sqlite3_context* ctx) {
    auto* s = static_cast<TSpread*>(sqlite3_aggregate_context(ctx, 0));
    long long n = s ? s->N : 0;
    // StDev, Var and VarP need two values; StDevP needs one.
    if (n < (Sample || !Root ? 2 : 1)) return sqlite3_result_null(ctx);
    double var = s->M2 / static_cast<double>(Sample ? n - 1 : n);
    sqlite3_result_double(ctx, Root ? std::sqrt(var) : var);
}

void Aggregate(sqlite3* db, const char* name, void (*step)(sqlite3_context*, int, sqlite3_value**),
               void (*final)(sqlite3_context*)) {
    // Each aggregate takes one argument, as UTF-8, with no user data.
    sqlite3_create_function(db, name, 1, SQLITE_UTF8, nullptr, nullptr, step, final);
}

}  // namespace

// Compiles the pattern on every call and, unlike jet_like, lets an invalid pattern's EUniError
// escape to the caller.
bool JetLike(const std::string& text, const std::string& pattern) {
    return Match(CompilePattern(pattern), JetCodePoints(text));
}

// Registers the scalar operators through JetAddFunction and the one-argument aggregates through
// Aggregate, all under jet_ names.
void RegisterJetOperators(sqlite3* db) {
    JetAddFunction(db, "jet_add", 2, 2, Add);
    JetAddFunction(db, "jet_sub", 2, 2, Subtract);
    JetAddFunction(db, "jet_mul", 2, 2, Multiply);
    JetAddFunction(db, "jet_exact_add", 2, 2, Exact<TExactOp::Add>);
    JetAddFunction(db, "jet_exact_sub", 2, 2, Exact<TExactOp::Subtract>);
    JetAddFunction(db, "jet_exact_mul", 2, 2, Exact<TExactOp::Multiply>);
    JetAddFunction(db, "jet_div", 2, 2, Divide);
    JetAddFunction(db, "jet_idiv", 2, 2, IntDivide);
    JetAddFunction(db, "jet_mod", 2, 2, Modulo);
    JetAddFunction(db, "jet_pow", 2, 2, Power);
    JetAddFunction(db, "jet_concat", 2, 2, Concat);
    JetAddFunction(db, "jet_like", 2, 2, Like);
    Aggregate(db, "jet_sum", SumStep, SumFinal);
    Aggregate(db, "jet_first", PickStep<false>, PickFinal);
    Aggregate(db, "jet_last", PickStep<true>, PickFinal);
    Aggregate(db, "jet_stdev", SpreadStep, SpreadFinal<true, true>);
    Aggregate(db, "jet_stdevp", SpreadStep, SpreadFinal<false, true>);
    Aggregate(db, "jet_var", SpreadStep, SpreadFinal<true, false>);
    Aggregate(db, "jet_varp", SpreadStep, SpreadFinal<false, false>);
}
