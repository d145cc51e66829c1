#pragma once
// Calendar dates as day numbers (proleptic Gregorian), for every layer that does date arithmetic.
#include <cstdint>

// Days since 1970-01-01 of a civil date; negative before it.
std::int64_t DaysFromCivil(int year, int month, int day);
// The civil date of a day number since 1970-01-01.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);
