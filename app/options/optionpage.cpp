/*
 * Builds the shared head of the option sub-screens, a title bar leading back to the options list
 * and a picture placed by the bar's height.
 */
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/options/options.h"

namespace lv::app {

ImageNode& addTitleAndPicture(AppContext& ctx, Group& view, const std::string& title,
                              const std::string& image) {
  auto bar = headerBar(ctx, view, title, "einstellungen");
  auto& picture =
      view.make<ImageNode>(image, imageSizeOr(ctx.services.resources, image, {100, 100}));
  picture.semantics.label = imageDescription(image, ctx.state.language.value_or("de_DE"));
  picture.x = (kScreenWidth - picture.w) / 2;
  picture.y = bar.height;
  // Starts invisible, so the picture does not flash before its fade.
  picture.alpha = 0;
  ctx.engine.animator().fadeIn(picture, ctx.engine.now(), 500);
  return picture;
}

}  // namespace lv::app
