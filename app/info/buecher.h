// buecher: the books data from which the books page is laid out. Elements of four kinds in
// page order, and a link table whose k-th entry belongs to the k-th "button" element.
#pragma once
#include <string>
#include <vector>

namespace lv::app {

struct BuchLink {
  std::string kind;  // "weblink": target is a web address; "applink": a screen name
  std::string target;
};

struct Buecher {
  float randoben = 10;               // where the first element begins
  float abstand = 10;                // the spacing unit between elements
  float schriftGroesse = 18;         // size of "text" elements
  float schriftGroesseSub = 22;      // size of "sub" elements
  std::vector<std::string> element;  // "bild", "text", "sub" or "button"
  std::vector<std::string> inhalt;   // parallel to element: file name, text or label
  std::vector<BuchLink> button;
};

// The author's four books, as the app ships them.
const Buecher& buecher();

}  // namespace lv::app
