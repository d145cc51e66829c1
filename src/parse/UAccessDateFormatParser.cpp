#include "parse/UAccessDateFormatParser.h"

#include <algorithm>
#include <utility>

#include "platform/os/UTextUtil.h"

namespace {

// Characters from..to, 1-based and inclusive, clipped to the text.
std::string Chars(const std::string& v, size_t from, size_t to) {
    if (from > v.size()) return "";
    return v.substr(from - 1, to - from + 1);
}

std::string Before(const std::string& v, const std::string& marker) {
    return v.substr(0, v.find(marker));
}

// The whole text when the marker is missing.
std::string After(const std::string& v, const std::string& marker) {
    size_t pos = v.find(marker);
    return pos == std::string::npos ? v : v.substr(pos + marker.size());
}

std::string DatePart(const std::string& v) {
    return Before(v, " ");
}
std::string TimePart(const std::string& v) {
    size_t blank = v.find(' ');
    return blank == std::string::npos ? "" : v.substr(blank + 1);
}

std::string ReplaceChar(std::string v, char from, char to) {
    std::replace(v.begin(), v.end(), from, to);
    return v;
}

// Replaces the next `count` occurrences of `from`, starting at the front.
std::string ReplaceNext(std::string v, char from, char to, int count) {
    for (size_t pos = v.find(from); pos != std::string::npos && count > 0;
         pos = v.find(from, pos + 1), --count)
        v[pos] = to;
    return v;
}

std::string CompactToIso(const std::string& date) {
    return Chars(date, 1, 4) + "-" + Chars(date, 5, 6) + "-" + Chars(date, 7, 8);
}

// "06.05.2014" or "06.05.2014." -> "2014-05-06"
std::string DayFirstToIso(const std::string& date) {
    std::vector<std::string> parts = SplitString(date, '.');
    return parts.size() < 3 ? date : parts[2] + "-" + parts[1] + "-" + parts[0];
}

// "Tue May 06 10:20:30 +0800 2014" -> "Tue May 06 2014 10:20:30 +0800"
std::string YearBeforeTime(const std::string& v) {
    size_t colon = v.find(':');
    if (colon == std::string::npos || colon < 2 || v.size() < colon + 17) return v;
    size_t time = colon - 2;
    return Trim(v.substr(0, time)) + " " + v.substr(v.size() - 4) + " " + v.substr(time, 8) + " " +
           v.substr(time + 9, 5);
}

std::string DotsToDashes(const std::string& v) {
    return ReplaceChar(v, '.', '-');
}

// "06/05/14" -> "14-05-06"
std::string ShortDayFirstToIso(const std::string& v) {
    return v.size() == 8 ? Chars(v, 7, 8) + "-" + Chars(v, 4, 5) + "-" + Chars(v, 1, 2) : v;
}

std::string DayFirstDateTimeToIso(const std::string& v) {
    return DayFirstToIso(DatePart(v)) + " " + TimePart(v);
}

std::string ColonDateToIso(const std::string& v) {
    return ReplaceChar(DatePart(v), ':', '-') + " " + TimePart(v);
}

using TRewrite = std::string (*)(const std::string&);

const std::vector<std::pair<std::string, TRewrite>>& Rewrites() {
    static const std::vector<std::pair<std::string, TRewrite>> rewrites = {
        {"yyyy.mm.dd", DotsToDashes},
        {"dd.mm.yyyy", DotsToDashes},
        {"yyyymmdd", [](const std::string& v) { return v.size() == 8 ? CompactToIso(v) : v; }},
        {"yyyymm", [](const std::string& v) { return Chars(v, 1, 4) + "-" + Chars(v, 5, 6) + "-01"; }},
        {"yymmdd",
         [](const std::string& v) {
             return v.size() == 6 ? Chars(v, 1, 2) + "-" + Chars(v, 3, 4) + "-" + Chars(v, 5, 6) : v;
         }},
        {"dd/mm/yy", ShortDayFirstToIso},
        {"dd.mm.yy", ShortDayFirstToIso},
        {"dd-mm-yy", ShortDayFirstToIso},
        {"yy.mm.dd", [](const std::string& v) { return v.size() == 8 ? DotsToDashes(v) : v; }},
        {"yy/mm/dd", [](const std::string& v) { return v.size() == 8 ? ReplaceChar(v, '/', '-') : v; }},
        {"dd mon yy",
         [](const std::string& v) {
             if (v.size() < 9) return v;
             std::string rest = After(v, " ");
             return v.substr(v.size() - 2) + " " + Trim(Before(rest, " ")) + " " + Trim(Before(v, " "));
         }},
        {"mon dd, yy",
         [](const std::string& v) {
             if (v.size() < 9) return v;
             return Trim(After(v, ",")) + " " + Trim(Before(v, " ")) + " " + Trim(Before(After(v, " "), ","));
         }},
        {"yyyy-mm-ddThh24:mi:ss.fff", [](const std::string& v) { return ReplaceChar(v, 'T', ' '); }},
        {"mm.dd.yyyy hh24.mi.ss",
         [](const std::string& v) {
             return ReplaceChar(DatePart(v), '.', '/') + " " + ReplaceChar(TimePart(v), '.', ':');
         }},
        {"dd.mm.yyyy hh24:mi:ss", DayFirstDateTimeToIso},
        {"yyyymmdd hh24:mi:ss",
         [](const std::string& v) { return CompactToIso(DatePart(v)) + " " + TimePart(v); }},
        {"yyyy_mm_dd_hh24:mi:ss",
         [](const std::string& v) { return ReplaceNext(ReplaceNext(v, '_', '-', 2), '_', ' ', 1); }},
        {"yyyy_mm_dd hh24:mi:ss", [](const std::string& v) { return ReplaceNext(v, '_', '-', 2); }},
        {"yyyy_mm_dd hh24_mi_ss",
         [](const std::string& v) { return ReplaceNext(ReplaceNext(v, '_', '-', 2), '_', ':', 2); }},
        {"yyyy-mm-dd-hh24.mi.ss.ffffff",
         [](const std::string& v) {
             return v.size() > 18 ? Chars(v, 1, 10) + " " + Chars(v, 12, v.size()) : v;
         }},
        {"yyyy-mm-dd hh24.mi.ss.ff",
         [](const std::string& v) { return v.size() >= 22 ? Chars(v, 1, 19) : v; }},
        {"yyyy.mm.dd hh24:mi:ss.fff",
         [](const std::string& v) { return v.size() >= 22 ? DotsToDashes(Chars(v, 1, 19)) : v; }},
        {"yyyymmddhh24miss",
         [](const std::string& v) {
             return CompactToIso(v) + " " + Chars(v, 9, 10) + ":" + Chars(v, 11, 12) + ":" + Chars(v, 13, 14);
         }},
        {"dd.mm.yyyy.", [](const std::string& v) { return DayFirstToIso(v); }},
        {"dd.mm.yyyy. hh24:mi:ss", DayFirstDateTimeToIso},
        {"yyyy:mm:dd", [](const std::string& v) { return ReplaceChar(v, ':', '-'); }},
        {"yyyy:mm:dd hh24:mi:ss", ColonDateToIso},
        {"yyyy:mm:dd hh24:mi:ssTZR", ColonDateToIso},
        {"dd/mon/yyyy:hh24:mi:ss TZR",
         [](const std::string& v) { return Before(v, ":") + " " + After(v, ":"); }},
        {"yyyy-mm-dd hh24:mi:ss UTC", [](const std::string& v) { return Before(v, " UTC"); }},
        {"dy mon dd hh24:mi:ss TZR yyyy", YearBeforeTime},
    };
    return rewrites;
}

}  // namespace

