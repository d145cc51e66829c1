/*
 * Cleans date and time values for a destination kind and reads them into TDateTime, and also
 * provides helpers for the run reports. ParseDateText first resolves the format: it re-detects it
 * for each value under "detect per record", and otherwise keeps it while the same format text
 * repeats. It then hands registered formats to the kind's RewriteValue or converts Excel serials,
 * and always ends with NormalizeValue. Kinds build NormalizeValue from the protected cleaning
 * steps, which all edit FWorkValue in place. ParseDateTime instead matches the raw value against
 * its format's pattern and maps each capture to a date part by the text of the group that produced
 * it.
 */
#include "parse/UDateFormatParser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/os/UErrors.h"
#include "platform/os/ULocaleSettings.h"
#include "platform/os/UTextUtil.h"

namespace {

// Index m holds month m+1, and MonthNamesToEnglish pairs it with the locale's short name at the
// same index, so both tables must start with January.
const char* const kEnglishMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};

// An empty designator or month name never occurs in a text.
bool Contains(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

void ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
    // Without the empty check, find("") would return 0 and the replacement would be inserted at
    // the front of the text.
    size_t pos = from.empty() ? std::string::npos : text.find(from);
    if (pos != std::string::npos) text.replace(pos, from.size(), to);
}

std::string TwoDigits(int value) {
    char text[16];
    // "%.2d" zero-pads to at least two digits: 5 gives "05", while 123 stays "123".
    std::snprintf(text, sizeof text, "%.2d", value);
    return text;
}

