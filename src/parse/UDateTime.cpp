/*
 * Builds and breaks down TDateTime values with the std::chrono calendar. EncodeDateTime validates
 * every part before building a value, Now reads the local wall clock, and DateFromDays turns a
 * signed day count from a fixed epoch into a calendar date.
 */
#include "parse/UDateTime.h"

#include <chrono>
#include <ctime>

#include "platform/os/UErrors.h"

namespace {
using namespace std::chrono;

// Day 0 of DateFromDays; negative counts go back before it.
constexpr sys_days kEpoch = sys_days(year(1899) / December / 30);
}  // namespace

TDateTime EncodeDateTime(int y, int m, int d, int hour, int minute, int second, int millisecond) {
    year_month_day date{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
    // year_month_day::ok rejects days past the month's end, such as February 29 in a non-leap
    // year.
    if (y < 1 || y > 9999 || m < 1 || d < 1 || !date.ok()) throw EError("Invalid argument to date encode");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw EError("Invalid argument to time encode");
    return {y, m, d, hour, minute, second, millisecond};
}

TDateTime Now() {
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // localtime_r supplies only whole seconds, so the milliseconds come from the clock's count.
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return {
        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms};
}

TDateTime DateFromDays(int64_t days) {
    year_month_day date{kEpoch + std::chrono::days(days)};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}
