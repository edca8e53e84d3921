// lumivara: the desktop app on SDL2.
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/context.h"
#include "app/lumivara.h"
#include "engine/numbers.h"
#include "platform/sdl/desktop_app.h"

namespace {

const char* const kAppUsage =
    "  --bench-session MINUTES,GONGS,MUSIC   starts straight into a meditation session of\n"
    "                      MINUTES (1-120) with GONGS intermediate gongs (0-120), music on\n"
    "                      when MUSIC is 1 (for the session benchmark)\n";

struct BenchSession {
  int minutes = 0, gongs = 0, music = 0;
};

// Unsigned, so that a minus sign is refused as any other non-digit.
bool inRange(const std::string& text, unsigned lo, unsigned hi, int& out) {
  unsigned value = 0;
  if (!lv::parseWholeIn(text, lo, hi, value)) return false;
  out = static_cast<int>(value);
  return true;
}

// Takes --bench-session and its value out of args; false with a message when its value is bad.
bool takeBenchSession(std::vector<std::string>& args, std::optional<BenchSession>& session,
                      std::string& message) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--bench-session") continue;
    if (i + 1 >= args.size()) {
      message = "--bench-session needs MINUTES,GONGS,MUSIC";
      return false;
    }
    std::stringstream parts(args[i + 1]);
    std::string m, g, s, rest;
    BenchSession b;
    if (!std::getline(parts, m, ',') || !std::getline(parts, g, ',') ||
        !std::getline(parts, s, ',') || std::getline(parts, rest) ||
        !inRange(m, 1, 120, b.minutes) || !inRange(g, 0, 120, b.gongs) ||
        !inRange(s, 0, 1, b.music)) {
      message = "--bench-session needs MINUTES,GONGS,MUSIC (1-120, 0-120, 0 or 1), not \"" +
                args[i + 1] + "\"";
      return false;
    }
    session = b;
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    --i;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string message;
  std::optional<BenchSession> session;
  bool help = false;
  auto options = takeBenchSession(args, session, message)
                     ? lv::sdl::parseDesktopOptions(args, message, help)
                     : std::nullopt;
  if (help) {
    std::cout << lv::sdl::kDesktopUsage << kAppUsage;
    return 0;
  }
  if (!options) {
    std::cerr << "lumivara: " << message << "\n" << lv::sdl::kDesktopUsage << kAppUsage;
    return 2;
  }
  return lv::sdl::runDesktop(*options, [session](lv::Engine& engine) {
    auto app = std::make_shared<lv::app::Lumivara>(engine);
    app->start();
    if (session) {
      // As if the lesson screen had been set so and its start button tapped: the settings
      // stay as stored, only this run's state changes.
      lv::app::AppContext& ctx = app->context();
      ctx.state.medDauer = session->minutes;
      ctx.state.gongAnzahl = session->gongs;
      ctx.state.spielMusik = session->music;
      ctx.nav.gotoScreen("meditationstart", lv::Transition::none());
    }
    return std::shared_ptr<void>(app);
  });
}
