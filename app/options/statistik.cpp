// statistik: the minutes meditated so far as one sentence, with their days, hours and minutes.
#include "app/options/statistik.h"
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/options/options.h"

namespace lv::app {

std::string fixScore(long long n) {
  const std::string digits = std::to_string(n < 0 ? 0 : n);
  std::size_t lead = digits.size() % 3;
  // A remainder of 0 means the first group is a full one; left at 0, 123456 would come out as
  // ".123.456".
  if (lead == 0) lead = 3;
  std::string out = digits.substr(0, lead);
  for (std::size_t i = lead; i < digits.size(); i += 3) out += "." + digits.substr(i, 3);
  return out;
}

std::string durationInWords(long long m, const std::string& language) {
  if (m <= 0) return "";
  // 1500 minutes split into d = 1, h = 1 and r = 0, which reads "1 Tag, 1 Stunde und 0 Minuten."
  // after the lead-in.
  const long long d = m / 1440;
  const long long h = (m - 1440 * d) / 60;
  const long long r = m - 1440 * d - 60 * h;
  auto t = [&language](const char* key) { return translate(key, language); };
  std::string days, hours, minutes, leadIn;
  if (d == 1) days = "1" + t(" Tag, ");
  if (d > 1) days = std::to_string(d) + t(" Tage, ");
  if (h == 1) hours = "1" + t(" Stunde und ");
  if (h > 1) hours = std::to_string(h) + t(" Stunden und ");
  // Under an hour d and h are 0 as well, so every piece stays empty and the sentence ends after
  // the total.
  if (m > 59) {
    // The singular only after an hours part: 1441 minutes end in "1 Minuten.".
    minutes = r == 1 && h > 0 ? "1" + t(" Minute.") : std::to_string(r) + t(" Minuten.");
    leadIn = t("Das sind ");
  }
  return leadIn + days + hours + minutes;
}

std::string statisticsSentence(long long minutes, const std::string& language) {
  // The pieces carry their own blanks; nothing is put between them.
  return translate("Du hast bisher mit dieser App ", language) + fixScore(minutes) +
         translate(" Minuten meditiert. ", language) + durationInWords(minutes, language);
}

// Going byte by byte cannot split a UTF-8 character: the bytes of a longer one are all 0x80 or
// above, so none equals a blank or a digit.
std::string keepNumbersWithTheirUnits(const std::string& sentence) {
  std::string out;
  // The no-break space takes two bytes in UTF-8 against one for the blank, so the spare 8 make
  // room for eight replacements.
  out.reserve(sentence.size() + 8);
  for (std::size_t i = 0; i < sentence.size(); ++i) {
    const bool afterDigit = i > 0 && sentence[i - 1] >= '0' && sentence[i - 1] <= '9';
    if (sentence[i] == ' ' && afterDigit)
      out += "\u00A0";
    else
      out += sentence[i];
  }
  return out;
}

namespace {

class Statistik : public Screen {
 public:
  using Screen::Screen;

  // The journal opens below the sentence, which stays as it is.
  void addJournalButton(float top) {
    ButtonLook look;
    look.fill = {accent::sage.r, accent::sage.g, accent::sage.b, kListEntryAlpha};
    look.labelSize = 18;
    look.cornerRadius = 8;
    auto& b = addRectButton(view(), 140, 36, translate("Journal", *ctx.state.language), look);
    b.x = kScreenWidth - 150;
    // Level with the frog's top edge, but no higher than 400; a long sentence pushes the button
    // down with the frog.
    b.y = std::max(top, 400.f);
    b.onRelease = [this] { ctx.nav.gotoScreen("journal", moves::deeper()); };
  }

  void create() override {
    const std::string& lang = *ctx.state.language;
    addImage(view(), res::background);
    auto& picture = addTitleAndPicture(ctx, view(), translate("Statistik", lang), res::statsImage);

    // The total is read as the screen is built. Each node takes its y from the height of the one
    // above, so the order here matters.
    auto& sentence = addText(
        view(), keepNumbersWithTheirUnits(statisticsSentence(ctx.box.gesamtMinuten(), lang)), 16,
        ctx.bodyText(), false, 280);
    sentence.x = 20;
    sentence.y = picture.y + picture.h + 15;
    auto& frog = addImage(view(), res::frogImage);
    frog.x = 10;
    frog.y = sentence.y + sentence.measuredHeight() + 15;
    addJournalButton(frog.y);
  }
};

}  // namespace

std::unique_ptr<Scene> makeStatistik(AppContext& ctx) { return std::make_unique<Statistik>(ctx); }

}  // namespace lv::app
