/*
 * Tests the conversion between the Access day number and TDalDateTime: the whole part counts days
 * from 1899-12-30 and the fraction is the time of day. AccessDateToDateTime reports failure,
 * rather than producing a date, for values outside the years 100 to 9999 or for NaN.
 * DateTimeToAccessDate must be its inverse for whole-second dates.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/access/UAccessValue.h"

TEST(AccessDate, DecodesTheRawDayCountIncludingDatesBefore1900) {
    struct Case {
        double Days;
        const char* Expected;
    };
    // Known points of the Access calendar: day 0 is 1899-12-30; a negative day keeps a positive time.
    // The time is kept to the millisecond, as the day number holds it.
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},           {-1.25, "1899-12-29 06:00:00"},
        {-365.5, "1898-12-30 12:00:00"},        {1.5, "1899-12-31 12:00:00"},
        {60.0, "1900-02-28 00:00:00"},          {61.0, "1900-03-01 00:00:00"},
        {36526.0, "2000-01-01 00:00:00"},       {27293.0, "1974-09-21 00:00:00"},
        {-657434.0, "0100-01-01 00:00:00"},     {2958465.99998843, "9999-12-31 23:59:59"},
        {1.9999999999, "1900-01-01 00:00:00"},  {-1.9999999999, "1899-12-30 00:00:00"},
        {0.000011574, "1899-12-30 00:00:01"},   {-657434.5, "0100-01-01 12:00:00"},
        {-657434.99999, "0100-01-01 23:59:59"},
    };
    // For a negative day number the fraction still runs forward from midnight: -1.25 is day -1
    // (1899-12-29) plus a quarter day, 06:00.
    for (const auto& c : cases) {
        TDalDateTime dt;
        ASSERT_TRUE(AccessDateToDateTime(c.Days, dt)) << c.Days;
        EXPECT_EQ(DalDateTimeText(dt), c.Expected) << c.Days;
    }
    TDalDateTime dt;
    ASSERT_TRUE(AccessDateToDateTime(-657434.99999, dt));
    // 0.99999 of a day is 86399.136 seconds, so 23:59:59 with 0.136 s left over, kept in Fraction
    // as 136,000,000 nanoseconds.
    EXPECT_EQ(dt.Fraction, 136'000'000);
    // Three million days lies beyond 9999-12-31 (day 2958465).
    EXPECT_FALSE(AccessDateToDateTime(3e6, dt));
    EXPECT_FALSE(AccessDateToDateTime(-657435.0, dt));          // 99-12-31
    EXPECT_FALSE(AccessDateToDateTime(2958466.0, dt));          // 10000-01-01
    EXPECT_FALSE(AccessDateToDateTime(2958465.999999999, dt));  // rounds into 10000
    EXPECT_FALSE(AccessDateToDateTime(-1e9, dt));
    EXPECT_FALSE(AccessDateToDateTime(std::numeric_limits<double>::quiet_NaN(), dt));
}

TEST(AccessDate, LiteralDatesRoundTrip) {
    for (TDalDateTime dt : {TDalDateTime{1899, 12, 29, 6, 0, 0, 0}, TDalDateTime{1812, 6, 18, 23, 59, 58, 0},
                            TDalDateTime{2024, 2, 29, 12, 30, 0, 0}}) {
        TDalDateTime back;
        // Each date goes to a day number and back and must come out equal, including one before
        // day 0 and a leap day.
        ASSERT_TRUE(AccessDateToDateTime(DateTimeToAccessDate(dt), back));
        EXPECT_EQ(back, dt) << DalDateTimeText(dt);
    }
}
