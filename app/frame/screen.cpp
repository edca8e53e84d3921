/*
 * Builds the display objects that screens share and puts the store's trouble on view.
 * storeTroubleChanged has sayStoreTrouble show it, by default through addStoreNotice, and
 * announces it only when that reports something new. A notice is a panel that takes the tap and a
 * line of text, both remembered so that the next notice can replace them.
 */
#include "app/frame/screen.h"

#include <algorithm>

#include "app/core/storenotice.h"
#include "app/core/translations.h"

namespace lv::app {

// A file whose size cannot be read and one with a zero or negative side both get the fallback.
Size imageSizeOr(const ResourceFolder& resources, const std::string& file, Size fallback) {
  auto s = resources.imageSize(file);
  return s && s->w > 0 && s->h > 0 ? *s : fallback;
}

TextNode& Screen::addText(Group& into, const std::string& text, float size, Color color, bool bold,
                          float wrapWidth, TextAlign align) {
  return into.make<TextNode>(ctx.services.text, text, size, color, bold, wrapWidth, align);
}

ImageNode& Screen::addImage(Group& into, const std::string& file) {
  auto& image = into.make<ImageNode>(file, imageSizeOr(ctx.services.resources, file, {100, 100}));
  // A picture that carries meaning is described; the rest stays decoration.
  image.semantics.label = imageDescription(file, ctx.state.language.value_or("de_DE"));
  return image;
}

WebViewNode& Screen::addWebView(Group& into, const std::string& url, Box where) {
  const std::string& lang = *ctx.state.language;
  WebViewNotes notes{translate("Die Seite ist im Browser geöffnet.", lang),
                     translate("Diese Seite braucht eine Internetverbindung.", lang),
                     translate("Die Seite ließ sich nicht im Browser öffnen.", lang)};
  return into.make<WebViewNode>(ctx.services.system, url, where, std::move(notes));
}

Button& Screen::addRectButton(Group& into, float w, float h, const std::string& label,
                              const ButtonLook& look) {
  return into.make<Button>(ctx.services.text, w, h, label, look);
}

void Screen::storeTroubleChanged() {
  // What the store has to say, before the notice takes it as said.
  const std::string said =
      storeNoticeText(ctx.box.trouble(), ctx.noticeDismissed, *ctx.state.language);
  if (sayStoreTrouble()) ctx.engine.announce(ctx.noticeSaid = said);
}

bool Screen::addStoreNotice(float top, float height, const std::string& lead) {
  const StoreTrouble trouble = ctx.box.trouble();
  const bool shown = noticePanel_ && noticePanel_->visible;
  // The earlier lead is carried over only while its notice still shows; once tapped away, it does
  // not return with the next one.
  const std::string above = !lead.empty() ? lead : shown ? noticeLead_ : "";
  const std::string store = storeNoticeText(trouble, ctx.noticeDismissed, *ctx.state.language);
  const std::string text = above.empty() || store.empty() ? above + store : above + "\n" + store;
  // Nothing to say, or said already and still shown.
  if (text.empty() || (shown && text == noticeText_)) return false;
  // The old nodes are hidden, not removed, as the old panel's tap handler still refers to both.
  if (noticePanel_) noticePanel_->visible = false;
  if (noticeLine_) noticeLine_->visible = false;
  noticeText_ = text;
  noticeLead_ = above;
  ButtonLook look;
  look.fill = {0.10f, 0.08f, 0.05f, 0.70f};
  look.pressedFill = look.fill;
  look.cornerRadius = 6;
  constexpr float kWidth = kScreenWidth - 20, kPadding = 8;
  auto line = std::make_unique<TextNode>(ctx.services.text, text, 12, Color{1, 1, 1, 1}, false,
                                         kWidth - 2 * (kPadding + 2));
  // The line is built before the panel because its height decides the panel's: text 20 high makes
  // 36 with padding and is raised to 44, text 40 high makes 56.
  if (height <= 0) height = std::max(44.f, line->measuredHeight() + 2 * kPadding);
  auto& panel = addRectButton(view(), kWidth, height, "", look);
  panel.x = 10;
  panel.y = top;
  line->x = 10 + kPadding + 2;
  line->y = top + kPadding;
  TextNode& said = view().add(std::move(line));
  // The trouble is captured by value, so a tap dismisses what this notice was made for, not what
  // the store reports by then.
  panel.onRelease = [this, trouble, &panel, &said] {
    ctx.noticeDismissed = trouble;
    panel.visible = false;
    said.visible = false;
  };
  noticePanel_ = &panel;
  noticeLine_ = &said;
  return true;
}

}  // namespace lv::app
