// Scenes and the scene manager: every scene is built afresh on entry, plays its transition on
// the engine clock, and is torn down after it has been left. Six moments, in a fixed order.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/timers.h"

namespace lv {

enum class TransitionKind { None, SlideLeft, SlideRight, CrossFade };

struct Transition {
  TransitionKind kind = TransitionKind::None;
  Millis duration = 0;
  static Transition none() { return {}; }
  static Transition slideLeft(Millis ms) { return {TransitionKind::SlideLeft, ms}; }
  static Transition slideRight(Millis ms) { return {TransitionKind::SlideRight, ms}; }
  static Transition crossFade(Millis ms) { return {TransitionKind::CrossFade, ms}; }
};

class Scene {
 public:
  virtual ~Scene() = default;
  // The scene's own view; everything it shows lives under it and goes with it.
  Group& view() { return *view_; }
  const Group& view() const { return *view_; }
  const std::string& name() const { return name_; }
  // When the scene's entry ended as planned, on the engine clock: a frame that comes late
  // under load calls didShow() late, but what runs from the entry (a session's gongs) keeps
  // this instant.
  Millis shownAt() const { return shownAt_; }

  virtual void create() {}
  virtual void willShow() {}
  virtual void didShow() {}
  virtual void willHide() {}
  virtual void didHide() {}
  virtual void destroy() {}
  // The process is asked to end while this scene is shown: called before its leaving moments.
  virtual void quitting() {}
  // The process may be ended without warning from now on (Engine::suspend).
  virtual void suspending() {}
  // The system's media Stop while this scene is shown: true when the scene ended what it
  // plays as its own way out; false lets it act as the back key.
  virtual bool mediaStop() { return false; }
  // The finest pixel density its drawing is worth (pixels per logical point on a device at
  // 1x); 0: the device's own. A screen nobody looks at closely may be drawn coarser, which
  // costs a phone less power.
  virtual float densityLimit() const { return 0; }

  // Timers of the scene's own, on the engine clock: those still pending are cancelled when
  // the scene is torn down, so none can fire into a screen that is gone.
  TimerQueue::Id after(Millis delay, std::function<void()> fn);
  TimerQueue::Id every(Millis interval, int count, TimerQueue::Callback fn);
  void cancelTimer(TimerQueue::Id id);
  bool timerPending(TimerQueue::Id id) const;
  // Wraps a callback handed to a platform (a sound's end, a fade's end) so that it does
  // nothing once the scene has been torn down.
  template <class F>
  auto guard(F fn) const {
    return [alive = std::weak_ptr<int>(alive_), fn = std::move(fn)](auto&&... args) {
      if (!alive.expired()) fn(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  friend class SceneManager;
  TimerQueue& timerQueue() const;
  void tearDown();
  std::string name_;
  std::unique_ptr<Group> view_ = std::make_unique<Group>();
  TimerQueue* timers_ = nullptr;
  const Clock* clock_ = nullptr;
  Millis shownAt_ = 0;
  std::vector<TimerQueue::Id> ownTimers_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class SceneManager {
 public:
  using Factory = std::function<std::unique_ptr<Scene>()>;
  // Called when a switch is carried out, before the new scene is built.
  using SwitchObserver = std::function<void(const std::string& name)>;

  // The timers and clock that scenes' own timers run on (the engine's).
  void attach(TimerQueue& timers, const Clock& clock) {
    timers_ = &timers;
    clock_ = &clock;
  }
  void registerScene(const std::string& name, Factory factory);
  bool has(const std::string& name) const { return factories_.count(name) != 0; }
  void onSwitch(SwitchObserver o) { observer_ = std::move(o); }

  // Requests a switch. It is carried out at the next flush (never inside a handler); a
  // request made while a transition plays waits for its end, and the last such request wins.
  // An unregistered name is a programming error (std::logic_error).
  void request(const std::string& name, Transition t);
  // Carries out a pending request if no transition is playing.
  void flush(Millis now);
  // Ends a transition that is due at now.
  void advance(Millis now);

  bool transitioning() const { return transition_.has_value(); }
  std::optional<Millis> transitionEnd() const;
  Scene* current() const { return current_.get(); }
  const std::string& currentName() const { return currentName_; }
  bool hasPending() const { return pending_.has_value(); }
  // How many switches have been carried out: tells one visit of a screen from the next.
  std::uint64_t switches() const { return switches_; }
  // Where the system asks for less motion, slides become cross-fades of the same length.
  void setReducedMotion(bool on) { reducedMotion_ = on; }
  bool reducedMotion() const { return reducedMotion_; }

  // Draws the leaving and the entering scene as the transition places them now.
  void draw(Canvas& canvas, Millis now, float width) const;
  // Where the transition puts a scene's view (used for screen coordinates of elements).
  void placeViews(Millis now, float width);
  // Drops every scene at once, without their moments (the process ended), and forgets the
  // registered scenes and the switch observer.
  void reset();
  // An orderly end: a transition playing is finished, then the current scene is told and
  // passes through its leaving moments; no scene is shown afterwards.
  void quit();

 private:
  void startSwitch(const std::string& name, Transition t, Millis now);
  void finishTransition(Millis shownAt);
  struct Pending {
    std::string name;
    Transition t;
  };
  struct Playing {
    Transition t;
    Millis start;
  };
  TimerQueue* timers_ = nullptr;
  const Clock* clock_ = nullptr;
  std::map<std::string, Factory> factories_;
  SwitchObserver observer_;
  std::unique_ptr<Scene> current_, leaving_;
  std::string currentName_;
  std::optional<Pending> pending_;
  std::optional<Playing> transition_;
  std::uint64_t switches_ = 0;
  bool reducedMotion_ = false;
};

}  // namespace lv
