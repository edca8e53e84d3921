#include "app/lumivara.h"

#include <memory>

#include "app/core/context.h"
#include "app/core/startup.h"
#include "app/course/sessionrecord.h"
#include "app/frame/screen.h"
#include "app/frame/screennavigator.h"
#include "app/journal/journalstore.h"
#include "app/screens.h"

namespace lv::app {

namespace {
constexpr Millis kReadRetryMs = 1000;
}  // namespace

Lumivara::Lumivara(Engine& engine)
    : engine_(engine),
      state_(std::make_unique<AppState>()),
      nav_(std::make_unique<ScreenNavigator>(engine, *state_)),
      journal_(std::make_unique<JournalStore>(engine.services().store)),
      ctx_(std::make_unique<AppContext>(engine, *state_, *nav_, *journal_)) {
  nav_->setScreens(screenRoutes(*ctx_));
  engine_.setQuitHandler([this] { quit(); });
}

Lumivara::~Lumivara() {
  engine_.services().store.onTroubleChanged({});
  // Screens, their timers and the key handler refer to the context: they go first.
  engine_.reset();
}

void Lumivara::start() {
  startUp(*ctx_);
  // A session whose process ended before the session did is credited now, up to its last
  // instant alive, in one save with the end of its record. Only one app runs on a settings
  // file at a time (a lock beside it on the desktop, a lock of the browser's for the page's
  // tabs), so a record found here is no live session's. While the file cannot be read, its
  // record is not known: it waits for the next start.
  if (!ctx_->box.unread()) {
    if (auto minutes = creditInterruptedSession(*ctx_)) {
      ctx_->interruptedMinutes = *minutes;
      ctx_->box.save();
    }
  }
  if (ctx_->box.unread()) {
    // Another process holds the file: try again every second; the first save that gets to
    // read it merges what the user did meanwhile into its values.
    auto id = std::make_shared<TimerQueue::Id>(0);
    *id = engine_.timers().every(engine_.now(), kReadRetryMs, 0, [this, id](int) {
      if (ctx_->box.unread()) ctx_->box.save();
      if (!ctx_->box.unread()) engine_.timers().cancel(*id);
    });
  }
  // Trouble learnt after its save has returned (a copy kept elsewhere failed): said at once,
  // on the screen shown.
  engine_.services().store.onTroubleChanged([this] {
    if (auto* screen = dynamic_cast<Screen*>(engine_.scenes().current()))
      screen->storeTroubleChanged();
  });
  // The switch to the start screen is carried out now, before any event arrives.
  ctx_->engine.scenes().flush(ctx_->engine.now());
}

AppContext& Lumivara::context() { return *ctx_; }

void Lumivara::quit() {
  // The current screen leaves as on any switch (a session credits what has elapsed), then
  // everything in memory is saved.
  engine_.scenes().quit();
  ctx_->box.save();
}

}  // namespace lv::app
