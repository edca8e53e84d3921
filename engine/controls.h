// Ready-made controls: display nodes with handlers. One press state machine serves rect
// buttons, image buttons and switches; looks are drawn separately from behaviour.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/timers.h"

namespace lv {

// Press tracking shared by the controls: pressed while a touch that began inside stays inside.
class PressState {
 public:
  // Returns true when a touch lifted inside completes a press.
  bool handle(TouchPhase phase, bool inside);
  bool pressed() const { return pressed_; }
  bool tracking() const { return tracking_; }

 private:
  bool tracking_ = false, pressed_ = false;
};

struct ButtonLook {
  Color fill{1, 1, 1, 0.2f}, pressedFill{1, 1, 1, 1};
  Color label{1, 1, 1, 1}, pressedLabel{0, 0, 0, 1};
  float cornerRadius = 0;
  float labelSize = 18;
  bool bold = false;
  TextAlign align = TextAlign::Center;
  float labelInsetX = 10;    // from the left edge when left-aligned
  float labelOffsetY = 0;    // moves the label down from the vertical centre
  std::string trailingMark;  // drawn at the right end in the label's colour (a ">")
  float markSize = 0;        // the mark's size; 0: the label's
  float markInsetX = -1;     // the mark's gap to the right edge; below 0: labelInsetX
  // markInsetX reaches the mark's left edge instead, so that marks start in one column
  // whatever the font makes of their width.
  bool markInsetToStart = false;
};

// A push button: a rect (plain or rounded) with a label, or a pair of images. Acts on release
// inside.
class Button : public Node {
 public:
  // Rect button.
  Button(const TextMetrics& metrics, float w, float h, std::string label, ButtonLook look);
  // Image button from a normal and a pressed image.
  Button(std::string image, std::string pressedImage, Size size);

  std::function<void()> onRelease;

  const char* kind() const override { return "button"; }
  Size size() const override { return {w, h}; }
  bool handlesTouch() const override { return true; }
  void touch(TouchPhase phase, Point p) override;
  bool act(SemanticAction a, int value) override;

  float w, h;
  const std::string& label() const { return label_; }
  const std::string& image() const { return pressed() ? pressedImage_ : image_; }
  bool isImageButton() const { return !image_.empty(); }
  bool pressed() const { return press_.pressed(); }
  ButtonLook look;

 protected:
  void drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const override;

 private:
  const TextMetrics* metrics_ = nullptr;
  std::string label_, image_, pressedImage_;
  PressState press_;
};

class Switch;

// The radio switches that exclude one another: pressing one turns the others off. A handle
// kept by the screen; each switch holds the group's members too, so the two may go in any
// order.
class RadioGroup {
 public:
  RadioGroup() : members_(std::make_shared<std::vector<Switch*>>()) {}
  const std::vector<Switch*>& members() const { return *members_; }
  // The member that is on, or null.
  Switch* selected() const;

 private:
  friend class Switch;
  std::shared_ptr<std::vector<Switch*>> members_;
};

// Checkbox or radio switch. Acts on press; inside a scroll area it acts on release, so that
// a drag that starts on it scrolls instead of toggling it.
class Switch : public Node {
 public:
  enum class Style { Checkbox, Radio };
  Switch(Style style, bool on, float sizePts = 30) : style(style), on_(on), side_(sizePts) {}
  // A radio switch of a group.
  Switch(const RadioGroup& group, bool on, float sizePts = 30);
  ~Switch() override;
  // Called with the new state when the user changes it.
  std::function<void(bool on)> onPress;
  const char* kind() const override { return "switch"; }
  Size size() const override { return {side_, side_}; }
  bool handlesTouch() const override { return true; }
  void touch(TouchPhase phase, Point p) override;
  const Style style;
  bool on() const { return on_; }
  // Nothing when unchanged; turning a radio on turns the rest of its group off; then calls
  // back unless told not to.
  void setOn(bool on, bool notify = true);
  // Activate presses it as a touch would.
  bool act(SemanticAction a, int value) override;
  // The radio's group, in the order its members were made; null for a checkbox.
  const std::vector<Switch*>* groupMembers() const { return group_.get(); }

 protected:
  void drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const override;

