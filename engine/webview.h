// A web view as a display node: the platform shows the page at the node's rectangle while
// the node lives, and removes it when the node's scene begins to leave or the node is
// destroyed, so that no screen can leave one behind.
#pragma once
#include <string>

#include "engine/node.h"

namespace lv {

class WebViewNode : public Node {
 public:
  // where: the view's rectangle in screen coordinates. Only https addresses are loaded;
  // any other address shows nothing.
  WebViewNode(SystemServices& system, std::string url, Box where, WebViewNotes notes);
  ~WebViewNode() override;
  const char* kind() const override { return "webview"; }
  Size size() const override { return {where_.w, where_.h}; }
  void sceneLeaving() override { close(); }
  // While it shows, the page takes the touches on its rectangle, not what lies below it.
  bool handlesTouch() const override { return open(); }
  // Removes the view now; the node stays, empty.
  void close();
  bool open() const { return id_ != 0; }
  const std::string& url() const { return url_; }

  static bool loadable(const std::string& url);

 private:
  SystemServices& system_;
  std::string url_;
  Box where_;
  WebViewNotes notes_;
  int id_ = 0;
};

}  // namespace lv
