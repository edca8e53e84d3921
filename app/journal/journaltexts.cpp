/*
 * Turns journal values into display lines by filling translated templates, with no state of its
 * own. The full date and the session line share one date helper, which hands each template all the
 * date parts so that every language can pick and order its own. German words serve as lookup keys
 * for months, weekdays and plain phrases.
 */
#include "app/journal/journaltexts.h"

#include <cstdio>

#include "app/core/translations.h"

namespace lv::app {

namespace {

const char* const kMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
// Keys of their own, because a short name can equal the full one, as with Mai.
const char* const kShortMonths[] = {"monat-kurz-1",  "monat-kurz-2",  "monat-kurz-3",
                                    "monat-kurz-4",  "monat-kurz-5",  "monat-kurz-6",
                                    "monat-kurz-7",  "monat-kurz-8",  "monat-kurz-9",
                                    "monat-kurz-10", "monat-kurz-11", "monat-kurz-12"};
const char* const kWeekdays[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};

// A date through the language's template: %1 year, %2 month, %3 day, %4 short month name.
std::string dated(const char* key, const Date& d, const std::string& language) {
  return translateWith(key, language,
                       {std::to_string(d.year), std::to_string(d.month), std::to_string(d.day),
                        translate(kShortMonths[(d.month - 1) % 12], language)});
}

}  // namespace

std::string monthName(int month, const std::string& language) {
  // Month 12 gives index 11, Dezember. The remainder wraps values above 12, but 0 would give -1,
  // so months must start at 1.
  return translate(kMonths[(month - 1) % 12], language);
}

std::string weekdayShort(int weekday, const std::string& language) {
  return translate(kWeekdays[weekday % 7], language);
}

std::string fullDate(const Date& d, const std::string& language) {
  return dated("datum-lang", d, language);
}

std::string monthLine(const MonthView& v, const std::string& language) {
  // Decided by days, not minutes: a month with a counted day but 0 minutes still gets the full
  // line.
  if (v.daysMeditated == 0) return translate("Noch keine Sitzung in diesem Monat.", language);
  return translateWith("journal-monat", language,
                       {std::to_string(v.daysMeditated), std::to_string(v.minutes)});
}

std::string thisWeekLine(const std::array<int, 5>& w, const std::string& language) {
  // Element 0 is the current week; the other four go to weeksBeforeLine() in array order.
  return translateWith("journal-woche", language, {std::to_string(w[0])});
}

std::string weeksBeforeLine(const std::array<int, 5>& w, const std::string& language) {
  return translateWith(
      "journal-wochen-davor", language,
      {std::to_string(w[1]), std::to_string(w[2]), std::to_string(w[3]), std::to_string(w[4])});
}

std::string sessionLine(const JournalEntry& e, int listedMonth, const std::string& language) {
  const Date d = dateOf(e.start);
  // A session begun on 1 March at 00:20 but listed under month 2 takes the form that names its
  // month; listed under 3, the day alone. Only months are compared, not years.
  const std::string day = dated(d.month == listedMonth ? "datum-tag" : "datum-kurz", d, language);
  const std::string line = translateWith(
      "journal-zeile", language,
      {weekdayShort(weekday(d.year, d.month, d.day), language), day,
       clockText(e.start.hour * 60 + e.start.minute), std::to_string(e.creditedMinutes)});
  // These strings are the stored ending values, so they must match what is recorded. Any other
  // ending adds nothing to the line.
  if (e.ending == "manual") return line + " (" + translate("nachgetragen", language) + ")";
  if (e.ending == "interrupted") return line + " (" + translate("unterbrochen", language) + ")";
  return line;
}

}  // namespace lv::app
