// Calendar maths on the proleptic Gregorian calendar: dates and wall-clock times as counts of
// days and seconds, weekdays and month lengths. Nothing here knows a time zone.
#pragma once
#include <compare>
#include <cstdint>

#include "engine/types.h"

namespace lv {

struct Date {
  int year = 2026, month = 1, day = 1;
  auto operator<=>(const Date&) const = default;
};

// Days since 1970-01-01.
std::int64_t daysFromCivil(std::int64_t year, int month, int day);
// Seconds since 1970 of a calendar time taken as if it were UTC, and back.
std::int64_t civilSeconds(const LocalTime& t);
LocalTime civilTime(std::int64_t seconds);
// Day of the week, 0 Monday .. 6 Sunday.
int weekday(int year, int month, int day);
int daysInMonth(int year, int month);
// True for a date the calendar has and a time of day from 00:00:00 to 23:59:59.
bool validTime(const LocalTime& t);
Date dateOf(const LocalTime& t);
Date addDays(Date d, int days);

}  // namespace lv