std::string ReplaceAllText(std::string text, const std::string& from, const std::string& to) {
    // An upper-cased copy is searched and edited in step with the text, so positions found in it
    // stay valid for the text. This makes "#YYYY#" and "#yyyy#" match alike.
    std::string upper = UpperCase(text), upperFrom = UpperCase(from);
    // Searching resumes after the inserted text, so a replacement that itself contains the pattern
    // is not replaced again.
    for (size_t pos = upper.find(upperFrom); pos != std::string::npos;
         pos = upper.find(upperFrom, pos + to.size())) {
        text.replace(pos, from.size(), to);
        upper.replace(pos, from.size(), to);
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A zone offset carries a sign or stands apart; digits glued to a time or fraction are no zone.
bool IsZoneStart(const std::string& value, size_t pos) {
    // For "10:30:00.123" the zone pattern finds "123", but it follows a '.', so it is kept. In
    // "10:30 0800" the digits follow a blank and count as a zone.
    return value[pos] == '+' || value[pos] == '-' ||
           (pos > 0 && std::isspace(static_cast<unsigned char>(value[pos - 1])));
}

// A number written with "." or with the locale's decimal separator; 0 when unreadable.
double ReadSerial(const std::string& text) {
    std::string plain = Trim(text);
    // With a "," decimal separator, "45000,5" becomes "45000.5" and reads as 45000.5. Text that
    // cannot be read in full comes back as 0, which ExcelSerialToText turns into "00:00:00".
    for (char& c : plain)
        if (c == FormatSettings().DecimalSeparator) c = '.';
    double value = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // The whole text must be consumed, so "12abc" is rejected rather than read as 12.
    bool read = ec == std::errc() && end == plain.data() + plain.size() && std::isfinite(value);
    return read ? value : 0;
}

std::string TimeText(int64_t msOfDay) {
    // Milliseconds are dropped, not rounded. For example, 45296789 ms is 45296 s, which prints as
    // 12:34:56 with the locale's time separator.
    int64_t seconds = msOfDay / 1000;
    std::string sep(1, FormatSettings().TimeSeparator);
    return TwoDigits(int(seconds / 3600)) + sep + TwoDigits(int(seconds / 60 % 60)) + sep +
           TwoDigits(int(seconds % 60));
}

std::string DateText(const TDateTime& date) {
    char text[16];
    // Always written year-month-day with '-', whatever the locale's date settings are.
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", date.Year, date.Month, date.Day);
    return text;
}

// Three digits of a fraction as milliseconds ("5" is 500, "123456" is 123).
int FractionToMilliseconds(const std::string& digits) {
    std::string ms = (digits + "000").substr(0, 3);
    return StrToIntDef(ms, 0);
}

}  // namespace

// ---- TDateLocaleTranslator

TDateLocaleTranslator::TDateLocaleTranslator()
    : FAm(FormatSettings().TimeAMString),
      FPm(FormatSettings().TimePMString),
      FMonthNames(FormatSettings().ShortMonthNames) {}

// The test is case-sensitive and finds a designator anywhere in the text; an empty designator
// never matches.
bool TDateLocaleTranslator::HasAmPm(const std::string& text) const {
    return Contains(text, FAm) || Contains(text, FPm);
}

std::string TDateLocaleTranslator::AmPmToEnglish(std::string text) const {
    // Only the first occurrence of each designator is replaced, AM before PM.
    ReplaceFirst(text, FAm, "AM");
    ReplaceFirst(text, FPm, "PM");
    return text;
}

bool TDateLocaleTranslator::HasMonthName(const std::string& text) const {
    for (const std::string& name : FMonthNames)
        if (Contains(text, name)) return true;
    return false;
}

std::string TDateLocaleTranslator::MonthNamesToEnglish(std::string text) const {
    // Replacement is case-sensitive and changes only the first occurrence of each local name,
    // going from January to December.
    for (int m = 0; m < 12; ++m) ReplaceFirst(text, FMonthNames[m], kEnglishMonths[m]);
    return text;
}

std::string TDateLocaleTranslator::MonthNamesToNumbers(const std::string& text) const {
    // The text is lower-cased after translation so that the lower-case English abbreviations
    // match; for example, "Sep" becomes "9".
    std::string result = LowerCase(MonthNamesToEnglish(text));
    for (int m = 0; m < 12; ++m) result = ReplaceAll(result, kEnglishMonths[m], std::to_string(m + 1));
    return result;
}

// ---- TDateFormatParser

TDateFormatParser::TDateFormatParser()
    : FZoneRegex(R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"), FGroupRegex(R"(\([^\(]*\))") {
    // Group patterns are keyed by their exact text, which is how ParseDateTime recognises a group
    // it cut out of a format pattern.
    for (const TRegexPiece& piece : DateRegexPieces()) FRegexPieces[piece.Pattern] = piece.Token;
    // Non-owning pointers into FDetector's rows. They stay valid because FDetector is a member
    // with the same lifetime as this map.
    for (const auto& row : FDetector.Rows()) FFormatRegex[UpperCase(row.FormatName)] = row.Regex.get();
}

TDateFormatParser::~TDateFormatParser() = default;

void TDateFormatParser::PrepareKindTables() {
    // The flag is set before the virtual RegisterRewriteFormats runs, so a kind that reaches
    // DisplayFormats or ResolveFormat from there does not rebuild the tables.
    if (FKindTablesReady) return;
    FKindTablesReady = true;
    RegisterRewriteFormats();
    FDisplayFormats.push_back("Auto Detect");
    for (const auto& row : FDetector.Rows()) {
        std::string display = ToDisplayFormat(row.FormatName);
        // emplace keeps the first format name if two names share one display text.
        FDisplayToFormat.emplace(UpperCase(display), row.FormatName);
        FDisplayFormats.push_back(display);
    }
}

std::string TDateFormatParser::DefaultFormat() const {
    // The default is passed through the kind's display form, so DetectFromSamples compares against
    // the display text.
    return ToDisplayFormat("yyyy-mm-dd hh24:mi:ss");
}

const std::vector<std::string>& TDateFormatParser::DisplayFormats() {
    PrepareKindTables();
    return FDisplayFormats;
}

std::string TDateFormatParser::ToDisplayFormat(const std::string& format) const {
    return format;
}

std::string TDateFormatParser::ToDatabaseFormat(const std::string& format) const {
    return format;
}

std::string TDateFormatParser::DetectFormat(const std::string& value) {
    return FDetector.Detect(value);
}

// The "Cannot Detect" answer is compared case-insensitively and replaced by the kind's default
// display format.
std::string TDateFormatParser::DetectDisplayFormat(const std::string& value) {
    std::string format = DetectFormat(value);
    return UpperCase(format) == "CANNOT DETECT" ? DefaultFormat() : ToDisplayFormat(format);
}

std::string TDateFormatParser::DetectFromSamples(const TSampleRows& rows, size_t column) {
    std::string result = DefaultFormat();
    // Only the first row decides whether the column exists; shorter rows later on are skipped one
    // by one.
    if (rows.empty() || column >= rows.front().size()) return result;
    for (const auto& row : rows) {
        // Empty fields and "N/A" in any case are skipped. Every other field overwrites the result,
        // so the last usable sample decides.
        if (column >= row.size() || row[column].empty() || UpperCase(row[column]) == "N/A") continue;
        result = DetectFormat(row[column]);
    }
    // An undetectable last sample yields DefaultFormat even if earlier samples were detected.
    if (UpperCase(result) == "CANNOT DETECT") result = DefaultFormat();
    // DefaultFormat is already in display form, so only a detected format name is converted.
    if (result != DefaultFormat()) result = ToDisplayFormat(result);
    return result;
}

std::string TDateFormatParser::DetectFromSamplesRaw(const TSampleRows& rows, size_t column) {
    // Unlike DetectFromSamples, this keeps "N/A" fields and returns the detector's name
    // unconverted.
    std::string result = "CANNOT DETECT";
    if (rows.empty() || column >= rows.front().size()) return result;
    for (const auto& row : rows)
        if (column < row.size() && !row[column].empty()) result = DetectFormat(row[column]);
    return result;
}

void TDateFormatParser::ResolveFormat(const std::string& value, const std::string& format) {
    PrepareKindTables();
    // Each value is detected on its own. The cache is cleared so that a later named format is
    // looked up again instead of matching a stale entry.
    if (SameText(format, "detect per record")) {
        SetEffectiveFormat(DetectFormat(value));
        FResolvedFrom.reset();
        return;
    }
    // A column's values come with the same format, row after row.
    if (FResolvedFrom == format) return;
    auto found = FDisplayToFormat.find(UpperCase(format));
    // A display text maps to its format name; any other text is taken as a format name as it
    // stands.
    SetEffectiveFormat(found != FDisplayToFormat.end() ? found->second : format);
    FResolvedFrom = format;
}

void TDateFormatParser::SetEffectiveFormat(std::string format) {
    // Computed once per change, so the row-by-row tests in the cleaning steps do not upper-case
    // the format again.
    FEffectiveUpper = UpperCase(format);
    FEffectiveFormat = std::move(format);
}

std::string TDateFormatParser::ParseDateText(const std::string& value, const std::string& format) {
    // Set before the empty check so the steps never see the previous row's value.
    FWorkValue = value;
    if (value.empty()) return value;
    ResolveFormat(value, format);
    // A registered rewrite format and the Excel conversion exclude each other, but NormalizeValue
    // runs after either. The Excel names are compared case-sensitively.
    if (FRewriteFormats.count(FEffectiveFormat))
        RewriteValue();
    else if (FEffectiveFormat == "Excel DateTime" || FEffectiveFormat == "Excel Date" ||
             FEffectiveFormat == "Excel Time")
        ExcelSerialToText();
    NormalizeValue();
    return FWorkValue;
}

void TDateFormatParser::ExcelSerialToText() {
    const double msPerDay = 86400000.0;
    // Day numbers follow DateFromDays, where day 0 is the epoch. For example, 45000.75 gives day
    // 45000 and 0.75 × 86400000 = 64800000 ms, which is 18:00:00.
    double serial = ReadSerial(FWorkValue);
    // Years 100 to 9999, the range of the platform's date values.
    if (serial < -657434.0 || serial >= 2958466.0) {
        char text[64];
        std::snprintf(text, sizeof text, "'%.15g' is not a valid date and time", serial);
        throw EError(text);
    }
    double wholeDays = std::trunc(serial);
    int64_t days = static_cast<int64_t>(wholeDays);
    // The absolute fraction is used, so -0.25 also gives 21600000 ms, which is 06:00:00.
    int64_t msOfDay = std::llround(std::fabs(serial - wholeDays) * msPerDay);
    if (msOfDay >= int64_t(msPerDay)) {  // rounding reached midnight
        msOfDay = 0;
        days += serial < 0 ? -1 : 1;
    }
    // Any serial below 1, including 0 and negative values, yields a time alone, even when the
    // midnight carry raised the day count.
    if (serial < 1) {
        FWorkValue = TimeText(msOfDay);
        return;
    }
    // Whether a time is appended depends on a separator in the text, not on the fraction:
    // "45000.0" gets " 00:00:00", while "45000" does not.
    bool hasTime = FWorkValue.find('.') != std::string::npos ||
                   FWorkValue.find(FormatSettings().DecimalSeparator) != std::string::npos;
    FWorkValue = DateText(DateFromDays(days));
    if (hasTime) FWorkValue.append(" ").append(TimeText(msOfDay));
}

void TDateFormatParser::TranslateAmPm() {
    // The format name must contain "AM" in upper case; this test does not use FEffectiveUpper.
    if (FEffectiveFormat.find("AM") != std::string::npos && FTranslator.HasAmPm(FWorkValue))
        FWorkValue = FTranslator.AmPmToEnglish(FWorkValue);
}

void TDateFormatParser::TranslateMonthNames() {
    // Uses the upper-cased name, so "Mon", "MON" and "mon" in the format all enable the
    // translation.
    if (FEffectiveUpper.find("MON") != std::string::npos && FTranslator.HasMonthName(FWorkValue))
        FWorkValue = FTranslator.MonthNamesToEnglish(FWorkValue);
}

void TDateFormatParser::UnwrapIsoDate() {
    // The format name needs "ISODate" in this exact case, while "ISODATE(" is found in the value
    // in any case.
    if (FEffectiveFormat.find("ISODate") == std::string::npos) return;
    size_t open = UpperCase(FWorkValue).find("ISODATE(");
    if (open == std::string::npos) return;
    // Eight is the length of "ISODATE(". An opening quote is skipped, and the text up to the next
    // quote is kept, so ISODate("X") gives X.
    size_t start = open + 8;
    if (start < FWorkValue.size() && FWorkValue[start] == '"') ++start;
    size_t end = FWorkValue.find('"', start);
    FWorkValue = FWorkValue.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void TDateFormatParser::StripTimeZone() {
    if (FEffectiveFormat.find("TZR") == std::string::npos &&
        FEffectiveFormat.find("ISODate") == std::string::npos)
        return;
    // A zone is at most six characters ("+08:00") and ends the value, so only the tail is searched.
    size_t tail = FWorkValue.size() > 6 ? FWorkValue.size() - 6 : 0;
    std::vector<TRegexSpan> zone = FZoneRegex.Match(std::string_view(FWorkValue).substr(tail));
    if (!zone.empty() && IsZoneStart(FWorkValue, tail + zone[0].Offset))
        FWorkValue.erase(tail + zone[0].Offset, zone[0].Length);
    // Offsets go before the zone words. For example, "12:00:00 GMT+01:00" loses "+01:00", then
    // "GMT", then the blank.
    for (const char* word : {"GMT", "UTC"})
        if (EndsWith(FWorkValue, word)) FWorkValue.resize(FWorkValue.find(word));
    // The blank that set the zone apart goes with it.
    while (!FWorkValue.empty() && FWorkValue.back() == ' ') FWorkValue.pop_back();
}

// Only a "T" between two digits separates date and time; month and day names keep theirs.
void TDateFormatParser::ReplaceTSeparator() {
    // Only the first T between two digits is changed; the loop returns right after it.
    for (size_t pos = FWorkValue.find('T'); pos != std::string::npos; pos = FWorkValue.find('T', pos + 1)) {
        if (pos > 0 && pos + 1 < FWorkValue.size() && IsDigit(FWorkValue[pos - 1]) &&
            IsDigit(FWorkValue[pos + 1])) {
            FWorkValue[pos] = ' ';
            return;
        }
    }
}

void TDateFormatParser::DropTrailingZ() {
    // Removes one trailing upper-case "Z" only.
    if (EndsWith(FWorkValue, "Z")) FWorkValue.pop_back();
}

TDateTime TDateFormatParser::ParseDateTime(const std::string& value, const std::string& format) {
    ResolveFormat(value, format);
    // The format is resolved the same way as in ParseDateText, but FWorkValue is left untouched.
    // An unknown format leaves captures empty.
    auto regex = FFormatRegex.find(FEffectiveUpper);
    std::vector<TRegexSpan> captures;
    if (regex != FFormatRegex.end()) captures = regex->second->Match(value);
    if (captures.empty()) return EncodeDateTime(1900, 1, 1, 0, 0, 0, 0);

    std::string year, month, day, hour, minute, second, fraction;
    const std::string& pattern = regex->second->Pattern();
    size_t offset = 0;
    // Capture 0 is the whole match. Each later capture is paired with the next parenthesized group
    // cut from the pattern text, and groups without a token still use up their capture index.
    for (size_t i = 1; i < captures.size(); ++i) {
        std::vector<TRegexSpan> group = FGroupRegex.Match(std::string_view(pattern).substr(offset));
        if (group.empty()) break;
        std::string piece = pattern.substr(offset + group[0].Offset, group[0].Length);
        offset += group[0].Offset + group[0].Length;
        auto token = FRegexPieces.find(piece);
        if (token == FRegexPieces.end()) continue;
        const std::string& name = token->second;
        std::string text = Trim(value.substr(captures[i].Offset, captures[i].Length));
        // A two-digit year before any four-digit one is placed in 2000–2099 ("99" gives 2099).
        // Hour and minute keep their first capture, while second and fraction keep their last.
        if (name == "YEAR_4_REG")
            year = text;
        else if (name == "YEAR_2_REG" && year.empty())
            year = "20" + text;
        else if (name == "YEAR_2_REG")  // two digits after a four-digit year: a fraction
            fraction = text;
        else if (name == "MONTH_D_REG" || name == "MONTH_D_2_REG")
            month = text;
        else if (name == "MONTH_W_REG")
            month = FTranslator.MonthNamesToNumbers(text);
        else if (name == "DAY_REG" || name == "DAY_2_REG")
            day = text;
        else if (name == "HOUR_REG" && hour.empty())
            hour = text;
        else if (name == "MINUTE_REG" && minute.empty())
            minute = text;
        else if (name == "SECOND_REG")
            second = text;
        else if (name.find('F') != std::string::npos)
            fraction = text;
    }
    int h = StrToIntDef(hour, 0);
    // "PM" anywhere in the value, in any case, adds 12 to hours below 12, so "12 PM" and "12 AM"
    // both stay 12.
    if (UpperCase(value).find("PM") != std::string::npos && h < 12) h += 12;
    // EncodeDateTime throws on an out-of-range part, such as month 13 or day 31 in a 30-day month.
    return EncodeDateTime(StrToIntDef(year, 1900), StrToIntDef(month, 1), StrToIntDef(day, 1), h,
                          StrToIntDef(minute, 0), StrToIntDef(second, 0),
                          fraction.empty() ? 0 : FractionToMilliseconds(fraction));
}

// ---- helpers shared by the run reports and file writers

std::string ExpandDatePlaceholders(const std::string& text, const TDateTime& time) {
    // Text without '#' cannot hold a placeholder and is returned without any scanning.
    if (text.find('#') == std::string::npos) return text;
    char year[16];
    // The year is zero-padded to four digits.
    std::snprintf(year, sizeof year, "%.4d", time.Year);
    std::string result = ReplaceAllText(text, "#yyyy#", year);
    result = ReplaceAllText(result, "#mm#", TwoDigits(time.Month));
    result = ReplaceAllText(result, "#dd#", TwoDigits(time.Day));
    result = ReplaceAllText(result, "#hh#", TwoDigits(time.Hour));
    result = ReplaceAllText(result, "#mi#", TwoDigits(time.Minute));
    return ReplaceAllText(result, "#ss#", TwoDigits(time.Second));
}

std::string ExpandDatePlaceholders(const std::string& text) {
    // Uses the local wall-clock time from Now.
    return ExpandDatePlaceholders(text, Now());
}

std::string FormatDuration(int64_t milliseconds) {
    // A negative duration prints as "00:00:00".
    if (milliseconds < 0) milliseconds = 0;  // a pace estimate can overshoot
    int64_t seconds = milliseconds / 1000, rest = milliseconds % 1000;
    // Half a second rounds to the even second: 1500 ms gives 2 s, 2500 ms gives 2 s, and 2501 ms
    // gives 3 s.
    if (rest > 500 || (rest == 500 && seconds % 2 == 1)) ++seconds;
    char text[64];
    // Hours do not wrap at 24, so 90000 s prints as "25:00:00".
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

int64_t EstimateRemaining(int64_t done, int64_t total, int64_t elapsedMilliseconds) {
    // Returning 0 here avoids dividing by zero.
    if (done == 0 || total == 0) return 0;
    double elapsed = static_cast<double>(elapsedMilliseconds);
    // This equals elapsed × total / done − elapsed. For example, 25 of 100 done in 30000 ms gives
    // 120000 − 30000 = 90000 ms. A done count above total gives a negative value.
    return std::llround(elapsed / (static_cast<double>(done) / static_cast<double>(total)) - elapsed);
}
