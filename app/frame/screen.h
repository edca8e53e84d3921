// The base of every screen: a scene that knows the app's context, with small builders for
// the display objects screens use most.
#pragma once
#include <memory>
#include <string>

#include "app/core/context.h"
#include "app/frame/screennavigator.h"
#include "engine/controls.h"
#include "engine/scene.h"
#include "engine/webview.h"

namespace lv::app {

class Screen : public Scene {
 public:
  explicit Screen(AppContext& ctx) : ctx(ctx) {}

 protected:
  AppContext& ctx;

  // Texts, images and buttons added to a group (the view by default).
  TextNode& addText(Group& into, const std::string& text, float size, Color color,
                    bool bold = false, float wrapWidth = 0, TextAlign align = TextAlign::Left);
  // An image at its own size; a missing file gets a plain placeholder of a sensible size.
  ImageNode& addImage(Group& into, const std::string& file);
  Button& addRectButton(Group& into, float w, float h, const std::string& label,
                        const ButtonLook& look);
  // A web view at a rectangle of the screen, saying in the screen's language what it says
  // where it cannot show the page.
  WebViewNode& addWebView(Group& into, const std::string& url, Box where);
};

// Size of a resource image, or a placeholder size when it cannot be read.
Size imageSizeOr(const ResourceFolder& resources, const std::string& file, Size fallback);

}  // namespace lv::app
