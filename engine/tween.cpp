/*
 * Keeps a list of running tweens and writes their linearly interpolated values straight into the
 * nodes' alpha or rotation. apply() also ends the tweens that are due, sample() just writes
 * values, and nextEnd() and nextVisibleChange() tell a caller which moment matters next. A tween
 * holds a plain node pointer beside a weak life token, which is tested before the pointer is used.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

namespace lv {

Animator::Id Animator::animate(Node& node, Property p, float from, float to, Millis now,
                               Millis duration, std::function<void()> done) {
  Id id = nextId_++;
  tweens_.push_back({id, &node, node.lifeToken(), p, from, to, now, duration, std::move(done)});
  (p == Property::Alpha ? node.alpha : node.rotation) = from;
  return id;
}

void Animator::cancel(Id id) {
  tweens_.erase(
      std::remove_if(tweens_.begin(), tweens_.end(), [id](const Tween& t) { return t.id == id; }),
      tweens_.end());
}

namespace {

float progress(Millis now, Millis start, Millis duration) {
  // A zero duration counts as finished, which also keeps the division below away from zero.
  if (duration <= 0) return 1.f;
  return std::clamp(static_cast<float>(now - start) / static_cast<float>(duration), 0.f, 1.f);
}

// The smallest change of the property that shows on screen.
float visibleStep(const Node& node, Animator::Property p) {
  if (p == Animator::Property::Alpha) return 1.f / 255.f;
  // Half a point at the drawn point farthest from the anchor, in degrees.
  Size s = node.size();
  float dx = std::max(node.anchorX, 1 - node.anchorX) * s.w;
  float dy = std::max(node.anchorY, 1 - node.anchorY) * s.h;
  // A radius of 100 points gives 0.5 / 100 radians, about 0.29 degrees. The floor of 1 keeps a
  // node without size from dividing by zero.
  float radius = std::max(node.turnRadius > 0 ? node.turnRadius : std::hypot(dx, dy), 1.f);
  return 0.5f / radius * 180.f / 3.14159265f;
}

}  // namespace

void Animator::sample(Millis now) const {
  for (const Tween& t : tweens_) {
    if (t.alive.expired()) continue;
    float v = t.from + (t.to - t.from) * progress(now, t.start, t.duration);
    (t.prop == Property::Alpha ? t.node->alpha : t.node->rotation) = v;
  }
}

std::optional<Millis> Animator::nextVisibleChange(Millis after) const {
  std::optional<Millis> best;
  for (const Tween& t : tweens_) {
    if (t.alive.expired()) continue;
    Millis end = t.start + t.duration;
    Millis due = end;
    float span = std::fabs(t.to - t.from);
    if (t.duration > 0 && span > 0 && after < end) {
      // The animation moves at a constant rate: the next step is a whole number of steps
      // from its start.
      float step = visibleStep(*t.node, t.prop);
      // Alpha 0 to 1 over 1000 ms takes about 3.92 ms a step: 4 ms after the start one step is
      // done, and the next is due at 7.84, rounded up to 8.
      double msPerStep = static_cast<double>(t.duration) * step / span;
      double done = static_cast<double>(std::max<Millis>(after - t.start, 0)) / msPerStep;
      auto next = t.start + static_cast<Millis>(std::ceil((std::floor(done) + 1) * msPerStep));
      // Later than `after`, so that a caller stepping from change to change moves forward, but not
      // beyond the end.
      due = std::min(std::max(next, after + 1), end);
    }
    if (!best || due < *best) best = due;
  }
  return best;
}

bool Animator::apply(Millis now) {
  std::vector<std::function<void()>> finished;
  int ended = 0;
  for (auto it = tweens_.begin(); it != tweens_.end();) {
    if (it->alive.expired()) {
      it = tweens_.erase(it);
      continue;
    }
    float f = progress(now, it->start, it->duration);
    float v = it->from + (it->to - it->from) * f;
    (it->prop == Property::Alpha ? it->node->alpha : it->node->rotation) = v;
    if (f >= 1.f) {
      ++ended;
      if (it->done) finished.push_back(std::move(it->done));
      it = tweens_.erase(it);
    } else {
      ++it;
    }
  }
  bool any = ended > 0;
  // Completions run after the loop, because one that starts or cancels an animation changes
  // tweens_ and could invalidate the iterator.
  for (auto& fn : finished) fn();
  return any;
}

std::optional<Millis> Animator::nextEnd() const {
  std::optional<Millis> best;
  for (const auto& t : tweens_)
    if (!t.alive.expired() && (!best || t.start + t.duration < *best)) best = t.start + t.duration;
  return best;
}

}  // namespace lv
