/*
 * Implements Access's Format for dates, numbers and text. A format is split into sections at
 * semicolons outside its literals. JetFormatDate, JetFormatNumber and JetFormatText first try
 * named formats, then pass custom sections to TDateWriter for date pictures, to TPicture for
 * number pictures, or to the @ and & placeholder fill for text. DigitsOf rounds numbers from their
 * 15 significant decimal digits. TJetRegion::Current() supplies separators, names and currency
 * rules. Dates and numbers cross over: a date under a number picture is shown as its Access day
 * number, and a number under a date picture as a date.
 */
#include "platform/access/UJetFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/access/UAccessValue.h"
#include "platform/access/UJetDateFunctions.h"
#include "platform/access/UJetFunctions.h"
#include "platform/access/UJetRegion.h"
#include "platform/access/UJetSql.h"
#include "platform/access/UJetSqlCollation.h"
#include "platform/os/UCivilDate.h"
#include "platform/os/UTextUtil.h"

namespace {

// ---- format texts: sections, quoted and escaped literals

// Calls fn(i, quoted) for each character of a format, skipping the quotes and backslashes that make
// characters literal; quoted is true for those.
template <typename F>
void EachChar(const std::string& format, F fn) {
    for (size_t i = 0; i < format.size(); ++i) {
        // A backslash makes the next character literal, but a lone trailing backslash is passed on
        // as ordinary. Text between quotes is literal and the quotes never reach fn; an unclosed
        // quote runs to the end.
        if (format[i] == '\\' && i + 1 < format.size()) {
            fn(++i, true);
        } else if (format[i] == '"') {
            while (++i < format.size() && format[i] != '"') fn(i, true);
        } else {
            fn(i, false);
        }
    }
}

std::vector<std::string> Sections(const std::string& format) {
    // Starting with one empty section gives a format without semicolons one section. "a;;b" gives
    // three sections with an empty middle one.
    std::vector<std::string> sections(1);
    size_t from = 0;
    EachChar(format, [&](size_t i, bool quoted) {
        if (quoted || format[i] != ';') return;
        sections.back() = format.substr(from, i - from);
        sections.emplace_back();
        from = i + 1;
    });
    sections.back() = format.substr(from);
    return sections;
}

// Whether a format has one of the given characters outside its literals, in any case.
bool HasAny(const std::string& format, const char* chars) {
    bool found = false;
    EachChar(format, [&](size_t i, bool quoted) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        // The check on '\0' is needed because strchr finds the string's terminator when asked for
        // '\0'.
        found = found || (!quoted && c != '\0' && std::strchr(chars, c));
    });
    return found;
}

bool IsTextFormat(const std::string& format) {
    return HasAny(format, "@&<>!");
}
bool IsNumberPicture(const std::string& format) {
    return HasAny(format, "0#");
}
bool IsDatePicture(const std::string& format) {
    // Any 0 or # makes a number picture, even next to date letters, as in "0 d".
    return !IsNumberPicture(format) && HasAny(format, "dmyhnsqwc");
}

// The literal text of a section: what it shows without a value.
std::string LiteralsOf(const std::string& section) {
    std::string out;
    EachChar(section, [&](size_t i, bool quoted) {
        // Placeholders are dropped and everything else stays, so "(@@)" gives "()" and a quoted
        // "N/A" gives N/A.
        if (quoted || !std::strchr("@&<>!0#", section[i])) out += section[i];
    });
    return out;
}

std::string Named(const std::string& format) {
    return LowerCase(Trim(format));
}

