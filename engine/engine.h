// The app engine: one clock, timers, animations, scenes and input routing, all on one thread.
// Platforms feed it input and time; it never reads a real clock itself.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/controls.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/semantics.h"
#include "engine/services.h"
#include "engine/timers.h"
#include "engine/tween.h"

namespace lv {

// Stop: the system's media Stop (a phone's lock screen, a keyboard's stop key).
enum class Key { Back, Stop, Other };

struct KeyEvent {
  Key key = Key::Other;
  bool pressed = true;  // false: release
  std::string name;     // platform name of the key, for keys other than Back
  bool shift = false;   // Shift held (Shift+Tab goes back)
};

constexpr float kScreenWidth = 320;
constexpr float kScreenHeight = 480;

class Engine {
 public:
  explicit Engine(Services& services);

  Services& services() { return services_; }
  Millis now() const { return services_.clock.now(); }
  TimerQueue& timers() { return timers_; }
  Animator& animator() { return animator_; }
  SceneManager& scenes() { return scenes_; }

  // Convenience timers on the engine clock.
  TimerQueue::Id after(Millis delay, std::function<void()> fn) {
    return timers_.after(now(), delay, std::move(fn));
  }
  TimerQueue::Id every(Millis interval, int count, TimerQueue::Callback fn) {
    return timers_.every(now(), interval, count, std::move(fn));
  }
  void cancel(TimerQueue::Id id) { timers_.cancel(id); }

  // Each event (touch, cancelTouch, wheel, dispatch, key, perform, quit, and each timer and
  // the rest of update) runs inside a RemovalBlock: a node its handlers remove is destroyed
  // when the handling has ended and the engine has settled.
  //
  // Input. Touches go to the topmost control at the point; a drag that starts inside a
  // scroll area scrolls it and cancels the control's press.
  void touch(TouchPhase phase, Point p);
  // Ends the touch in progress without acting (the window lost focus or was hidden); the
  // control it holds is cancelled.
  void cancelTouch();
  // A mouse wheel or a two-finger swipe at a point: scrolls the scroll area under it by a
  // number of its text lines (positive down, fractions for touchpads), clamped like a drag.
  void wheel(Point p, float lines);
  // Runs a platform callback (a sound's end) as one event: pending switches follow it.
  void dispatch(const std::function<void()>& fn) {
    RemovalBlock block;
    fn();
    settle();
  }
  // Returns whether the app handled the key. Tab and Shift+Tab move the keyboard focus
  // through the screen's controls, Return and Space activate, the arrows move sliders,
  // steppers and radio groups, Page Up/Down and Home/End scroll; the rest goes to the app.
  bool key(const KeyEvent& e);
  void setKeyHandler(std::function<bool(const KeyEvent&)> h) { keyHandler_ = std::move(h); }
  // What an orderly end runs (the app's own leaving and saving); without one, the current
  // scene's leaving moments. The platform calls quit() when the user or the system asks the
  // process to end.
  void setQuitHandler(std::function<void()> h) { quitHandler_ = std::move(h); }
  void quit();
  // The process may be ended without warning from now on (its page hidden or being left, the
  // app sent to the background): the current scene keeps what must outlive it.
  void suspend();

  // Runs everything that is due at the current clock time: timers in deadline order, then
  // transition ends and animations; pending scene switches are carried out afterwards.
  void update();
  // The earliest moment something is due (timer, transition end, animation end).
  std::optional<Millis> nextDeadline() const;
  // Whether frames are needed continuously (something is moving).
  bool animating() const { return animator_.active() || scenes_.transitioning(); }
  // The next moment the drawn output visibly changes by itself (now while a transition
  // plays), or nothing when nothing moves. A loop that draws only then draws no frame that
  // would look like the one before.
  std::optional<Millis> nextFrame() const;

  // Something visible may have changed since the last draw: an event, or an animation that
  // has moved visibly since.
  bool needsRedraw() const;
  void markDirty() { dirty_ = true; }
  void draw(Canvas& canvas);

  // The current screen's semantics tree (empty before the first screen).
  std::vector<SemanticNode> semantics();
  // Carries out an action on the node of that serial in the current screen, as a screen
  // reader would; false when there is none or it has no such action (or a transition plays).
  bool perform(std::uint64_t id, SemanticAction action, int value = 0);
  // The keyboard focus: the current screen's first control until it is moved in this visit.
  const Node* focused();
  // Moves the focus to the node of that serial (the page's own focus moved there).
  void focus(std::uint64_t id);
  // Whether the focus ring shows: from the first focus key until the next touch.
  bool focusVisible() const { return keyboard_; }
  // Texts for a screen reader to say now, politely (a session's start, a gong, its end).
  void announce(std::string text) { announcements_.push_back(std::move(text)); }
  std::vector<std::string> takeAnnouncements() { return std::exchange(announcements_, {}); }
  // The language of the screens' texts (BCP 47: "de", "en", "es").
  void setLanguage(std::string tag) { language_ = std::move(tag); }
  const std::string& language() const { return language_; }

  // The topmost visible node that takes touches at a point of the current scene, or null.
  Node* hitTest(Point p) const;
  // Drops all scenes, timers and animations (the process ended), and everything the app gave
  // the engine: its screens, switch observer and key and quit handlers.
  void reset();

 private:
  void settle();
  bool focusKey(const KeyEvent& e);
  const SemanticNode* focusIn(const std::vector<const SemanticNode*>& stops) const;
  void setFocus(const SemanticNode& n);
  void drawFocusRing(Canvas& canvas);
  Services& services_;
  TimerQueue timers_;
  Animator animator_;
  SceneManager scenes_;
  std::function<bool(const KeyEvent&)> keyHandler_;
  std::function<void()> quitHandler_;
  bool dirty_ = true;
  std::optional<Millis> frameDue_;

  struct TouchTrack {
    std::weak_ptr<int> targetAlive;
    Node* target = nullptr;
    std::weak_ptr<int> scrollAlive;
    ScrollArea* scroll = nullptr;
    Point start, last;
    float startScroll = 0;
    bool dragging = false;
  };
  std::optional<TouchTrack> track_;

  const Node* focus_ = nullptr;
  std::weak_ptr<int> focusAlive_;
  std::uint64_t focusVisit_ = 0;
  bool keyboard_ = false;
  std::vector<std::string> announcements_;
  std::string language_;
};

}  // namespace lv
