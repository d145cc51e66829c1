#pragma once
// The user's locale settings the program honours (separators, AM/PM designators, month names),
// read from the process locale environment without changing the C library's global locale.
#include <array>
#include <string>

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char TimeSeparator = ':';
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    std::string LocaleName;  // as asked for; empty for the environment's

    // The settings of a named locale ("de_DE.UTF-8"); "" means the environment's (LANG, LC_*).
    // An unknown locale gives the C settings above.
    static TFormatSettings FromLocale(const std::string& name);
};

// The process-wide settings, taken from the environment on first use.
const TFormatSettings& FormatSettings();
// Replaces the process-wide settings (tests pin a locale with it).
void SetFormatSettings(const TFormatSettings& settings);
