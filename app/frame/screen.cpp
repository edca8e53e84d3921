#include "app/frame/screen.h"

#include "app/core/translations.h"

namespace lv::app {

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

}  // namespace lv::app
