#pragma once
// TCronExpression: a crontab schedule (five fields or an @ word), checked as cron reads it, with
// the times it runs next; and the schedules of the daily, weekly and monthly choices.
#include <array>
#include <bitset>
#include <string>
#include <vector>

// A local wall-clock minute.
struct TCronTime {
    int Year = 1970, Month = 1, Day = 1, Hour = 0, Minute = 0;
    auto operator<=>(const TCronTime&) const = default;
    static TCronTime Now();
    // "Mon 2026-12-14 02:30"
    std::string Text() const;
};

enum class TScheduleKind { Daily, Weekly, Monthly };

class TCronExpression {
  public:
    // Raises EError naming the field that cron would refuse.
    explicit TCronExpression(const std::string& text);

    // The next count run times after the given minute; fewer when it never runs (30 February) and
    // none for "@reboot".
    std::vector<TCronTime> NextRuns(const TCronTime& after, int count) const;
    bool Matches(const TCronTime& time) const;
    bool AtStartup() const { return FAtStartup; }

    // "m h * * *", "m h * * day" (0 = Sunday) or "m h day * *" (1..31).
    static std::string For(TScheduleKind kind, int hour, int minute, int day = 0);
    // An empty text when the expression is valid, otherwise why not.
    static std::string Check(const std::string& text);

  private:
    bool DayMatches(int year, int month, int day) const;

    std::bitset<60> FMinutes;
    std::bitset<24> FHours;
    std::bitset<32> FMonthDays;
    std::bitset<13> FMonths;
    std::bitset<7> FWeekDays;
    bool FMonthDayStar = false;
    bool FWeekDayStar = false;
    bool FAtStartup = false;
};
