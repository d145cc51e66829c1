/*
 * Parses crontab schedules into one bitset per field and matches wall-clock minutes against them.
 * The constructor expands @ words to five fields. ParseField sets a bit for every value each list
 * item covers, and DayMatches joins the two day fields by cron's rule. NextRuns walks days forward
 * and, within each matching day, hours and minutes, collecting times later than the given one.
 * "@reboot" sets only the start-up flag, so it never matches a time and has no next runs.
 */
#include "cmdline/UCronExpression.h"

#include <chrono>
#include <ctime>
#include <map>

#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

using namespace std::chrono;

// One field's allowed range and, for months and weekdays, the names accepted in place of numbers.
struct TField {
    const char* Name;
    int Low, High;
    std::vector<std::string> Names;  // names of Low, Low + 1, ...
};

const TField kMinute{"minute", 0, 59, {}};
const TField kHour{"hour", 0, 23, {}};
const TField kMonthDay{"day of month", 1, 31, {}};
const TField kMonth{"month", 1, 12, {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"}};
// 7 is Sunday as well.
const TField kWeekDay{"day of week", 0, 7, {"sun", "mon", "tue", "wed", "thu", "fri", "sat"}};

// Each @ word maps to the five fields it stands for; lookup uses the lower-cased text.
const std::map<std::string, std::string>& Shorthands() {
    static const std::map<std::string, std::string> words{
        {"@yearly", "0 0 1 1 *"}, {"@annually", "0 0 1 1 *"}, {"@monthly", "0 0 1 * *"},
        {"@weekly", "0 0 * * 0"}, {"@daily", "0 0 * * *"},    {"@midnight", "0 0 * * *"},
        {"@hourly", "0 * * * *"}};
    return words;
}

[[noreturn]] void Refuse(const TField& field, const std::string& text) {
    throw EError("Invalid " + std::string(field.Name) + " in the schedule: \"" + text + "\".");
}

// Names match in any letter case. Numbers must be one or two digits inside the field's range:
// "MAR" gives 1 + 2 = 3, while "007" is refused for its length. The whole field text is quoted in
// the error.
int Number(const TField& field, const std::string& text, const std::string& whole) {
    std::string lower = LowerCase(text);
    for (size_t i = 0; i < field.Names.size(); ++i)
        if (lower == field.Names[i]) return field.Low + int(i);
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        Refuse(field, whole);
    int value = std::stoi(text);
    if (value < field.Low || value > field.High) Refuse(field, whole);
    return value;
}

// One field: a list of "*", "a", "a-b", "*/step" or "a-b/step"; sets the bit of each value.
template <size_t N>
void ParseField(const TField& field, const std::string& text, std::bitset<N>& bits) {
    for (const std::string& item : SplitString(text, ',')) {
        std::string range = item;
        int step = 1;
        if (size_t slash = item.find('/'); slash != std::string::npos) {
            range = item.substr(0, slash);
            std::string stepText = item.substr(slash + 1);
            if (stepText.empty() || stepText.size() > 2 ||
                stepText.find_first_not_of("0123456789") != std::string::npos || std::stoi(stepText) == 0)
                Refuse(field, text);
            step = std::stoi(stepText);
            // A step needs "*" or a range, so "5/10" is refused rather than read as 5 to the end.
            if (range != "*" && range.find('-') == std::string::npos) Refuse(field, text);
        }
        int low = field.Low, high = field.High;
        if (range != "*") {
            size_t dash = range.find('-');
            low = Number(field, range.substr(0, dash), text);
            high = dash == std::string::npos ? low : Number(field, range.substr(dash + 1), text);
            if (high < low) Refuse(field, text);
        }
        // The step counts from the range's start: minute "10-30/15" sets 10 and 25, and stops
        // because 40 is past 30.
        for (int v = low; v <= high; v += step) bits.set(size_t(v));
    }
}

}  // namespace

// Converts tm's years since 1900 and 0-based month into a calendar year and a month from 1 to 12.
TCronTime TCronTime::Now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::string TCronTime::Text() const {
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // c_encoding gives 0 for Sunday, which matches the order of the days table.
    weekday wd{sys_days{year{Year} / Month / Day}};
    char text[32];
    std::snprintf(text, sizeof text, "%s %04d-%02d-%02d %02d:%02d", days[wd.c_encoding()], Year, Month, Day,
                  Hour, Minute);
    return text;
}

TCronExpression::TCronExpression(const std::string& text) {
    std::string trimmed = Trim(text);
    std::string fiveFields = trimmed;
    if (!trimmed.empty() && trimmed[0] == '@') {
        // "@reboot" leaves every bitset empty and returns before any field is parsed.
        if (LowerCase(trimmed) == "@reboot") {
            FAtStartup = true;
            return;
        }
        auto word = Shorthands().find(LowerCase(trimmed));
        if (word == Shorthands().end()) throw EError("Unknown schedule \"" + trimmed + "\".");
        fiveFields = word->second;
    }
    std::vector<std::string> fields;
    // Tabs count as spaces, and runs of blanks separate fields.
    for (const std::string& part : SplitString(ReplaceAll(fiveFields, "\t", " "), ' '))
        if (!part.empty()) fields.push_back(part);
    if (fields.size() != 5)
        throw EError("A schedule has five fields: minute, hour, day of month, month and day of week.");
    ParseField(kMinute, fields[0], FMinutes);
    ParseField(kHour, fields[1], FHours);
    ParseField(kMonthDay, fields[2], FMonthDays);
    ParseField(kMonth, fields[3], FMonths);
    // Parsed into eight bits because 7 is accepted for Sunday; bit 7 is then folded into bit 0.
    // For example "5-7" selects Friday, Saturday and Sunday.
    std::bitset<8> weekDays;
    ParseField(kWeekDay, fields[4], weekDays);
    for (size_t d = 0; d < 7; ++d) FWeekDays[d] = weekDays[d] || (d == 0 && weekDays[7]);
    // As cron does: when both day fields are restricted, either one selects the day.
    FMonthDayStar = fields[2][0] == '*';
    FWeekDayStar = fields[4][0] == '*';
}

// For example Weekly at 2:30 with day 1 gives "30 2 * * 1". A kind outside the three named ones
// falls back to the daily form.
std::string TCronExpression::For(TScheduleKind kind, int hour, int minute, int day) {
    std::string time = std::to_string(minute) + " " + std::to_string(hour);
    switch (kind) {
        case TScheduleKind::Daily: return time + " * * *";
        case TScheduleKind::Weekly: return time + " * * " + std::to_string(day);
        case TScheduleKind::Monthly: return time + " " + std::to_string(day) + " * *";
    }
    return time + " * * *";
}

// Builds and discards an expression. Only EError is turned into text; any other exception passes
// through.
std::string TCronExpression::Check(const std::string& text) {
    try {
        TCronExpression expression(text);
        return "";
    } catch (const EError& e) {
        return e.what();
    }
}

// For example "0 0 13 * 5" restricts both day fields, so any 13th and any Friday match. With "*"
// in the day-of-month field instead, only Fridays match, because every month-day bit is set.
bool TCronExpression::DayMatches(int y, int m, int d) const {
    if (!FMonths[size_t(m)]) return false;
    bool monthDay = FMonthDays[size_t(d)];
    bool weekDay = FWeekDays[weekday{sys_days{year{y} / m / d}}.c_encoding()];
    if (FMonthDayStar || FWeekDayStar) return monthDay && weekDay;
    return monthDay || weekDay;
}

bool TCronExpression::Matches(const TCronTime& t) const {
    return !FAtStartup && FMinutes[size_t(t.Minute)] && FHours[size_t(t.Hour)] && DayMatches(t.Year, t.Month, t.Day);
}

std::vector<TCronTime> TCronExpression::NextRuns(const TCronTime& after, int count) const {
    std::vector<TCronTime> runs;
    if (FAtStartup) return runs;
    // The search starts on the given day itself. Earlier minutes of that day are dropped by the
    // comparison below.
    sys_days day{year{after.Year} / after.Month / after.Day};
    // 29 February on a Monday comes round within 28 years; anything rarer never runs.
    const sys_days last = day + days{366 * 28};
    // Whole days that fail the month or day fields are skipped before any hour or minute is tried.
    for (; day <= last && int(runs.size()) < count; day += days{1}) {
        year_month_day date{day};
        int y = int(date.year()), m = int(unsigned(date.month())), d = int(unsigned(date.day()));
        if (!DayMatches(y, m, d)) continue;
        for (int h = 0; h < 24 && int(runs.size()) < count; ++h) {
            if (!FHours[size_t(h)]) continue;
            for (int mi = 0; mi < 60 && int(runs.size()) < count; ++mi) {
                TCronTime time{y, m, d, h, mi};
                // The defaulted ordering compares Year, Month, Day, Hour and Minute in turn, so
                // the given minute itself is excluded. After 02:30 with "30 2 * * *", the first
                // run is the next day's 02:30.
                if (FMinutes[size_t(mi)] && time > after) runs.push_back(time);
            }
        }
    }
    return runs;
}
