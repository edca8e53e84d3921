#include "engine/controls.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace lv {

namespace {
bool insideScrollArea(const Node& n) {
  for (const Group* g = n.parent(); g; g = g->parent())
    if (dynamic_cast<const ScrollArea*>(g)) return true;
  return false;
}
}  // namespace

bool PressState::handle(TouchPhase phase, bool inside) {
  switch (phase) {
    case TouchPhase::Down:
      tracking_ = true;
      pressed_ = inside;
      return false;
    case TouchPhase::Move:
      if (tracking_) pressed_ = inside;
      return false;
    case TouchPhase::Up: {
      // Sliding out clears pressed_ but keeps tracking_, so sliding back in and lifting still
      // fires. After a Cancel, tracking_ is false and a late Up does nothing.
      bool fire = tracking_ && inside;
      tracking_ = pressed_ = false;
      return fire;
    }
    case TouchPhase::Cancel:
      tracking_ = pressed_ = false;
      return false;
  }
  return false;
}

Button::Button(const TextMetrics& metrics, float w, float h, std::string label, ButtonLook look)
    : w(w), h(h), look(look), metrics_(&metrics), label_(std::move(label)) {}

Button::Button(std::string image, std::string pressedImage, Size size)
    : w(size.w), h(size.h), image_(std::move(image)), pressedImage_(std::move(pressedImage)) {}

void Button::touch(TouchPhase phase, Point p) {
  // The press state is cleared before the handler runs, so pressed() is already false inside
  // onRelease.
  if (press_.handle(phase, screenBox().contains(p)) && onRelease) onRelease();
}

bool Button::act(SemanticAction a, int) {
  if (a != SemanticAction::Activate || !onRelease) return false;
  onRelease();
  return true;
}

void Button::drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const {
  if (isImageButton()) {
    c.drawImage(image(), b, std::nullopt, s);
    return;
  }
  c.fillRect(b, pressed() ? look.pressedFill : look.fill, look.cornerRadius, s);
  if (label_.empty() || !metrics_) return;
  // A label set flush left needs no measuring: its glyphs at this size are never loaded.
  float lw = look.align == TextAlign::Left ? 0 : metrics_->width(label_, look.labelSize, look.bold);
  float lh = metrics_->lineHeight(look.labelSize, look.bold);
  float lx = look.align == TextAlign::Left    ? b.x + look.labelInsetX
             : look.align == TextAlign::Right ? b.x + b.w - look.labelInsetX - lw
                                              : b.x + (b.w - lw) / 2;
  float ly = b.y + (b.h - lh) / 2 + look.labelOffsetY;
  Color labelColor = pressed() ? look.pressedLabel : look.label;
  c.drawText(label_, {lx, ly}, look.labelSize, look.bold, labelColor, s);
  if (!look.trailingMark.empty()) {
    float ms = look.markSize > 0 ? look.markSize : look.labelSize;
    float inset = look.markInsetX >= 0 ? look.markInsetX : look.labelInsetX;
    float mw = look.markInsetToStart ? 0 : metrics_->width(look.trailingMark, ms, look.bold);
    float my = b.y + (b.h - metrics_->lineHeight(ms, look.bold)) / 2 + look.labelOffsetY;
    float mx = b.x + b.w - inset - mw;
    c.drawText(look.trailingMark, {mx, my}, ms, look.bold, labelColor, s);
  }
}

Switch* RadioGroup::selected() const {
  for (Switch* s : *members_)
    if (s->on()) return s;
  return nullptr;
}

Switch::Switch(const RadioGroup& group, bool on, float sizePts)
    : style(Style::Radio), on_(false), side_(sizePts), group_(group.members_) {
  group_->push_back(this);
  // on_ begins false so that setOn(true) passes its unchanged test and turns the other members
  // off; building a switch is no user choice, hence no callback.
  setOn(on, false);
}

Switch::~Switch() {
  // The list holds raw pointers and can outlive this switch, so a pointer left behind would be
  // followed by the next setOn() in the group.
  if (group_) std::erase(*group_, this);
}

void Switch::setOn(bool on, bool notify) {
  if (on == on_) return;
  on_ = on;
  // The others are changed directly, not through setOn(), so only the switch that was turned on
  // reports. Turning a radio off leaves the group with none selected.
  if (on_ && group_)
    for (Switch* other : *group_)
      if (other != this) other->on_ = false;
  if (notify && onPress) onPress(on_);
}

void Switch::press() {
  // A radio that is on stays on; pressing it again still reports the choice.
  if (style == Style::Radio && on_) {
    if (onPress) onPress(true);
    return;
  }
  setOn(!on_);
}

