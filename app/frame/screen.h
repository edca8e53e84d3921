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

  // What is wrong with the settings file and not tapped away yet, said on this screen when it
  // becomes known while the screen shows (a copy kept elsewhere fails after its save), and to
  // a screen reader.
  void storeTroubleChanged();
  // Where it goes: over the top of the content, below the header; the start screen has a
  // place of its own for it. Returns whether there was something to say.
  virtual bool sayStoreTrouble() { return addStoreNotice(kStoreNoticeTop, 0); }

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

  // The store's notice at `top`, `height` high (0: as high as its text), when there is one
  // to give, below `lead` (another notice of the screen's, said in the same place); a tap
  // takes both away, the store's for the rest of the run. A notice this screen shows already
  // gives way to it, keeping its lead. Returns whether one was added.
  bool addStoreNotice(float top, float height, const std::string& lead = "");

 private:
  static constexpr float kStoreNoticeTop = 92;  // below the tall header
  Node* noticePanel_ = nullptr;
  Node* noticeLine_ = nullptr;
  std::string noticeText_, noticeLead_;
};

// Size of a resource image, or a placeholder size when it cannot be read.
Size imageSizeOr(const ResourceFolder& resources, const std::string& file, Size fallback);

}  // namespace lv::app
