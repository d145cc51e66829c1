/*
 * Parses Access date literals into ISO text, maps Access DDL type names to Jet types, and rewrites
 * a query by parsing and then translating it. ParseJetDateLiteral splits a literal into a date
 * part and a time part at the digits before the first colon. A date part that holds letters goes
 * to ParseNamedMonth; otherwise the numeric m/d/y or y-m-d form is read with ReadInt. Both paths
 * read the time with ParseTime and produce their text through DalDateTimeText. A literal without a
 * date part keeps 1899-12-30, day zero of Access dates.
 */
#include "platform/access/UJetSql.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/access/UJetDateFunctions.h"
#include "platform/access/UJetSqlParser.h"
#include "platform/access/jet/UJetValueCodec.h"
#include "platform/dal/UDalTypes.h"
#include "platform/os/UTextUtil.h"

namespace {

// Reads up to maxDigits decimal digits starting at pos and leaves pos just past them; true only
// when at least one digit was read. With maxDigits 2, "123" gives 12 and leaves pos on the "3".
bool ReadInt(const std::string& s, size_t& pos, int& out, size_t maxDigits) {
    size_t start = pos;
    out = 0;
    while (pos < s.size() && pos - start < maxDigits && std::isdigit(static_cast<unsigned char>(s[pos])))
        out = out * 10 + (s[pos++] - '0');
    return pos > start;
}

// Reads h:mm or h:mm:ss, then an optional AM/PM after spaces, in any case; any other trailing text
// fails. On success pos is set to the end of s, so the caller must pass text whose remainder is
// only the time.
bool ParseTime(const std::string& s, size_t& pos, TDalDateTime& dt) {
    if (!ReadInt(s, pos, dt.Hour, 2) || pos >= s.size() || s[pos] != ':') return false;
    ++pos;
    if (!ReadInt(s, pos, dt.Minute, 2)) return false;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!ReadInt(s, pos, dt.Second, 2)) return false;
    }
    while (pos < s.size() && s[pos] == ' ') ++pos;
    std::string rest = LowerCase(s.substr(pos));
    // 12 PM stays 12 and 12 AM becomes 0; any other hour below 12 with PM gains 12, so "10:20:30
    // PM" gives hour 22.
    if (rest == "pm" && dt.Hour < 12)
        dt.Hour += 12;
    else if (rest == "am" && dt.Hour == 12)
        dt.Hour = 0;
    else if (!rest.empty() && rest != "am" && rest != "pm")
        return false;
    pos = s.size();
    // The range check runs after the AM/PM shift, so "11:59 PM" is checked as 23:59.
    return dt.Hour < 24 && dt.Minute < 60 && dt.Second < 60;
}

// The month whose name's first three letters begin the word ("Aug", "august").
int MonthOf(const std::string& word) {
    // Only the first three letters are compared, ignoring case, so "Aug", "august" and "AUGUST"
    // all give 8. Words shorter than three letters give 0, which callers treat as no month.
    for (int m = 0; m < 12; ++m)
        if (word.size() >= 3 && SameText(word.substr(0, 3), std::string(JetMonthNames[m], 3))) return m + 1;
    return 0;
}

// One entry of the type-name table: the accepted name, its Jet type, and whether it is an
// AutoNumber (counter) type.
struct TTypeName {
    const char* Name;
    TJetType Type;
    bool Counter;
};

