// journal: the practice journal as a month calendar, with the month's days and minutes, this
// week beside the four before it, and the month's sessions. No streak: a gentle count.
#include <algorithm>

#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/journal/journalfiles.h"
#include "app/journal/journalmodel.h"
#include "app/journal/journalscreens.h"
#include "app/journal/journalstore.h"
#include "app/journal/journaltexts.h"

namespace lv::app {

namespace {

// The screen's margins, as the other screens keep them.
constexpr float kMargin = 15;
constexpr float kWidth = kScreenWidth - 2 * kMargin;
constexpr float kCellW = kWidth / 7, kCellH = 28;
constexpr float kGridTop = 114;
constexpr float kSwipeDistance = 50;
// Two rows of actions at the bottom; what the screen says stands just above them.
constexpr float kButtonH = 28, kButtonGap = 6;
constexpr float kActionsTop = kScreenHeight - 6 - 2 * kButtonH - kButtonGap;

// The calendar's surface: a horizontal swipe turns the month, as the arrow buttons do.
class SwipeArea : public RectNode {
 public:
  SwipeArea(float w, float h) : RectNode(w, h, {0, 0, 0, 0}) {}
  std::function<void(int months)> onSwipe;
  bool handlesTouch() const override { return true; }
  // Down keeps the starting point and Up measures against it, so one swipe turns at most one
  // month. An Up without a Down before it does nothing. Dragging 50 or more to the left gives +1,
  // the same to the right -1; 49 either way is ignored, and the vertical distance is not looked
  // at.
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

// The header, the arrows and the swipe surface are made once in create(). The rest hangs under
// content_ and is thrown away and drawn again by build() from year_, month_, selected_ and
// message_. A handler therefore changes those fields first and calls build() last; a change
// without it stays invisible until the next rebuild.
class Journal : public Screen {
 public:
  using Screen::Screen;

  // The order matters: t() needs lang_, the practice day needs dayStart_, and build() needs the
  // month and content_, so it comes last.
  void create() override {
    lang_ = *ctx.state.language;
    addImage(view(), res::background);
    headerBar(ctx, view(), t("Journal"), "statistik");
    dayStart_ = dayStartMinutes(ctx.services.store);
    // The opening month is that of the practice day, not of the clock's date, so the two can
    // differ when the journal is opened in the early hours of the first of a month.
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
    prev.x = kMargin;
    prev.y = 64;
    prev.semantics.label = t("Voriger Monat");
    prev.onRelease = [this] { turn(-1); };
    auto& next = addRectButton(view(), 40, 28, ">", arrow);
    next.x = kScreenWidth - kMargin - 40;
    next.y = 64;
    next.semantics.label = t("Nächster Monat");
    next.onRelease = [this] { turn(1); };

    content_ = &view().make<Group>();
    build();
  }

 private:
  std::string t(const char* key) const { return translate(key, lang_); }

  // Counts months from year 0 so that the year carries by itself. December 2026 plus 1 is 24323 +
  // 1 = 24324, which gives year 2027, remainder 0, month 1; January 2026 minus 1 is 24311, which
  // gives 2025 and month 12. The selection is dropped because it was made in the month being left.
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
    const float half = (kWidth - kButtonGap) / 2;
    // The column sets only the left edge, in steps of half a row; the width is separate, so that
    // the cancel button can start in column 0 and still fill the row.
    auto button = [&](int row, int column, float w, const std::string& label,
                      std::function<void()> act) {
      auto& b = addRectButton(g, w, kButtonH, label, look);
      b.x = kMargin + static_cast<float>(column) * (half + kButtonGap);
      b.y = kActionsTop + static_cast<float>(row) * (kButtonH + kButtonGap);
      b.onRelease = std::move(act);
    };
    if (selected_) {
      // The longer choice takes more of the row: German's "Auch von der Gesamtzeit".
      constexpr float kShorter = 128;
      button(0, 0, kShorter, t("Nur aus dem Journal"), [this] { removeSelected(false); });
      // Placed by hand, since button() would start a second column at the middle of the row.
      auto& fromTotal = addRectButton(g, kWidth - kShorter - kButtonGap, kButtonH,
                                      t("Auch von der Gesamtzeit"), look);
      fromTotal.x = kMargin + kShorter + kButtonGap;
      fromTotal.y = kActionsTop;
      fromTotal.onRelease = [this] { removeSelected(true); };
      button(1, 0, kWidth, t("Abbrechen"), [this] {
        selected_.reset();
        message_.clear();
        build();
      });
      return;
    }
    button(0, 0, half, t("Exportieren"), [this] { exportFiles(); });
    button(0, 1, half, t("Importieren"), [this] { importFile(); });
    button(1, 0, half, t("Nachtragen"),
           [this] { ctx.nav.gotoScreen("journalnachtrag", moves::deeper()); });
    button(1, 1, half, t("Einstellungen"),
           [this] { ctx.nav.gotoScreen("journaleinstellungen", moves::deeper()); });
  }

