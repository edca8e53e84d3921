#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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
  RemovalBlock block;
  TouchTrack t = *track_;
  track_.reset();
  if (!t.targetAlive.expired() && t.target != t.scroll) t.target->touch(TouchPhase::Cancel, t.last);
  settle();
}

void Engine::touch(TouchPhase phase, Point p) {
  // A control's handler may remove the control itself: it goes once the touch is handled.
  RemovalBlock block;
  dirty_ = true;
  if (phase == TouchPhase::Down) {
    // A finger or the mouse is in use: the focus ring goes until the next focus key.
    keyboard_ = false;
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
  RemovalBlock block;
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
  RemovalBlock block;
  if (e.key == Key::Other && focusKey(e)) {
    settle();
    return true;
  }
  bool handled = keyHandler_ ? keyHandler_(e) : false;
  settle();
  return handled;
}

std::vector<SemanticNode> Engine::semantics() {
  Scene* s = scenes_.current();
  if (!s) return {};
  animator_.sample(now());
  scenes_.placeViews(now(), kScreenWidth);
  return semanticsOf(s->view());
}

namespace {

const SemanticNode* findById(const std::vector<SemanticNode>& tree, std::uint64_t id) {
  for (const SemanticNode& n : tree) {
    if (n.id == id) return &n;
    if (auto c = findById(n.children, id)) return c;
  }
  return nullptr;
}

ScrollArea* areaOf(const std::vector<SemanticNode>& tree, const Node* focused) {
  if (focused)
    for (Group* g = focused->parent(); g; g = g->parent())
      if (auto a = dynamic_cast<ScrollArea*>(g)) return a;
  for (const SemanticNode& n : tree)
    if (n.role == Role::ScrollArea) return dynamic_cast<ScrollArea*>(n.node);
  return nullptr;
}

// Brings a focused control inside a scroll area into its view.
void scrollIntoView(const Node& n) {
  for (Group* g = n.parent(); g; g = g->parent())
    if (auto a = dynamic_cast<ScrollArea*>(g)) {
      Box area = a->screenBox(), box = n.screenBox();
      if (box.y < area.y)
        a->scrollBy(box.y - area.y);
      else if (box.y + box.h > area.y + area.h)
        a->scrollBy(std::min(box.y - area.y, box.y + box.h - (area.y + area.h)));
      return;
    }
}

}  // namespace

bool Engine::perform(std::uint64_t id, SemanticAction action, int value) {
  if (scenes_.transitioning()) return false;
  RemovalBlock block;
  auto tree = semantics();
  const SemanticNode* n = findById(tree, id);
  if (!n || !n->node || n->disabled) return false;
  bool done = n->node->act(action, value);
  settle();
  return done;
}

const SemanticNode* Engine::focusIn(const std::vector<const SemanticNode*>& stops) const {
  if (focusVisit_ == scenes_.switches() && !focusAlive_.expired())
    for (const SemanticNode* s : stops) {
      if (s->node == focus_) return s;
      // A radio group is one stop, shown through its selected radio.
      auto a = dynamic_cast<const Switch*>(s->node);
      auto b = dynamic_cast<const Switch*>(focus_);
      if (a && b && a->groupMembers() && a->groupMembers() == b->groupMembers()) return s;
    }
  return stops.empty() ? nullptr : stops.front();
}

void Engine::setFocus(const SemanticNode& n) {
  focus_ = n.node;
  focusAlive_ = n.node ? n.node->lifeToken() : std::weak_ptr<int>();
  focusVisit_ = scenes_.switches();
  if (n.node) scrollIntoView(*n.node);
}

const Node* Engine::focused() {
  auto tree = semantics();
  const SemanticNode* n = focusIn(focusStops(tree));
  return n ? n->node : nullptr;
}

void Engine::focus(std::uint64_t id) {
  auto tree = semantics();
  if (const SemanticNode* n = findById(tree, id); n && n->focusable()) {
    setFocus(*n);
    // The page's focus moves by the keyboard or a screen reader: the ring shows where it is.
    keyboard_ = true;
  }
  dirty_ = true;
}

bool Engine::focusKey(const KeyEvent& e) {
  static const char* const keys[] = {"Tab", "Return", "Keypad Enter", "Space",    "Left", "Right",
                                     "Up",  "Down",   "PageUp",       "PageDown", "Home", "End"};
  if (std::find(std::begin(keys), std::end(keys), e.name) == std::end(keys)) return false;
  if (!e.pressed || scenes_.transitioning()) return true;
  keyboard_ = true;
  dirty_ = true;
  auto tree = semantics();
  auto stops = focusStops(tree);
  const SemanticNode* cur = focusIn(stops);
  const std::string& k = e.name;
  if (k == "Tab") {
    if (stops.empty()) return true;
    auto i = static_cast<long>(std::find(stops.begin(), stops.end(), cur) - stops.begin());
    long n = static_cast<long>(stops.size());
    setFocus(*stops[static_cast<std::size_t>(((e.shift ? i - 1 : i + 1) % n + n) % n)]);
    return true;
  }
  if (k == "Return" || k == "Keypad Enter" || k == "Space") {
    if (cur && cur->node) {
      setFocus(*cur);
      cur->node->act(SemanticAction::Activate, 0);
    }
    return true;
  }
  if (k == "Left" || k == "Right" || k == "Up" || k == "Down") {
    if (!cur || !cur->node) return true;
    bool forward = k == "Right" || k == "Up";
    if (cur->adjustable()) {
      setFocus(*cur);
      cur->node->act(forward ? SemanticAction::Increment : SemanticAction::Decrement, 0);
    } else if (auto sw = dynamic_cast<Switch*>(cur->node); sw && sw->groupMembers()) {
      // Down and Right go to the next choice, as in any radio group; the choice is made.
      forward = k == "Right" || k == "Down";
      const auto& members = *sw->groupMembers();
      auto i = static_cast<long>(std::find(members.begin(), members.end(), sw) - members.begin());
      long n = static_cast<long>(members.size());
      Switch* next = members[static_cast<std::size_t>(((forward ? i + 1 : i - 1) % n + n) % n)];
      focus_ = next;
      focusAlive_ = next->lifeToken();
      focusVisit_ = scenes_.switches();
      scrollIntoView(*next);
      next->act(SemanticAction::Activate, 0);
    }
    return true;
  }
  // Page Up/Down and Home/End scroll the text the focus is in, or the screen's text.
  if (ScrollArea* area = areaOf(tree, cur ? cur->node : nullptr)) {
    float page = std::max(area->lineHeight(), area->h - area->lineHeight());
    if (k == "PageDown") area->scrollBy(page);
    if (k == "PageUp") area->scrollBy(-page);
    if (k == "Home") area->scrollTo(0);
    if (k == "End") area->scrollTo(area->contentHeight());
  }
  return true;
}

void Engine::drawFocusRing(Canvas& canvas) {
  if (!keyboard_ || scenes_.transitioning()) return;
  auto tree = semanticsOf(scenes_.current()->view());
  const SemanticNode* n = focusIn(focusStops(tree));
  if (!n) return;
  // A light ring inside a dark one shows on the photo, the dark session and the pale pages.
  auto frame = [&canvas](Box b, float t, Color c) {
    DrawStyle s;
    canvas.fillRect({b.x, b.y, b.w, t}, c, 0, s);
    canvas.fillRect({b.x, b.y + b.h - t, b.w, t}, c, 0, s);
    canvas.fillRect({b.x, b.y + t, t, b.h - 2 * t}, c, 0, s);
    canvas.fillRect({b.x + b.w - t, b.y + t, t, b.h - 2 * t}, c, 0, s);
  };
  Box b = n->box;
  frame({b.x - 3, b.y - 3, b.w + 6, b.h + 6}, 1, Color{0.08f, 0.06f, 0.04f, 0.9f});
  frame({b.x - 2, b.y - 2, b.w + 4, b.h + 4}, 2, Color{1.f, 0.84f, 0.35f, 1});
}

void Engine::settle() {
  animator_.apply(now());
  scenes_.flush(now());
  dirty_ = true;
}

void Engine::update() {
  Millis t = now();
  bool any = false;
  for (int fired = 0; fired < kMaxFiringsPerUpdate; ++fired) {
    {
      // What a timer removes goes before the next timer fires (a stepper's repeat with it).
      RemovalBlock block;
      if (!timers_.fireNext(t)) break;
    }
    any = true;
    // A switch asked for by a timer happens before the next timer, so that the leaving
    // screen's own timers are gone by then.
    scenes_.flush(t);
  }
  RemovalBlock block;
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
  if (scenes_.current()) drawFocusRing(canvas);
  dirty_ = false;
  frameDue_ = nextFrame();
}

bool Engine::needsRedraw() const { return dirty_ || (frameDue_ && now() >= *frameDue_); }

void Engine::quit() {
  RemovalBlock block;
  if (quitHandler_)
    quitHandler_();
  else
    scenes_.quit();
}

void Engine::suspend() {
  RemovalBlock block;
  if (Scene* s = scenes_.current()) s->suspending();
  settle();
}

void Engine::reset() {
  quitHandler_ = nullptr;
  frameDue_.reset();
  track_.reset();
  scenes_.reset();
  timers_ = TimerQueue();
  animator_ = Animator();
  keyHandler_ = nullptr;
  focus_ = nullptr;
  focusAlive_.reset();
  keyboard_ = false;
  announcements_.clear();
  dirty_ = true;
}

}  // namespace lv