// JetTypeOfName searches this table in order with a case-insensitive match, so an earlier entry
// shadows any later duplicate. Several names share a type: "counter", "autoincrement" and
// "identity" all give Long with the counter flag. "numeric" gives Decimal, while "number" gives
// Double.
const TTypeName TypeNames[] = {
    {"text", TJetType::Text, false},
    {"varchar", TJetType::Text, false},
    {"char", TJetType::Text, false},
    {"nvarchar", TJetType::Text, false},
    {"nchar", TJetType::Text, false},
    {"character", TJetType::Text, false},
    {"string", TJetType::Text, false},
    {"alphanumeric", TJetType::Text, false},
    {"memo", TJetType::Memo, false},
    {"longtext", TJetType::Memo, false},
    {"longchar", TJetType::Memo, false},
    {"note", TJetType::Memo, false},
    {"ntext", TJetType::Memo, false},
    {"byte", TJetType::Byte, false},
    {"tinyint", TJetType::Byte, false},
    {"integer1", TJetType::Byte, false},
    {"short", TJetType::Short, false},
    {"smallint", TJetType::Short, false},
    {"integer2", TJetType::Short, false},
    {"long", TJetType::Long, false},
    {"integer", TJetType::Long, false},
    {"int", TJetType::Long, false},
    {"integer4", TJetType::Long, false},
    {"counter", TJetType::Long, true},
    {"autoincrement", TJetType::Long, true},
    {"identity", TJetType::Long, true},
    {"single", TJetType::Single, false},
    {"real", TJetType::Single, false},
    {"float4", TJetType::Single, false},
    {"ieeesingle", TJetType::Single, false},
    {"double", TJetType::Double, false},
    {"float", TJetType::Double, false},
    {"float8", TJetType::Double, false},
    {"number", TJetType::Double, false},
    {"numeric", TJetType::Decimal, false},
    {"ieeedouble", TJetType::Double, false},
    {"currency", TJetType::Currency, false},
    {"money", TJetType::Currency, false},
    {"decimal", TJetType::Decimal, false},
    {"dec", TJetType::Decimal, false},
    {"datetime", TJetType::DateTime, false},
    {"date", TJetType::DateTime, false},
    {"time", TJetType::DateTime, false},
    {"timestamp", TJetType::DateTime, false},
    {"yesno", TJetType::Boolean, false},
    {"bit", TJetType::Boolean, false},
    {"logical", TJetType::Boolean, false},
    {"logical1", TJetType::Boolean, false},
    {"boolean", TJetType::Boolean, false},
    {"oleobject", TJetType::OleObject, false},
    {"longbinary", TJetType::OleObject, false},
    {"general", TJetType::OleObject, false},
    {"image", TJetType::OleObject, false},
    {"binary", TJetType::Binary, false},
    {"varbinary", TJetType::Binary, false},
    {"guid", TJetType::Guid, false},
    {"uniqueidentifier", TJetType::Guid, false},
};

// Two-digit years pivot at 30: 29 becomes 2029 and 30 becomes 1930. Years with three or four
// digits stay as written.
int FullYear(int y) {
    return y < 100 ? (y < 30 ? 2000 + y : 1900 + y) : y;
}

// "4-Aug-1994", "August 4, 1994", "4 Aug 94": the date part of a literal that names its month.
bool ParseNamedMonth(const std::string& s, TDalDateTime& dt) {
    int month = 0;
    std::vector<std::string> numbers;
    // Scans the text as runs of letters, runs of digits and single separators (space, '-', '/',
    // ',', '.'); any other character fails the literal.
    for (size_t i = 0; i < s.size();) {
        size_t j = i;
        if (std::isalpha(static_cast<unsigned char>(s[i]))) {
            while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
            // A second month word fails, and so does a word that is not a month.
            if (month || !(month = MonthOf(s.substr(i, j - i)))) return false;
        } else if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            // A number longer than four digits cannot be a day or a year.
            if (j - i > 4) return false;
            numbers.push_back(s.substr(i, j - i));
        } else if (std::string(" -/,.").find(s[i]) != std::string::npos) {
            ++j;
        } else {
            return false;
        }
        i = j;
    }
    // Exactly one month and two numbers are required: "4-Aug-1994" gives the month 8 and the
    // numbers 4 and 1994.
    if (!month || numbers.size() != 2) return false;
    // When the first number has more than two digits the year comes first, as in "1994 Aug 4".
    // Otherwise the day leads: "4 Aug 94" gives day 4 and year 1994 through FullYear.
    bool yearFirst = numbers[0].size() > 2;
    dt.Month = month;
    dt.Day = std::stoi(numbers[yearFirst ? 1 : 0]);
    dt.Year = FullYear(std::stoi(numbers[yearFirst ? 0 : 1]));
    // The day is checked against the length of that month in that year, so "31 Apr 2001" fails.
    return dt.Day >= 1 && dt.Day <= JetDaysInMonth(dt.Year, dt.Month);
}

}  // namespace

