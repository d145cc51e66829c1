/*
 * Builds the regional settings Access's Format and CStr follow from the process's format settings
 * and from the named POSIX locale. RegionOf copies separators, AM/PM and month names from
 * FormatSettings, then opens the locale with newlocale; if that fails, the struct's defaults stay
 * for everything else. Date and time layouts come from nl_langinfo as strftime patterns, and
 * FormatText turns them into Format codes; the short date then yields the date separator and the
 * long date's order. Current caches the result per thread and rebuilds it only when the cache key
 * changes.
 */
#include "platform/access/UJetRegion.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <climits>

#include "platform/os/ULocaleSettings.h"
#include "platform/os/UTextUtil.h"

namespace {

// Owns one locale_t, freed in the destructor; copying is deleted so freelocale runs exactly once.
class TLocaleItems {
  public:
    explicit TLocaleItems(const std::string& name)
        : FLoc(::newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr))) {}
    ~TLocaleItems() {
        if (FLoc) ::freelocale(FLoc);
    }
    TLocaleItems(const TLocaleItems&) = delete;
    TLocaleItems& operator=(const TLocaleItems&) = delete;

    bool Valid() const { return FLoc != static_cast<locale_t>(nullptr); }
    std::string Text(nl_item item) const { return ::nl_langinfo_l(item, FLoc); }
    // A numeric LC_MONETARY item; CHAR_MAX when the locale leaves it open.
    int Number(nl_item item) const { return static_cast<unsigned char>(::nl_langinfo_l(item, FLoc)[0]); }

    // A strftime layout ("%m/%d/%Y", "%r") as a Format text. Windows shows 12-hour clocks without a
    // leading zero and short dates with four-digit years.
    std::string FormatText(const std::string& layout, int depth = 0) const {
        std::string out;
        for (size_t i = 0; i < layout.size(); ++i) {
            char c = layout[i];
            // Letters outside a directive are escaped with a backslash so Format shows them rather
            // than reading them as codes; a lone % at the end is copied as it is.
            if (c != '%' || i + 1 == layout.size()) {
                if (std::isalpha(static_cast<unsigned char>(c))) out += '\\';
                out += c;
                continue;
            }
            char k = layout[++i];
            // Skips strftime modifiers, so "%-d" and "%Ed" are read as %d.
            while ((k == 'E' || k == 'O' || k == '-' || k == '_' || k == '0' || k == '^' || k == '#') &&
                   i + 1 < layout.size())
                k = layout[++i];
            switch (k) {
                case 'd':
                    // Traced example: "%m/%d/%Y" becomes "mm/dd/yyyy", which ShortDateOf later
                    // shortens to "m/d/yyyy".
                    out += "dd";
                    break;
                case 'e':
                    out += "d";
                    break;
                case 'm':
                    out += "mm";
                    break;
                case 'Y':
                case 'y':
                case 'G':
                    out += "yyyy";
                    break;
                case 'b':
                case 'h':
                    out += "mmm";
                    break;
                case 'B':
                    out += "mmmm";
                    break;
                case 'a':
                    out += "ddd";
                    break;
                case 'A':
                    out += "dddd";
                    break;
                case 'H':
                    out += "hh";
                    break;
                case 'k':
                case 'I':
                case 'l':
                    out += "h";
                    break;
                case 'M':
                    out += "nn";
                    break;
                case 'S':
                    out += "ss";
                    break;
                case 'p':
                case 'P':
                    out += "AMPM";
                    break;
                case 'T':
                    out += "hh:nn:ss";
                    break;
                case 'R':
                    out += "hh:nn";
                    break;
                case 'D':
                    out += "mm/dd/yyyy";
                    break;
                case 'F':
                    out += "yyyy-mm-dd";
                    break;
                case 'r': {
                    std::string ampm = Text(T_FMT_AMPM);
                    // Expands the locale's own 12-hour layout once; depth stops a layout that
                    // itself contains %r from recursing and uses the fixed layout instead.
                    out += ampm.empty() || depth ? "h:nn:ss AMPM" : FormatText(ampm, depth + 1);
                    break;
                }
                case 'n':
                case 't':
                    out += ' ';
                    break;
                default:
                    break;  // time zones and the like: not part of Access's layouts
            }
        }
        return out;
    }

  private:
    locale_t FLoc;
};

// Skips each escaped character and returns the first non-letter, so "dd.mm.yyyy" gives '.'; a
// layout with no separator gives '/'.
char FirstSeparator(const std::string& layout) {
    for (size_t i = 0; i < layout.size(); ++i) {
        if (layout[i] == '\\')
            ++i;
        else if (!std::isalpha(static_cast<unsigned char>(layout[i])))
            return layout[i];
    }
    return '/';
}

