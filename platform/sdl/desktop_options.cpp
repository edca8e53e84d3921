/*
 * Holds the command line's help text and turns the arguments into DesktopOptions. One pass from
 * left to right matches each argument by its exact text; an option with a value also consumes the
 * argument after it. The first mistake ends the pass with a message, and a repeated option
 * overwrites its earlier value. Only times and the renderer's name are checked here; paths,
 * locale, platform and version are taken as given.
 */
#include "platform/sdl/desktop_options.h"

#include "engine/numbers.h"
#include "platform/sdl/desktop_renderer.h"

namespace lv::sdl {

// Written by hand, apart from the parser: a new option needs both a line here and a branch in
// parseDesktopOptions. The adjacent literals join into one string, so each line carries its own
// \n.
const char* const kDesktopUsage =
    "Usage: lumivara [OPTIONS]\n"
    "The Lumivara meditation app in a window.\n"
    "\n"
    "  --resources DIR     resource folder (default: resources/ beside the program, else\n"
    "                      ../share/lumivara from the program's folder, else the source tree's)\n"
    "  --store FILE        settings database (default: settings.sqlite in the per-user\n"
    "                      preference folder)\n"
    "  --locale TEXT       the locale's language preference, e.g. de_DE (default: the system's)\n"
    "  --platform NAME     the platform name the app sees, e.g. Android or iOS\n"
    "  --os-version TEXT   the operating-system version the app sees\n"
    "  --screenshot FILE   writes the first frame drawn once nothing moves as PNG, then exits\n"
    "  --exit-after-first-frame   exits as soon as the first frame is shown, printing\n"
    "                      {\"firstPresentEpochUs\":T}, the moment it was shown in microseconds\n"
    "                      since 1970 (for timing)\n"
    "  --idle-report MS    runs for MS ms after start, then prints {\"frames\":N,\n"
    "                      \"idleFrames\":M,\"idleFromMs\":F,\"idleCpuSeconds\":C,\n"
    "                      \"peakMemoryKiB\":K,\"renderer\":R} and exits: N frames were drawn\n"
    "                      in all, M of them from F ms after start on, using C s of CPU from\n"
    "                      then on; K is the peak resident memory, R \"gl\" or \"software\"\n"
    "  --idle-from MS      the F of --idle-report (default 3000)\n"
    "  --redraw-every-frame   draws a frame every 16 ms whether anything changed or not\n"
    "                      (the naive loop the benchmark compares with)\n"
    "  --reduced-motion    screen changes cross-fade instead of sliding (also when GNOME's\n"
    "                      animations are switched off)\n"
    "  --renderer NAME     gl, software or auto (default, also from LUMIVARA_RENDERER): auto\n"
    "                      draws with GL on a GPU and with SDL's software renderer where GL\n"
    "                      would rasterise on the CPU (llvmpipe, softpipe, swrast, SwiftShader)\n"
    "  --help              this text\n"
    "\n"
    "F11 toggles full screen; Escape and Backspace go back; the mouse wheel scrolls.\n"
    "Tab and Shift+Tab move the focus, Return or Space activates, the arrow keys change\n"
    "values and choices, Page Up/Down and Home/End scroll texts.\n"
    "The window's size and place are kept in window.ini beside the settings database.\n";

namespace {

// Times are given in ms, up to nine digits (more than eleven days).
bool wholeMillis(const std::string& text, int& out) {
  // Unsigned, so that a minus sign is refused as any other non-digit.
  unsigned ms = 0;
  // The upper limit of 999,999,999 also keeps the value within a 32-bit int for the cast below. On
  // failure out keeps what it had.
  if (!parseWholeIn(text, 0u, 999'999'999u, ms)) return false;
  out = static_cast<int>(ms);
  return true;
}

}  // namespace

// The arguments come without the program's name, which would be refused as an unknown option. An
// empty result means message says why; otherwise message is left untouched. When help is set, the
// options returned are only those read so far.
std::optional<DesktopOptions> parseDesktopOptions(const std::vector<std::string>& args,
                                                  std::string& message, bool& help) {
  DesktopOptions o;
  help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advancing i keeps the loop from reading the value as an option. An empty value counts as
    // missing, but one that looks like an option is accepted: "--store --help" names a file called
    // --help.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        message = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // A missing value keeps the message value has set; a wrong one gets its own, so "--idle-report
    // 2s" answers that it needs a whole number of ms, not "2s".
    auto number = [&](int& out) {
      std::string text;
      if (!value(text)) return false;
      if (!wholeMillis(text, out)) {
        message = a + " needs a whole number of ms, not \"" + text + "\"";
        return false;
      }
      return true;
    };
    bool ok = true;
    if (a == "--help" || a == "-h") {
      // Returns at once, so what follows is not checked: "--help --bogus" shows the help, while
      // "--bogus --help" fails on the first argument.
      help = true;
      return o;
    } else if (a == "--resources") {
      ok = value(o.resources);
    } else if (a == "--store") {
      ok = value(o.store);
    } else if (a == "--locale") {
      ok = value(o.locale);
    } else if (a == "--platform") {
      ok = value(o.platform);
    } else if (a == "--os-version") {
      ok = value(o.osVersion);
    } else if (a == "--screenshot") {
      ok = value(o.screenshot);
    } else if (a == "--exit-after-first-frame") {
      o.exitAfterFirstFrame = true;
    } else if (a == "--idle-report") {
      ok = number(o.idleReportMs);
    } else if (a == "--idle-from") {
      ok = number(o.idleFromMs);
    } else if (a == "--redraw-every-frame") {
      o.redrawEveryFrame = true;
    } else if (a == "--reduced-motion") {
      o.reducedMotion = true;
    } else if (a == "--renderer") {
      ok = value(o.renderer);
      // Refused here, while the user's own text can still be quoted. The name is kept as text, and
      // an option not given never reaches this check.
      if (ok && !rendererModeNamed(o.renderer)) {
        message = "--renderer needs gl, software or auto, not \"" + o.renderer + "\"";
        ok = false;
      }
    } else {
      // Plain words end up here too, and so does "--store=FILE", since a value has to be an
      // argument of its own.
      message = "unknown option " + a;
      ok = false;
    }
    // The options already read are dropped with the mistake, so a caller never gets half a command
    // line.
    if (!ok) return std::nullopt;
  }
  return o;
}

}  // namespace lv::sdl
