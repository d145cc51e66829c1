/*
 * Implements Access's date functions as SQLite scalar functions, which RegisterJetDateFunctions
 * adds to a connection. Each function first lets JetNullArgs deal with Null arguments. It then
 * turns date arguments into a TDalDateTime through Date, which accepts a date value or a Jet date
 * literal in text and otherwise sets a type-mismatch error. Interval codes are trimmed and
 * lower-cased before matching, and a missing or invalid first-day-of-week argument falls back to
 * Sunday. Results go back through JetResultDays, JetResultText or plain SQLite integers.
 */
#include "platform/access/UJetDateFunctions.h"

#include <cmath>
#include <ctime>
#include <string>

#include "platform/access/UAccessValue.h"
#include "platform/access/UJetFunctions.h"
#include "platform/access/UJetSql.h"
#include "platform/access/UJetSqlValues.h"
#include "platform/access/jet/UJetValueCodec.h"
#include "platform/os/UCivilDate.h"
#include "platform/os/UTextUtil.h"

const char* const JetDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
const char* const JetMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

int JetWeekday(int year, int month, int day) {
    int64_t days = DaysFromCivil(year, month, day);  // 0 is Thursday, 1 January 1970
    // Adding 4 makes Thursday 4 when Sunday is 0, and the double modulo keeps negative counts in
    // 0..6. For example, days -1 gives ((3 % 7) + 7) % 7 = 3, so the result is 4, Wednesday.
    return static_cast<int>(((days + 4) % 7 + 7) % 7) + 1;
}

namespace {

// On failure the error is already set on ctx, so each caller just returns without setting a
// result.
bool Date(sqlite3_context* ctx, sqlite3_value* v, TDalDateTime& dt) {
    if (JetArgDate(v, dt)) return true;
    std::string iso;
    if (sqlite3_value_type(v) == SQLITE_TEXT && ParseJetDateLiteral(JetArgText(v), iso) &&
        ParseSqliteDateTime(iso, dt))
        return true;
    sqlite3_result_error(ctx, "Data type mismatch in expression", -1);
    return false;
}

int FirstDay(int argc, sqlite3_value** argv, int index) {
    // A missing, Null or out-of-range argument becomes 1 (Sunday); for example, 9 gives 1.
    int d = argc > index && !JetArgIsNull(argv[index]) ? sqlite3_value_int(argv[index]) : 1;
    return d >= 1 && d <= 7 ? d : 1;
}

// Weekday counted from firstDay (1 = Sunday).
int WeekdayFrom(const TDalDateTime& dt, int firstDay) {
    // Monday (2) with firstDay 2 gives (2 - 2 + 7) % 7 + 1 = 1, and Sunday (1) with firstDay 2
    // gives 7.
    return (JetWeekday(dt.Year, dt.Month, dt.Day) - firstDay + 7) % 7 + 1;
}

std::string Interval(sqlite3_value* v) {
    return LowerCase(Trim(JetArgText(v)));
}

int64_t DayNumber(const TDalDateTime& dt) {
    return DaysFromCivil(dt.Year, dt.Month, dt.Day);
}

int64_t Seconds(const TDalDateTime& dt) {
    // Seconds from 1970-01-01 00:00, negative for earlier times; nanoseconds are ignored.
    return DayNumber(dt) * 86400 + dt.Hour * 3600 + dt.Minute * 60 + dt.Second;
}

// Week 1 is the week holding 1 January, and offset is how many days of that week fall before it.
// For example, if 1 January is a Wednesday and firstDay is 1, offset is 3, so 5 January (4 days
// on) gives (4 + 3) / 7 + 1 = 2.
int WeekOfYear(const TDalDateTime& dt, int firstDay) {
    TDalDateTime jan1{dt.Year, 1, 1, 0, 0, 0, 0};
    int offset = WeekdayFrom(jan1, firstDay) - 1;
    return static_cast<int>((DayNumber(dt) - DayNumber(jan1) + offset) / 7) + 1;
}

void DatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    TDalDateTime dt;
    // A Null interval or date ends the call through JetNullArgs; FirstDay deals with a Null third
    // argument on its own.
    if (JetNullArgs(ctx, 2, argv) || !Date(ctx, argv[1], dt)) return;
    std::string i = Interval(argv[0]);
    int firstDay = FirstDay(argc, argv, 2);
    int r;
    // y is the day of the year (2 February gives 32), w the weekday counted from firstDay, and ww
    // the week of the year.
    if (i == "yyyy")
        r = dt.Year;
    else if (i == "q")
        r = (dt.Month - 1) / 3 + 1;
    else if (i == "m")
        r = dt.Month;
    else if (i == "y")
        r = static_cast<int>(DayNumber(dt) - DaysFromCivil(dt.Year, 1, 1)) + 1;
    else if (i == "d")
        r = dt.Day;
    else if (i == "w")
        r = WeekdayFrom(dt, firstDay);
    else if (i == "ww")
        r = WeekOfYear(dt, firstDay);
    else if (i == "h")
        r = dt.Hour;
    else if (i == "n")
        r = dt.Minute;
    else if (i == "s")
        r = dt.Second;
    else
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    sqlite3_result_int(ctx, r);
}

