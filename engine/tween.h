// Animations of a node's alpha or rotation, linear in engine time.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/node.h"

namespace lv {

class Animator {
 public:
  enum class Property { Alpha, Rotation };
  using Id = int;

  // Moves the property from `from` to `to` over duration ms, starting now.
  Id animate(Node& node, Property p, float from, float to, Millis now, Millis duration,
             std::function<void()> done = {});
  Id fadeIn(Node& node, Millis now, Millis duration) {
    return animate(node, Property::Alpha, 0, 1, now, duration);
  }
  // Constant-speed turn from one angle to another.
  Id rotate(Node& node, float fromDeg, float toDeg, Millis now, Millis duration) {
    return animate(node, Property::Rotation, fromDeg, toDeg, now, duration);
  }
  void cancel(Id id);
  // Sets every animated property to its value at now, finishing those that are due and
  // then calling their completions; true when any finished.
  bool apply(Millis now);
  // Sets every animated property to its value at now, and nothing more: no animation ends
  // and no completion runs (for drawing and inspecting).
  void sample(Millis now) const;
  bool active() const { return !tweens_.empty(); }
  // The earliest moment an animation ends (its completion is an event).
  std::optional<Millis> nextEnd() const;
  // The earliest moment after `after` at which some animated output changes visibly: by
  // 1/255 of alpha, or by half a point of movement at the edge of a turning node's box.
  std::optional<Millis> nextVisibleChange(Millis after) const;

 private:
  struct Tween {
    Id id;
    Node* node;
    std::weak_ptr<int> alive;
    Property prop;
    float from, to;
    Millis start, duration;
    std::function<void()> done;
  };
  std::vector<Tween> tweens_;
  Id nextId_ = 1;
};

}  // namespace lv
