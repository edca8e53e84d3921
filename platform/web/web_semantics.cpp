/*
 * Turns the engine's semantics tree into JSON for the page's script and brings the page's requests
 * back as engine calls. On the way out, update() serialises the tree after a frame and sends it
 * only if the text or its placement differs from what was last sent, which the mirror's fields
 * remember. On the way in, takeActions() empties a queue held by the page, one text line per
 * request, and calls the engine for each that it can read. The EM_JS functions are the only
 * crossing between the two sides.
 */
#include "platform/web/web_semantics.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
  // Cuts the next word off the front of text. The min covers find_first_not_of returning npos when
  // only blanks are left: the word is then empty. "12 0 5" gives "12", "0" and "5" in turn.
  auto word = [&text] {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    std::string_view w = text.substr(0, text.find(' '));
    text.remove_prefix(w.size());
    return w;
  };
  // The && fixes the order of the three word() calls, each of which consumes text.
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

// Calls itself for children, so nesting in the JSON follows the tree. The id is written as a
// string because a JavaScript number is exact only up to 2^53; readAction() parses it back as a
// whole number.
void nodesJson(std::string& out, const std::vector<lv::SemanticNode>& nodes) {
  out += '[';
  bool first = true;
  for (const lv::SemanticNode& n : nodes) {
    // Skipped before first is cleared, so no stray comma is left; the node's children are skipped
    // with it.
    if (n.role == lv::Role::WebView) continue;  // the page's frame is a real element already
    if (!first) out += ',';
    first = false;
    out += "{\"id\":\"" + std::to_string(n.id) + "\",\"r\":\"" + lv::roleName(n.role) + "\",\"l\":";
    jsonText(out, n.label);
    out += ",\"v\":";
    jsonText(out, n.value);
    out += ",\"c\":" + std::string(n.checked ? "1" : "0");
    out += ",\"d\":" + std::string(n.disabled ? "1" : "0");
    out += ",\"n\":" + std::to_string(n.current) + ",\"mn\":" + std::to_string(n.minimum) +
           ",\"mx\":" + std::to_string(n.maximum) + ",\"st\":" + std::to_string(n.step);
    out += ",\"x\":";
    number(out, n.box.x);
    out += ",\"y\":";
    number(out, n.box.y);
    out += ",\"w\":";
    number(out, n.box.w);
    out += ",\"h\":";
    number(out, n.box.h);
    if (!n.children.empty()) {
      out += ",\"k\":";
      nodesJson(out, n.children);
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
  // Taken before the return below, so announcements are not held back while screens move.
  for (const std::string& a : engine.takeAnnouncements()) lv_a11y_announce(a.c_str());

  // While screens move, the elements would only follow them frame by frame; they are placed
  // once the move has ended.
  if (engine.scenes().transitioning()) return;
  // The page's text of the tree is also what tells a change.
  std::string json;
  nodesJson(json, engine.semantics());
  // Compared apart from the JSON, whose boxes do not include the letterbox or the pixel ratio: a
  // resize can leave the text the same and still move every element.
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
  // Output pixels become CSS pixels: with a ratio of 2, a scale of 3 is sent as 1.5 and a left
  // edge of 100 as 50.
  const float ratio = pixelsPerCssPixel > 0 ? pixelsPerCssPixel : 1;
  lv_a11y_mirror(json.c_str(), box.scale / ratio, static_cast<float>(box.x) / ratio,
                 static_cast<float>(box.y) / ratio);
  const double done = emscripten_get_now();
  lv_a11y_stats(checked - start, 1, done - start);
}

bool SemanticsMirror::takeActions(Engine& engine) {
  bool any = false;
  while (char* raw = lv_a11y_take()) {
    unsigned long long id = 0;
    int action = 0, value = 0;
    const bool read = readAction(raw, id, action, value);
    // The text was allocated for this call by stringToNewUTF8 and is ours to free; the numbers are
    // already copied out of it.
    std::free(raw);
    if (!read) continue;
    any = true;
    if (action == 4) {
      engine.focus(id);
      continue;
    }
    // Keeps the cast below to the values 0 to 3; 4 was handled above as focus.
    if (action < 0 || action > 3) continue;
    engine.perform(id, static_cast<SemanticAction>(action), value);
  }
  return any;
}

}  // namespace lv::web
