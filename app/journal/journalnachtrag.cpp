// journalnachtrag: a session added to the journal by hand (date, time, minutes), and the
// journal's own settings: when the practice day begins and the time of the daily reminder.
// The total grows with an added session only when the user ticks the box in the same step.
#include <algorithm>
#include <cstdio>

#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/journal/journalmodel.h"
#include "app/journal/journalscreens.h"
#include "app/journal/journalstore.h"

namespace lv::app {

namespace {

class Journalnachtrag : public Screen {
 public:
  using Screen::Screen;

  void create() override {
    lang_ = *ctx.state.language;
    addImage(view(), res::background);
    headerBar(ctx, view(), t("Sitzung nachtragen"), "journal");
    const LocalTime now = ctx.services.clock.localTime();
    const Date today = practiceToday(now, dayStartMinutes(ctx.services.store));
    daysBack_ = 0;
    today_ = today;
    // The quarter hour before now, as the time a remembered session most likely began.
    time_ = std::max(0, (now.hour * 60 + now.minute) / 15 * 15 - 15);
    minutes_ = std::clamp(ctx.state.medDauer.value_or(5), 1, 120);
    dayStart_ = dayStartMinutes(ctx.services.store);
    reminder_ = reminderMinutes(ctx.services.store);

    rows_ = &view().make<Group>();
    ButtonLook look;
    look.fill = {accent::sage.r, accent::sage.g, accent::sage.b, 0.8f};
    look.labelSize = 16;
    look.cornerRadius = 6;
    auto& total = view().make<Switch>(Switch::Style::Checkbox, false, 26);
    total.id = "zurGesamtzeit";  // for scripts and tests
    total.x = 14;
    total.y = 236;
    total.onPress = [this](bool on) { addToTotal_ = on; };
    auto& totalLabel =
        addText(view(), t("Auch zur Gesamtzeit zählen"), 15, ctx.bodyText(), false, 260);
    totalLabel.x = 50;
    totalLabel.y = 240;
    auto& add = addRectButton(view(), 292, 36, t("Hinzufügen"), look);
    add.x = 14;
    add.y = 272;
    add.onRelease = [this] { addSession(); };
    build();
  }

 private:
  std::string t(const char* key) const { return translate(key, lang_); }

  // One line: a label, its value and the two buttons that change it.
  void valueRow(float y, const std::string& label, const std::string& value,
                std::function<void(int)> change) {
    Group& g = *rows_;
    auto& l = addText(g, label, 15, ctx.bodyText(), false, 120);
    l.x = 14;
    l.y = y + 6;
    auto& v = addText(g, value, 16, ctx.bodyText(), true, 90, TextAlign::Center);
    v.x = 170;
    v.y = y + 6;
    ButtonLook look;
    look.fill = {accent::warm.r, accent::warm.g, accent::warm.b, 0.7f};
    look.labelSize = 18;
    look.cornerRadius = 6;
    auto& minus = addRectButton(g, 36, 30, "-", look);
    minus.x = 134;
    minus.y = y;
    minus.onRelease = [change] { change(-1); };
    auto& plus = addRectButton(g, 36, 30, "+", look);
    plus.x = 260;
    plus.y = y;
    plus.onRelease = [change] { change(1); };
  }

  void build() {
    rows_->clear();
    const Date d = addDays(today_, -daysBack_);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
    valueRow(80, t("Datum"), date, [this](int s) {
      daysBack_ = std::clamp(daysBack_ - s, 0, 3660);
      build();
    });
    valueRow(120, t("Uhrzeit"), clockText(time_), [this](int s) {
      time_ = (time_ + 15 * s + 24 * 60) % (24 * 60);
      build();
    });
    valueRow(160, t("Minuten"), std::to_string(minutes_), [this](int s) {
      minutes_ = std::clamp(minutes_ + s * (minutes_ + s > 10 ? 5 : 1), 1, 120);
      build();
    });
    auto& settings = addText(*rows_, t("Einstellungen des Journals"), 16, ctx.bodyText(), true);
    settings.x = 14;
    settings.y = 330;
    valueRow(356, t("Der Tag beginnt um"), clockText(dayStart_), [this](int s) {
      dayStart_ = std::clamp(dayStart_ + 30 * s, 0, kLatestDayStart);
      storeSetting(journalKeys::dayStart, dayStart_);
      build();
    });
    valueRow(396, t("Erinnerung um"), clockText(reminder_), [this](int s) {
      reminder_ = (reminder_ + 15 * s + 24 * 60) % (24 * 60);
      storeSetting(journalKeys::reminder, reminder_);
      build();
    });
    if (!message_.empty()) {
      auto& m = addText(*rows_, message_, 13, ctx.bodyText(), false, 292);
      m.x = 14;
      m.y = 440;
    }
  }

  void storeSetting(const char* key, int minutes) {
    KeyValueBox& box = ctx.services.store.box(journalKeys::box);
    box.set(key, static_cast<double>(minutes));
    box.save();
  }

  void addSession() {
    // A session after midnight but before the day start belongs to the evening before:
    // the practice day chosen and the clock time give the calendar date.
    Date d = addDays(today_, -daysBack_);
    if (time_ < dayStart_) d = addDays(d, 1);
    JournalEntry e;
    e.start = {d.year, d.month, d.day, time_ / 60, time_ % 60, 0};
    e.utcOffsetMinutes = ctx.services.clock.utcOffsetMinutes();
    e.plannedMinutes = e.creditedMinutes = minutes_;
    e.gong = decimalText(ctx.state.gong.value_or(StoreValue(1.0)));
    e.ending = "manual";
    const Clock& clock = ctx.services.clock;
    if (civilSeconds(e.start) + minutes_ * 60 > clock.wallSeconds()) {
      message_ = t("Eine Sitzung in der Zukunft kann nicht nachgetragen werden.");
      build();
      return;
    }
    if (!ctx.journal.add(e)) {
      message_ = ctx.journal.newerVersion()
                     ? t("Eine neuere Version der App hat dieses Journal geschrieben. Es bleibt "
                         "unverändert.")
                     : t("Zu dieser Zeit steht schon eine Sitzung im Journal.");
      build();
      return;
    }
    // One save for the row and, when asked for, the total.
    if (addToTotal_) ctx.box.addMinutes(minutes_);
    ctx.box.save();
    ctx.nav.gotoScreen("journal", moves::back());
  }

  std::string lang_;
  Date today_;
  int daysBack_ = 0, time_ = 0, minutes_ = 5, dayStart_ = kDefaultDayStart;
  int reminder_ = kDefaultReminder;
  bool addToTotal_ = false;
  Group* rows_ = nullptr;
  std::string message_;
};

}  // namespace

std::unique_ptr<Scene> makeJournalnachtrag(AppContext& ctx) {
  return std::make_unique<Journalnachtrag>(ctx);
}

}  // namespace lv::app
