// The desktop platform (real SDL canvas, real font, the mixer) with the app on it, for tests
// that draw the app's screens as a desktop user sees them.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "app/lumivara.h"
#include "engine/engine.h"
#include "platform/audio/mixer.h"
#include "platform/common/resource_dir.h"
#include "platform/sdl/desktop_image_turner.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_fonts.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sqlite/sqlite_store.h"
#include "tests/sdl/sdl_support.h"

namespace lvtest {

// The desktop platform with the app on it, its store seeded as an earlier run left it (on
// the same day of the month, so the course day stays). Its clock moves when the test says so
// (advance(ms)); ManualClock keeps a fixed local time, another clock may read the system's.
template <class TestClock>
class DesktopAppWith {
 public:
  DesktopAppWith(RenderTarget& target, const std::string& locale,
                 const std::map<std::string, double>& stored,
                 const std::function<void(lv::SqliteStore&)>& seed = {})
      : system{lv::SystemInfo{"Linux", "6.1", locale, locale}},
        canvas(target.renderer(), resources, fonts) {
    system.setBrowser([](const std::string&) { return true; });
    // As the desktop app draws with SDL's software renderer.
    if (!target.gl()) canvas.setImageTurner(lv::sdl::softwareImageTurner());
    auto& box = store.box("settings");
    box.set("tagImMonat", 5.0);
    for (const auto& [k, v] : stored) box.set(k, v);
    EXPECT_TRUE(box.save());
    if (seed) seed(store);
    app.start();
    settle();
  }
  void tap(float x, float y) {
    engine.touch(lv::TouchPhase::Down, {x, y});
    engine.touch(lv::TouchPhase::Up, {x, y});
    settle();
  }
  // A frame as the desktop draws it, web panels aside.
  void draw() {
    canvas.beginFrame();
    engine.draw(canvas);
    canvas.endFrame();
  }
  template <class T>
  T* find(const std::function<bool(const T&)>& pred) {
    T* found = nullptr;
    lv::forEachNode(engine.scenes().current()->view(), [&](const lv::Node& n) {
      if (auto* t = dynamic_cast<const T*>(&n); t && !found && pred(*t)) found = const_cast<T*>(t);
    });
    return found;
  }

  TestClock clock;
  lv::ResourceDir resources{LUMIVARA_RESOURCE_DIR};
  lv::SqliteStore store{":memory:"};
  lv::sdl::SdlFonts fonts;
  lv::sdl::SdlTextMetrics metrics{fonts};
  lv::audio::Mixer audio{resources};
  lv::sdl::SdlSystem system;
  lv::sdl::SdlCanvas canvas;
  lv::Services services{clock, metrics, resources, store, audio, system};
  lv::Engine engine{services};
  lv::app::Lumivara app{engine};

  // Past any slide and fade-in.
  void settle() {
    for (int i = 0; i < 10; ++i) {
      clock.advance(100);
      engine.update();
    }
  }
};

using DesktopApp = DesktopAppWith<ManualClock>;

}  // namespace lvtest
