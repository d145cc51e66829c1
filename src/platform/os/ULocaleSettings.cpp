/*
 * Builds format settings from a named or environment locale through a private locale_t, leaving
 * the process's global locale untouched. One process-wide copy is created lazily on first read.
 * SetFormatSettings replaces that copy, so references returned earlier by FormatSettings no longer
 * refer to it.
 */
#include "platform/os/ULocaleSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <memory>

namespace {

// The separator after the hour in a strftime time format ("%H:%M:%S", "%T", "%H.%M").
char TimeSeparatorOf(const std::string& format) {
    // These conversions always put a colon between hour and minute.
    if (format.find("%T") != std::string::npos || format.find("%r") != std::string::npos ||
        format.find("%R") != std::string::npos)
        return ':';
    for (const char* hour : {"%H", "%I", "%k", "%l"}) {
        size_t pos = format.find(hour);
        // An hour conversion at the end of the format has no separator after it.
        if (pos == std::string::npos || pos + 2 >= format.size()) continue;
        char c = format[pos + 2];
        // A separator is one ASCII punctuation character; words such as Korean hour marks are not.
        if (c != '%' && std::ispunct(static_cast<unsigned char>(c))) return c;
    }
    return ':';
}

std::unique_ptr<TFormatSettings>& Current() {
    static std::unique_ptr<TFormatSettings> current;
    return current;
}

}  // namespace

TFormatSettings TFormatSettings::FromLocale(const std::string& name) {
    TFormatSettings s;
    locale_t loc = ::newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (!loc) return s;
    auto text = [loc](nl_item item) { return std::string(::nl_langinfo_l(item, loc)); };
    std::string decimal = text(RADIXCHAR), thousands = text(THOUSEP);
    if (decimal.size() == 1) s.DecimalSeparator = decimal[0];
    // A separator that is not a single byte (empty in the C locale, or multibyte) falls back to
    // '.' when the decimal mark is ',' and to ',' otherwise.
    s.ThousandSeparator = thousands.size() == 1 ? thousands[0] : (s.DecimalSeparator == ',' ? '.' : ',');
    s.TimeSeparator = TimeSeparatorOf(text(T_FMT));
    s.TimeAMString = text(AM_STR);
    s.TimePMString = text(PM_STR);
    for (int m = 0; m < 12; ++m) {
        s.ShortMonthNames[m] = text(ABMON_1 + m);
        s.LongMonthNames[m] = text(MON_1 + m);
    }
    s.LocaleName = name;
    ::freelocale(loc);
    return s;
}

const TFormatSettings& FormatSettings() {
    if (!Current()) Current() = std::make_unique<TFormatSettings>(TFormatSettings::FromLocale(""));
    return *Current();
}

void SetFormatSettings(const TFormatSettings& settings) {
    Current() = std::make_unique<TFormatSettings>(settings);
}
