/*
 * Turns a scene into what a script can see and name. A walk over the node tree collects the
 * visible nodes with their screen boxes, and each is then printed as one JSON object built by
 * string appending. Elements keep plain pointers into the scene, so they are valid only while its
 * nodes live. Target matching and printing both pick a node's fields by its concrete class.
 */
#include "main/elements.h"

#include <functional>

#include "engine/controls.h"
#include "main/json.h"

namespace lv::sim {

std::vector<Element> visibleElements(const Node& root) {
  std::vector<Element> out;
  std::function<void(const Node&)> visit = [&](const Node& n) {
    // A hidden node ends the walk here, so its whole subtree is left out, even children that are
    // themselves visible.
    if (!n.visible) return;
    std::string kind = n.kind();
    // Web views are listed as the platform shows them.
    if (kind != "group" && kind != "webview") out.push_back({&n, n.screenBox()});
    // Decided by class, not by kind: a Group whose kind is something else is listed itself and
    // then its children, parent first.
    if (auto g = dynamic_cast<const Group*>(&n))
      for (const auto& c : g->children()) visit(*c);
  };
  visit(root);
  return out;
}

// Comparison is exact and case-sensitive. The first class that fits decides, so an image button
// answers to its file and not to its label; switches, steppers and sliders match nothing here.
bool matchesTarget(const Node& n, const std::string& target) {
  if (auto t = dynamic_cast<const TextNode*>(&n)) return t->text() == target;
  if (auto b = dynamic_cast<const Button*>(&n))
    return b->isImageButton() ? b->image() == target : b->label() == target;
  if (auto i = dynamic_cast<const ImageNode*>(&n)) return i->file == target;
  return false;
}

// Bare fields without braces, so that callers can splice them into an object of their own.
std::string boxJson(const Box& b) {
  return "\"x\":" + jsonNumber(b.x) + ",\"y\":" + jsonNumber(b.y) + ",\"w\":" + jsonNumber(b.w) +
         ",\"h\":" + jsonNumber(b.h);
}

std::string semanticJson(const SemanticNode& n, int depth) {
  std::string s = "{\"role\":" + jsonText(roleName(n.role)) + ",\"label\":" + jsonText(n.label);
  if (!n.value.empty()) s += ",\"value\":" + jsonText(n.value);
  if (n.role == Role::Checkbox || n.role == Role::Radio)
    s += std::string(",\"checked\":") + (n.checked ? "true" : "false");
  if (n.adjustable())
    s += ",\"now\":" + jsonNumber(n.current) + ",\"min\":" + jsonNumber(n.minimum) +
         ",\"max\":" + jsonNumber(n.maximum);
  if (!n.description.empty()) s += ",\"description\":" + jsonText(n.description);
  if (n.disabled) s += ",\"disabled\":true";
  if (depth >= 0) s += ",\"depth\":" + jsonNumber(depth);
  s += "," + boxJson(n.box);
  // The touch area is written only when it differs: box 10,10,20,20 with hit 6,6,28,28 adds a
  // target, equal boxes add none.
  const Box& t = n.hit;
  if (t.x != n.box.x || t.y != n.box.y || t.w != n.box.w || t.h != n.box.h)
    s += ",\"target\":{" + boxJson(t) + "}";
  return s + "}";
}

std::string elementJson(const Element& e, const std::vector<SemanticNode>& semantics) {
  const Node& n = *e.node;
  std::string s = "{\"kind\":" + jsonText(n.kind());
  if (auto t = dynamic_cast<const TextNode*>(&n)) {
    s += ",\"text\":" + jsonText(t->text()) + ",\"size\":" + jsonNumber(t->fontSize());
  } else if (auto b = dynamic_cast<const Button*>(&n)) {
    if (b->isImageButton())
      s += ",\"image\":" + jsonText(b->image());
    else
      s += ",\"text\":" + jsonText(b->label());
  } else if (auto i = dynamic_cast<const ImageNode*>(&n)) {
    s += ",\"image\":" + jsonText(i->file);
  } else if (auto sw = dynamic_cast<const Switch*>(&n)) {
    s += std::string(",\"on\":") + (sw->on() ? "true" : "false");
  } else if (auto st = dynamic_cast<const Stepper*>(&n)) {
    s += ",\"value\":" + jsonNumber(st->value()) + ",\"image\":" + jsonText(st->sheet()) +
         ",\"frame\":" + jsonNumber(st->frame());
  } else if (auto sl = dynamic_cast<const Slider*>(&n)) {
    s += ",\"value\":" + jsonNumber(sl->value());
  }
  s += "," + boxJson(e.box) + ",\"alpha\":" + jsonNumber(n.shownAlpha()) +
       ",\"rotation\":" + jsonNumber(n.rotation);
  // Last, so that the fields above keep their places.
  forEachSemantic(semantics, [&](const SemanticNode& sn, int) {
    // Matched by address, so the semantics must come from the same live scene as the element;
    // without a match no role or label appears.
    if (sn.node == &n)
      s += ",\"role\":" + jsonText(roleName(sn.role)) + ",\"label\":" + jsonText(sn.label);
  });
  if (!n.id.empty()) s += ",\"id\":" + jsonText(n.id);
  s += "}";
  return s;
}

}  // namespace lv::sim
