// lumivara in a browser page: the app on the web platform (SDL in WebAssembly).
#include "app/lumivara.h"
#include "platform/web/web_run.h"

int main() {
  return lv::web::runWeb([](lv::Engine& engine) {
    auto app = std::make_shared<lv::app::Lumivara>(engine);
    app->start();
    return std::shared_ptr<void>(app);
  });
}
