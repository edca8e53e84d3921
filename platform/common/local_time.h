// The system's local time at an instant, as its time zone has it now: the one reading of
// localtime_r, for the desktop's clock and the store's file stamps. The zone is looked up again
// on every reading (TZ, else /etc/localtime), as localtime_r alone keeps the zone it first saw:
// a zone changed while the app runs (a journey, the user's setting) counts at once.
#pragma once
#include <ctime>

#include "engine/types.h"

namespace lv {

// The local date and time at an instant, whole seconds.
inline LocalTime systemLocalTime(std::time_t at) {
  tzset();
  std::tm tm{};
  localtime_r(&at, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// How far the local time is ahead of UTC at an instant, in minutes.
inline int systemUtcOffsetMinutes(std::time_t at) {
  tzset();
  std::tm tm{};
  localtime_r(&at, &tm);
  return static_cast<int>(tm.tm_gmtoff / 60);
}

}  // namespace lv
