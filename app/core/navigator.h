// What start-up and the screens ask of navigation. The screen frame provides it, so that the
// core knows no screen and no navigation table.
#pragma once
#include <string>

#include "engine/scene.h"

namespace lv::app {

class Navigator {
 public:
  virtual ~Navigator() = default;
  // Every screen is built afresh on entry and torn down when left; no back target yet.
  virtual void configure() = 0;
  virtual void installBackKeyHandler() = 0;
  // Asks for a screen by name; carried out when the current handler has returned.
  virtual void gotoScreen(const std::string& name, Transition t) = 0;
  // The screen most recently switched to.
  virtual const std::string& current() const = 0;
};

}  // namespace lv::app