bool ParseJetDateLiteral(const std::string& raw, std::string& isoOut) {
    std::string s = Trim(raw);
    if (s.empty()) return false;
    TDalDateTime dt;
    // These defaults are what a time-only literal such as "10:20" keeps as its date.
    dt.Year = 1899, dt.Month = 12, dt.Day = 30;
    // The time starts at the digits before the first colon.
    size_t time = s.find(':');
    if (time == std::string::npos)
        time = s.size();
    else
        while (time > 0 && std::isdigit(static_cast<unsigned char>(s[time - 1]))) --time;
    std::string datePart = s.substr(0, time);
    // Any letter in the date part selects the named-month form; letters after the time, such as
    // PM, are left to ParseTime.
    if (std::any_of(datePart.begin(), datePart.end(),
                    [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
        if (!ParseNamedMonth(Trim(datePart), dt)) return false;
        std::string timePart = Trim(s.substr(time));
        size_t pos = 0;
        // The time is optional here; only a time that is present has to parse.
        if (!timePart.empty() && !ParseTime(timePart, pos, dt)) return false;
        isoOut = DalDateTimeText(dt);
        return true;
    }
    size_t pos = 0;
    int a = 0, b = 0, c = 0;
    size_t colon = s.find(':');
    size_t firstSep = s.find_first_of("/-");
    // A '/' or '-' is a date separator only when it comes before any colon, so "10:20" has no date
    // part.
    bool hasDate = firstSep != std::string::npos && (colon == std::string::npos || firstSep < colon);
    if (hasDate) {
        // The first field may have four digits, for a leading year. The separator found after it
        // must appear again between the second and third fields, so "1/31-2001" fails.
        if (!ReadInt(s, pos, a, 4) || pos >= s.size()) return false;
        char sep = s[pos++];
        if (!ReadInt(s, pos, b, 2) || pos >= s.size() || s[pos++] != sep || !ReadInt(s, pos, c, 4))
            return false;
        // A dash with a first field above 31 is read as year-month-day ("2001-01-31"). Every other
        // form is month/day/year, so "1-31-01" gives 2001-01-31.
        if (sep == '-' && a > 31)
            dt.Year = a, dt.Month = b, dt.Day = c;  // yyyy-mm-dd
        else
            dt.Month = a, dt.Day = b, dt.Year = c < 100 ? (c < 30 ? 2000 + c : 1900 + c) : c;  // m/d/yyyy
        if (dt.Month < 1 || dt.Month > 12 || dt.Day < 1 || dt.Day > JetDaysInMonth(dt.Year, dt.Month))
            return false;
        while (pos < s.size() && s[pos] == ' ') ++pos;
    }
    // What follows the date must be a time; ParseTime consumes the rest of the string.
    if (pos < s.size() && !ParseTime(s, pos, dt)) return false;
    // Rejects text left over when there is no time, such as "1/31/2001x".
    if (pos != s.size()) return false;
    isoOut = DalDateTimeText(dt);
    return true;
}

// Takes the first case-insensitive match in TypeNames; type and counter are left unchanged when it
// returns false.
bool JetTypeOfName(const std::string& name, TJetType& type, bool& counter) {
    for (const TTypeName& t : TypeNames)
        if (SameText(name, t.Name)) {
            type = t.Type;
            counter = t.Counter;
            return true;
        }
    return false;
}

// Passes nullptr as the translator's second argument and returns only the Sql of the translation;
// fileName serves the parse and the translation.
std::string RewriteJetSql(const std::string& jetSql, const std::string& fileName) {
    return TranslateJetQuery(ParseJetQuery(jetSql, fileName), nullptr, fileName).Sql;
}
