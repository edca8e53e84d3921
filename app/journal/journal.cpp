// journal: the practice journal as a month calendar, with the month's days and minutes, this
// week beside the four before it, and the month's sessions. No streak: a gentle count.
#include <algorithm>
#include <cstdio>

#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/journal/journalfiles.h"
#include "app/journal/journalmodel.h"
#include "app/journal/journalscreens.h"
#include "app/journal/journalstore.h"

namespace lv::app {

namespace {

const char* const kMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
const char* const kWeekdays[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};

constexpr float kCellW = 44, kCellH = 29;
constexpr float kGridLeft = 6, kGridTop = 118;
constexpr float kSwipeDistance = 50;

// The calendar's surface: a horizontal swipe turns the month, as the arrow buttons do.
class SwipeArea : public RectNode {
 public:
  SwipeArea(float w, float h) : RectNode(w, h, {0, 0, 0, 0}) {}
  std::function<void(int months)> onSwipe;
  bool handlesTouch() const override { return true; }
  void touch(TouchPhase phase, Point p) override {
    if (phase == TouchPhase::Down) from_ = p;
    if (phase != TouchPhase::Up || !from_) return;
    const float dx = p.x - from_->x;
    from_.reset();
    if (onSwipe && dx <= -kSwipeDistance) onSwipe(1);
    if (onSwipe && dx >= kSwipeDistance) onSwipe(-1);
  }

 private:
  std::optional<Point> from_;
};

class Journal : public Screen {
 public:
  using Screen::Screen;

  void create() override {
    lang_ = *ctx.state.language;
    addImage(view(), res::background);
    headerBar(ctx, view(), translate("Journal", lang_), "statistik");
    dayStart_ = dayStartMinutes(ctx.services.store);
    const Date today = practiceToday(ctx.services.clock.localTime(), dayStart_);
    year_ = today.year;
    month_ = today.month;

    auto& swipe = view().make<SwipeArea>(kScreenWidth, 7 * kCellH + 40);
    swipe.y = kGridTop - 34;
    swipe.onSwipe = [this](int months) { turn(months); };
    ButtonLook arrow;
    arrow.fill = {accent::warm.r, accent::warm.g, accent::warm.b, 0.7f};
    arrow.labelSize = 20;
    arrow.cornerRadius = 6;
    auto& prev = addRectButton(view(), 40, 28, "<", arrow);
    prev.x = 8;
    prev.y = 64;
    prev.onRelease = [this] { turn(-1); };
    auto& next = addRectButton(view(), 40, 28, ">", arrow);
    next.x = kScreenWidth - 48;
    next.y = 64;
    next.onRelease = [this] { turn(1); };

    content_ = &view().make<Group>();
    build();
  }

 private:
  std::string t(const char* key) const { return translate(key, lang_); }

  void turn(int months) {
    int m = year_ * 12 + (month_ - 1) + months;
    year_ = m / 12;
    month_ = m % 12 + 1;
    selected_.reset();
    build();
  }

  // The four actions, or while a session is chosen the ways to delete it.
  void addActions(Group& g) {
    ButtonLook look;
    look.fill = {accent::warm.r, accent::warm.g, accent::warm.b, 0.7f};
    look.labelSize = 12;
    look.cornerRadius = 6;
    auto button = [&](float x, float w, const std::string& label, std::function<void()> act) {
      auto& b = addRectButton(g, w, 28, label, look);
      b.x = x;
      b.y = 446;
      b.onRelease = std::move(act);
    };
    if (selected_) {
      button(4, 116, t("Nur im Journal"), [this] { removeSelected(false); });
      button(124, 116, t("Auch Gesamtzeit"), [this] { removeSelected(true); });
      button(244, 72, t("Abbrechen"), [this] {
        selected_.reset();
        message_.clear();
        build();
      });
      return;
    }
    button(4, 76, t("Exportieren"), [this] { exportFiles(); });
    button(84, 76, t("Importieren"), [this] { importFile(); });
    button(164, 76, t("Nachtragen"),
           [this] { ctx.nav.gotoScreen("journalnachtrag", moves::deeper()); });
    button(244, 72, t("Erinnerung"), [this] { exportReminder(); });
  }

