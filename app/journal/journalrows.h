// The journal screens' stepper rows: a label and its value on one line, the app's own stepper
// below them, as on the lesson screen. The stepper takes its name from the label and its
// spoken value from the value shown.
#pragma once
#include <functional>
#include <string>

#include "app/core/context.h"
#include "engine/controls.h"

namespace lv::app {

inline constexpr Size kStepperFrame{90, 37};
// From the label's top to the row's end, and to the next row's label.
inline constexpr float kStepperRowHeight = 21 + 37, kStepperRowPitch = 70;

class StepperRow {
 public:
  // text: the value shown for a stepper value.
  StepperRow(AppContext& ctx, Group& into, float x, float y, const std::string& label,
             const std::string& id, int value, int minimum, int maximum, int step,
             std::function<std::string(int)> text, std::function<void(int)> changed);
  Stepper& stepper() { return *stepper_; }
  void refresh() { value_->setText(text_(stepper_->value())); }

 private:
  TextNode* label_ = nullptr;
  TextNode* value_ = nullptr;
  Stepper* stepper_ = nullptr;
  std::function<std::string(int)> text_;
};

}  // namespace lv::app
