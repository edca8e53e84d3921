// The journal's words in the screen's language: dates in each language's form, weekdays,
// months, and the lines of the month, the weeks and a session.
#pragma once
#include <array>
#include <string>

#include "app/journal/journalmodel.h"

namespace lv::app {

// "März", "March", "Marzo" (month 1..12).
std::string monthName(int month, const std::string& language);
// "Mo", "Mon", "lun" (weekday 0 Monday .. 6 Sunday).
std::string weekdayShort(int weekday, const std::string& language);
// "4.1.2027", "Jan 4, 2027", "4/1/2027".
std::string fullDate(const Date& d, const std::string& language);
// "2 Tage in diesem Monat, 35 Min." (or that the month has none yet).
std::string monthLine(const MonthView& v, const std::string& language);
// "Diese Woche: 5 Min." and "Die vier Wochen davor: 10 · 0 · 0 · 0 Min."
std::string thisWeekLine(const std::array<int, 5>& weeks, const std::string& language);
std::string weeksBeforeLine(const std::array<int, 5>& weeks, const std::string& language);
// A session as the month's list shows it: "Di 3. · 19:00 · 20 Min." (and how it ended, when it
// was added by hand or interrupted); one listed under a month it did not start in (after
// midnight, counted for the day before) with its month: "So 1.3.".
std::string sessionLine(const JournalEntry& e, int listedMonth, const std::string& language);

}  // namespace lv::app