// Works on a month count from year 0. For example, November 2024 plus 3 months gives m = 24288 +
// 10 + 3 = 24301, so Year is 2025 and Month is 2.
void AddMonths(TDalDateTime& dt, int64_t months) {
    int64_t m = dt.Year * 12LL + (dt.Month - 1) + months;
    // Floor division for negative counts: m = -1 gives Year -1 and Month 12.
    dt.Year = static_cast<int>(m >= 0 ? m / 12 : (m - 11) / 12);
    dt.Month = static_cast<int>(m - dt.Year * 12LL) + 1;
    dt.Day = std::min(dt.Day, JetDaysInMonth(dt.Year, dt.Month));  // 31 January + 1 month: 28/29 February
}

void DateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TDalDateTime dt;
    double n;
    if (JetNullArgs(ctx, 3, argv) || !Date(ctx, argv[2], dt)) return;
    // Counts above ten million in size are refused before they are multiplied into months or
    // seconds.
    if (!JetArgNumber(argv[1], n) || std::fabs(n) > 1e7)
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    // A number that is no whole number is rounded as CLng rounds it: halves to the even neighbour.
    auto k = static_cast<int64_t>(std::nearbyint(n));
    std::string i = Interval(argv[0]);
    // Month-based intervals change dt itself. The others are added afterwards as a fraction of a
    // day on the Access day number, so they may cross month and year ends freely.
    double seconds = 0;
    if (i == "yyyy")
        AddMonths(dt, k * 12);
    else if (i == "q")
        AddMonths(dt, k * 3);
    else if (i == "m")
        AddMonths(dt, k);
    else if (i == "y" || i == "d" || i == "w")
        seconds = static_cast<double>(k) * 86400;
    else if (i == "ww")
        seconds = static_cast<double>(k) * 7 * 86400;
    else if (i == "h")
        seconds = static_cast<double>(k) * 3600;
    else if (i == "n")
        seconds = static_cast<double>(k) * 60;
    else if (i == "s")
        seconds = static_cast<double>(k);
    else
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    // The year range is checked on dt after any month shift; for example, adding 1 yyyy to a date
    // in 9999 reports Overflow.
    if (dt.Year < 100 || dt.Year > 9999) return sqlite3_result_error(ctx, "Overflow", -1);
    JetResultDays(ctx, DateTimeToAccessDate(dt) + seconds / 86400);
}

// Counts the boundaries of the interval crossed from the first date to the second.
void DateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    TDalDateTime a, b;
    if (JetNullArgs(ctx, 3, argv) || !Date(ctx, argv[1], a) || !Date(ctx, argv[2], b)) return;
    std::string i = Interval(argv[0]);
    // Rounds toward negative infinity, so floorDiv(-1, 3600) is -1 and an hour boundary before
    // 1970 still counts.
    auto floorDiv = [](int64_t x, int64_t y) { return x >= 0 ? x / y : -((-x + y - 1) / y); };
    int64_t r;
    // Only boundaries count, not elapsed spans: 31 December to the next 1 January is 1 year, and
    // 31 March to 1 April is 1 quarter. The w interval counts whole seven-day spans, so 1 to 15
    // January gives 2.
    if (i == "yyyy")
        r = b.Year - a.Year;
    else if (i == "q")
        r = (b.Year * 4LL + (b.Month - 1) / 3) - (a.Year * 4LL + (a.Month - 1) / 3);
    else if (i == "m")
        r = (b.Year * 12LL + b.Month) - (a.Year * 12LL + a.Month);
    else if (i == "y" || i == "d")
        r = DayNumber(b) - DayNumber(a);
    else if (i == "w")
        r = (DayNumber(b) - DayNumber(a)) / 7;
    else if (i == "ww") {
        int firstDay = FirstDay(argc, argv, 3);
        // The day number of the first day of d's week. The difference between two week starts is a
        // multiple of 7, so Saturday to the next Sunday with firstDay 1 gives 1.
        auto weekStart = [&](const TDalDateTime& d) { return DayNumber(d) - (WeekdayFrom(d, firstDay) - 1); };
        r = (weekStart(b) - weekStart(a)) / 7;
    } else if (i == "h")
        r = floorDiv(Seconds(b), 3600) - floorDiv(Seconds(a), 3600);
    else if (i == "n")
        r = floorDiv(Seconds(b), 60) - floorDiv(Seconds(a), 60);
    else if (i == "s")
        r = Seconds(b) - Seconds(a);
    else
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    sqlite3_result_int64(ctx, r);
}

