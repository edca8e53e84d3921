/*
 * Converts between calendar dates and running counts of days or seconds, and derives weekdays and
 * date steps from that. Both directions count years from March, which puts the leap day last, in
 * eras of 400 years with 146097 days each. The conversions do not check their input; validTime
 * does.
 */
#include "engine/calendar.h"

namespace lv {

// Howard Hinnant's algorithm.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  // Rounds down for negative years too: -1 falls in era -1, which keeps yoe in 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::int64_t civilSeconds(const LocalTime& t) {
  return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

LocalTime civilTime(std::int64_t seconds) {
  // Rounds down so that rest stays in 0..86399: second -1 is day -1 with rest 86399, or 1969-12-31
  // 23:59:59.
  std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  std::int64_t rest = seconds - days * 86400;
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  // Takes out the leap days before dividing; on an era's last day, doe 146096, the final term
  // keeps the result at 399 instead of 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  return {y,
          m,
          d,
          static_cast<int>(rest / 3600),
          static_cast<int>(rest % 3600 / 60),
          static_cast<int>(rest % 60)};
}

int weekday(int year, int month, int day) {
  // 1970-01-01 was a Thursday.
  const std::int64_t days = daysFromCivil(year, month, day);
  // The remainder can be negative: day -1 gives -1 + 7 + 3 = 9, hence 2, a Wednesday.
  return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

bool validTime(const LocalTime& t) {
  return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month) &&
         t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
         t.second < 60;
}

Date dateOf(const LocalTime& t) { return {t.year, t.month, t.day}; }

// Steps in whole days without a time zone, so no clock change shifts the date; negative days go
// back.
Date addDays(Date d, int days) {
  return dateOf(civilTime((daysFromCivil(d.year, d.month, d.day) + days) * 86400));
}

}  // namespace lv
