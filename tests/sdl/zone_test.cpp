// The desktop's local time follows the system's time zone while the app runs: a session begun
// after the zone has changed is recorded at the new zone's local time, as a traveller's is.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/core/context.h"
#include "app/journal/journalstore.h"
#include "tests/sdl/desktop_app.h"

namespace {

// The desktop's own clock, its local time read from the system's zone, at moments the test
// moves: from 2026-03-05 18:30:00 UTC (19:30 in Berlin, 03:30 the next morning in Tokyo).
class SystemZoneClock : public lv::sdl::SdlClock {
 public:
  lv::Millis now() const override { return now_; }
  void advance(lv::Millis ms) { now_ += ms; }

 protected:
  std::int64_t systemSeconds() const override { return 1772735400 + now_ / 1000; }

 private:
  lv::Millis now_ = 0;
};

// The process's zone for the test, put back after it.
class ZoneForTheTest {
 public:
  explicit ZoneForTheTest(const char* zone) {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneForTheTest() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(DesktopZone, ASessionAfterTheZoneChangedIsRecordedAtTheNewZonesLocalTime) {
  ZoneForTheTest berlin("Europe/Berlin");
  lvtest::RenderTarget target(320, 480);
  lvtest::DesktopAppWith<SystemZoneClock> s(target, "de_DE", {});
  ASSERT_EQ(s.clock.localTime().hour, 19);

  // The system moves to Tokyo while the app runs; nothing tells the process but its zone.
  setenv("TZ", "Asia/Tokyo", 1);
  lv::app::AppContext& ctx = s.app.context();
  ctx.state.medDauer = 1;
  ctx.state.gongAnzahl = 0;
  ctx.state.spielMusik = 0;
  ctx.nav.gotoScreen("meditationstart", lv::Transition::none());
  for (int second = 0; second < 75; ++second) {
    s.clock.advance(1000);
    s.engine.update();
  }

  const std::vector<lv::app::JournalEntry> rows = ctx.journal.entries();
  ASSERT_EQ(rows.size(), 1u);
  const lv::LocalTime& start = rows[0].start;
  EXPECT_EQ(std::vector<int>({start.year, start.month, start.day, start.hour, start.minute}),
            std::vector<int>({2026, 3, 6, 3, 30}));
  EXPECT_EQ(rows[0].utcOffsetMinutes, 9 * 60);
  EXPECT_EQ(rows[0].creditedMinutes, 1);
}

}  // namespace
