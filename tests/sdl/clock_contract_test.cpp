// The one contract every Clock keeps, run on every clock there is: the wall clock counts UTC
// seconds, the local time is that instant in the clock's zone, and the offset says by how much
// the two differ; a change of zone moves the local time, never the instant.
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "engine/calendar.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sim/sim_platform.h"
#include "tests/sdl/sdl_support.h"

namespace {

// The process's zone for as long as the object lives.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* tz) {
    if (const char* was = std::getenv("TZ")) saved_ = was;
    had_ = std::getenv("TZ") != nullptr;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneForTest() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

// The desktop clock at an instant the test chooses.
class ClockAt : public lv::sdl::SdlClock {
 public:
  explicit ClockAt(std::int64_t at) : at_(at) {}
  std::int64_t at_;

 protected:
  std::int64_t systemSeconds() const override { return at_; }
};

void expectContract(const lv::Clock& clock, const std::string& name) {
  // The real clock may tick between two readings: read again until one second holds both.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::int64_t before = clock.wallSeconds();
    const lv::LocalTime local = clock.localTime();
    const int offset = clock.utcOffsetMinutes();
    if (clock.wallSeconds() != before) continue;
    EXPECT_TRUE(lv::validTime(local)) << name;
    EXPECT_LE(std::abs(offset), 14 * 60) << name;
    EXPECT_EQ(lv::civilSeconds(local) - offset * 60, before) << name;
    return;
  }
  ADD_FAILURE() << name << ": the wall clock never held still for one second";
}

struct ClockCase {
  const char* name;
  const char* zone;  // the process's zone while the clock is read
  // Makes the clock, puts it where the case wants it, and checks the contract on the way.
  std::function<void(const std::string& name)> run;
};

// A simulated clock through what a script does to it: set, waited on, moved to another zone
// by hand and by travelling.
void simulated(int offset, const std::string& name) {
  lv::sim::SimClock clock;
  clock.setUtcOffsetMinutes(offset);
  clock.setLocalTime({2026, 3, 5, 8, 0, 0});
  expectContract(clock, name + " set");
  EXPECT_EQ(clock.localTime().hour, 8) << name;
  const std::int64_t instant = clock.wallSeconds();
  clock.advanceTo(90'000);
  expectContract(clock, name + " after 90 s");
  EXPECT_EQ(clock.wallSeconds(), instant + 90) << name;
  // Five hours towards UTC's other side, so that the zone stays one the world has.
  const int hours = offset >= 0 ? -5 : 5;
  const std::int64_t before = clock.wallSeconds();
  clock.setUtcOffsetMinutes(offset + hours * 60, true);
  expectContract(clock, name + " travelled five hours");
  EXPECT_EQ(clock.wallSeconds(), before) << name;
  EXPECT_EQ(clock.localTime().hour, 8 + hours) << name;
  clock.setUtcOffsetMinutes(offset);
  expectContract(clock, name + " set back by hand");
  EXPECT_EQ(clock.localTime().hour, 8 + hours) << name;
  EXPECT_EQ(clock.wallSeconds(), before + hours * 3600) << name;
}

void desktopAt(std::int64_t at, const std::string& name) {
  ClockAt clock(at);
  expectContract(clock, name);
  EXPECT_EQ(clock.wallSeconds(), at) << name;
}

const ClockCase clockCases[] = {
    {"SimulatedAtPlusFourteen", "UTC", [](const std::string& n) { simulated(14 * 60, n); }},
    {"SimulatedAtPlusFiveThirty", "UTC", [](const std::string& n) { simulated(330, n); }},
    {"SimulatedAtUtc", "UTC", [](const std::string& n) { simulated(0, n); }},
    {"SimulatedAtMinusTen", "UTC", [](const std::string& n) { simulated(-600, n); }},
    {"DesktopNowInBerlin", "Europe/Berlin",
     [](const std::string& n) { expectContract(lv::sdl::SdlClock(), n); }},
    {"DesktopNowInKolkata", "Asia/Kolkata",
     [](const std::string& n) { expectContract(lv::sdl::SdlClock(), n); }},
    {"DesktopNowOnKiritimati", "Pacific/Kiritimati",
     [](const std::string& n) { expectContract(lv::sdl::SdlClock(), n); }},
    {"DesktopNowInHonolulu", "Pacific/Honolulu",
     [](const std::string& n) { expectContract(lv::sdl::SdlClock(), n); }},
    // 2026-03-29 00:55 and 01:05 UTC, around Berlin's change to summer time; 2026-10-25 00:55
    // and 01:05 UTC around its change back.
    {"DesktopBeforeSpringInBerlin", "Europe/Berlin",
     [](const std::string& n) { desktopAt(1774745700, n); }},
    {"DesktopAfterSpringInBerlin", "Europe/Berlin",
     [](const std::string& n) { desktopAt(1774746300, n); }},
    {"DesktopBeforeAutumnInBerlin", "Europe/Berlin",
     [](const std::string& n) { desktopAt(1792889700, n); }},
    {"DesktopAfterAutumnInBerlin", "Europe/Berlin",
     [](const std::string& n) { desktopAt(1792890300, n); }},
    {"DesktopInSaoPaulo", "America/Sao_Paulo",
     [](const std::string& n) { desktopAt(1772694000, n); }},
    {"TestClockOfTheRenderTests", "UTC",
     [](const std::string& n) {
       lvtest::ManualClock clock;
       expectContract(clock, n);
       clock.advance(61'000);
       expectContract(clock, n + " after 61 s");
     }},
};

std::ostream& operator<<(std::ostream& o, const ClockCase& c) { return o << c.name; }

class ClockContract : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockContract, WallSecondsAreUtcAndTheLocalTimeIsTheirsInTheZone) {
  const ClockCase& c = GetParam();
  ZoneForTest zone(c.zone);
  c.run(c.name);
}

INSTANTIATE_TEST_SUITE_P(Clocks, ClockContract, ::testing::ValuesIn(clockCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
