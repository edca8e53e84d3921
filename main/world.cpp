#include "main/world.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/core/context.h"
#include "app/lumivara.h"
#include "platform/sim/sim_loop.h"

namespace lv::sim {

// The initializers read the member options, since o has been moved from by then.
World::World(ScenarioOptions o)
    : options(std::move(o)),
      resources(options.resources),
      audio(clock, resources),
      system(SystemInfo{options.platform, options.osVersion,
                        options.uiLanguage.value_or(options.locale), options.locale}) {
  clock.setLocalTime(options.clock);
  if (options.store.empty()) {
    std::string dir = std::filesystem::temp_directory_path().string();
    std::string pattern = dir + "/lumivara-headless-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // mkstemp writes the unique name into the buffer, which must therefore be writable and
    // null-terminated.
    int fd = mkstemp(buf.data());
    if (fd >= 0) close(fd);
    storePath = buf.data();
    // An empty file would read as damaged: the store creates its own file.
    std::remove(storePath.c_str());
    temporaryStore = true;
  } else {
    storePath = options.store;
  }
}

World::~World() {
  // The store is closed before its files are removed.
  stop();
  if (temporaryStore) {
    std::error_code ec;
    std::filesystem::remove(storePath, ec);
    std::filesystem::remove(storePath + "-journal", ec);
  }
}

void World::start() {
  // Another process's lock is waited out in no real time: the simulated world stands still
  // meanwhile, as nothing else of it runs while the store waits.
  store = std::make_unique<SqliteStore>(
      storePath, [this] { return clock.localTime(); }, 2000, true, [](int) {});
  services = std::make_unique<Services>(Services{clock, metrics, resources, *store, audio, system});
  engine = std::make_unique<Engine>(*services);
  engine->scenes().setReducedMotion(reducedMotion);
  app = std::make_unique<app::Lumivara>(*engine);
  app->context().buecher = options.buecher;
  app->start();
}

// Takes the objects down in reverse order, the engine being reset while its services still exist.
void World::stop() {
  app.reset();
  if (engine) engine->reset();
  engine.reset();
  services.reset();
  store.reset();
  audio.reset();
  system.reset();
}

bool World::advance(Millis target) { return runUntil(clock, audio, engine.get(), target); }

}  // namespace lv::sim
