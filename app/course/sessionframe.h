// What the meditation session and the spoken introduction share: a dimmed backdrop, the
// closed-eyes picture, the brightness slider and the cancel button, each element dimmed by
// the brightness plus its own offset.
#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "app/frame/screen.h"

namespace lv::app {

// Offsets from the brightness, by kind of element.
namespace dim {
inline constexpr float backdrop = -0.1f;  // background and title
inline constexpr float picture = -0.2f;   // the closed-eyes picture
inline constexpr float controls = 0.2f;   // rings, slider and cancel button
}  // namespace dim

// The brightness when nothing has set it yet.
inline constexpr double kDefaultGamma = 0.7;

// The elements a brightness dims; each shows at gamma plus its offset, clamped when drawn.
class Dimmer {
 public:
  explicit Dimmer(double gamma) : gamma_(gamma) {}
  template <class N>
  N& add(N& node, float offset) {
    node.alpha = alphaFor(offset);
    nodes_.emplace_back(&node, offset);
    return node;
  }
  void set(double gamma) {
    gamma_ = gamma;
    for (auto& [node, offset] : nodes_) node->alpha = alphaFor(offset);
  }
  double gamma() const { return gamma_; }

 private:
  float alphaFor(float offset) const { return static_cast<float>(gamma_) + offset; }
  double gamma_;
  std::vector<std::pair<Node*, float>> nodes_;
};

// The parts of the two screens, built into their view.
class SessionFrame {
 public:
  SessionFrame(AppContext& ctx, Group& view, Dimmer& dimmer)
      : ctx_(ctx), view_(view), dimmer_(dimmer) {}
  // The background and the app's name at the top left.
  void addBackdrop();
  // Centred horizontally below the title.
  void addPicture();
  // Across the top; a move sets meinGamma and dims every element anew.
  void addSlider();
  // At the bottom; acts on release.
  void addCancel(std::function<void()> onCancel);

 private:
  AppContext& ctx_;
  Group& view_;
  Dimmer& dimmer_;
};

}  // namespace lv::app