  void removeSelected(bool fromTotal) {
    if (!selected_) return;
    const auto rows = ctx.journal.entries();
    auto it = std::find_if(rows.begin(), rows.end(),
                           [this](const JournalEntry& e) { return e.startUtc() == *selected_; });
    if (it != rows.end() && ctx.journal.remove(*selected_)) {
      // The total falls only when asked to, in the same save as the row.
      if (fromTotal) ctx.box.addMinutes(-it->creditedMinutes);
      ctx.box.save();
    }
    selected_.reset();
    message_.clear();
    build();
  }

  void build() {
    content_->clear();
    Group& g = *content_;
    const Color body = ctx.bodyText();
    std::vector<JournalEntry> rows = ctx.journal.entries();
    MonthView v = monthView(rows, year_, month_, dayStart_);

    auto& title = addText(g, t(kMonths[month_ - 1]) + " " + std::to_string(year_), 18, body, true,
                          200, TextAlign::Center);
    title.x = 60;
    title.y = 66;
    for (int i = 0; i < 7; ++i) {
      auto& wd = addText(g, t(kWeekdays[i]), 11, body, true, kCellW, TextAlign::Center);
      wd.x = kGridLeft + kCellW * static_cast<float>(i);
      wd.y = kGridTop - 16;
    }
    const int first = weekday(year_, month_, 1);
    for (int day = 1; day <= daysInMonth(year_, month_); ++day) {
      const int cell = first + day - 1;
      const float cx = kGridLeft + kCellW * static_cast<float>(cell % 7);
      const float cy = kGridTop + kCellH * static_cast<float>(cell / 7);
      const int minutes = v.minutesByDay[static_cast<std::size_t>(day)];
      if (minutes > 0) {
        auto& mark = g.make<RectNode>(kCellW - 4, kCellH - 3, Color{0.38f, 0.47f, 0.30f, 0.75f}, 6);
        mark.x = cx + 2;
        mark.y = cy + 1;
      }
      Color numberColor = minutes > 0 ? Color{1, 1, 1, 1} : body;
      auto& n =
          addText(g, std::to_string(day), 12, numberColor, minutes > 0, kCellW, TextAlign::Center);
      n.x = cx;
      n.y = cy + 1;
      if (minutes > 0) {
        auto& m = addText(g, std::to_string(minutes) + "'", 10, {1, 1, 1, 1}, false, kCellW,
                          TextAlign::Center);
        m.x = cx;
        m.y = cy + 15;
      }
    }
    float y = kGridTop + kCellH * 6 + 4;
    if (ctx.journal.newerVersion()) {
      auto& note = addText(
          g,
          t("Eine neuere Version der App hat dieses Journal geschrieben. Es bleibt unverändert."),
          13, body, false, 300);
      note.x = 10;
      note.y = y;
      y += note.measuredHeight() + 4;
    } else {
      auto& monthLine = addText(g, monthSummary(v), 14, body, true, 300);
      monthLine.x = 10;
      monthLine.y = y;
      y += monthLine.measuredHeight() + 2;
      auto& weeks = addText(g, weeksLine(rows), 12, body, false, 300);
      weeks.x = 10;
      weeks.y = y;
      y += weeks.measuredHeight() + 4;
    }
    // A message (where an export went, what an import did) stands over the actions, and the
    // list gives way to it however many lines it takes.
    float messageHeight = 0;
    if (!message_.empty()) {
      auto& msg = addText(g, message_, 11, body, false, 300);
      messageHeight = msg.measuredHeight() + 4;
      msg.x = 10;
      msg.y = 444 - messageHeight;
    }
    auto& list = g.make<ScrollArea>(kScreenWidth, std::max(0.f, 444 - y - messageHeight));
    list.y = y;
    float ly = 0;
    ButtonLook rowLook;
    rowLook.fill = {1, 1, 1, 0};
    rowLook.label = body;
    rowLook.pressedFill = {accent::sage.r, accent::sage.g, accent::sage.b, 0.5f};
    rowLook.labelSize = 13;
    rowLook.align = TextAlign::Left;
    rowLook.labelInsetX = 0;
    for (const JournalEntry& e : v.sessions) {
      const bool chosen = selected_ && *selected_ == e.startUtc();
      if (chosen) rowLook.fill = {accent::sage.r, accent::sage.g, accent::sage.b, 0.35f};
      auto& row = addRectButton(list, 300, 20, sessionLine(e), rowLook);
      rowLook.fill = {1, 1, 1, 0};
      row.x = 10;
      row.y = ly;
      row.onRelease = [this, start = e.startUtc()] {
        selected_ = start;
        message_ = t("Diese Sitzung löschen: nur im Journal oder auch von der Gesamtzeit?");
        build();
      };
      ly += 21;
    }
    addActions(g);
  }

