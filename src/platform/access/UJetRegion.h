#pragma once
// TJetRegion: the regional settings that Access's Format and CStr follow (the short and long date,
// the long time and the currency layout Windows keeps per user), derived from the user's locale: the
// separators and names of FormatSettings() and further LC_TIME and LC_MONETARY items of that locale.
#include <array>
#include <string>

struct TJetRegion {
    // Date layouts as custom Format texts ("m/d/yyyy", "dddd, mmmm d, yyyy", "h:nn:ss AMPM").
    std::string ShortDate = "m/d/yyyy", LongDate = "dddd, mmmm d, yyyy", LongTime = "h:nn:ss AMPM";
    char DecimalSeparator = '.', ThousandSeparator = ',', DateSeparator = '/', TimeSeparator = ':';
    std::string Am = "AM", Pm = "PM";
    std::array<std::string, 12> ShortMonths, LongMonths;  // as FormatSettings() has them
    std::array<std::string, 7> ShortDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};  // Sunday first
    std::array<std::string, 7> LongDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};

    struct TCurrency {
        std::string Symbol = "$";
        char DecimalSeparator = '.', ThousandSeparator = ',';
        int Decimals = 2;
        bool SymbolFirst = true, Space = false;  // of positive amounts
        bool NegSymbolFirst = true, NegSpace = false;
        int NegSign =
            1;  // where the minus goes: 0 parentheses, 1 first, 2 last, 3 before the symbol, 4 after it
    } Currency;

    // The settings of the locale FormatSettings() names (kept per thread until that changes).
    static const TJetRegion& Current();
};
