/*
 * Builds the session screen's fixed parts into the caller's view and registers each with the
 * shared Dimmer, which sets its alpha at once and keeps a pointer to it for later changes. A
 * slider move goes through that same Dimmer, so parts the screen adds itself, such as the rings,
 * follow too. The view, context and Dimmer are held by reference and must outlive the frame.
 */
#include "app/course/sessionframe.h"

#include <cmath>

#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/course/course.h"

namespace lv::app {

namespace {
constexpr float kTitleTop = 40;
constexpr float kPictureTop = 72;
// Light on the dark session background, where the body-text brown would hardly show.
constexpr Color kTitleColour{0.93f, 0.88f, 0.78f, 1};
}  // namespace

void SessionFrame::addBackdrop() {
  auto& bg = view_.make<ImageNode>(
      res::sessionBackground,
      imageSizeOr(ctx_.services.resources, res::sessionBackground, {kScreenWidth, kScreenHeight}));
  // At a gamma of 0.7 the backdrop offset of -0.1 gives an alpha of 0.6.
  dimmer_.add(bg, dim::backdrop);
  auto& title = view_.make<TextNode>(
      ctx_.services.text, translate("Lumivara", *ctx_.state.language), 22, kTitleColour, true);
  title.x = 10;
  title.y = kTitleTop;
  title.semantics.heading = true;
  // The session follows a lesson: to a listener its title names the screen.
  if (std::string lesson = lessonTitle(ctx_, lessonDay(ctx_)); !lesson.empty())
    title.semantics.label = lesson;
  dimmer_.add(title, dim::backdrop);
}

void SessionFrame::addPicture() {
  Size size = imageSizeOr(ctx_.services.resources, res::closedEyes, {240, 140});
  auto& picture = view_.make<ImageNode>(res::closedEyes, size);
  picture.x = (kScreenWidth - size.w) / 2;
  picture.y = kPictureTop;
  picture.semantics.label = imageDescription(res::closedEyes, *ctx_.state.language);
  dimmer_.add(picture, dim::picture);
}

void SessionFrame::addSlider() {
  // Rounded, not truncated: 0.29 * 100 is slightly below 29 in floating point and would start the
  // slider at 28.
  auto& slider =
      view_.make<Slider>(kScreenWidth - 20, static_cast<int>(std::lround(dimmer_.gamma() * 100)));
  slider.x = 10;
  slider.y = 5;
  slider.semantics.label = translate("Helligkeit", *ctx_.state.language);
  // Captures this, so the frame must live as long as the slider can fire. Only the state and the
  // Dimmer change here; the meditation screen writes gamma to the store when it is cancelled or
  // destroyed.
  slider.onChange = [this](int v) {
    double gamma = v / 100.0;
    ctx_.state.meinGamma = gamma;
    dimmer_.set(gamma);
  };
  dimmer_.add(slider, dim::controls);
}

void SessionFrame::addCancel(std::function<void()> onCancel) {
  const std::string& lang = *ctx_.state.language;
  std::string normal = res::buttonImage("abbrechen", res::ButtonState::Normal, lang);
  std::string pressed = res::buttonImage("abbrechen", res::ButtonState::Pressed, lang);
  // The normal image sets the size for both button states, with 200 by 50 as the fallback.
  Size size = imageSizeOr(ctx_.services.resources, normal, {200, 50});
  auto& cancel = view_.make<Button>(normal, pressed, size);
  cancel.x = (kScreenWidth - size.w) / 2;
  cancel.y = kScreenHeight - size.h - 8;
  cancel.semantics.label = imageDescription(normal, lang);
  cancel.onRelease = std::move(onCancel);
  dimmer_.add(cancel, dim::controls);
}

}  // namespace lv::app