  void removeSelected(bool fromTotal) {
    if (!selected_) return;
    // A copy of the rows, so the iterator and its credited minutes stay valid after the journal
    // has removed its own entry.
    const auto rows = ctx.journal.entries();
    auto it = std::find_if(rows.begin(), rows.end(),
                           [this](const JournalEntry& e) { return e.startUtc() == *selected_; });
    // The total is touched only if the row was found and removed, so a failed removal costs no
    // minutes.
    if (it != rows.end() && ctx.journal.remove(*selected_)) {
      // The total falls only when asked to, in the same save as the row.
      if (fromTotal) ctx.box.addMinutes(-it->creditedMinutes);
      ctx.box.save();
    }
    selected_.reset();
    message_.clear();
    build();
  }

  // Lays the month out from top to bottom with y as the running edge: grid, totals or note,
  // session list. The message and the actions are measured from the bottom instead. The journal is
  // read again each time, so a removal or an import shows without further bookkeeping.
  void build() {
    content_->clear();
    Group& g = *content_;
    const Color body = ctx.bodyText();
    std::vector<JournalEntry> rows = ctx.journal.entries();
    MonthView v = monthView(rows, year_, month_, dayStart_);

    auto& title = addText(g, monthName(month_, lang_) + " " + std::to_string(year_), 18, body, true,
                          200, TextAlign::Center);
    title.x = 60;
    title.y = 66;
    title.semantics.heading = true;
    for (int i = 0; i < 7; ++i) {
      auto& wd = addText(g, weekdayShort(i, lang_), 11, body, true, kCellW, TextAlign::Center);
      wd.x = kMargin + kCellW * static_cast<float>(i);
      wd.y = kGridTop - 16;
    }
    // The column of the 1st, counted from 0. If it is 5, the 3rd falls in cell 7, which is column
    // 0 of the second row.
    const int first = weekday(year_, month_, 1);
    for (int day = 1; day <= daysInMonth(year_, month_); ++day) {
      const int cell = first + day - 1;
      const float cx = kMargin + kCellW * static_cast<float>(cell % 7);
      const float cy = kGridTop + kCellH * static_cast<float>(cell / 7);
      // Indexed by the day number itself, so the 1st is at index 1 and a long month needs index
      // 31.
      const int minutes = v.minutesByDay[static_cast<std::size_t>(day)];
      if (minutes > 0) {
        auto& mark = g.make<RectNode>(kCellW - 4, kCellH - 2, Color{0.38f, 0.47f, 0.30f, 0.75f}, 6);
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
    // Leaves room for six rows whatever the month, the most one can need: 31 days starting in the
    // last column end in cell 36, row index 5. The text below therefore starts at 286 and does not
    // jump when the month is turned.
    float y = kGridTop + kCellH * 6 + 4;
    const JournalStore::Layout layout = ctx.journal.layout();
    if (layout != JournalStore::Layout::Ours) {
      auto& note = addText(g, t(layout == JournalStore::Layout::Newer ? kNewerNote : kForeignNote),
                           13, body, false, kWidth);
      note.x = kMargin;
      note.y = y;
      y += note.measuredHeight() + 4;
    } else {
      auto& monthText = addText(g, monthLine(v, lang_), 14, body, true, kWidth);
      monthText.x = kMargin;
      monthText.y = y;
      y += monthText.measuredHeight() + 2;
      // Reckoned from today's practice day, not from the month on view, so these two lines stay
      // the same while the user turns the months.
      auto w =
          weekMinutes(rows, practiceToday(ctx.services.clock.localTime(), dayStart_), dayStart_);
      for (const std::string& line : {thisWeekLine(w, lang_), weeksBeforeLine(w, lang_)}) {
        auto& week = addText(g, line, 12, body, false, kWidth);
        week.x = kMargin;
        week.y = y;
        y += week.measuredHeight();
      }
      y += 4;
    }
    // A message (where an export went, what an import did) stands over the actions, and the
    // list gives way to it however many lines it takes.
    float messageHeight = 0;
    if (!message_.empty()) {
      auto& msg = addText(g, message_, 11, body, false, kWidth);
      messageHeight = msg.measuredHeight() + 4;
      msg.x = kMargin;
      msg.y = kActionsTop - messageHeight;
    }
    // Gets what is left between y and the message or the actions, less a gap of 2. The floor at 0
    // keeps a long message from giving a negative height.
    auto& list =
        g.make<ScrollArea>(kScreenWidth, std::max(0.f, kActionsTop - 2 - y - messageHeight));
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
      // The rows share rowLook: the chosen one tints it here, and the reset after its button is
      // made keeps the tint off the next row.
      if (chosen) rowLook.fill = {accent::sage.r, accent::sage.g, accent::sage.b, 0.35f};
      auto& row = addRectButton(list, kWidth, 20, sessionLine(e, month_, lang_), rowLook);
      rowLook.fill = {1, 1, 1, 0};
      row.x = kMargin;
      row.y = ly;
      // The start is captured by value because e lives in v, which is gone when build() returns.
      // It also names the session across rebuilds, where an index or a pointer would not last.
      row.onRelease = [this, start = e.startUtc()] {
        selected_ = start;
        message_ = t("Diese Sitzung löschen: nur aus dem Journal oder auch von der Gesamtzeit?");
        build();
      };
      ly += 21;
    }
    addActions(g);
  }

  void say(const std::string& message) {
    message_ = message;
    build();
  }

  void exportFiles() {
    // A backup without the sessions that another version keeps would mislead.
    const JournalStore::Layout layout = ctx.journal.layout();
    if (layout != JournalStore::Layout::Ours)
      return say(t(layout == JournalStore::Layout::Newer ? kNewerNote : kForeignNote));
    auto rows = ctx.journal.entries();
    const std::string csv =
        ctx.services.system.saveDocument("lumivara-journal.csv", "text/csv", journalCsv(rows));
    const std::string json = ctx.services.system.saveDocument(
        "lumivara-backup.json", "application/json", backupJson(ctx, rows));
    say(csv.empty() || json.empty()
            ? t("Export nicht möglich.")
            : translateWith("journal-gespeichert", lang_, {"2", csv + ", " + json}));
  }

  // Every outcome but Read returns from the switch, so the importer only gets text that was read.
  // A cancelled choice leaves the screen, with any earlier message, as it was.
  void importFile() {
    ctx.services.system.openDocument(
        kLargestImport, guard([this](PickedDocument picked) {
          using Outcome = PickedDocument::Outcome;
          switch (picked.outcome) {
            case Outcome::Cancelled:
              return;  // the user changed their mind: nothing to say
            case Outcome::NotFound:
              return say(t("Keine Datei zum Importieren gefunden."));
            case Outcome::Unreadable:
              return say(t("Die Datei konnte nicht gelesen werden; nichts wurde geändert."));
            case Outcome::TooLarge:
              // The 8 MB is written into the text and does not follow kLargestImport, so the two
              // have to be changed together.
              return say(t("Die Datei ist größer als 8 MB; nichts wurde geändert."));
            case Outcome::Read:
              break;
          }
          ImportResult result = importJournal(ctx, picked.text);
          say(result.message);
        }));
  }

  // The German sentence is also the translation key, so rewording it means changing the
  // translations too.
  static constexpr const char* kNewerNote =
      "Eine neuere Version der App hat dieses Journal geschrieben. Es bleibt unverändert.";
  static constexpr const char* kForeignNote =
      "Dieses Journal hat eine Form, die die App nicht kennt. Es bleibt unverändert.";

  std::string lang_;
  int dayStart_ = kDefaultDayStart;
  int year_ = 2026, month_ = 1;
  // Owned by the view; null until create() has made it.
  Group* content_ = nullptr;
  std::string message_;
  std::optional<std::int64_t> selected_;  // the session chosen for deleting
};

}  // namespace

std::unique_ptr<Scene> makeJournal(AppContext& ctx) { return std::make_unique<Journal>(ctx); }

}  // namespace lv::app
