#include "engine/engine.h"

#include <cmath>

namespace lv {

namespace {

// A drag longer than this inside a scroll area scrolls instead of pressing.
constexpr float kDragThreshold = 8;
// Timer firings handled in one update; the rest wait for the next, so that input and
// drawing still get their turn behind a flood of due timers.
constexpr int kMaxFiringsPerUpdate = 1000;

bool insideClips(const Node& n, Point p) {
  for (const Group* g = n.parent(); g; g = g->parent())
    if (auto clip = g->clipBox(); clip && !clip->contains(p)) return false;
  return true;
}

void hitWalk(Node& n, Point p, Node*& best) {
  if (!n.visible) return;
  if (n.handlesTouch() && n.screenBox().contains(p) && insideClips(n, p)) best = &n;
  if (auto* g = dynamic_cast<Group*>(&n))
    for (const auto& c : g->children()) hitWalk(*c, p, best);
}

ScrollArea* scrollAncestor(Node* n) {
  for (Node* x = n; x; x = x->parent())
    if (auto* s = dynamic_cast<ScrollArea*>(x)) return s;
  return nullptr;
}

}  // namespace

Node* Engine::hitTest(Point p) const {
  Scene* s = scenes_.current();
  if (!s) return nullptr;
  Node* best = nullptr;
  hitWalk(s->view(), p, best);
  return best;
}

Engine::Engine(Services& services) : services_(services) {
  scenes_.attach(timers_, services_.clock);
}

void Engine::cancelTouch() {
  if (!track_) return;
  TouchTrack t = *track_;
  track_.reset();
  if (!t.targetAlive.expired() && t.target != t.scroll) t.target->touch(TouchPhase::Cancel, t.last);
  settle();
}

void Engine::touch(TouchPhase phase, Point p) {
  dirty_ = true;
  if (phase == TouchPhase::Down) {
    // One finger at a time: a new touch ends whatever the previous one still holds.
    cancelTouch();
    // Screens take no touches while a transition plays.
    if (scenes_.transitioning()) return;
    Node* target = hitTest(p);
    if (!target) return;
    TouchTrack t;
    t.target = target;
    t.targetAlive = target->lifeToken();
    t.scroll = scrollAncestor(target);
    if (t.scroll) {
      t.scrollAlive = t.scroll->lifeToken();
      t.startScroll = t.scroll->scrollY();
    }
    t.start = t.last = p;
    track_ = t;
    if (target != t.scroll) target->touch(TouchPhase::Down, p);
  } else {
    if (!track_) return;
    TouchTrack& t = *track_;
    bool targetAlive = !t.targetAlive.expired();
    bool scrollAlive = t.scroll && !t.scrollAlive.expired();
    if (scrollAlive && !t.dragging && phase == TouchPhase::Move &&
        std::fabs(p.y - t.start.y) > kDragThreshold) {
      t.dragging = true;
      if (targetAlive && t.target != t.scroll) t.target->touch(TouchPhase::Cancel, p);
    }
    if (t.dragging) {
      if (scrollAlive) t.scroll->scrollTo(t.startScroll - (p.y - t.start.y));
    } else if (targetAlive && t.target != t.scroll) {
      t.target->touch(phase, p);
    }
    t.last = p;
    if (phase == TouchPhase::Up || phase == TouchPhase::Cancel) track_.reset();
  }
  settle();
}

void Engine::wheel(Point p, float lines) {
  if (!std::isfinite(lines) || lines == 0 || scenes_.transitioning()) return;
  ScrollArea* area = scrollAncestor(hitTest(p));
  if (!area) return;
  float before = area->scrollY();
  area->scrollBy(lines * area->lineHeight());
  float moved = area->scrollY() - before;
  if (moved == 0) return;
  // A drag going on in the same area continues from where the wheel left it.
  if (track_ && track_->scroll == area) track_->startScroll += moved;
  settle();
}

bool Engine::key(const KeyEvent& e) {
  bool handled = keyHandler_ ? keyHandler_(e) : false;
  settle();
  return handled;
}

void Engine::settle() {
  animator_.apply(now());
  scenes_.flush(now());
  dirty_ = true;
}

void Engine::update() {
  Millis t = now();
  bool any = false;
  for (int fired = 0; fired < kMaxFiringsPerUpdate && timers_.fireNext(t); ++fired) {
    any = true;
    // A switch asked for by a timer happens before the next timer, so that the leaving
    // screen's own timers are gone by then.
    scenes_.flush(t);
  }
  if (scenes_.transitioning()) {
    scenes_.advance(t);
    any = true;
  }
  // A moving animation asks for frames through nextFrame(); only its end is an event.
  if (animator_.active() && animator_.apply(t)) any = true;
  // Last, so that a switch asked for by a transition's end or an animation's completion is
  // carried out in this update rather than waiting for the next event.
  if (scenes_.hasPending()) {
    scenes_.flush(t);
    any = true;
  }
  if (any) dirty_ = true;
}

std::optional<Millis> Engine::nextFrame() const {
  Millis t = now();
  if (scenes_.transitioning()) return t;
  return animator_.nextVisibleChange(t);
}

std::optional<Millis> Engine::nextDeadline() const {
  std::optional<Millis> best = timers_.nextDeadline();
  auto take = [&best](std::optional<Millis> v) {
    if (v && (!best || *v < *best)) best = v;
  };
  take(scenes_.transitionEnd());
  take(animator_.nextEnd());
  return best;
}

void Engine::draw(Canvas& canvas) {
  // Drawing shows values only: completions and switches belong to update().
  animator_.sample(now());
  scenes_.draw(canvas, now(), kScreenWidth);
  dirty_ = false;
  frameDue_ = nextFrame();
}

bool Engine::needsRedraw() const { return dirty_ || (frameDue_ && now() >= *frameDue_); }

void Engine::quit() {
  if (quitHandler_)
    quitHandler_();
  else
    scenes_.quit();
}

void Engine::reset() {
  quitHandler_ = nullptr;
  frameDue_.reset();
  track_.reset();
  scenes_.reset();
  timers_ = TimerQueue();
  animator_ = Animator();
  keyHandler_ = nullptr;
  dirty_ = true;
}

}  // namespace lv