void Switch::touch(TouchPhase phase, Point p) {
  if (!insideScrollArea(*this)) {
    if (phase == TouchPhase::Down) press();
    return;
  }
  // Once a drag starts scrolling, the engine sends Cancel, which resets release_ and keeps the
  // lift from toggling.
  if (release_.handle(phase, screenBox().contains(p))) press();
}

bool Switch::act(SemanticAction a, int) {
  if (a != SemanticAction::Activate) return false;
  press();
  return true;
}

void Switch::drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const {
  // The face a touch more opaque than the pale paper needs, as the rim lies under it.
  Color frame{1, 1, 1, 0.9f}, mark{0.38f, 0.31f, 0.14f, 1};
  // A brown rim shows the switch on the pale paper (3:1), on or off.
  Color rim{mark.r, mark.g, mark.b, 0.8f};
  const float rimWidth = 1.5f;
  float r = style == Style::Radio ? b.w / 2 : 4;
  c.fillRect(b, rim, r, s);
  c.fillRect({b.x + rimWidth, b.y + rimWidth, b.w - 2 * rimWidth, b.h - 2 * rimWidth}, frame,
             std::max(0.f, r - rimWidth), s);
  if (on_) {
    float inset = b.w * 0.25f;
    c.fillRect({b.x + inset, b.y + inset, b.w - 2 * inset, b.h - 2 * inset}, mark,
               style == Style::Radio ? (b.w - 2 * inset) / 2 : 2, s);
  }
}

Millis stepperRepeatGap(int k) {
  // Halving stops at 31 ms (about thirty steps a second) so a long hold stays controllable.
  int halvings = std::min((k - 1) / 2, 4);
  // The shift drops fractions: 500 >> 3 is 62, and 500 >> 4 is 31, reached from k = 9 on.
  return Millis{500} >> halvings;
}

namespace {

// The value clamped to a stepper's range; an empty range is a programming error, as clamping to
// it would be undefined.
int inStepperRange(int value, int minimum, int maximum) {
  if (minimum > maximum)
    throw std::logic_error("stepper range " + std::to_string(minimum) + ".." +
                           std::to_string(maximum) + " is empty");
  return std::clamp(value, minimum, maximum);
}

}  // namespace

// The range check uses the parameters, because value_ is declared before min_ and max_ and so is
// initialized first.
Stepper::Stepper(TimerQueue& timers, const Clock& clock, std::string sheet, Size frame, int value,
                 int minimum, int maximum, int step)
    : timers_(timers),
      clock_(clock),
      sheet_(std::move(sheet)),
      frame_(frame),
      value_(inStepperRange(value, minimum, maximum)),
      min_(minimum),
      max_(maximum),
      step_(step) {}

// A pending repeat captures this, so it must not outlive the stepper.
Stepper::~Stepper() { stopRepeat(); }

int Stepper::frame() const {
  // A held half shows as pressed only while it can still move; at its limit the unavailable frame
  // wins.
  if (held_ < 0 && value_ > min_) return 4;
  if (held_ > 0 && value_ < max_) return 5;
  if (value_ >= max_) return 2;
  if (value_ <= min_) return 3;
  return 1;
}

void Stepper::setValue(int v, bool notify) {
  v = std::clamp(v, min_, max_);
  if (v == value_) return;
  value_ = v;
  if (notify && onChange) onChange(value_);
}

namespace {

// What a screen reader's swipe or an arrow key does to a control with a value and a step.
template <class Control>
bool actOnValue(Control& control, int current, int step, SemanticAction a, int value) {
  // True means the action applies to the control, even if clamping left the value where it was.
  switch (a) {
    case SemanticAction::Increment:
      control.setValue(current + step);
      return true;
    case SemanticAction::Decrement:
      control.setValue(current - step);
      return true;
    case SemanticAction::SetValue:
      control.setValue(value);
      return true;
    case SemanticAction::Activate:
      return false;
  }
  return false;
}

}  // namespace

bool Stepper::act(SemanticAction a, int value) {
  return actOnValue(*this, value_, step_, a, value);
}

bool Stepper::stepOnce() {
  int before = value_;
  setValue(value_ + held_ * step_);
  // False at a limit is what ends the repeat. With a maximum of 10 and a step of 3, 9 goes to 10
  // and returns true; the next step returns false.
  return value_ != before;
}

void Stepper::scheduleRepeat() {
  ++repeats_;
  // Due times add up from the touch, not from when a timer ran, so delays don't accumulate: a
  // repeat due at 500 ms but run at 520 sets the next for 1000, only 480 away.
  nextDue_ += stepperRepeatGap(repeats_);
  timer_ = timers_.after(clock_.now(), nextDue_ - clock_.now(), [this] {
    // This timer has already fired, so its id is forgotten before onChange can run.
    timer_ = 0;
    if (held_ != 0 && stepOnce()) scheduleRepeat();
  });
}

