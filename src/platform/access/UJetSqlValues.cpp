/*
 * Converts SQLite function arguments into the strings, numbers and dates that the Jet functions
 * work with, and turns their results back into SQLite values. The argument readers return false on
 * a mismatch instead of raising an error, so each caller chooses its own response. A function that
 * calls JetNullArgs first returns Null before any conversion is tried. Results that are dates go
 * back as date text through JetResultDays.
 */
#include "platform/access/UJetSqlValues.h"

#include <cmath>
#include <cstdlib>

#include "platform/access/UAccessValue.h"
#include "platform/access/UJetFunctions.h"
#include "platform/os/UTextUtil.h"

std::string JetArgText(sqlite3_value* v) {
    const auto* t = sqlite3_value_text(v);
    // The byte count is read after sqlite3_value_text, so it measures the UTF-8 form just
    // produced. A null pointer gives an empty string.
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v)))
             : "";
}

bool JetNullArgs(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (JetArgIsNull(argv[i])) {
            sqlite3_result_null(ctx);
            return true;
        }
    return false;
}

bool JetArgDate(sqlite3_value* v, TDalDateTime& dt) {
    int type = sqlite3_value_type(v);
    if (type == SQLITE_TEXT) return ParseSqliteDateTime(JetArgText(v), dt);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return AccessDateToDateTime(sqlite3_value_double(v), dt);
    return false;
}

bool JetArgDateText(sqlite3_value* v, double& days) {
    TDalDateTime dt;
    if (sqlite3_value_type(v) != SQLITE_TEXT || !ParseSqliteDateTime(JetArgText(v), dt)) return false;
    days = DateTimeToAccessDate(dt);
    return true;
}

bool JetArgNumber(sqlite3_value* v, double& out) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            out = static_cast<double>(sqlite3_value_int64(v));
            return true;
        case SQLITE_FLOAT:
            out = sqlite3_value_double(v);
            return true;
        case SQLITE_TEXT: {
            std::string s = Trim(JetArgText(v));
            char* end = nullptr;
            out = std::strtod(s.c_str(), &end);
            // The whole trimmed text must parse. " 12 " gives 12, while "12abc", the empty string,
            // "inf" and "nan" are rejected.
            return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
        }
        default:
            return false;
    }
}

void JetResultText(sqlite3_context* ctx, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because s may not outlive this call.
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void JetResultDays(sqlite3_context* ctx, double days) {
    TDalDateTime dt;
    if (!AccessDateToDateTime(days, dt) || dt.Year < 100 || dt.Year > 9999)
        return sqlite3_result_error(ctx, "Overflow", -1);
    JetResultText(ctx, DalDateTimeText(dt));
}

void JetResultNumber(sqlite3_context* ctx, double d) {
    // The bound keeps the cast inside the int64 range. For example, 3.0 becomes INTEGER 3 and 2.5
    // stays REAL.
    if (d == std::trunc(d) && std::fabs(d) < 9.2e18)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

double JetRoundEven(double value, int decimals) {
    double scale = std::pow(10.0, decimals);
    double x = value * scale;
    double floor = std::floor(x);
    double diff = x - floor;
    // Within the binary noise of a decimal .5, the tie goes to the even neighbour.
    double tolerance = 1e-9 * std::max(1.0, std::fabs(x));
    // With value 2.5 and 0 decimals, x is 2.5 and floor is 2, which is even, so the result is 2. A
    // value of 3.5 gives 4. With value 0.125 and 2 decimals, x is 12.5, which rounds to 12, so the
    // result is 0.12.
    double r =
        std::fabs(diff - 0.5) <= tolerance ? (std::fmod(floor, 2.0) == 0 ? floor : floor + 1) : std::round(x);
    return r / scale;
}

void JetAddFunction(sqlite3* db, const char* name, int minArgs, int maxArgs,
                    void (*fn)(sqlite3_context*, int, sqlite3_value**), bool deterministic) {
    int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    // With minArgs 1 and maxArgs 3, the same callback is registered three times, once each for 1,
    // 2 and 3 arguments.
    for (int n = minArgs; n <= maxArgs; ++n)
        sqlite3_create_function(db, name, n, flags, nullptr, fn, nullptr, nullptr);
}