TAccessDateFormatParser::TAccessDateFormatParser()
    : FFractionRegex(R"(([\:|\.]\d{1,9})\s?[A|a|P|p]?[M|m]?$)"),
      FSecondsRegex(R"(\d[:.]\d{1,2}[:.]\d{1,2}$)") {}

void TAccessDateFormatParser::RegisterRewriteFormats() {
    for (const auto& rewrite : Rewrites()) FRewriteFormats.insert(rewrite.first);
}

void TAccessDateFormatParser::RewriteValue() {
    for (const auto& [format, rewrite] : Rewrites())
        if (format == FEffectiveFormat) {
            FWorkValue = rewrite(FWorkValue);
            return;
        }
}

std::string TAccessDateFormatParser::ToDisplayFormat(const std::string& format) const {
    return ReplaceChar(ReplaceAll(format, "hh24", "hh"), 'f', 'n');
}

void TAccessDateFormatParser::NormalizeValue() {
    TranslateMonthNames();
    TranslateAmPm();
    UnwrapIsoDate();
    StripTimeZone();
    DropTrailingZ();
    StripFraction();
    ReplaceTSeparator();
    StripDayName();
}

void TAccessDateFormatParser::StripFraction() {
    if (FEffectiveFormat.find('f') == std::string::npos &&
        FEffectiveFormat.find("ISODate") == std::string::npos)
        return;
    std::vector<TRegexSpan> match = FFractionRegex.Match(FWorkValue);
    if (match.size() < 2 || !match[1].Set) return;
    // Only digits after the seconds are a fraction; a rewrite may already have cut it, leaving the
    // seconds last.
    if (FSecondsRegex.Matches(std::string_view(FWorkValue).substr(0, match[1].Offset)))
        FWorkValue.erase(match[1].Offset, match[1].Length);
}

void TAccessDateFormatParser::StripDayName() {
    if (FEffectiveFormat.find("dy") == std::string::npos) return;
    FWorkValue = Trim(After(FWorkValue, FEffectiveFormat.find("dy,") != std::string::npos ? "," : " "));
}