void Weekday(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    TDalDateTime dt;
    if (JetNullArgs(ctx, 1, argv) || !Date(ctx, argv[0], dt)) return;
    sqlite3_result_int(ctx, WeekdayFrom(dt, FirstDay(argc, argv, 1)));
}

std::string Abbreviated(const char* name, bool abbreviate) {
    // The abbreviation is the first three characters of the English name.
    return abbreviate ? std::string(name, 3) : name;
}

void WeekdayName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetNullArgs(ctx, 1, argv)) return;
    int n = sqlite3_value_int(argv[0]);
    if (n < 1 || n > 7) return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    bool abbreviate = argc > 1 && sqlite3_value_int(argv[1]) != 0;
    // The name table is rotated by firstDay: n 1 with firstDay 2 gives index 1, Monday.
    JetResultText(ctx, Abbreviated(JetDayNames[(n - 1 + FirstDay(argc, argv, 2) - 1) % 7], abbreviate));
}

void MonthName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetNullArgs(ctx, 1, argv)) return;
    int n = sqlite3_value_int(argv[0]);
    if (n < 1 || n > 12) return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    JetResultText(ctx, Abbreviated(JetMonthNames[n - 1], argc > 1 && sqlite3_value_int(argv[1]) != 0));
}

void TimeSerial(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (JetNullArgs(ctx, argc, argv)) return;
    // Parts may exceed their usual ranges and simply add up: 0 hours, 90 minutes and 0 seconds
    // make 5400 seconds, or 0.0625 days.
    double seconds = sqlite3_value_double(argv[0]) * 3600 + sqlite3_value_double(argv[1]) * 60 +
                     sqlite3_value_double(argv[2]);
    JetResultDays(ctx, seconds / 86400);
}

void CDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TDalDateTime dt;
    if (JetNullArgs(ctx, 1, argv) || !Date(ctx, argv[0], dt)) return;
    JetResultText(ctx, DalDateTimeText(dt));
}

void DateValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TDalDateTime dt;
    if (JetNullArgs(ctx, 1, argv) || !Date(ctx, argv[0], dt)) return;
    // Only the time fields are cleared, so the text shows the date at midnight.
    dt.Hour = dt.Minute = dt.Second = 0;
    JetResultText(ctx, DalDateTimeText(dt));
}

void TimeValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TDalDateTime dt;
    if (JetNullArgs(ctx, 1, argv) || !Date(ctx, argv[0], dt)) return;
    // 30 December 1899 is day 0 of Access dates, so the result carries only the time of day.
    dt.Year = 1899, dt.Month = 12, dt.Day = 30;
    JetResultText(ctx, DalDateTimeText(dt));
}

void Time(sqlite3_context* ctx, int, sqlite3_value**) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // The process's local time zone decides the hour.
    localtime_r(&t, &tm);
    TDalDateTime dt{1899, 12, 30, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
    JetResultText(ctx, DalDateTimeText(dt));
}

}  // namespace

void RegisterJetDateFunctions(sqlite3* db) {
    JetAddFunction(db, "jet_datepart", 2, 4, DatePart);
    JetAddFunction(db, "jet_dateadd", 3, 3, DateAdd);
    JetAddFunction(db, "jet_datediff", 3, 5, DateDiff);
    JetAddFunction(db, "jet_weekday", 1, 2, Weekday);
    JetAddFunction(db, "jet_weekdayname", 1, 3, WeekdayName);
    JetAddFunction(db, "jet_monthname", 1, 2, MonthName);
    JetAddFunction(db, "jet_timeserial", 3, 3, TimeSerial);
    JetAddFunction(db, "jet_cdate", 1, 1, CDate);
    JetAddFunction(db, "jet_datevalue", 1, 1, DateValue);
    JetAddFunction(db, "jet_timevalue", 1, 1, TimeValue);
    JetAddFunction(db, "jet_time", 0, 0, Time, false);
}
