// An engine on the simulated platform whose clock the test moves by hand.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "platform/common/resource_dir.h"
#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_platform.h"
#include "platform/sqlite/sqlite_store.h"

namespace lvtest {

class EngineFixture {
 public:
  EngineFixture() : store_(":memory:") {}

  // Moves time forward, delivering everything that falls due in order.
  void advance(lv::Millis ms) { lv::sim::runUntil(clock, audio, &engine, clock.now() + ms); }
  void tapAt(lv::Point p) {
    engine.touch(lv::TouchPhase::Down, p);
    engine.touch(lv::TouchPhase::Up, p);
  }

  lv::sim::SimClock clock;
  lv::sim::SimTextMetrics metrics;
  lv::ResourceDir resources{LUMIVARA_RESOURCE_DIR};
  lv::sim::SimAudio audio{clock, resources};
  lv::sim::SimSystem system{lv::SystemInfo{"Linux", "1", "de_DE", "de_DE"}};

 private:
  lv::SqliteStore store_;

 public:
  lv::Services services{clock, metrics, resources, store_, audio, system};
  lv::Engine engine{services};
};

// A scene that reports its moments into a shared log.
class LoggingScene : public lv::Scene {
 public:
  LoggingScene(std::string name, std::vector<std::string>& log)
      : name_(std::move(name)), log_(log) {}
  void create() override { log_.push_back(name_ + ".create"); }
  void willShow() override { log_.push_back(name_ + ".willShow"); }
  void didShow() override { log_.push_back(name_ + ".didShow"); }
  void willHide() override { log_.push_back(name_ + ".willHide"); }
  void didHide() override { log_.push_back(name_ + ".didHide"); }
  void destroy() override { log_.push_back(name_ + ".destroy"); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// A canvas that draws nothing, for tests that only need a frame to be drawn.
struct NullCanvas : lv::Canvas {
  void fillRect(const lv::Box&, lv::Color, float, const lv::DrawStyle&) override {}
  void drawImage(const std::string&, const lv::Box&, std::optional<lv::Box>,
                 const lv::DrawStyle&) override {}
  void drawText(const std::string&, lv::Point, float, bool, lv::Color,
                const lv::DrawStyle&) override {}
  void pushClip(const lv::Box&) override {}
  void popClip() override {}
};

}  // namespace lvtest
