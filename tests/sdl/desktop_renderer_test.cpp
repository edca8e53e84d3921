// The desktop's two renderers: SDL's software renderer, chosen where GL would rasterise on the
// CPU anyway, draws what GL draws.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/core/context.h"
#include "platform/sdl/desktop_renderer.h"
#include "tests/sdl/desktop_app.h"

namespace {

using lv::sdl::RendererMode;
using lvtest::DesktopApp;
using lvtest::Pixels;
using lvtest::RenderTarget;

// The share of pixels that differ by more than 24 levels in a colour channel: the tolerance the
// browser test gives the web app's first frame against the desktop's.
double differingShare(const Pixels& a, const Pixels& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const auto p = a.at(x, y), q = b.at(x, y);
      const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      if (d > 24) ++differing;
    }
  return static_cast<double>(differing) / (a.width() * a.height());
}

TEST(RendererChoice, SoftwareRasterisersAreKnownByTheirGlNames) {
  struct Case {
    const char* name;
    bool software;
  };
  for (const Case& c :
       {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
        Case{"Software Rasterizer", true}, Case{"Mesa swrast", true},
        Case{"Google SwiftShader", true},
        Case{"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), "
             "SwiftShader driver)",
             true},
        Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        Case{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        Case{"NVIDIA GeForce GTX 1650/PCIe/SSE2", false},
        Case{"virgl (Mesa Intel(R) Xe Graphics)", false}, Case{"", false}})
    EXPECT_EQ(lv::sdl::softwareGlRenderer(c.name), c.software) << c.name;
  EXPECT_EQ(lv::sdl::rendererModeNamed("software"), RendererMode::Software);
  EXPECT_EQ(lv::sdl::rendererModeNamed("gl"), RendererMode::Gl);
  EXPECT_EQ(lv::sdl::rendererModeNamed("auto"), RendererMode::Automatic);
  EXPECT_FALSE(lv::sdl::rendererModeNamed("GL"));
}

TEST(RendererChoice, TheSoftwareRendererDrawsTheStartScreenAndTheSessionAsGlDoes) {
#ifdef __SANITIZE_ADDRESS__
  // The offscreen window's software GL can deadlock in the sanitizers' unwinding (as for the
  // desktop program's tests); this test compares pixels, not lifetimes.
  GTEST_SKIP() << "GL is not run under the sanitizers";
#endif
  RenderTarget glTarget(320, 480, RendererMode::Gl), softTarget(320, 480, RendererMode::Software);
  if (!glTarget.gl()) GTEST_SKIP() << "no GL renderer on this machine: " << SDL_GetError();
  ASSERT_FALSE(softTarget.gl());
  DesktopApp gl(glTarget, "de_DE", {}), soft(softTarget, "de_DE", {});
  ASSERT_TRUE(gl.fonts.ok());

  // The start screen: its photo, paper, texts and buttons.
  gl.draw();
  soft.draw();
  const Pixels glStart(glTarget), softStart(softTarget);
  EXPECT_LT(differingShare(glStart, softStart), 0.01);

  // A session a minute and a half in: the backdrop, the dimming and the turned rings.
  for (DesktopApp* app : {&gl, &soft}) {
    lv::app::AppContext& ctx = app->app.context();
    ctx.state.medDauer = 10;
    ctx.state.gongAnzahl = 3;
    ctx.state.spielMusik = 0;
    ctx.nav.gotoScreen("meditationstart", lv::Transition::none());
    for (int s = 0; s < 90; ++s) {
      app->clock.advance(1000);
      app->engine.update();
    }
    ASSERT_EQ(app->engine.scenes().currentName(), "meditationstart");
    app->draw();
  }
  const Pixels glSession(glTarget), softSession(softTarget);
  EXPECT_LT(differingShare(glSession, softSession), 0.01);
  // The session is not the start screen: the comparison above saw a different picture.
  EXPECT_GT(differingShare(glStart, glSession), 0.1);
}

}  // namespace
