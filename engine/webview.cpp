/*
 * Asks the platform to show a page and keeps the handle in id_; a refused address leaves id_ at 0,
 * which makes close() do nothing.
 */
#include "engine/webview.h"

namespace lv {

bool WebViewNode::loadable(const std::string& url) {
  static const std::string scheme = "https://";
  return url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0 &&
         url.find_first_of(" \t\r\n\"<>\\") == std::string::npos;
}

WebViewNode::WebViewNode(SystemServices& system, std::string url, Box where, WebViewNotes notes)
    : system_(system), url_(std::move(url)), where_(where), notes_(std::move(notes)) {
  x = where.x;
  y = where.y;
  if (loadable(url_)) id_ = system_.showWebView(url_, where_, notes_);
}

WebViewNode::~WebViewNode() { close(); }

void WebViewNode::close() {
  if (id_ == 0) return;
  int id = id_;
  // Cleared before the call, so a nested or later close() finds nothing to remove.
  id_ = 0;
  system_.removeWebView(id);
}

}  // namespace lv
