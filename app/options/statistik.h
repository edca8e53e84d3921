// The statistics screen's texts: the total of minutes meditated as the sentence it shows.
#pragma once
#include <string>

namespace lv::app {

// The decimal text of a whole number with its digits grouped in threes by "." in every
// language: 1234567 gives "1.234.567". A negative number counts as 0.
std::string fixScore(long long n);

// The words after the total on the statistics screen: from one hour upward the same time in
// days, hours and minutes ("Das sind 1 Tag, 1 Minuten."), below it nothing.
std::string durationInWords(long long minutes, const std::string& language);

// The whole statistics sentence for a total.
std::string statisticsSentence(long long minutes, const std::string& language);

// The sentence as the statistics screen lays it out: the blank after every number is a
// no-break space, so that a number never ends a line apart from its unit ("1.234 Minuten").
std::string keepNumbersWithTheirUnits(const std::string& sentence);

}  // namespace lv::app
