// ring-rotation: the desktop loop showing one ring that turns at constant speed, once in ten
// minutes, over the session's backdrop. Takes the desktop app's options: --idle-report gives
// the frames and CPU, --redraw-every-frame turns it into the naive loop to compare with.
#include <iostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/sdl/desktop_app.h"

namespace {

constexpr lv::Millis kTurnMs = 10 * 60 * 1000;

class RingScene : public lv::Scene {
 public:
  explicit RingScene(lv::Engine& engine) : engine_(engine) {}

  void create() override {
    view().make<lv::ImageNode>("hintergrund2.jpg", lv::Size{lv::kScreenWidth, lv::kScreenHeight});
    auto& ring = view().make<lv::ImageNode>("gongspinner160-2.png", lv::Size{160, 160});
    ring.anchorX = ring.anchorY = 0.5f;
    ring.x = lv::kScreenWidth / 2;
    ring.y = lv::kScreenHeight / 2;
    engine_.animator().rotate(ring, 0, 360, engine_.now(), kTurnMs);
  }

 private:
  lv::Engine& engine_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string message;
  bool help = false;
  auto options = lv::sdl::parseDesktopOptions(args, message, help);
  if (help || !options) {
    if (!help) std::cerr << "ring-rotation: " << message << "\n";
    std::cout << lv::sdl::kDesktopUsage;
    return help ? 0 : 2;
  }
  return lv::sdl::runDesktop(*options, [](lv::Engine& engine) {
    engine.scenes().registerScene("ring",
                                  [&engine] { return std::make_unique<RingScene>(engine); });
    engine.scenes().request("ring", lv::Transition::none());
    engine.scenes().flush(engine.now());
    return std::shared_ptr<void>();
  });
}