  std::string monthSummary(const MonthView& v) const {
    if (v.daysMeditated == 0) return t("Noch keine Sitzung in diesem Monat.");
    return std::to_string(v.daysMeditated) +
           t(v.daysMeditated == 1 ? " Tag in diesem Monat, " : " Tage in diesem Monat, ") +
           std::to_string(v.minutes) + t(" Min.");
  }

  std::string weeksLine(const std::vector<JournalEntry>& rows) const {
    auto w = weekMinutes(rows, practiceToday(ctx.services.clock.localTime(), dayStart_), dayStart_);
    std::string s = t("Diese Woche: ") + std::to_string(w[0]) + t(" Min.") + t("; davor: ");
    for (std::size_t i = 1; i < w.size(); ++i) s += (i > 1 ? " · " : "") + std::to_string(w[i]);
    return s;
  }

  std::string sessionLine(const JournalEntry& e) const {
    const LocalTime& s = e.start;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d", s.hour, s.minute);
    return t(kWeekdays[weekday(s.year, s.month, s.day)]) + " " + std::to_string(s.day) + ". " +
           time + "   " + std::to_string(e.creditedMinutes) + t(" Min.") +
           (e.ending == "manual"        ? " (" + t("von Hand") + ")"
            : e.ending == "interrupted" ? " (" + t("unterbrochen") + ")"
                                        : "");
  }

  void say(const std::string& message) {
    message_ = message;
    build();
  }

  void exportFiles() {
    // A backup without the sessions that a newer version keeps would mislead.
    if (ctx.journal.newerVersion())
      return say(
          t("Eine neuere Version der App hat dieses Journal geschrieben. Es bleibt unverändert."));
    auto rows = ctx.journal.entries();
    const std::string csv =
        ctx.services.system.saveDocument("lumivara-journal.csv", "text/csv", journalCsv(rows));
    const std::string json = ctx.services.system.saveDocument(
        "lumivara-backup.json", "application/json", backupJson(ctx, rows));
    say(csv.empty() || json.empty() ? t("Export nicht möglich.")
                                    : t("Gespeichert: ") + csv + ", " + json);
  }

  void exportReminder() {
    const std::string where = ctx.services.system.saveDocument(
        "lumivara-reminder.ics", "text/calendar",
        reminderCalendar(reminderMinutes(ctx.services.store), ctx.services.clock.localTime(),
                         t("Zeit zu meditieren")));
    say(where.empty() ? t("Export nicht möglich.") : t("Gespeichert: ") + where);
  }

  void importFile() {
    ctx.services.system.openDocument(guard([this](std::optional<std::string> text) {
      say(text ? importText(ctx, *text, lang_) : t("Keine Datei zum Importieren gefunden."));
    }));
  }

  std::string lang_;
  int dayStart_ = kDefaultDayStart;
  int year_ = 2026, month_ = 1;
  Group* content_ = nullptr;
  std::string message_;
  std::optional<std::int64_t> selected_;  // the session chosen for deleting
};

}  // namespace

std::unique_ptr<Scene> makeJournal(AppContext& ctx) { return std::make_unique<Journal>(ctx); }

}  // namespace lv::app
