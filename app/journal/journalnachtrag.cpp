// journalnachtrag: a session added to the journal by hand: its practice day, the time it began
// and its minutes, on the app's own steppers. The total grows with it only when the user ticks
// the box in the same step.
#include <algorithm>
#include <memory>

#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/journal/journalmodel.h"
#include "app/journal/journalrows.h"
#include "app/journal/journalscreens.h"
#include "app/journal/journalstore.h"
#include "app/journal/journaltexts.h"

namespace lv::app {

namespace {

constexpr float kMargin = 15;
constexpr float kWidth = kScreenWidth - 2 * kMargin;
constexpr int kDaysBack = 3660;  // ten years
constexpr int kLatestStart = 24 * 60 - 15;

class Journalnachtrag : public Screen {
 public:
  using Screen::Screen;

  void create() override {
    lang_ = *ctx.state.language;
    addImage(view(), res::background);
    headerBar(ctx, view(), t("Sitzung nachtragen"), "journal");
    const LocalTime now = ctx.services.clock.localTime();
    dayStart_ = dayStartMinutes(ctx.services.store);
    today_ = practiceToday(now, dayStart_);
    // The quarter hour before now, as the time a remembered session most likely began.
    const int time = std::max(0, (now.hour * 60 + now.minute) / 15 * 15 - 15);
    const int minutes = std::clamp(ctx.state.medDauer.value_or(defaultWhole(keys::dauer)), 1, 120);

    float y = 75;
    date_ = std::make_unique<StepperRow>(
        ctx, view(), kMargin, y, t("Datum:"), "datum", 0, -kDaysBack, 0, 1,
        [this](int days) { return fullDate(addDays(today_, days), lang_); }, [](int) {});
    y += kStepperRowPitch;
    time_ = std::make_unique<StepperRow>(
        ctx, view(), kMargin, y, t("Uhrzeit:"), "uhrzeit", time, 0, kLatestStart, 15,
        [](int m) { return clockText(m); }, [](int) {});
    y += kStepperRowPitch;
    minutes_ = std::make_unique<StepperRow>(
        ctx, view(), kMargin, y, t("Dauer:"), "dauer", minutes, 1, 120, 1,
        [this](int m) { return translateWith("minuten-kurz", lang_, {std::to_string(m)}); },
        [](int) {});
    y += kStepperRowHeight + 16;

    auto& total = view().make<Switch>(Switch::Style::Checkbox, false, 26);
    total.id = "zurGesamtzeit";  // for scripts and tests
    total.x = kMargin;
    total.y = y;
    total.onPress = [this](bool on) { addToTotal_ = on; };
    auto& totalLabel =
        addText(view(), t("Auch zur Gesamtzeit zählen"), 15, ctx.bodyText(), false, kWidth - 36);
    totalLabel.x = kMargin + 36;
    totalLabel.y = y + 4;
    y += 44;

    ButtonLook look;
    look.fill = {accent::sage.r, accent::sage.g, accent::sage.b, 0.8f};
    look.labelSize = 16;
    look.cornerRadius = 6;
    auto& add = addRectButton(view(), kWidth, 36, t("Hinzufügen"), look);
    add.x = kMargin;
    add.y = y;
    add.onRelease = [this] { addSession(); };
    messageTop_ = y + 48;
  }

 private:
  std::string t(const char* key) const { return translate(key, lang_); }

  void say(const std::string& message) {
    if (!message_) {
      message_ = &addText(view(), "", 13, ctx.bodyText(), false, kWidth);
      message_->x = kMargin;
      message_->y = messageTop_;
    }
    message_->setText(message);
  }

  void addSession() {
    // A session after midnight but before the day start belongs to the evening before:
    // the practice day chosen and the clock time give the calendar date.
    const int time = time_->stepper().value();
    const int minutes = minutes_->stepper().value();
    Date d = addDays(today_, date_->stepper().value());
    if (time < dayStart_) d = addDays(d, 1);
    JournalEntry e;
    e.start = {d.year, d.month, d.day, time / 60, time % 60, 0};
    e.utcOffsetMinutes = ctx.services.clock.utcOffsetMinutes();
    e.plannedMinutes = e.creditedMinutes = minutes;
    e.gong = decimalText(ctx.state.gong.value_or(StoreValue(setting(keys::gong).fallback)));
    e.ending = "manual";
    if (endsInTheFuture(e, ctx.services.clock.wallSeconds()))
      return say(t("Eine Sitzung in der Zukunft kann nicht nachgetragen werden."));
    if (!ctx.journal.add(e)) {
      switch (ctx.journal.layout()) {
        case JournalStore::Layout::Newer:
          return say(
              t("Eine neuere Version der App hat dieses Journal geschrieben. Es bleibt "
                "unverändert."));
        case JournalStore::Layout::Foreign:
          return say(
              t("Dieses Journal hat eine Form, die die App nicht kennt. Es bleibt unverändert."));
        case JournalStore::Layout::Ours:
          return say(t("Zu dieser Zeit steht schon eine Sitzung im Journal."));
      }
    }
    // One save for the row and, when asked for, the total.
    if (addToTotal_) ctx.box.addMinutes(minutes);
    ctx.box.save();
    ctx.nav.gotoScreen("journal", moves::back());
  }

  std::string lang_;
  Date today_;
  int dayStart_ = kDefaultDayStart;
  bool addToTotal_ = false;
  std::unique_ptr<StepperRow> date_, time_, minutes_;
  TextNode* message_ = nullptr;
  float messageTop_ = 0;
};

}  // namespace

std::unique_ptr<Scene> makeJournalnachtrag(AppContext& ctx) {
  return std::make_unique<Journalnachtrag>(ctx);
}

}  // namespace lv::app