void Stepper::stopRepeat() {
  if (timer_) timers_.cancel(timer_);
  timer_ = 0;
}

void Stepper::touch(TouchPhase phase, Point p) {
  if (phase == TouchPhase::Down) {
    Box b = screenBox();
    held_ = p.x < b.x + b.w / 2 ? -1 : 1;
    repeats_ = 0;
    heldSince_ = nextDue_ = clock_.now();
    // A second Down without an Up would otherwise leave the old repeat running beside the new one.
    stopRepeat();
    if (stepOnce()) scheduleRepeat();
  } else if (phase == TouchPhase::Up || phase == TouchPhase::Cancel) {
    held_ = 0;
    stopRepeat();
  }
}

void Stepper::drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const {
  // Frames count from 1: with frames 40 high, frame 3 starts at 80.
  float fy = frame_.h * static_cast<float>(frame() - 1);
  c.drawImage(sheet_, b, Box{0, fy, frame_.w, frame_.h}, s);
}

void Slider::setValue(int v, bool notify) {
  v = clampValue(v);
  if (v == value_) return;
  value_ = v;
  if (notify && onChange) onChange(value_);
}

bool Slider::act(SemanticAction a, int value) {
  return actOnValue(*this, value_, keyStep, a, value);
}

void Slider::touch(TouchPhase phase, Point p) {
  if (phase != TouchPhase::Down && phase != TouchPhase::Move) return;
  Box b = screenBox();
  float f = b.w > 0 ? (p.x - b.x) / b.w : 0;
  // A finger beyond the track gives a value outside the range, which setValue() clamps: on a width
  // of 200, 50 gives 25 and 230 gives 115, stored as 100.
  setValue(static_cast<int>(std::lround(f * 100)));
}

void Slider::drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const {
  float cy = b.y + b.h / 2;
  c.fillRect({b.x, cy - 2, b.w, 4}, track, 2, s);
  float tx = b.x + b.w * static_cast<float>(value_) / 100.f;
  c.fillRect({b.x, cy - 2, tx - b.x, 4}, fill, 2, s);
  // The thumb is centred on the value, so at 0 and 100 it reaches 10 past the track's end.
  c.fillRect({tx - 10, cy - 10, 20, 20}, thumb, 10, s);
}

float ScrollArea::contentHeight() const {
  float bottom = 0;
  for (const auto& c : children()) {
    Point tl = c->topLeft();
    // The lowest edge counts, whatever the order of the children; hidden ones count too.
    bottom = std::max(bottom, tl.y + c->size().h);
  }
  return bottom + endMargin;
}

float ScrollArea::lineHeight() const {
  constexpr float kDefaultLine = 20;
  float line = 0;
  forEachNode(*this, [&line](const Node& n) {
    if (auto t = dynamic_cast<const TextNode*>(&n); t && line <= 0) line = t->lineHeight();
  });
  return line > 0 ? line : kDefaultLine;
}

void ScrollArea::scrollTo(float y) {
  // Content shorter than the area would give a negative upper bound, which std::clamp must not
  // get. Content of 1000 in an area of 400 scrolls to 600 at most.
  float maxY = std::max(0.f, contentHeight() - h);
  scrollY_ = std::clamp(y, 0.f, maxY);
}