bool IsNamedNumber(const std::string& name) {
    static const char* const names[] = {"general number", "currency",   "euro",   "fixed",      "standard",
                                        "percent",        "scientific", "yes/no", "true/false", "on/off"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

// ---- dates

std::string Two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

bool StartsWithText(const std::string& s, size_t at, const char* prefix) {
    // at may equal the size, where substr gives an empty string; beyond it substr would throw.
    return at <= s.size() && StartsWith(LowerCase(s.substr(at, std::strlen(prefix))), prefix);
}

class TDateWriter {
  public:
    TDateWriter(const TDalDateTime& v, const TJetRegion& region) : V(v), R(region) {}

    // Only what the value has: the date without a time, the time of day 0 (30 December 1899) alone.
    std::string General() const {
        // Midnight on any day writes only the short date, and a time on day 0 writes only the long
        // time.
        bool hasTime = V.Hour || V.Minute || V.Second;
        bool hasDate = !(V.Year == 1899 && V.Month == 12 && V.Day == 30);
        if (!hasTime) return Write(R.ShortDate);
        if (!hasDate) return Write(R.LongTime);
        return Write(R.ShortDate) + " " + Write(R.LongTime);
    }

    std::string Write(const std::string& format) const {
        // The 12-hour clock applies to every h once AM/PM, A/P or AMPM appears anywhere in the
        // format, even after the hour.
        bool twelveHour = false;
        for (size_t i = 0; i < format.size(); ++i)
            twelveHour = twelveHour || StartsWithText(format, i, "am/pm") ||
                         StartsWithText(format, i, "a/p") || StartsWithText(format, i, "ampm");
        std::string out;
        bool afterHour = false;  // m right after an hour is the minute
        for (size_t i = 0; i < format.size();) {
            char c = format[i];
            char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (c == '\\' || c == '"') {
                // Quoted or backslashed text is copied through LiteralsOf, which drops the quote
                // marks or the backslash.
                size_t end = c == '\\' ? std::min(i + 2, format.size()) : format.find('"', i + 1);
                end = end == std::string::npos ? format.size() : end + (c == '"');
                out += LiteralsOf(format.substr(i, end - i));
                i = end;
                continue;
            }
            size_t n = 1;
            // Runs of one date letter form a single token ("mmmm" gives n = 4), and other
            // characters are taken one at a time.
            while (std::strchr("dmyhnsqw", lower) && i + n < format.size() &&
                   std::tolower(static_cast<unsigned char>(format[i + n])) == lower)
                ++n;
            // m or mm after an hour, even across separators such as ':', is the minute: "h:mm"
            // writes the minute, while "h:mmm" writes the month abbreviation.
            if (lower == 'm' && afterHour && n <= 2) lower = 'n';
            // Any letter other than h ends the after-hour state; non-letters keep it.
            afterHour = lower == 'h' || (afterHour && !std::isalpha(static_cast<unsigned char>(c)));
            if (lower == 't' && StartsWithText(format, i, "ttttt")) {
                out += Write(R.LongTime);
                i += 5;
            } else if (lower == 'a' && Designator(format, i, out)) {
            } else {
                out += Part(lower, n, twelveHour, c);
                i += n;
            }
        }
        return out;
    }

  private:
    std::string Part(char lower, size_t n, bool twelveHour, char c) const {
        // Hour 0 shows as 12 and hour 13 as 1.
        int hour12 = V.Hour % 12 == 0 ? 12 : V.Hour % 12;
        switch (lower) {
            case 'd':
                if (n <= 2) return n == 1 ? std::to_string(V.Day) : Two(V.Day);
                // ddd and dddd index the region's day names, Sunday first. ddddd writes the short
                // date and longer runs the long date.
                if (n <= 4) return (n == 3 ? R.ShortDays : R.LongDays)[static_cast<size_t>(Weekday() - 1)];
                return Write(n == 5 ? R.ShortDate : R.LongDate);
            case 'm':
                if (n <= 2) return n == 1 ? std::to_string(V.Month) : Two(V.Month);
                return (n == 3 ? R.ShortMonths : R.LongMonths)[static_cast<size_t>(V.Month - 1)];
            case 'y':
                // y alone is the day of the year, yy and yyy give two digits, and yyyy or more the
                // full year.
                if (n == 1) return std::to_string(DayOfYear());
                return n >= 4 ? std::to_string(V.Year) : Two(V.Year % 100);
            case 'h': {
                int h = twelveHour ? hour12 : V.Hour;
                return n == 1 ? std::to_string(h) : Two(h);
            }
            case 'n':
                return n == 1 ? std::to_string(V.Minute) : Two(V.Minute);
            case 's':
                return n == 1 ? std::to_string(V.Second) : Two(V.Second);
            case 'q':
                return std::to_string((V.Month - 1) / 3 + 1);
            case 'w':
                // ww counts Sunday-first weeks with 1 January in week 1. If 1 January is a Tuesday
                // (3), 5 January gives (5 + 1) / 7 + 1 = 1 and Sunday 6 January gives 2.
                return std::to_string(n == 1 ? Weekday() : (DayOfYear() + FirstWeekday() - 2) / 7 + 1);
            case 'c':
                return General();
            // Colon and slash become the region's time and date separators.
            case ':':
                return std::string(1, R.TimeSeparator);
            case '/':
                return std::string(1, R.DateSeparator);
            default:
                return std::string(1, c);
        }
    }

    // AM/PM and am/pm keep their case, A/P and a/p their letter; AMPM is the region's designator.
    bool Designator(const std::string& format, size_t& i, std::string& out) const {
        bool pm = V.Hour >= 12;
        // Case follows only the first letter, so "Am/pm" writes "AM" or "PM".
        bool upper = format[i] == 'A';
        if (StartsWithText(format, i, "am/pm")) {
            out += upper ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
            i += 5;
        } else if (StartsWithText(format, i, "a/p")) {
            out += upper ? (pm ? "P" : "A") : (pm ? "p" : "a");
            i += 3;
        } else if (StartsWithText(format, i, "ampm")) {
            out += pm ? R.Pm : R.Am;
            i += 4;
        } else {
            return false;
        }
        return true;
    }

    int Weekday() const { return JetWeekday(V.Year, V.Month, V.Day); }
    int FirstWeekday() const { return JetWeekday(V.Year, 1, 1); }
    int DayOfYear() const {
        return static_cast<int>(DaysFromCivil(V.Year, V.Month, V.Day) - DaysFromCivil(V.Year, 1, 1)) + 1;
    }

    const TDalDateTime& V;
    const TJetRegion& R;
};

std::string NamedDate(const TDalDateTime& v, const std::string& name, const TJetRegion& r, bool& known) {
    TDateWriter w(v, r);
    // known reports whether name is a named date format; the medium forms use fixed patterns, not
    // region ones.
    known = true;
    if (name == "general date") return w.General();
    if (name == "long date") return w.Write(r.LongDate);
    if (name == "medium date") return w.Write("dd-mmm-yy");
    if (name == "short date") return w.Write(r.ShortDate);
    if (name == "long time") return w.Write(r.LongTime);
    if (name == "medium time") return w.Write("hh:nn AMPM");
    if (name == "short time") return w.Write("hh:nn");
    known = false;
    return "";
}

// ---- numbers

struct TDigits {
    std::string Int;   // without leading zeros; empty for 0
    std::string Frac;  // exactly the decimals asked for
};

// |value| rounded half away from zero at `decimals` places, from its 15 significant digits as Access
// takes them (so 2.675 is 2.68, not the binary 2.67499...).
TDigits DigitsOf(double value, int decimals) {
    char buf[64];
    // Worked example: 2.675 with 2 decimals prints as "2.67500000000000e+00", giving the mantissa
    // "267500000000000" and point 1. digits is "267" and the next digit '5' rounds it to "268", so
    // the result is Int "2" and Frac "68". For 0.00123, point is -2 and all is "00123...", so it
    // gives Int "" and Frac "00".
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string mantissa = std::string(1, buf[0]) + std::string(buf + 2, 14);
    int point = std::atoi(std::strchr(buf, 'e') + 1) + 1;  // digits before the decimal point
    std::string all = point > 0 ? mantissa + std::string(static_cast<size_t>(std::max(0, point - 15)), '0')
                                : std::string(static_cast<size_t>(-point), '0') + mantissa;
    size_t intLen = static_cast<size_t>(std::max(0, point));
    std::string digits = all.substr(0, std::min(all.size(), intLen + static_cast<size_t>(decimals)));
    // Pads when the 15 digits do not reach the requested decimals, for example 5 with 20 decimals.
    digits.append(intLen + static_cast<size_t>(decimals) - digits.size(), '0');
    // A carry through nines adds a whole digit: 9.995 at 2 decimals gives "999", which becomes
    // "000" and then "1000", so Int is "10" and Frac is "00".
    if (all.size() > digits.size() && all[digits.size()] >= '5') {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
            digits.insert(0, "1"), ++intLen;
        else
            ++digits[i - 1];
    }
    TDigits d{digits.substr(0, intLen), digits.substr(intLen)};
    // Leading zeros are stripped, so 0 gives an empty Int.
    d.Int.erase(0, std::min(d.Int.find_first_not_of('0'), d.Int.size()));
    return d;
}

bool IsZero(const TDigits& d) {
    return d.Int.empty() && d.Frac.find_first_not_of('0') == std::string::npos;
}

// "1234567" with ',' gives "1,234,567".
std::string Grouped(const std::string& digits, char separator) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// One section of a custom number format.
class TPicture {
  public:
    TPicture(const std::string& section, const TJetRegion& region) : R(region) { Parse(section); }

    // value: not negative. nonZero: whether a digit other than 0 was shown.
    std::string Write(double value, bool& nonZero) const {
        // Each % multiplies by 100 and each scaling comma divides by 1000, so "0," shows 12345 as
        // "12".
        double v = value * std::pow(100.0, Percents) / std::pow(1000.0, Scale);
        TDigits d;
        std::string head, exponent;
        if (Exp != std::string::npos)
            d = Scientific(v, head, exponent);
        else
            d = DigitsOf(v, static_cast<int>(FracCount));
        // Zero is judged after rounding, so 0.004 under "0.00" counts as zero and later gets no
        // minus sign.
        nonZero = !IsZero(d);
        return IntPart(d.Int) + FracPart(d.Frac) + ExponentPart(head, exponent);
    }

  private:
    struct TToken {
        enum class TKind { Literal, Digit, Point, Comma, Exp } Kind;
        std::string Text;  // a literal; the digit placeholder; "E+", "e-" ...
    };

    void Parse(const std::string& s) {
        EachChar(s, [&](size_t i, bool quoted) {
            char c = s[i];
            using K = TToken::TKind;
            if (quoted) return Add(K::Literal, std::string(1, c));
            // Only the first E or e followed by a sign opens the exponent; an E without a sign is
            // a literal.
            if (Exp == std::string::npos && (c == 'E' || c == 'e') && i + 1 < s.size() &&
                (s[i + 1] == '+' || s[i + 1] == '-')) {
                Exp = T.size();
                return Add(K::Exp, std::string(1, c));
            }
            // The sign after E joins the Exp token, making its text "E+" or "e-".
            if ((s[i] == '+' || s[i] == '-') && !T.empty() && T.back().Kind == K::Exp &&
                T.back().Text.size() == 1)
                return void(T.back().Text += c);
            if (c == '0' || c == '#') return Add(K::Digit, std::string(1, c));
            // Only the first point before any exponent is the decimal point; a later one is a
            // literal.
            if (c == '.' && Point == std::string::npos && Exp == std::string::npos) {
                Point = T.size();
                return Add(K::Point, "");
            }
            if (c == ',') return Add(K::Comma, "");
            // % both scales the value and stays in the output as a literal.
            if (c == '%') ++Percents;
            Add(K::Literal, std::string(1, c));
        });
        IntEnd = std::min({Point, Exp, T.size()});
        for (size_t i = IntEnd; i < std::min(Exp, T.size()); ++i)
            if (T[i].Kind == TToken::TKind::Digit) FracPicture += T[i].Text;
        FracCount = FracPicture.size();
        // Commas between digit placeholders group thousands; those after the last one divide by 1000.
        bool digitAfter = false;
        // Walks the integer tokens from right to left. In "#,##0," the last comma has no digit
        // placeholder to its right, so it adds 1 to Scale, while the comma at index 1 is recorded
        // as a group comma.
        for (size_t i = IntEnd; i-- > 0;) {
            if (T[i].Kind == TToken::TKind::Digit) {
                digitAfter = true;
                if (FirstIntDigit == std::string::npos || i < FirstIntDigit) FirstIntDigit = i;
                IntCount += 1;
            } else if (T[i].Kind == TToken::TKind::Comma) {
                if (!digitAfter)
                    ++Scale;
                else
                    GroupAt.push_back(i);
            }
        }
        // Only a comma to the right of the leftmost digit placeholder turns grouping on; ",0" does
        // not group.
        for (size_t g : GroupAt) Group = Group || g > FirstIntDigit;
    }

    void Add(TToken::TKind kind, std::string text) { T.push_back({kind, std::move(text)}); }

    // The mantissa with as many whole digits as the picture has places (one at least).
    TDigits Scientific(double v, std::string& head, std::string& digits) const {
        // The exponent is chosen so the mantissa has `places` whole digits. 12345 under "0.00E+00"
        // gives e = 4 and 1.23.
        int places = static_cast<int>(std::max<size_t>(IntCount, 1));
        int e = v == 0 ? 0 : static_cast<int>(std::floor(std::log10(v))) - (places - 1);
        TDigits d = DigitsOf(v / std::pow(10.0, e), static_cast<int>(FracCount));
        // When rounding adds a digit (9.996 at 2 decimals becomes 10.00), the mantissa is
        // recomputed with e one higher.
        if (static_cast<int>(d.Int.size()) > places)
            d = DigitsOf(v / std::pow(10.0, ++e), static_cast<int>(FracCount));
        const std::string& mark = T[Exp].Text;
        size_t width = 0;
        for (size_t i = Exp + 1; i < T.size(); ++i)
            width += T[i].Kind == TToken::TKind::Digit && T[i].Text == "0";
        digits = std::to_string(std::abs(e));
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        // A negative exponent always shows '-', and a positive one shows '+' only for an "E+" or
        // "e+" mark.
        head = mark.substr(0, 1) + (e < 0 ? "-" : mark.size() > 1 && mark[1] == '+' ? "+" : "");
        return d;
    }

    // Placeholders take the digits from the right; the leftmost takes all that remain.
    std::string IntPart(const std::string& digits) const {
        std::string out;
        size_t left = digits.size(), shown = 0;
        auto put = [&](char digit) {
            if (Group && shown && shown % 3 == 0) out.insert(out.begin(), R.ThousandSeparator);
            out.insert(out.begin(), digit);
            ++shown;
        };
        // A picture without integer placeholders still shows the whole digits before its literals:
        // ".00" writes 12.5 as "12.50".
        if (FirstIntDigit == std::string::npos)
            while (left) put(digits[--left]);
        for (size_t i = IntEnd; i-- > 0;) {
            const TToken& t = T[i];
            if (t.Kind == TToken::TKind::Literal) out.insert(0, t.Text);
            if (t.Kind != TToken::TKind::Digit) continue;
            if (i == FirstIntDigit) {
                while (left) put(digits[--left]);
                // An empty integer part shows '0' only when the leftmost placeholder is 0: 0.5
                // under "#.0" gives ".5".
                if (!shown && t.Text == "0") put('0');
            } else if (left) {
                put(digits[--left]);
            } else if (t.Text == "0") {
                put('0');
            }
        }
        return out;
    }

    // Trailing zeros show only where the picture has 0.
    std::string FracPart(const std::string& digits) const {
        std::string out;
        if (Point == std::string::npos) return out;
        size_t keep = digits.size();
        while (keep > 0 && FracPicture[keep - 1] == '#' && digits[keep - 1] == '0') --keep;
        size_t next = 0;
        for (size_t i = IntEnd; i < std::min(Exp, T.size()); ++i) {
            const TToken& t = T[i];
            if (t.Kind == TToken::TKind::Point)
                out += R.DecimalSeparator;
            else if (t.Kind == TToken::TKind::Literal)
                out += t.Text;
            else if (t.Kind == TToken::TKind::Digit && next++ < keep)
                out += digits[next - 1];
        }
        return out;
    }

    // "E+" before the first exponent placeholder, the digits at it.
    std::string ExponentPart(const std::string& head, const std::string& digits) const {
        std::string out;
        bool written = false;
        for (size_t i = Exp; i < T.size(); ++i) {
            if (T[i].Kind == TToken::TKind::Literal)
                out += T[i].Text;
            else if (T[i].Kind == TToken::TKind::Exp)
                out += head;
            else if (T[i].Kind == TToken::TKind::Digit && !written)
                out += digits, written = true;
        }
        return out;
    }

    const TJetRegion& R;
    std::vector<TToken> T;
    size_t Point = std::string::npos, Exp = std::string::npos, IntEnd = 0, FirstIntDigit = std::string::npos;
    std::string FracPicture;  // the 0 and # after the decimal point
    size_t FracCount = 0, IntCount = 0;
    int Percents = 0, Scale = 0;
    std::vector<size_t> GroupAt;
    bool Group = false;
};

std::string DateOfDays(double days, const std::string& format) {
    TDalDateTime dt;
    // Day numbers outside the date range fall back to plain number text.
    return AccessDateToDateTime(days, dt) ? JetFormatDate(dt, format)
                                          : JetNumberText(days, TJetRegion::Current().DecimalSeparator);
}

// A section for a value that is not negative; nonZero tells whether it showed more than zeros.
std::string Section(double value, const std::string& section, bool& nonZero) {
    // Set here because date pictures do not report it.
    nonZero = value != 0;
    if (IsDatePicture(section)) return DateOfDays(value, section);
    return TPicture(section, TJetRegion::Current()).Write(value, nonZero);
}

// Positive; negative (shown without its minus); zero; Null. Empty sections take the first one.
std::string CustomNumber(double value, const std::string& format) {
    std::vector<std::string> s = Sections(format);
    bool nonZero;
    // A negative value with its own section is shown without a minus, so -5 under "0;(0)" gives
    // "(5)". Empty negative or zero sections fall back to the first one.
    if (value < 0 && s.size() > 1 && !s[1].empty()) return Section(-value, s[1], nonZero);
    if (value == 0 && s.size() > 2 && !s[2].empty()) return Section(0, s[2], nonZero);
    std::string out = Section(std::fabs(value), s[0], nonZero);
    // The minus is added only if a nonzero digit was shown: -0.004 under "0.00" gives "0.00".
    return value < 0 && nonZero ? "-" + out : out;
}

std::string Currency(double value, const std::string& symbol) {
    const TJetRegion::TCurrency& c = TJetRegion::Current().Currency;
    TDigits d = DigitsOf(value, c.Decimals);
    // Uses the region's currency decimals and separators rather than the number ones.
    std::string amount = d.Int.empty() ? "0" : Grouped(d.Int, c.ThousandSeparator);
    if (c.Decimals > 0) amount += c.DecimalSeparator + d.Frac;
    bool negative = value < 0 && !IsZero(d);
    std::string sym = symbol;
    if (negative && c.NegSign == 3) sym = "-" + sym;
    if (negative && c.NegSign == 4) sym += "-";
    bool first = negative ? c.NegSymbolFirst : c.SymbolFirst;
    std::string space = (negative ? c.NegSpace : c.Space) ? " " : "";
    std::string s = first ? sym + space + amount : amount + space + sym;
    if (!negative) return s;
    // NegSign 0 wraps the whole text in parentheses, and 1 and 2 put the minus before or after it;
    // 3 and 4 have already placed it beside the symbol. For example, -1234.5 with symbol "$" in
    // front and NegSign 1 gives "-$1,234.50".
    return c.NegSign == 0 ? "(" + s + ")" : c.NegSign == 1 ? "-" + s : c.NegSign == 2 ? s + "-" : s;
}

}  // namespace

std::string JetFormatDate(const TDalDateTime& value, const std::string& format) {
    const TJetRegion& r = TJetRegion::Current();
    std::string name = Named(format);
    bool known;
    // An empty format means the general date.
    std::string named = NamedDate(value, name.empty() ? "general date" : name, r, known);
    if (known) return named;
    // Under a number picture or a number name, the day number is formatted: 1 January 2000 under
    // "0" gives 36526.
    if (IsNumberPicture(format) || IsNamedNumber(name))
        return JetFormatNumber(DateTimeToAccessDate(value), format);
    // Only the first section applies to a date.
    return TDateWriter(value, r).Write(Sections(format)[0]);
}

std::string JetFormatNumber(double value, const std::string& format) {
    const TJetRegion& r = TJetRegion::Current();
    std::string name = Named(format);
    if (name.empty() || name == "general number") return JetNumberText(value, r.DecimalSeparator);
    if (name == "currency") return Currency(value, r.Currency.Symbol);
    if (name == "euro") return Currency(value, "\xE2\x82\xAC");
    if (name == "fixed") return CustomNumber(value, "0.00");
    if (name == "standard") return CustomNumber(value, "#,##0.00");
    if (name == "percent") return CustomNumber(value, "0.00%");
    if (name == "scientific") return CustomNumber(value, "0.00E+00");
    // Any nonzero value counts as true, including negatives and fractions.
    if (name == "yes/no") return value != 0 ? "Yes" : "No";
    if (name == "true/false") return value != 0 ? "True" : "False";
    if (name == "on/off") return value != 0 ? "On" : "Off";
    TDalDateTime dt;
    bool known;
    // Named date formats apply to numbers in the date range, so 0.5 under "long time" writes noon.
    if (AccessDateToDateTime(value, dt)) {
        std::string named = NamedDate(dt, name, r, known);
        if (known) return named;
    }
    return CustomNumber(value, format);
}

// Placeholders fill from the right (from the left after !); the outermost one takes what is left over.
std::string JetFormatText(const std::string& value, const std::string& format) {
    if (Trim(format).empty()) return value;
    // Without text placeholders, text that parses completely as a finite number is formatted as a
    // number, a Jet date literal as a date, and anything else is returned unchanged.
    if (!IsTextFormat(format)) {
        char* end = nullptr;
        std::string trimmed = Trim(value);
        double x = std::strtod(trimmed.c_str(), &end);
        if (!trimmed.empty() && end == trimmed.c_str() + trimmed.size() && std::isfinite(x))
            return JetFormatNumber(x, format);
        std::string iso;
        TDalDateTime dt;
        if (ParseJetDateLiteral(value, iso) && ParseSqliteDateTime(iso, dt)) return JetFormatDate(dt, format);
        return value;
    }
    std::vector<std::string> sections = Sections(format);
    // Empty text with a second section shows that section's literals.
    if (value.empty() && sections.size() > 1) return LiteralsOf(sections[1]);
    const std::string& f = sections[0];
    // > wins over < when both appear.
    std::string text = HasAny(f, ">") ? JetUpper(value) : HasAny(f, "<") ? JetLower(value) : value;
    std::vector<std::string> chars;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        chars.push_back(text.substr(i, n));
        i += n;
    }
    std::vector<size_t> slots;
    EachChar(f, [&](size_t i, bool quoted) {
        if (!quoted && (f[i] == '@' || f[i] == '&')) slots.push_back(i);
    });
    bool leftToRight = HasAny(f, "!");
    // Characters beyond the number of placeholders all go to the outermost placeholder.
    size_t extra = chars.size() > slots.size() ? chars.size() - slots.size() : 0;
    std::string out;
    size_t slot = 0;
    EachChar(f, [&](size_t i, bool quoted) {
        if (!quoted && std::strchr("<>!", f[i])) return;
        if (quoted || (f[i] != '@' && f[i] != '&')) return void(out += f[i]);
        // The slot's character, counted from the side the fill starts at.
        size_t k = slot++;
        // Right-to-left, slot k takes character k - slots + chars. "@@@" with "ab" gives " ab",
        // "!@@@" gives "ab ", and "&&&" gives "ab" because & leaves an empty place blank. "@@"
        // with "abcd" puts "ab" before slot 0's 'c', so it gives "abcd".
        long index = leftToRight ? static_cast<long>(k)
                                 : static_cast<long>(k) - static_cast<long>(slots.size()) +
                                       static_cast<long>(chars.size());
        bool outermost = leftToRight ? k + 1 == slots.size() : k == 0;
        if (outermost && !leftToRight)
            for (size_t e = 0; e < extra; ++e) out += chars[e];
        if (index >= 0 && static_cast<size_t>(index) < chars.size())
            out += chars[static_cast<size_t>(index)];
        else if (f[i] == '@')
            out += ' ';
        if (outermost && leftToRight)
            for (size_t e = slots.size(); e < chars.size(); ++e) out += chars[e];
    });
    // A format with only literals and case marks writes its literals followed by the text.
    if (slots.empty()) out += text;
    return out;
}

bool JetFormatNull(const std::string& format, std::string& out) {
    std::vector<std::string> sections = Sections(format);
    // The Null section is the second one for text formats and the fourth for others; false means
    // the format has none.
    size_t last = IsTextFormat(format) ? 1 : 3;
    if (sections.size() <= last) return false;
    out = LiteralsOf(sections[last]);
    return true;
}

std::string JetDateText(const TDalDateTime& value) {
    return TDateWriter(value, TJetRegion::Current()).General();
}

std::string JetNumberText(double value, char decimalSeparator) {
    char buf[64];
    // %.15G gives 15 significant digits: 1e20 prints as "1E+20" and 1e-5 as "1E-05".
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    // VBA shows "1E+20", "1E-05", and no trailing zeros in the mantissa.
    size_t e = s.find('E');
    std::string mantissa = s.substr(0, e), exponent = e == std::string::npos ? "" : s.substr(e);
    if (mantissa.find('.') != std::string::npos) {
        // Zeros are trimmed only after a decimal point, so "100" keeps its zeros and "2.50"
        // becomes "2.5".
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    for (char& c : mantissa)
        if (c == '.') c = decimalSeparator;
    return mantissa + exponent;
}
