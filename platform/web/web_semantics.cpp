#include "platform/web/web_semantics.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "engine/json.h"
#include "engine/numbers.h"

namespace {

// clang-format off
EM_JS(void, lv_a11y_mirror, (const char* json, float scale, float left, float top), {
  Module.lvA11yMirror(UTF8ToString(json), scale, left, top);
});
EM_JS(void, lv_a11y_announce, (const char* text), { Module.lvA11yAnnounce(UTF8ToString(text)); });
EM_JS(void, lv_a11y_language, (const char* tag), { Module.lvA11yLanguage(UTF8ToString(tag)); });
EM_JS(int, lv_a11y_reduced_motion, (), { return Module.lvReducedMotion ? Module.lvReducedMotion() : 0; });
EM_JS(void, lv_a11y_stats, (double checkMs, int changed, double changeMs), {
  var s = Module.lvA11yStats;
  if (!s) return;  // kept for the tests only
  s.checks++;
  s.checkMs += checkMs;
  if (changed) {
    s.changes++;
    s.changeMs += changeMs;
    if (changeMs > s.maxChangeMs) s.maxChangeMs = changeMs;
  }
});
// One asked action as "id action value", or nothing.
EM_JS(char*, lv_a11y_take, (), {
  var q = Module.lvA11yQueue;
  if (!q || !q.length) return 0;
  var a = q.shift();
  return stringToNewUTF8(a[0] + " " + a[1] + " " + a[2]);
});
// clang-format on

// The three numbers of an asked action, "id action value", each a whole number in its blanks.
bool readAction(std::string_view text, unsigned long long& id, int& action, int& value) {
  auto word = [&text] {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    std::string_view w = text.substr(0, text.find(' '));
    text.remove_prefix(w.size());
    return w;
  };
  return lv::parseWhole(word(), id) && lv::parseWhole(word(), action) &&
         lv::parseWhole(word(), value);
}

void jsonText(std::string& out, const std::string& s) { out += lv::jsonQuoted(s); }

// Without a stream: this runs for every element of every frame drawn.
void number(std::string& out, float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(v));
  out += text;
}

// The page's keys that the app's focus model handles, by the number a11y.js sends for each.
constexpr const char* kKeys[] = {"Tab",  "Return", "Space",    "Left", "Right", "Up",
                                 "Down", "PageUp", "PageDown", "Home", "End"};

void nodesJson(std::string& out, const std::vector<lv::SemanticNode>& nodes,
               std::uint64_t focused) {
  out += '[';
  bool first = true;
  for (const lv::SemanticNode& n : nodes) {
    if (n.role == lv::Role::WebView) continue;  // the page's frame is a real element already
    if (!first) out += ',';
    first = false;
    out += "{\"id\":\"" + std::to_string(n.id) + "\",\"r\":\"" + lv::roleName(n.role) + "\",\"l\":";
    jsonText(out, n.label);
    out += ",\"v\":";
    jsonText(out, n.value);
    if (!n.description.empty()) {
      out += ",\"ds\":";
      jsonText(out, n.description);
    }
    if (n.id == focused) out += ",\"f\":1";
    out += ",\"c\":" + std::string(n.checked ? "1" : "0");
    out += ",\"d\":" + std::string(n.disabled ? "1" : "0");
    out += ",\"n\":" + std::to_string(n.current) + ",\"mn\":" + std::to_string(n.minimum) +
           ",\"mx\":" + std::to_string(n.maximum) + ",\"st\":" + std::to_string(n.step);
    // An element covers where a touch reaches its node: a small control's whole hit area.
    out += ",\"x\":";
    number(out, n.hit.x);
    out += ",\"y\":";
    number(out, n.hit.y);
    out += ",\"w\":";
    number(out, n.hit.w);
    out += ",\"h\":";
    number(out, n.hit.h);
    if (!n.children.empty()) {
      out += ",\"k\":";
      nodesJson(out, n.children, focused);
    }
    out += '}';
  }
  out += ']';
}

}  // namespace

namespace lv::web {

void SemanticsMirror::update(Engine& engine, const sdl::Letterbox& box, float pixelsPerCssPixel) {
  const double start = emscripten_get_now();
  if (engine.language() != language_) {
    language_ = engine.language();
    lv_a11y_language(language_.c_str());
  }
  const bool reduced = lv_a11y_reduced_motion() != 0;
  if (reduced != reducedMotion_) {
    reducedMotion_ = reduced;
    engine.scenes().setReducedMotion(reduced);
  }
  // While screens move, the elements would only follow them frame by frame; they are placed
  // once the move has ended.
  if (engine.scenes().transitioning()) return;
  // The page's text of the tree is also what tells a change.
  std::string json;
  const auto tree = engine.semantics();
  nodesJson(json, tree, engine.focusedId(tree));
  const bool moved = placedRatio_ != pixelsPerCssPixel || placedFor_.x != box.x ||
                     placedFor_.y != box.y || placedFor_.scale != box.scale;
  const double checked = emscripten_get_now();
  if (json == shown_ && !moved) {
    lv_a11y_stats(checked - start, 0, 0);
    return;
  }
  shown_ = json;
  placedFor_ = box;
  placedRatio_ = pixelsPerCssPixel;
  const float ratio = pixelsPerCssPixel > 0 ? pixelsPerCssPixel : 1;
  lv_a11y_mirror(json.c_str(), box.scale / ratio, static_cast<float>(box.x) / ratio,
                 static_cast<float>(box.y) / ratio);
  const double done = emscripten_get_now();
  lv_a11y_stats(checked - start, 1, done - start);
}

void SemanticsMirror::announce(Engine& engine) {
  for (const std::string& a : engine.takeAnnouncements()) lv_a11y_announce(a.c_str());
}

bool SemanticsMirror::takeActions(Engine& engine) {
  bool any = false;
  while (char* raw = lv_a11y_take()) {
    unsigned long long id = 0;
    int action = 0, value = 0;
    const bool read = readAction(raw, id, action, value);
    std::free(raw);
    if (!read) continue;
    any = true;
    if (action == 4) {
      engine.focus(id);
      continue;
    }
    if (action == 5) {
      // A key pressed on the page's elements, as on the canvas: value is the key's number,
      // plus 256 with Shift held.
      const int key = value & 255;
      if (key < 1 || key > static_cast<int>(std::size(kKeys))) continue;
      KeyEvent e;
      e.name = kKeys[key - 1];
      e.shift = (value & 256) != 0;
      engine.key(e);
      e.pressed = false;
      engine.key(e);
      continue;
    }
    if (action == 6) {
      // A second finger: the gesture is the browser's (zoom), the app's touch ends unused.
      engine.cancelTouch();
      continue;
    }
    if (action < 0 || action > 3) continue;
    engine.perform(id, static_cast<SemanticAction>(action), value);
  }
  return any;
}

}  // namespace lv::web
