// The scenario runner's simulated world: what lives across process starts (the clocks, the
// sound device's record, the system, the store's file) and the one app process running in it.
#pragma once
#include <memory>
#include <string>

#include "engine/engine.h"
#include "main/runner_options.h"
#include "platform/common/resource_dir.h"
#include "platform/sim/sim_platform.h"
#include "platform/sqlite/sqlite_store.h"

namespace lv::app {
class Lumivara;
}

namespace lv::sim {

struct World {
  explicit World(ScenarioOptions o);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  bool running() const { return app != nullptr; }
  // The process starts: start-up runs and the first screen is entered.
  void start();
  // The process ends at once: nothing is saved, timers and sounds are gone.
  void stop();
  // False when virtual time could not reach the target.
  bool advance(Millis target);

  ScenarioOptions options;
  SimClock clock;
  SimTextMetrics metrics;
  ResourceDir resources;
  SimAudio audio;
  SimSystem system;
  std::string storePath;
  bool temporaryStore = false;
  bool reducedMotion = false;  // the system's setting, kept across restarts

  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<Services> services;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<app::Lumivara> app;
};

}  // namespace lv::sim
