/*
 * Tests the cron schedule parser: which expressions Check accepts and the message for each
 * refusal, the next run times NextRuns yields strictly after a given minute, and the expressions
 * For builds from a schedule kind. The Runs helper turns times into "Mon 2026-12-14 02:30" text so
 * a case compares whole lists of strings.
 */
#include <gtest/gtest.h>

#include "cmdline/UCronExpression.h"

namespace {

// Runs parses the expression, asks for at most count runs after the given time, and renders each
// one as weekday, date and time.
std::vector<std::string> Runs(const std::string& expression, const TCronTime& after, int count) {
    std::vector<std::string> texts;
    for (const TCronTime& t : TCronExpression(expression).NextRuns(after, count)) texts.push_back(t.Text());
    return texts;
}

}  // namespace

TEST(CronExpressionTest, RefusesWhatCronRefuses) {
    struct Case {
        const char* expression;
        const char* error;  // empty: valid
    } cases[] = {
        {"30 2 * * *", ""},
        {"*/15 * * * *", ""},
        {"0 0 1-9/2,15 JAN-mar mon,Fri", ""},
        {" 0\t6  * * 7 ", ""},
        {"@daily", ""},
        {"@reboot", ""},
        {"60 * * * *", "Invalid minute in the schedule: \"60\"."},
        {"* 24 * * *", "Invalid hour in the schedule: \"24\"."},
        {"* * 0 * *", "Invalid day of month in the schedule: \"0\"."},
        {"* * * 13 *", "Invalid month in the schedule: \"13\"."},
        {"* * * * 8", "Invalid day of week in the schedule: \"8\"."},
        {"*/0 * * * *", "Invalid minute in the schedule: \"*/0\"."},
        {"5/10 * * * *", "Invalid minute in the schedule: \"5/10\"."},
        {"9-3 * * * *", "Invalid minute in the schedule: \"9-3\"."},
        {"1,,2 * * * *", "Invalid minute in the schedule: \"1,,2\"."},
        {"-1 * * * *", "Invalid minute in the schedule: \"-1\"."},
        {"* * * * monday", "Invalid day of week in the schedule: \"monday\"."},
        {"* * * *", "A schedule has five fields: minute, hour, day of month, month and day of week."},
        {"* * * * * *", "A schedule has five fields: minute, hour, day of month, month and day of week."},
        {"", "A schedule has five fields: minute, hour, day of month, month and day of week."},
        {"@often", "Unknown schedule \"@often\"."},
    };
    // Refusals quote the field exactly as written: 7 is accepted as a day of week but 8 is not, a
    // step needs "*" or a range before it and cannot be 0, a range cannot run backwards,
    // three-letter names are accepted in any case, and the field-count message covers four, six
    // and zero fields.
    for (const Case& c : cases) EXPECT_EQ(TCronExpression::Check(c.expression), c.error) << c.expression;
}

TEST(CronExpressionTest, NextRunsFollowCronsCalendar) {
    // Fields are year, month, day, hour, minute, matching the order of the rendered text.
    const TCronTime sunday{2026, 12, 13, 6, 0};  // a Sunday
    struct Case {
        const char* expression;
        TCronTime after;
        std::vector<std::string> runs;
    } cases[] = {
        {"30 2 * * *", sunday, {"Mon 2026-12-14 02:30", "Tue 2026-12-15 02:30", "Wed 2026-12-16 02:30"}},
        // strictly after: the minute itself is not a next run
        {"0 6 * * *", sunday, {"Mon 2026-12-14 06:00", "Tue 2026-12-15 06:00", "Wed 2026-12-16 06:00"}},
        {"0 9 * * 1", sunday, {"Mon 2026-12-14 09:00", "Mon 2026-12-21 09:00", "Mon 2026-12-28 09:00"}},
        {"0 0 * * 7", sunday, {"Sun 2026-12-20 00:00", "Sun 2026-12-27 00:00", "Sun 2027-01-03 00:00"}},
        // months without a 31st are skipped
        {"0 0 31 * *", sunday, {"Thu 2026-12-31 00:00", "Sun 2027-01-31 00:00", "Wed 2027-03-31 00:00"}},
        // both day fields restricted: either selects the day
        {"0 0 1 * 1", {2026, 12, 25, 0, 0}, {"Mon 2026-12-28 00:00", "Fri 2027-01-01 00:00", "Mon 2027-01-04 00:00"}},
        // a starred day field restricts with the other
        {"0 0 */10 * 1", sunday, {"Mon 2026-12-21 00:00", "Mon 2027-01-11 00:00", "Mon 2027-02-01 00:00"}},
        {"*/20 23 31 12 *", {2026, 12, 31, 23, 20}, {"Thu 2026-12-31 23:40", "Fri 2027-12-31 23:00", "Fri 2027-12-31 23:20"}},
        {"0 0 29 feb *", sunday, {"Tue 2028-02-29 00:00", "Sun 2032-02-29 00:00", "Fri 2036-02-29 00:00"}},
        {"@weekly", sunday, {"Sun 2026-12-20 00:00", "Sun 2026-12-27 00:00", "Sun 2027-01-03 00:00"}},
        {"0 0 30 2 *", sunday, {}},
        {"@reboot", sunday, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Runs(c.expression, c.after, 3), c.runs) << c.expression;
    // @reboot has no calendar runs and is instead flagged as running at startup.
    EXPECT_TRUE(TCronExpression("@reboot").AtStartup());
}

TEST(CronExpressionTest, ChoicesBecomeSchedules) {
    // Arguments are kind, hour, minute and an optional day, yet the text puts the minute first;
    // the weekly day goes to the day-of-week field and the monthly one to day of month.
    EXPECT_EQ(TCronExpression::For(TScheduleKind::Daily, 2, 30), "30 2 * * *");
    EXPECT_EQ(TCronExpression::For(TScheduleKind::Weekly, 23, 5, 6), "5 23 * * 6");
    EXPECT_EQ(TCronExpression::For(TScheduleKind::Monthly, 0, 0, 31), "0 0 31 * *");
}