// Windows writes month-first short dates without leading zeros (4/3/1993).
std::string ShortDateOf(std::string layout) {
    // Only a numeric month-first layout is shortened: "mm/dd/yyyy" becomes "m/d/yyyy", while
    // "dd.mm.yyyy" and layouts with month names stay as they are.
    if (StartsWith(layout, "mm") && !StartsWith(layout, "mmm") && layout.find("mmm") == std::string::npos) {
        layout = ReplaceAll(layout, "mm", "m");
        layout = ReplaceAll(layout, "dd", "d");
    }
    return layout;
}

// The long date in the order of the short one, with the day's name first.
std::string LongDateOf(const std::string& shortDate, char separator) {
    // A letter that is absent gives npos, which compares larger than any position. "d.m.yyyy" with
    // '.' gives "dddd, d. mmmm yyyy"; a year-first layout falls through to the last form.
    size_t d = shortDate.find('d'), m = shortDate.find('m'), y = shortDate.find('y');
    if (m < d && m < y) return "dddd, mmmm d, yyyy";
    if (d < m && d < y) return std::string("dddd, d") + (separator == '.' ? "." : "") + " mmmm yyyy";
    return "dddd, yyyy mmmm d";
}

void ReadCurrency(const TLocaleItems& items, TJetRegion::TCurrency& c) {
    std::string symbol = items.Text(CURRENCY_SYMBOL);
    if (symbol.empty()) return;  // the C locale has none: keep the defaults
    c.Symbol = symbol;
    std::string decimal = items.Text(MON_DECIMAL_POINT), thousands = items.Text(MON_THOUSANDS_SEP);
    if (decimal.size() == 1) c.DecimalSeparator = decimal[0];
    if (thousands.size() == 1) c.ThousandSeparator = thousands[0];
    // CHAR_MAX means the locale leaves the item open, so the fallback is used; negative amounts
    // fall back to the positive settings.
    auto flag = [&](nl_item item, bool fallback) {
        int v = items.Number(item);
        return v == CHAR_MAX ? fallback : v != 0;
    };
    if (int digits = items.Number(FRAC_DIGITS); digits != CHAR_MAX) c.Decimals = digits;
    c.SymbolFirst = flag(P_CS_PRECEDES, true);
    c.Space = flag(P_SEP_BY_SPACE, false);
    c.NegSymbolFirst = flag(N_CS_PRECEDES, c.SymbolFirst);
    c.NegSpace = flag(N_SEP_BY_SPACE, c.Space);
    // Number reads an unsigned char, so sign is never negative; CHAR_MAX and other values above 4
    // keep the default 1.
    if (int sign = items.Number(N_SIGN_POSN); sign <= 4) c.NegSign = sign;
}

// Month names come from FormatSettings, while day names come from the locale: ABDAY_1 and DAY_1
// are Sunday, matching the Sunday-first arrays.
TJetRegion RegionOf(const TFormatSettings& fs) {
    TJetRegion r;
    r.DecimalSeparator = fs.DecimalSeparator;
    r.ThousandSeparator = fs.ThousandSeparator;
    r.TimeSeparator = fs.TimeSeparator;
    r.Am = fs.TimeAMString;
    r.Pm = fs.TimePMString;
    r.ShortMonths = fs.ShortMonthNames;
    r.LongMonths = fs.LongMonthNames;
    TLocaleItems items(fs.LocaleName);
    if (!items.Valid()) return r;
    for (int d = 0; d < 7; ++d) {
        r.ShortDays[static_cast<size_t>(d)] = items.Text(ABDAY_1 + d);
        r.LongDays[static_cast<size_t>(d)] = items.Text(DAY_1 + d);
    }
    r.ShortDate = ShortDateOf(items.FormatText(items.Text(D_FMT)));
    r.DateSeparator = FirstSeparator(r.ShortDate);
    r.LongDate = LongDateOf(r.ShortDate, r.DateSeparator);
    r.LongTime = items.FormatText(items.Text(T_FMT));
    ReadCurrency(items, r.Currency);
    return r;
}

}  // namespace

const TJetRegion& TJetRegion::Current() {
    struct TCache {
        // A key made only of a newline never matches a built key, so the first call always fills
        // the cache.
        std::string Key = "\n";  // no settings have this key
        TJetRegion Region;
    };
    thread_local TCache cache;
    const TFormatSettings& fs = FormatSettings();
    // Only the locale name and the three separators trigger a rebuild; the returned reference is
    // the thread's cache, whose contents a later rebuild replaces.
    std::string key = fs.LocaleName + '\n' + fs.DecimalSeparator + fs.ThousandSeparator + fs.TimeSeparator;
    if (cache.Key != key) {
        cache.Region = RegionOf(fs);
        cache.Key = key;
    }
    return cache.Region;
}