namespace {

bool isTarget(const Node& n) {
  return dynamic_cast<const Button*>(&n) || dynamic_cast<const Switch*>(&n) ||
         dynamic_cast<const Stepper*>(&n) || dynamic_cast<const Slider*>(&n);
}

// Whether some of the box shows through every clip above the node.
bool showsThroughClips(const Node& n, const Box& b) {
  for (const Group* g = n.parent(); g; g = g->parent())
    if (auto clip = g->clipBox(); clip && !clip->intersects(b)) return false;
  return true;
}

Box unite(const Box& a, const Box& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

void collectTargets(Node& n, std::vector<HitArea>& out, std::vector<const TextNode*>& texts) {
  if (!n.visible) return;
  if (isTarget(n)) {
    Box b = n.screenBox();
    if (b.w > 0 && b.h > 0 && showsThroughClips(n, b)) out.push_back({&n, b, b, b});
  } else if (auto t = dynamic_cast<const TextNode*>(&n)) {
    texts.push_back(t);
  }
  if (auto g = dynamic_cast<Group*>(&n))
    for (const auto& c : g->children()) collectTargets(*c, out, texts);
}

// A switch's words: the nearest text to its right on its line, as a screen reader names it
// (semantics.cpp); a tap on them is a tap on the switch, as on a form's label.
std::optional<Box> wordsOf(const HitArea& sw, const std::vector<const TextNode*>& texts) {
  std::optional<Box> best;
  const Box& b = sw.drawn;
  for (const TextNode* t : texts) {
    if (t->parent() != sw.node->parent() || t->text().find_first_not_of(" \n") == std::string::npos)
      continue;
    Box tb = t->screenBox();
    bool sameLine = tb.y < b.y + b.h && tb.y + tb.h > b.y;
    bool right = tb.x >= b.x + b.w - 1 && tb.x - (b.x + b.w) < 80;
    if (sameLine && right && (!best || tb.x < best->x)) best = tb;
  }
  return best;
}

// Cuts two grown areas apart half-way between their drawn boxes, across the wider gap.
void separate(HitArea& a, HitArea& b) {
  if (!a.area.intersects(b.area)) return;
  const Box &A = a.base, &B = b.base;
  const float gapX = std::max(B.x - (A.x + A.w), A.x - (B.x + B.w));
  const float gapY = std::max(B.y - (A.y + A.h), A.y - (B.y + B.h));
  if (gapX < 0 && gapY < 0) return;  // drawn over each other: nothing to share
  // Ends the first area and begins the second at one line, along one axis: half-way between
  // the two, moved into their overlap, so that neither gives up more than the other needs.
  auto cut = [](Box& before, Box& after, float mid, bool horizontal) {
    float& beforeStart = horizontal ? before.x : before.y;
    float& beforeSize = horizontal ? before.w : before.h;
    float& afterStart = horizontal ? after.x : after.y;
    float& afterSize = horizontal ? after.w : after.h;
    const float line = std::clamp(mid, afterStart, beforeStart + beforeSize);
    beforeSize = line - beforeStart;
    afterSize = afterStart + afterSize - line;
    afterStart = line;
  };
  if (gapX >= gapY) {
    if (B.x >= A.x + A.w)
      cut(a.area, b.area, (A.x + A.w + B.x) / 2, true);
    else
      cut(b.area, a.area, (B.x + B.w + A.x) / 2, true);
  } else {
    if (B.y >= A.y + A.h)
      cut(a.area, b.area, (A.y + A.h + B.y) / 2, false);
    else
      cut(b.area, a.area, (B.y + B.h + A.y) / 2, false);
  }
}

}  // namespace

std::vector<HitArea> hitAreas(Group& root) {
  std::vector<HitArea> out;
  std::vector<const TextNode*> texts;
  collectTargets(root, out, texts);
  for (HitArea& h : out) {
    if (dynamic_cast<const Switch*>(h.node))
      if (auto words = wordsOf(h, texts)) h.base = unite(h.base, *words);
    Box& a = h.area = h.base;
    if (a.w < kMinTarget) a = {a.x - (kMinTarget - a.w) / 2, a.y, kMinTarget, a.h};
    if (a.h < kMinTarget) a = {a.x, a.y - (kMinTarget - a.h) / 2, a.w, kMinTarget};
    // At the screen's edge it grows inwards instead.
    if (a.x < 0 && h.base.x >= 0) a.x = 0;
    if (a.y < 0 && h.base.y >= 0) a.y = 0;
    if (a.x + a.w > kScreenWidth && h.base.x + h.base.w <= kScreenWidth) a.x = kScreenWidth - a.w;
    if (a.y + a.h > kScreenHeight && h.base.y + h.base.h <= kScreenHeight)
      a.y = kScreenHeight - a.h;
  }
  for (std::size_t i = 0; i < out.size(); ++i)
    for (std::size_t j = i + 1; j < out.size(); ++j) separate(out[i], out[j]);
  // No farther than the screen and what shows of a scroll area: a touch there reaches nothing.
  for (HitArea& h : out) {
    Box& a = h.area;
    auto keepInside = [&a](const Box& c) {
      const float x0 = std::max(a.x, c.x), y0 = std::max(a.y, c.y);
      const float x1 = std::min(a.x + a.w, c.x + c.w), y1 = std::min(a.y + a.h, c.y + c.h);
      a = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    };
    keepInside({0, 0, kScreenWidth, kScreenHeight});
    for (const Group* g = h.node->parent(); g; g = g->parent())
      if (auto clip = g->clipBox()) keepInside(*clip);
  }
  return out;
}

Point clampInto(Point p, const Box& b) {
  // Half a point inside, so that the box's own contains() holds at its far edges.
  return {std::clamp(p.x, b.x, b.x + std::max(0.f, b.w - 0.5f)),
          std::clamp(p.y, b.y, b.y + std::max(0.f, b.h - 0.5f))};
}

}  // namespace lv
