/*
 * Asks the platform for a store page and, when none opens, announces that and shows one notice,
 * which later calls hide or show again.
 */
#include "app/frame/storelink.h"

#include "app/core/translations.h"
#include "app/frame/screen.h"

namespace lv::app {

void StoreLink::open(AppContext& ctx, Group& view,
                     const std::map<std::string, std::string>& request) {
  const bool opened = ctx.services.system.openStorePage(request);
  if (notice_) notice_->visible = !opened;
  if (opened) return;
  const std::string text =
      translate("Die Seite im Store lässt sich hier nicht öffnen.", *ctx.state.language);
  ctx.engine.announce(text);
  // The notice from an earlier failure was made visible again above, so a second one is not
  // stacked on it.
  if (notice_) return;
  // Over whatever lies at the screen's foot, touched through: it is a note, not a control.
  constexpr float kInset = 10, kPad = 10;
  auto& notice = view.make<Group>();
  auto& panel =
      notice.make<RectNode>(kScreenWidth - 2 * kInset, 0, Color{0.10f, 0.08f, 0.05f, 0.80f}, 6);
  auto& line = notice.make<TextNode>(ctx.services.text, text, 14, Color{1, 1, 1, 1}, false,
                                     kScreenWidth - 2 * (kInset + kPad), TextAlign::Center);
  // The panel starts with no height because the wrapped text must be measured first: 20 high gives
  // a panel of 40.
  panel.h = line.measuredHeight() + 2 * kPad;
  panel.x = kInset;
  line.x = kInset + kPad;
  line.y = kPad;
  notice.y = kScreenHeight - kInset - panel.h;
  notice_ = &notice;
}

}  // namespace lv::app
