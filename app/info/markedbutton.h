// A rect button with a ">" marker of its own size at a fixed place, drawn in the label's
// colour so that it turns black with the label while the button is held.
#pragma once
#include "engine/controls.h"

namespace lv::app {

class MarkedButton : public Button {
 public:
  // markX: the marker's left edge, from the button's left edge.
  MarkedButton(const TextMetrics& metrics, float w, float h, std::string label, ButtonLook look,
               float markSize, float markX)
      : Button(metrics, w, h, std::move(label), std::move(look)),
        metrics_(metrics),
        markSize_(markSize),
        markX_(markX) {}

 protected:
  void drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const override {
    Button::drawSelf(c, b, s);
    float top = b.y + (b.h - metrics_.lineHeight(markSize_, look.bold)) / 2;
    c.drawText(">", {b.x + markX_, top}, markSize_, look.bold,
               pressed() ? look.pressedLabel : look.label, s);
  }

 private:
  const TextMetrics& metrics_;
  float markSize_, markX_;
};

}  // namespace lv::app
