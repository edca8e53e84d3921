// journaleinstellungen: the journal's own settings, each with a sentence on what it does: when
// the practice day begins, and the time of the daily reminder, which goes to the calendar as a
// file. Both are kept when the screen is left, as the options' choices are.
#include <memory>
#include <random>

#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/journal/journalfiles.h"
#include "app/journal/journalmodel.h"
#include "app/journal/journalrows.h"
#include "app/journal/journalscreens.h"

namespace lv::app {

namespace {

constexpr float kMargin = 15;
constexpr float kWidth = kScreenWidth - 2 * kMargin;

// The reminder's identity in calendars, made once per install and kept in the journal's box.
std::string reminderUid(KeyValueBox& box) {
  // A kept value is used again only if it is text that starts with the 18-character prefix and has
  // something after it; otherwise a new identity is made below.
  if (auto v = box.get(journalKeys::reminderUid); v && std::holds_alternative<std::string>(*v)) {
    const std::string& uid = std::get<std::string>(*v);
    if (uid.rfind("lumivara-reminder-", 0) == 0 && uid.size() > 18) return uid;
  }
  std::random_device random;
  std::string uid = "lumivara-reminder-";
  const char* hex = "0123456789abcdef";
  // Each of the 8 random words gives its lowest 16 bits as 4 hex digits, so 32 digits follow the
  // prefix.
  for (int i = 0; i < 8; ++i) {
    const unsigned word = random();
    for (int k = 0; k < 4; ++k) uid += hex[(word >> (4 * k)) & 0xf];
  }
  // Only put into the box here; writing it out is left to the caller's save.
  box.set(journalKeys::reminderUid, uid);
  return uid;
}

// The two steppers hold the chosen times while the screen is open. Their change handlers do
// nothing: the values are read from the steppers when the screen goes, and the reminder's also
// when the calendar file is made.
class Journaleinstellungen : public Screen {
 public:
  using Screen::Screen;

  void create() override {
    lang_ = *ctx.state.language;
    addImage(view(), res::background);
    headerBar(ctx, view(), t("Einstellungen des Journals"), "journal");
    const Color body = ctx.bodyText();
    float y = 75;
    dayStart_ = std::make_unique<StepperRow>(
        ctx, view(), kMargin, y, t("Der Tag beginnt um"), "tagesbeginn",
        dayStartMinutes(ctx.services.store), 0, kLatestDayStart, kDayStartStep,
        [](int m) { return clockText(m); }, [](int) {});
    y += kStepperRowHeight + 6;
    auto& dayText = addText(view(), t("Sitzungen vor dieser Uhrzeit zählen zum Vortag."), 14, body,
                            false, kWidth);
    dayText.x = kMargin;
    dayText.y = y;
    y += dayText.measuredHeight() + 22;

    // The range ends one step before midnight, because 24:00 would be the next day's 00:00.
    reminder_ = std::make_unique<StepperRow>(
        ctx, view(), kMargin, y, t("Erinnerung um"), "erinnerung",
        reminderMinutes(ctx.services.store), 0, 24 * 60 - kReminderStep, kReminderStep,
        [](int m) { return clockText(m); }, [](int) {});
    y += kStepperRowHeight + 10;
    ButtonLook look;
    look.fill = {accent::sage.r, accent::sage.g, accent::sage.b, 0.8f};
    look.labelSize = 15;
    look.cornerRadius = 6;
    auto& save = addRectButton(view(), kWidth, 34, t("Kalenderdatei speichern"), look);
    save.x = kMargin;
    save.y = y;
    save.onRelease = [this] { exportReminder(); };
    y += 34 + 8;
    auto& calendarText =
        addText(view(), t("Öffne die Datei in deinem Kalender."), 14, body, false, kWidth);
    calendarText.x = kMargin;
    calendarText.y = y;
    // Kept because the message is first made at the export, when the local y is long gone.
    messageTop_ = y + calendarText.measuredHeight() + 12;
  }

  // Needs the rows create() made, as it reads both steppers without a check. Both times are set
  // before the one save.
  void destroy() override {
    KeyValueBox& box = ctx.services.store.box(journalKeys::box);
    box.set(journalKeys::dayStart, static_cast<double>(dayStart_->stepper().value()));
    box.set(journalKeys::reminder, static_cast<double>(reminder_->stepper().value()));
    ctx.box.save();
  }

 private:
  std::string t(const char* key) const { return translate(key, lang_); }

  void exportReminder() {
    KeyValueBox& box = ctx.services.store.box(journalKeys::box);
    Reminder r;
    // Taken from the stepper, not from the box, which may still hold the time from before this
    // visit.
    r.minutesAfterMidnight = reminder_->stepper().value();
    r.today = ctx.services.clock.localTime();
    r.nowUtc = ctx.services.clock.wallSeconds();
    // The same identity goes into each export, so a calendar can recognise a later file as the
    // same event.
    r.uid = reminderUid(box);
    r.summary = t("Zeit zu meditieren");
    // The time shown is the time kept, and the identity with it.
    box.set(journalKeys::reminder, static_cast<double>(r.minutesAfterMidnight));
    ctx.box.save();
    const std::string where = ctx.services.system.saveDocument(
        "lumivara-reminder.ics", "text/calendar", reminderCalendar(r));
    // Made at the first export and given new text at later ones, so messages do not pile up.
    if (!message_) {
      message_ = &addText(view(), "", 13, ctx.bodyText(), false, kWidth);
      message_->x = kMargin;
      message_->y = messageTop_;
    }
    message_->setText(where.empty() ? t("Export nicht möglich.")
                                    : translateWith("journal-gespeichert", lang_, {"1", where}));
  }

  std::string lang_;
  std::unique_ptr<StepperRow> dayStart_, reminder_;
  // Owned by the view; null until the first export.
  TextNode* message_ = nullptr;
  float messageTop_ = 0;
};

}  // namespace

std::unique_ptr<Scene> makeJournaleinstellungen(AppContext& ctx) {
  return std::make_unique<Journaleinstellungen>(ctx);
}

}  // namespace lv::app