 private:
  void press();
  bool on_;
  float side_;
  std::shared_ptr<std::vector<Switch*>> group_;
  PressState release_;  // inside a scroll area
};

// The gap before the k-th repeat of a held stepper (k from 1): 500, 500, 250, 250, 125, 125 ms
// and so on, halving after every second repeat down to a floor that keeps it countable.
Millis stepperRepeatGap(int k);

// A stepper drawn from a five-frame sheet stacked top to bottom: normal, plus unavailable,
// minus unavailable, minus pressed, plus pressed. Minus is the left half, plus the right.
// It acts at the touch and repeats while held.
class Stepper : public Node {
 public:
  // minimum > maximum is a programming error (std::logic_error).
  Stepper(TimerQueue& timers, const Clock& clock, std::string sheet, Size frame, int value,
          int minimum, int maximum, int step = 1);
  ~Stepper() override;

  std::function<void(int value)> onChange;

  const char* kind() const override { return "stepper"; }
  Size size() const override { return frame_; }
  bool handlesTouch() const override { return true; }
  void touch(TouchPhase phase, Point p) override;

  int value() const { return value_; }
  // Clamps, returns if unchanged, then calls back unless told not to.
  void setValue(int v, bool notify = true);
  // Increment and Decrement go one step, as a tap on plus or minus does.
  bool act(SemanticAction a, int value) override;
  int minimum() const { return min_; }
  int maximum() const { return max_; }
  const std::string& sheet() const { return sheet_; }
  // Frame shown now, 1 to 5.
  int frame() const;

 protected:
  void drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const override;

 private:
  bool stepOnce();
  void scheduleRepeat();
  void stopRepeat();
  TimerQueue& timers_;
  const Clock& clock_;
  std::string sheet_;
  Size frame_;
  int value_, min_, max_, step_;
  int held_ = 0;  // -1 minus, +1 plus, 0 none
  int repeats_ = 0;
  Millis heldSince_ = 0, nextDue_ = 0;
  TimerQueue::Id timer_ = 0;
};

// A horizontal slider reporting 0..100 at every change.
class Slider : public Node {
 public:
  Slider(float width, int value) : w(width), value_(clampValue(value)) {}
  std::function<void(int value)> onChange;

  const char* kind() const override { return "slider"; }
  Size size() const override { return {w, 30}; }
  bool handlesTouch() const override { return true; }
  void touch(TouchPhase phase, Point p) override;

  int value() const { return value_; }
  // Clamps, returns if unchanged, then calls back unless told not to.
  void setValue(int v, bool notify = true);
  // Increment and Decrement move by keyStep.
  bool act(SemanticAction a, int value) override;
  static constexpr int keyStep = 5;
  float w;
  Color track{1, 1, 1, 0.5f}, fill{1, 1, 1, 0.9f}, thumb{1, 1, 1, 1};

 protected:
  void drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const override;

 private:
  static int clampValue(int v) { return v < 0 ? 0 : (v > 100 ? 100 : v); }
  int value_;
};

// A vertical scroll area; horizontal scrolling is off. Children are placed in content
// coordinates from the area's top-left corner.
class ScrollArea : public Group {
 public:
  ScrollArea(float w, float h, float endMargin = 0) : w(w), h(h), endMargin(endMargin) {}
  float w, h, endMargin;

  const char* kind() const override { return "scroll"; }
  Size size() const override { return {w, h}; }
  bool handlesTouch() const override { return true; }
  Point contentOffset() const override { return {0, -scrollY_}; }
  std::optional<Box> clipBox() const override { return screenBox(); }

  float contentHeight() const;
  float scrollY() const { return scrollY_; }
  void scrollTo(float y);
  void scrollBy(float dy) { scrollTo(scrollY_ + dy); }
  // One line of the area's text (its first text node), the unit of wheel scrolling; a default
  // line for an area without text.
  float lineHeight() const;

 private:
  float scrollY_ = 0;
};

// Touch targets. A control's hit area is its drawn box (for a switch, with the words that name
// it beside it) grown to at least kMinTarget points each way around its centre, cut half-way
// to any neighbour it would reach: a finger that lands just beside a small control still meets
// it, never a neighbour's. The drawn look stays.
inline constexpr float kMinTarget = 44;

struct HitArea {
  Node* node;
  Box drawn;  // the control's own box, in screen coordinates
  Box area;
  Box base;  // what the area grew from: the drawn box, or a switch's with its words
};

// The hit areas of the visible controls (buttons, switches, steppers, sliders) under a root.
std::vector<HitArea> hitAreas(Group& root);

// The point moved into a box by the shortest way: a touch on a control's hit area reaches the
// control as a touch on the nearest point it draws.
Point clampInto(Point p, const Box& b);

}  // namespace lv
