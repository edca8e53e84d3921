/*
 * Builds one labelled stepper: constructor lays out label, value and control inside the given
 * group, and each change redraws the value before the caller's callback runs.
 */
#include "app/journal/journalrows.h"

#include "app/core/resources.h"

namespace lv::app {

StepperRow::StepperRow(AppContext& ctx, Group& into, float x, float y, const std::string& label,
                       const std::string& id, int value, int minimum, int maximum, int step,
                       std::function<std::string(int)> text, std::function<void(int)> changed)
    : text_(std::move(text)) {
  const Color c = ctx.bodyText();
  label_ = &into.make<TextNode>(ctx.services.text, label, 16, c);
  label_->x = x;
  label_->y = y;
  value_ = &into.make<TextNode>(ctx.services.text, text_(value), 16, c, true);
  value_->x = x + label_->size().w + ctx.services.text.width(" ", 16, false);
  value_->y = y;
  stepper_ = &into.make<Stepper>(ctx.engine.timers(), ctx.services.clock, res::stepperSheet,
                                 kStepperFrame, value, minimum, maximum, step);
  stepper_->id = id;  // for scripts and tests
  stepper_->x = x;
  stepper_->y = y + 21;
  // The callback captures this, so the row must stay at its address and live as long as its
  // stepper can report changes.
  stepper_->onChange = [this, changed = std::move(changed)](int v) {
    refresh();
    changed(v);
  };
}

}  // namespace lv::app
