#pragma once
// TDateTime: a calendar date with a time of day to the millisecond, as the typed writers bind it.
#include <cstdint>
#include <string>

struct TDateTime {
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;

    bool operator==(const TDateTime&) const = default;
};

// Fails with "Invalid argument to date encode" or "Invalid argument to time encode" for parts
// that name no real date or time (month 13, 30 February, hour 24, minute 75).
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
// The local time now.
TDateTime Now();
// The date that many days after 1899-12-30 (day 0 of spreadsheet serial numbers).
TDateTime DateFromDays(int64_t days);
