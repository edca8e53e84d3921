/*
 * Shows one screen and keeps the one being left alive until the move between them ends. A request
 * is only stored; flush builds the new scene, tells both, and either finishes at once or leaves
 * the move playing. While it plays, draw places both views by the time given, until advance finds
 * the end reached. Finishing destroys the left scene and cancels its listed timers. Attach must
 * come before a scene is built that uses timers.
 */
#include "engine/scene.h"

#include <algorithm>
#include <stdexcept>

namespace lv {

TimerQueue& Scene::timerQueue() const {
  if (!timers_ || !clock_) throw std::logic_error("scene \"" + name_ + "\" has no timers yet");
  return *timers_;
}

TimerQueue::Id Scene::after(Millis delay, std::function<void()> fn) {
  TimerQueue::Id id = timerQueue().after(clock_->now(), delay, std::move(fn));
  ownTimers_.push_back(id);
  return id;
}

TimerQueue::Id Scene::every(Millis interval, int count, TimerQueue::Callback fn) {
  TimerQueue::Id id = timerQueue().every(clock_->now(), interval, count, std::move(fn));
  ownTimers_.push_back(id);
  return id;
}

void Scene::cancelTimer(TimerQueue::Id id) {
  if (timers_) timers_->cancel(id);
  std::erase(ownTimers_, id);
}

bool Scene::timerPending(TimerQueue::Id id) const { return timers_ && timers_->pending(id); }

void Scene::tearDown() {
  if (timers_)
    for (TimerQueue::Id id : ownTimers_) timers_->cancel(id);
  ownTimers_.clear();
  // The wrappers made by guard hold only a weak reference to this token, so dropping it silences
  // them.
  alive_.reset();
}

namespace {

// Tells every node of a leaving scene, so that what lies over the screen (a web view) goes
// at the very start of the move.
void announceLeaving(Node& n) {
  n.sceneLeaving();
  if (auto* g = dynamic_cast<Group*>(&n))
    for (const auto& c : g->children()) announceLeaving(*c);
}

}  // namespace

void SceneManager::registerScene(const std::string& name, Factory factory) {
  factories_[name] = std::move(factory);
}

void SceneManager::request(const std::string& name, Transition t) {
  if (!has(name)) throw std::logic_error("no screen named \"" + name + "\"");
  pending_ = Pending{name, t};
}

void SceneManager::flush(Millis now) {
  // Loops because a switch that plays no move finishes inside startSwitch, and the scenes' moments
  // may have made a new request. The slot is emptied first, so that such a request is not wiped
  // out.
  while (pending_ && !transition_) {
    Pending p = std::move(*pending_);
    pending_.reset();
    startSwitch(p.name, p.t, now);
  }
}

void SceneManager::startSwitch(const std::string& name, Transition t, Millis now) {
  auto f = factories_.find(name);
  if (f == factories_.end()) throw std::logic_error("no screen named \"" + name + "\"");
  if (current_) announceLeaving(current_->view());
  ++switches_;
  if (reducedMotion_ &&
      (t.kind == TransitionKind::SlideLeft || t.kind == TransitionKind::SlideRight))
    t.kind = TransitionKind::CrossFade;
  currentName_ = name;
  if (observer_) observer_(name);
  std::unique_ptr<Scene> next = f->second();
  // Set before create, which may already start timers; in the scene's constructor timerQueue would
  // still throw.
  next->name_ = name;
  next->timers_ = timers_;
  next->clock_ = clock_;
  next->create();
  leaving_ = std::move(current_);
  current_ = std::move(next);
  if (leaving_) leaving_->willHide();
  current_->willShow();
  // The first scene replaces nothing and is shown at once. Turning away durations of zero or less
  // also keeps placeViews from dividing by zero.
  if (t.kind == TransitionKind::None || t.duration <= 0 || !leaving_) {
    finishTransition(now);
  } else {
    transition_ = Playing{t, now};
    placeViews(now, 320);
  }
}

void SceneManager::finishTransition(Millis shownAt) {
  transition_.reset();
  current_->shownAt_ = shownAt;
  current_->view().x = 0;
  current_->view().alpha = 1;
  if (leaving_) leaving_->didHide();
  current_->didShow();
  if (leaving_) {
    leaving_->destroy();
    leaving_->tearDown();
    leaving_.reset();
  }
}

std::optional<Millis> SceneManager::transitionEnd() const {
  if (!transition_) return std::nullopt;
  return transition_->start + transition_->t.duration;
}

void SceneManager::advance(Millis now) {
  // Passes the planned end, not now: a move of 300 ms begun at 1000 and noticed at 1350 gives a
  // shownAt of 1300.
  if (transition_ && now >= *transitionEnd()) finishTransition(*transitionEnd());
}

void SceneManager::placeViews(Millis now, float width) {
  if (!transition_ || !current_) return;
  float f = std::clamp(
      static_cast<float>(now - transition_->start) / static_cast<float>(transition_->t.duration),
      0.f, 1.f);
  Group& in = current_->view();
  Group* out = leaving_ ? &leaving_->view() : nullptr;
  switch (transition_->t.kind) {
    case TransitionKind::SlideLeft:
      // Halfway across a width of 320, f is 0.5: the entering view stands at 160 and the leaving
      // one at -160, edge to edge.
      in.x = width * (1 - f);
      if (out) out->x = -width * f;
      break;
    case TransitionKind::SlideRight:
      in.x = -width * (1 - f);
      if (out) out->x = width * f;
      break;
    case TransitionKind::CrossFade:
      in.alpha = f;
      if (out) out->alpha = 1 - f;
      break;
    case TransitionKind::None:
      break;
  }
}

void SceneManager::draw(Canvas& canvas, Millis now, float width) const {
  const_cast<SceneManager*>(this)->placeViews(now, width);
  if (leaving_) leaving_->view().draw(canvas, {0, 0}, 1);
  if (current_) current_->view().draw(canvas, {0, 0}, 1);
}

void SceneManager::quit() {
  pending_.reset();
  if (transition_)
    finishTransition(std::min(*transitionEnd(), clock_ ? clock_->now() : *transitionEnd()));
  if (!current_) return;
  current_->quitting();
  current_->willHide();
  current_->didHide();
  current_->destroy();
  current_->tearDown();
  current_.reset();
  currentName_.clear();
}

void SceneManager::reset() {
  transition_.reset();
  pending_.reset();
  if (leaving_) leaving_->tearDown();
  if (current_) current_->tearDown();
  leaving_.reset();
  current_.reset();
  currentName_.clear();
  // The factories and the observer belong to the app that registered them, which is going:
  // an engine used again must not call into it.
  factories_.clear();
  observer_ = nullptr;
}

}  // namespace lv
