#include "engine/tween.h"

#include <algorithm>

namespace lv {

Animator::Id Animator::animate(Node& node, Property p, float from, float to, Millis now,
                               Millis duration, std::function<void()> done) {
  Id id = nextId_++;
  tweens_.push_back({id, &node, node.lifeToken(), p, from, to, now, duration, std::move(done)});
  (p == Property::Alpha ? node.alpha : node.rotation) = from;
  return id;
}

void Animator::cancel(Id id) {
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                               [id](const Tween& t) { return t.id == id; }),
                tweens_.end());
}

void Animator::apply(Millis now) {
  std::vector<std::function<void()>> finished;
  for (auto it = tweens_.begin(); it != tweens_.end();) {
    if (it->alive.expired()) {
      it = tweens_.erase(it);
      continue;
    }
    float f = it->duration <= 0 ? 1.f
                                : std::clamp(static_cast<float>(now - it->start) /
                                                 static_cast<float>(it->duration),
                                             0.f, 1.f);
    float v = it->from + (it->to - it->from) * f;
    (it->prop == Property::Alpha ? it->node->alpha : it->node->rotation) = v;
    if (f >= 1.f) {
      if (it->done) finished.push_back(std::move(it->done));
      it = tweens_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& fn : finished) fn();
}

std::optional<Millis> Animator::nextEnd() const {
  std::optional<Millis> best;
  for (const auto& t : tweens_)
    if (!t.alive.expired() && (!best || t.start + t.duration < *best)) best = t.start + t.duration;
  return best;
}

}  // namespace lv
