// A screen's way into a store: the platform is asked for the page, and where nothing opens
// (no page in this platform's store, or the system would not open one) the screen says so at
// its foot, in its language, and a screen reader hears it.
#pragma once
#include <map>
#include <string>

#include "app/core/context.h"
#include "engine/node.h"

namespace lv::app {

class StoreLink {
 public:
  // Asks for the page once per call. The notice is added to `view` (the screen's), so it goes
  // with the screen; a later call that opens a page takes it away again.
  void open(AppContext& ctx, Group& view, const std::map<std::string, std::string>& request);

 private:
  Node* notice_ = nullptr;
};

}  // namespace lv::app
