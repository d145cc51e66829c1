#pragma once
// Access's date functions in SQLite: DatePart, DateAdd, DateDiff, Weekday, WeekdayName, MonthName,
// TimeSerial, DateValue, TimeValue, Time, CDate (as jet_datepart, ...). English names, whatever the
// locale.
struct sqlite3;

void RegisterJetDateFunctions(sqlite3* db);
// 1 for Sunday .. 7 for Saturday.
int JetWeekday(int year, int month, int day);
extern const char* const JetDayNames[7];  // Sunday first
extern const char* const JetMonthNames[12];
