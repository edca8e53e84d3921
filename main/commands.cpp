/*
 * Carries out the text commands of a simulated run of the app and holds their help. A handler gets
 * a Call with the world, the rest of the command line and the output stream; it drives the engine,
 * the clock, the audio device or the platform as a user or the system would, or prints what they
 * hold as lines of JSON. Targets go through one resolver that turns a point, an id or a visible
 * text into a touch position. One table ties each word to its help, its need of a running app and
 * its handler, and both the lookup and the usage text read that table. Time moves in wait and hold
 * alone, so a switch asked for by one command is seen after a later wait.
 */
#include "main/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <vector>

#include "app/core/appstate.h"
#include "app/core/context.h"
#include "app/core/settingsbox.h"
#include "app/journal/journalstore.h"
#include "app/lumivara.h"
#include "app/screens.h"
#include "engine/numbers.h"
#include "main/elements.h"
#include "main/json.h"
#include "main/scenario.h"
#include "main/words.h"

namespace lv::sim {

namespace {

// At most 15 characters, so that virtual time stays far from overflowing.
bool wholeNumber(const std::string& s, long long& out) {
  // The length is tested before parsing. Fifteen digits stay below 10^15 while a 64-bit count
  // reaches about 9.2 * 10^18, so thousands of the longest waits can be added up.
  return s.size() <= 15 && lv::parseWhole(s, out);
}

// Reads a count of milliseconds and puts the command's own word into the message, as several
// commands share it. The error is already reported when this returns false, so callers just
// return.
bool number(Call& c, const std::string& s, long long& v) {
  if (!wholeNumber(s, v) || v < 0) return c.fail(c.word + " wants a whole number");
  return true;
}

// Advances to the absolute instant now + ms. The message reads the clock again after the attempt,
// so it names the moment at which time got stuck and not the one where the command began.
bool advanceBy(Call& c, long long ms) {
  World& w = c.world;
  if (!w.advance(w.clock.now() + ms))
    return c.fail("virtual time cannot pass " + std::to_string(w.clock.now()) +
                  " ms: something stays due that nothing consumes");
  return true;
}

// The current screen's visible elements that fit, in reading order (top to bottom, then left
// to right), with the views placed as the next frame shows them.
std::vector<Element> visibleMatches(Engine& e, const std::function<bool(const Node&)>& fits) {
  std::vector<Element> m;
  e.scenes().placeViews(e.now(), kScreenWidth);
  // Without a current scene the list stays empty, which the callers report as no match.
  if (Scene* s = e.scenes().current())
    for (const Element& el : visibleElements(s->view()))
      if (fits(*el.node)) m.push_back(el);
  // Boxes at (160,40), (10,40) and (5,80) come out as (10,40), (160,40), (5,80). Tops are compared
  // exactly, so elements half a point apart count as two rows. The stable sort keeps elements at
  // the same place in the order they were collected, so "TARGET#N" picks the same one each time.
  std::stable_sort(m.begin(), m.end(), [](const Element& x, const Element& y) {
    if (x.box.y != y.box.y) return x.box.y < y.box.y;
    return x.box.x < y.box.x;
  });
  return m;
}

// A place: two whole numbers, "#ID" (the element carrying that id), or the centre of the
// TARGET's box ("TARGET#N": the N-th match).
bool locate(Call& c, const std::string& target, Point& p) {
  // Tries the forms in a fixed order: point, id, then text with an optional index. It needs a
  // running engine, and p is set only when a place was found.
  Engine& e = *c.world.engine;
  auto parts = words(target);
  long long a = 0, b = 0;
  // Two whole numbers win over a text that reads the same. The point is taken as given, without a
  // look at what lies there or whether it is on the screen.
  if (parts.size() == 2 && wholeNumber(parts[0], a) && wholeNumber(parts[1], b)) {
    p = {static_cast<float>(a), static_cast<float>(b)};
    return true;
  }
  if (target.empty()) return c.fail("a target is missing");
  // A box at x 15, y 313 with w 90 and h 37 is touched at (60, 331.5).
  auto centre = [&p](const Box& hit) { p = {hit.x + hit.w / 2, hit.y + hit.h / 2}; };
  // The id is everything after the first "#", so no index applies here and the first match in
  // reading order is taken. A lone "#" has no id and goes on to the text search.
  if (target[0] == '#' && target.size() > 1) {
    const std::string id = target.substr(1);
    auto matches = visibleMatches(e, [&id](const Node& n) { return n.id == id; });
    if (matches.empty()) return c.fail("no visible element with id \"" + id + "\"");
    centre(matches.front().box);
    return true;
  }
  std::string name = target;
  std::size_t index = 1;
  // The last "#" is the one that counts: "a#b#2" asks for the second "a#b". When what follows is
  // not a whole number of at least 1, the "#" stays part of the text and the index stays 1.
  if (auto hash = target.rfind('#'); hash != std::string::npos && hash + 1 < target.size()) {
    long long k = 0;
    if (wholeNumber(target.substr(hash + 1), k) && k >= 1) {
      name = target.substr(0, hash);
      index = static_cast<std::size_t>(k);
    }
  }
  auto byText = [&e](const std::string& t) {
    return visibleMatches(e, [&t](const Node& n) { return matchesTarget(n, t); });
  };
  auto matches = byText(name);
  // The whole target is tried only when the shortened name matched nothing. If the name matches
  // but too few times, the count error below is reported instead.
  if (matches.empty() && name != target) {
    // A text that itself ends in "#N".
    matches = byText(target);
    index = 1;
  }
  // The index is at least 1, so an empty list always fails here and index - 1 below stays within
  // the list.
  if (matches.size() < index)
    return c.fail(matches.empty()
                      ? "no visible element \"" + name + "\""
                      : "only " + std::to_string(matches.size()) + " matches of \"" + name + "\"");
  centre(matches[index - 1].box);
  return true;
}

// Writes the fields that forEachSetField visits, so a field that is not set does not appear, and
// with none set the inner object is empty.
std::string stateJson(const app::AppState& st) {
  std::string s = "{\"state\":{";
  bool first = true;
  app::forEachSetField(st, [&](const char* name, const StoreValue& v) {
    s += (first ? "" : ",") + jsonText(name) + ":" + jsonValue(v);
    first = false;
  });
  return s + "}}";
}

// The process.

bool start(Call& c) {
  // The table can demand a running app but not the opposite, so this command checks for itself
  // that no second start happens on top of the first.
  if (c.world.running()) return c.fail("the app is already running");
  c.world.start();
  return true;
}

// Ends the process without telling the engine, which is the whole difference from quit: no leaving
// moment runs and nothing more is saved.
bool kill(Call& c) {
  c.world.stop();
  return true;
}

bool quit(Call& c) {
  // This has to come before stop(): the engine's orderly end lets the current screen leave and the
  // box be saved, and that needs the app still to be there.
  c.world.engine->quit();
  c.world.stop();
  return true;
}

bool restart(Call& c) {
  // The same abrupt end as kill, so the new process finds only what had been saved before.
  c.world.stop();
  c.world.start();
  return true;
}

// Time.

bool clock(Call& c) {
  auto t = parseClock(c.rest, false);
  if (!t) return c.fail("clock wants YYYY-MM-DD [HH:MM:SS]");
  // A negative hour marks a date given without a time. With the clock at 08:15:30, "clock
  // 2026-03-05" sets 08:15:30 on that day.
  if (t->hour < 0) {
    LocalTime now = c.world.clock.localTime();
    t->hour = now.hour;
    t->minute = now.minute;
    t->second = now.second;
  }
  c.world.clock.setLocalTime(*t);
  return true;
}

bool wait(Call& c) {
  long long ms = 0;
  if (!number(c, c.rest, ms)) return false;
  // A screen entered before the wait is built now, so what it starts falls in this wait.
  if (c.world.engine) c.world.engine->update();
  return advanceBy(c, ms);
}

// Holds only the audio device's clock. Virtual time does not move here, so the stall shows its
// effect during the waits that follow.
bool stallAudio(Call& c) {
  long long ms = 0;
  if (!number(c, c.rest, ms)) return false;
  c.world.audio.stall(ms);
  return true;
}

bool zone(Call& c) {
  // +H:M to +HH:MM (or -), digits only, within the zones the world has (UTC-14 to UTC+14);
  // "travel" after it keeps the instant instead of the local time.
  auto [offset, form] = firstWord(c.rest);
  const std::string& r = offset;
  // The colon's place gives the number of digits: at index 2 or 3 the hour has one or two, and one
  // or two characters must follow for the minutes. So "+5:30" and "+05:30" both pass.
  const auto colon = r.find(':');
  int h = 0, m = 0;
  // The order of these tests matters: the colon must be known to exist before its position is used
  // in the subtractions, and h and m must be parsed before they are added. The sum has its own
  // limit because +14:30 passes both single ranges yet lies beyond 14:00.
  if (r.size() < 4 || (r[0] != '+' && r[0] != '-') || colon == std::string::npos || colon < 2 ||
      colon > 3 || r.size() - colon - 1 < 1 || r.size() - colon - 1 > 2 ||
      !lv::parseWholeIn(std::string_view(r).substr(1, colon - 1), 0, 14, h) ||
      !lv::parseWholeIn(std::string_view(r).substr(colon + 1), 0, 59, m) || h * 60 + m > 14 * 60 ||
      (!form.empty() && form != "travel"))
    return c.fail(
        "zone wants the offset from UTC as +HH:MM or -HH:MM (at most 14:00), then "
        "optionally travel");
  // The sign goes on the total and not on the hours alone: "-3:30" is -(3 * 60 + 30) = -210
  // minutes, and "-0:30" keeps its sign as -30.
  c.world.clock.setUtcOffsetMinutes((r[0] == '-' ? -1 : 1) * (h * 60 + m), form == "travel");
  return true;
}

// Touches, keys and the wheel.

bool touchAt(Call& c, TouchPhase phase) {
  // One touch phase, shared by down, move and up. The target is looked up anew for each, so a name
  // given to up is sought on the screen as it is then, not where the finger went down.
  if (c.rest.empty()) return c.fail(c.word + " wants X Y or a TARGET");
  Point p;
  if (!locate(c, c.rest, p)) return false;
  c.world.engine->touch(phase, p);
  return true;
}

bool down(Call& c) { return touchAt(c, TouchPhase::Down); }
bool move(Call& c) { return touchAt(c, TouchPhase::Move); }
bool up(Call& c) { return touchAt(c, TouchPhase::Up); }

bool tap(Call& c) {
  Point p;
  // The place is found once and used for both phases. Looking again after the press could find
  // another element, or none, if the press changed the screen.
  if (!locate(c, c.rest, p)) return false;
  c.world.engine->touch(TouchPhase::Down, p);
  c.world.engine->touch(TouchPhase::Up, p);
  return true;
}

// The milliseconds are the first word and all the rest is the target, so "hold 1500 weiter >"
// presses "weiter >" for 1500 ms.
bool hold(Call& c) {
  auto [msText, target] = firstWord(c.rest);
  long long ms = 0;
  if (!number(c, msText, ms)) return false;
  Point p;
  // The point is fixed before time passes, so the finger stays where it went down even if the
  // element moves or its screen changes during the hold.
  if (!locate(c, target, p)) return false;
  c.world.engine->touch(TouchPhase::Down, p);
  if (!advanceBy(c, ms)) return false;
  // The engine is tested again because the wait may have ended the app, and then there is nothing
  // left to take the release.
  if (c.world.engine) c.world.engine->touch(TouchPhase::Up, p);
  return true;
}

bool wheel(Call& c) {
  const char* wants = "wheel wants X Y DY (or TARGET DY)";
  // The amount is the last word, so the split is made at the last blank and a target text may
  // itself contain blanks.
  const auto sp = c.rest.find_last_of(" \t");
  if (sp == std::string::npos) return c.fail(wants);
  const std::string place = trim(c.rest.substr(0, sp)), dy = c.rest.substr(sp + 1);
  char* end = nullptr;
  const float lines = std::strtof(dy.c_str(), &end);
  // The whole word must be a number, so "3x" is refused. The second test is needed because strtof
  // also accepts "inf" and "nan" and turns an overflowing number into infinity.
  if (*end || !std::isfinite(lines)) return c.fail(wants);
  // A place of numbers alone is a point, of two whole numbers.
  const auto parts = words(place);
  // Catches a forgotten coordinate: in "wheel 100 -3" the place is just "100", which locate would
  // otherwise search for as a text. "10.5 20" is refused as well, since a point takes whole
  // numbers. With no parts at all all_of is true, so an empty place fails on the count.
  const bool numbers = std::all_of(parts.begin(), parts.end(), [](const std::string& s) {
    char* e = nullptr;
    std::strtod(s.c_str(), &e);
    return !*e;
  });
  long long x = 0, y = 0;
  if (numbers && (parts.size() != 2 || !wholeNumber(parts[0], x) || !wholeNumber(parts[1], y)))
    return c.fail(wants);
  Point p;
  if (!locate(c, place, p)) return false;
  c.world.engine->wheel(p, lines);
  return true;
}

bool slide(Call& c) {
  long long v = 0;
  if (!wholeNumber(c.rest, v) || v < 0 || v > 100) return c.fail("slide wants a value 0..100");
  Engine& e = *c.world.engine;
  // Brings animated properties and view positions to the present moment before boxes are read.
  // sample() ends no animation and runs no completion, so looking for the slider does not itself
  // change what the app does.
  e.animator().sample(e.now());
  e.scenes().placeViews(e.now(), kScreenWidth);
  const Slider* slider = nullptr;
  Box box;
  if (Scene* s = e.scenes().current())
    for (const Element& el : visibleElements(s->view()))
      if (auto sl = dynamic_cast<const Slider*>(el.node)) {
        // The box is copied and the search stops at the first slider in the order visibleElements
        // gives.
        slider = sl;
        box = el.box;
        break;
      }
  if (!slider) return c.fail("no visible slider");
  float cy = box.y + box.h / 2;
  // Both ends are worked out before the first touch, because the touches change the value that the
  // starting point is read from. With the box at x 20, 200 wide, and the slider at 25, "slide 80"
  // drags from x 70 to x 180 along the middle of its height.
  Point from{box.x + box.w * static_cast<float>(slider->value()) / 100.f, cy};
  Point to{box.x + box.w * static_cast<float>(v) / 100.f, cy};
  e.touch(TouchPhase::Down, from);
  e.touch(TouchPhase::Move, to);
  e.touch(TouchPhase::Up, to);
  return true;
}

bool back(Call& c) {
  c.world.engine->key({Key::Back, true, "Back"});
  c.world.engine->key({Key::Back, false, "Back"});
  return true;
}

// The media Stop key, which the running app answers; it does not end the process, as kill and quit
// do.
bool stop(Call& c) {
  c.world.engine->key({Key::Stop, true, "Stop"});
  c.world.engine->key({Key::Stop, false, "Stop"});
  return true;
}

bool background(Call& c) {
  c.world.engine->suspend();
  return true;
}

bool key(Call& c) {
  if (c.rest.empty()) return c.fail("key needs a key name");
  std::string name = c.rest;
  // The prefix counts only with a name after it: "Shift+Tab" becomes Tab with shift held, while a
  // bare "Shift+" is passed on unchanged as a name.
  const bool shift = name.rfind("Shift+", 0) == 0 && name.size() > 6;
  if (shift) name = name.substr(6);
  c.world.engine->key({Key::Other, true, name, shift});
  c.world.engine->key({Key::Other, false, name, shift});
  return true;
}

// What the screen shows.

bool screen(Call& c) {
  c.out << "{\"screen\":" << jsonText(c.world.engine->scenes().currentName()) << "}\n";
  return true;
}

bool show(Call& c) {
  Engine& e = *c.world.engine;
  // The tree is built once and handed to each line, so every element is matched against the same
  // state of the screen for its role and label.
  const auto tree = e.semantics();
  if (Scene* s = e.scenes().current())
    for (const Element& el : visibleElements(s->view())) c.out << elementJson(el, tree) << "\n";
  // Web views are drawn by the platform, so they are read from the simulated system and printed
  // after the screen's own elements. Alpha and rotation are constants here, as the record holds
  // only the address, the box and the notes.
  for (const WebViewShown& v : c.world.system.webViews())
    c.out << "{\"kind\":\"webview\",\"url\":" << jsonText(v.url) << "," << boxJson(v.box)
          << ",\"alpha\":1,\"rotation\":0,\"openedInBrowser\":" << jsonText(v.notes.openedInBrowser)
          << ",\"needsConnection\":" << jsonText(v.notes.needsConnection) << "}\n";
  return true;
}

// Accessibility: the tree a screen reader reads, its focus, what it was told, and its
// actions by label.

bool semantics(Call& c) {
  forEachSemantic(c.world.engine->semantics(), [&c](const SemanticNode& n, int depth) {
    c.out << semanticJson(n, depth) << "\n";
  });
  return true;
}

bool act(Call& c) {
  Engine& e = *c.world.engine;
  auto [action, label] = firstWord(c.rest);
  // Activate is the preset, so the last branch only has to refuse other words. "set=15" gives the
  // value 15, while "set=abc" fails the number test, reaches that last branch and is refused
  // there.
  SemanticAction a = SemanticAction::Activate;
  long long value = 0;
  if (action == "increment")
    a = SemanticAction::Increment;
  else if (action == "decrement")
    a = SemanticAction::Decrement;
  else if (action.rfind("set=", 0) == 0 && wholeNumber(action.substr(4), value))
    a = SemanticAction::SetValue;
  else if (action != "activate")
    return c.fail("act wants activate, increment, decrement or set=N, then a label");
  if (label.empty()) return c.fail("act needs a label");
  // Zero stands for nothing found, in both searches below.
  std::uint64_t id = 0;
  if (label[0] == '#' && label.size() > 1) {
    const std::string nodeId = label.substr(1);
    // The test of id keeps the first match, as the walk goes on through the whole tree after it.
    forEachSemantic(e.semantics(), [&](const SemanticNode& n, int) {
      if (!id && n.node && n.node->id == nodeId) id = n.id;
    });
    if (!id) return c.fail("no element with id \"" + nodeId + "\"");
  } else {
    std::string name = label;
    long long index = 1;
    if (auto hash = label.rfind('#'); hash != std::string::npos && hash + 1 < label.size())
      if (wholeNumber(label.substr(hash + 1), index) && index >= 1) name = label.substr(0, hash);
    // Counts matches in reading order. The increment stands last in the condition, so only nodes
    // with the right label are counted, and the comparison holds once: "Weiter#2" takes the second
    // node labelled "Weiter".
    long long seen = 0;
    forEachSemantic(e.semantics(), [&](const SemanticNode& n, int) {
      if (n.node && n.label == name && ++seen == index) id = n.id;
    });
    if (!id) return c.fail("no element labelled \"" + label + "\"");
  }
  // The element was found but refuses the action as it is now, which is a different error from a
  // label that matches nothing.
  if (!e.perform(id, a, static_cast<int>(value)))
    return c.fail("\"" + label + "\" takes no " + action + " now");
  return true;
}

bool focus(Call& c) {
  Engine& e = *c.world.engine;
  const Node* f = e.focused();
  // Starts as the answer for no focus and is replaced when the tree holds the focused node, so a
  // focus on a node outside the tree prints null as well. The closing brace is missing on purpose:
  // the ring part below adds it.
  std::string s = "{\"focus\":null";
  forEachSemantic(e.semantics(), [&](const SemanticNode& n, int) {
    if (f && n.node == f) s = "{\"focus\":" + semanticJson(n, -1);
  });
  c.out << s << (e.focusVisible() ? ",\"ring\":true}" : ",\"ring\":false}") << "\n";
  return true;
}

bool announced(Call& c) {
  // Taking the announcements also empties the list, so a second call prints only what was said in
  // between.
  for (const std::string& a : c.world.engine->takeAnnouncements())
    c.out << "{\"announce\":" << jsonText(a) << "}\n";
  return true;
}

bool screens(Call& c) {
  for (const app::ScreenEntry& e : app::screenTable())
    c.out << "{\"screen\":" << jsonText(e.name) << ",\"purpose\":" << jsonText(e.purpose) << "}\n";
  return true;
}

bool motion(Call& c) {
  if (c.rest != "reduced" && c.rest != "full") return c.fail("motion wants reduced or full");
  // Kept in the world, which outlives a single process, and also passed to a running engine so
  // that the next transition already follows it.
  c.world.reducedMotion = c.rest == "reduced";
  if (c.world.engine) c.world.engine->scenes().setReducedMotion(c.world.reducedMotion);
  return true;
}

// What was heard, stored and asked of the platform.

bool audio(Call& c) {
  for (const AudioRecord& r : c.world.audio.takeRecords()) {
    std::string s = "{\"t\":" + jsonNumber(static_cast<double>(r.t)) + ",\"op\":" + jsonText(r.op);
    // Channel 0 is written for play and ended alone; with other operations a channel of 0 is left
    // out of the line.
    if (r.channel > 0 || r.op == "play" || r.op == "ended")
      s += ",\"channel\":" + jsonNumber(r.channel);
    if (!r.file.empty()) s += ",\"file\":" + jsonText(r.file);
    if (r.op == "volume") s += ",\"volume\":" + jsonNumber(r.volume);
    // Zero is a real value for fade and at, so a negative number marks a field that does not
    // apply, and a play with fade 0 still prints it.
    if (r.fade >= 0) s += ",\"fade\":" + jsonNumber(r.fade);
    if (r.at >= 0) s += ",\"at\":" + jsonNumber(static_cast<double>(r.at));
    if (r.failed) s += ",\"failed\":true";
    c.out << s << "}\n";
  }
  return true;
}

bool store(Call& c) {
  World& w = c.world;
  // Reads the file and not the running app's memory, so it shows what a new process would find and
  // also works while no app runs.
  auto saved =
      SqliteStore::readSaved(w.storePath, c.rest.empty() ? app::SettingsBox::boxName : c.rest);
  std::string s = "{\"store\":{";
  bool first = true;
  for (const auto& [k, v] : saved) {
    s += (first ? "" : ",") + jsonText(k) + ":" + jsonValue(v);
    first = false;
  }
  // The file lacks what the running app last tried to save.
  s += w.store && w.store->lastSaveFailed() ? "},\"saveFailed\":true" : "}";
  c.out << s << "}\n";
  return true;
}

bool state(Call& c) {
  // The live state in memory, in contrast to store, which shows what has reached the file.
  c.out << stateJson(c.world.app->context().state) << "\n";
  return true;
}

bool journal(Call& c) {
  bool newer = false;
  // savedJournal gets the reading of the file as a function that fills its tables, and reports a
  // journal written by a newer version through the pointer. Like store, this needs no running app.
  const auto rows = app::savedJournal(
      [&c](StoreTables& t) { SqliteStore::readSavedTables(c.world.storePath, t); }, &newer);
  for (const app::JournalEntry& j : rows)
    c.out << "{\"session\":" << jsonText(app::isoTime(j)) << ",\"planned\":" << j.plannedMinutes
          << ",\"credited\":" << j.creditedMinutes << ",\"gongs\":" << j.gongs
          << ",\"gong\":" << jsonText(j.gong) << ",\"music\":" << jsonText(j.music)
          << ",\"introduction\":" << (j.introduction ? "true" : "false")
          << ",\"ending\":" << jsonText(j.ending) << "}\n";
  if (newer) c.out << "{\"journal\":\"newer\"}\n";
  return true;
}

bool document(Call& c) {
  auto it = c.world.system.documents().find(c.rest);
  if (it == c.world.system.documents().end())
    return c.fail("no exported document \"" + c.rest + "\"");
  c.out << "{\"document\":" << jsonText(c.rest) << ",\"text\":" << jsonText(it->second) << "}\n";
  return true;
}

bool offer(Call& c) {
  // The next import picks an exported document by name, or a file by its path; "unreadable"
  // is a file picked that cannot be read.
  SimSystem& system = c.world.system;
  // The fixed word is tested first, then the exported documents, then the file system, so a
  // document hides a file of the same name. A file that is really called "unreadable" can be given
  // as "./unreadable".
  if (c.rest == "unreadable") {
    system.offerDocument({PickedDocument::Outcome::Unreadable, ""});
    return true;
  }
  auto it = system.documents().find(c.rest);
  if (it != system.documents().end()) {
    system.offerDocument({PickedDocument::Outcome::Read, it->second});
    return true;
  }
  // Opened as binary so that the import gets the bytes unchanged. The content is read now, so
  // later changes to the file do not reach the import.
  std::ifstream f(c.rest, std::ios::binary);
  if (!f) return c.fail("offer wants an exported document's name or a readable file");
  system.offerDocument(
      {PickedDocument::Outcome::Read, std::string((std::istreambuf_iterator<char>(f)), {})});
  return true;
}

// What a screen does before it switches.

bool set(Call& c) {
  // Only the hand-over texts: what a screen writes for the next one just before it switches.
  auto [field, value] = firstWord(c.rest);
  // A reference to the live state: the text is there at once for the next screen to read, without
  // passing through the store.
  app::AppState& st = c.world.app->context().state;
  if (field == "helpUeberschrift")
    st.helpUeberschrift = value;
  else if (field == "helpDatei")
    st.helpDatei = value;
  else
    return c.fail("set wants helpUeberschrift or helpDatei and a text");
  return true;
}

bool enter(Call& c) {
  const auto& table = app::screenTable();
  // The name is checked against the table first, so a misspelt screen is an error of this command
  // and never reaches the navigation.
  if (std::none_of(table.begin(), table.end(),
                   [&c](const app::ScreenEntry& s) { return c.rest == s.name; }))
    return c.fail("no screen \"" + c.rest + "\"");
  // Only asks for the switch. The update at the start of the next wait builds the screen, so its
  // timers start before that wait begins to count.
  c.world.app->context().nav.gotoScreen(c.rest, Transition::none());
  return true;
}

bool platform(Call& c) {
  // Taking the records empties them, as with audio.
  for (const PlatformRecord& r : c.world.system.takeRecords()) {
    std::string s = "{\"op\":" + jsonText(r.op);
    for (const auto& [k, v] : r.fields) s += "," + jsonText(k) + ":" + jsonText(v);
    if (r.box) s += "," + boxJson(*r.box);
    if (r.enabled) s += std::string(",\"enabled\":") + (*r.enabled ? "true" : "false");
    // Tests whether the field is there, not whether its text is empty: an empty text is printed,
    // and tells that the store has no such page.
    if (r.opens) s += ",\"opens\":" + jsonText(*r.opens);
    c.out << s << "}\n";
  }
  return true;
}

bool texts(Call& c) {
  const PlatformTexts& t = c.world.system.texts();
  c.out << "{\"texts\":{\"soundUnavailable\":" << jsonText(t.soundUnavailable)
        << ",\"openInOtherTab\":" << jsonText(t.openInOtherTab)
        << ",\"openHere\":" << jsonText(t.openHere) << ",\"cannotLoad\":" << jsonText(t.cannotLoad)
        << ",\"retry\":" << jsonText(t.retry)
        << ",\"waitingForSettings\":" << jsonText(t.waitingForSettings) << "}}\n";
  return true;
}

// Names for the table's flag that tells whether a command needs a running app. Handlers marked
// kApp use the engine or the app without testing the pointer, so a new command that does the same
// must carry this mark; one marked kAnyTime has to test first, as wait and motion do.
constexpr bool kApp = true, kAnyTime = false;

// In the order the help lists them.
const Command kCommands[] = {
    {"start", "", "the process starts: start-up runs and the first screen is entered", kAnyTime,
     start},
    {"kill", "",
     "the process ends at once: nothing more is saved; appState, timers and sounds are gone", kApp,
     kill},
    {"quit", "",
     "an orderly end (window closed, SIGTERM): the current screen's leaving moments run\n"
     "(a session credits as on cancel) and the box is saved, then the process is gone",
     kApp, quit},
    {"restart", "", "kill, then start", kApp, restart},
    {"clock", "YYYY-MM-DD [HH:MM:SS]",
     "sets the wall clock; virtual time does not move; a date alone keeps\nthe time of day",
     kAnyTime, clock},
    {"wait", "MS",
     "advances virtual time and the wall clock by MS ms, delivering in time order\n"
     "every timer, animation step, transition end and sound end that falls due",
     kAnyTime, wait},
    {"stall-audio", "MS",
     "the sound device's clock stands still for MS ms from now while virtual time runs on\n"
     "(a stalled or restarted device, a suspended process): what plays waits; when the clock\n"
     "runs again, a scheduled play at most 2000 ms late begins at once, a later one is\n"
     "skipped (op \"skip\"), and so is one that a later play on its channel would cut at once",
     kAnyTime, stallAudio},
    {"tap", "TARGET", "touch down and touch up at TARGET", kApp, tap},
    {"down", "TARGET", "a touch goes down at TARGET (one touch phase)", kApp, down},
    {"move", "TARGET", "the touch moves to TARGET", kApp, move},
    {"up", "TARGET", "the touch is lifted at TARGET", kApp, up},
    {"wheel", "TARGET DY",
     "the mouse wheel over TARGET: scrolls the scroll area there by DY lines of its text\n"
     "(negative up; fractions as a touchpad sends them), clamped at both ends; over no\n"
     "scroll area nothing moves",
     kApp, wheel},
    {"hold", "MS TARGET", "touch down on TARGET, wait MS, touch up", kApp, hold},
    {"slide", "VALUE", "moves the screen's slider as a drag would, to VALUE (0..100)", kApp, slide},
    {"back", "", "the hardware back key: press, then release", kApp, back},
    {"stop", "", "the system's media Stop (a phone's lock screen): press, then release", kApp,
     stop},
    {"background", "",
     "the page is hidden or the app goes to the background (another app, a locked\n"
     "screen): it keeps what a kill that may follow must not lose, and runs on",
     kApp, background},
    {"key", "NAME",
     "another key: press, then release (\"key Tab\", \"key Shift+Tab\", \"key Return\",\n"
     "\"key Space\", \"key Up\", \"key PageDown\", ...; SDL's key names)",
     kApp, key},
    {"screen", "", "prints {\"screen\":\"NAME\"}", kApp, screen},
    {"show", "",
     "prints one line per visible element of the current screen, back to front:\n"
     "{\"kind\":\"text\",\"text\":\"Optionen\",\"size\":24,\"x\":0,\"y\":0,\"w\":0,\"h\":0,"
     "\"alpha\":1,\"rotation\":0}\n"
     "kinds: text, image, rect, button, switch, stepper, slider, scroll, webview;\n"
     "texts carry their font size \"size\", images and image buttons \"image\":\"FILE\",\n"
     "switches \"on\":true|false, steppers and sliders \"value\"; alpha is the alpha as shown\n"
     "(clamped to 0..1); x, y, w, h are the element's box in screen coordinates; an element\n"
     "of the semantics tree ends with its \"role\" and \"label\" (see `semantics`), one the\n"
     "app gave an id with its \"id\" (as in \"tap #musik3\")",
     kApp, show},
    {"semantics", "",
     "prints the screen's semantics tree, one line per node in reading order, as a\n"
     "screen reader reads it: {\"role\":\"stepper\",\"label\":\"Ich meditiere für\","
     "\"value\":\"5 Min.\",\n"
     "\"now\":5,\"min\":1,\"max\":120,\"depth\":0,\"x\":15,\"y\":313,\"w\":90,\"h\":37}; roles: "
     "button,\n"
     "imagebutton, link, checkbox, radiogroup, radio, slider, stepper, text, heading,\n"
     "image, scroll, webview; \"checked\" for checkboxes and radios; \"depth\" 1 inside a\n"
     "radio group or scroll area; \"description\" where one is said after the label;\n"
     "\"target\":{\"x\":..,\"y\":..,\"w\":..,\"h\":..} where a touch reaches it beyond its box",
     kApp, semantics},
    {"act", "ACTION LABEL",
     "acts on the element labelled LABEL (\"LABEL#N\": the N-th; \"#ID\": the element with\n"
     "that id) as a screen reader does: ACTION is activate, increment, decrement or set=N\n"
     "(sliders and steppers)",
     kApp, act},
    {"focus", "",
     "prints {\"focus\":{...the focused node as in `semantics`...},\"ring\":true|false};\n"
     "on entering a screen the focus is on its heading",
     kApp, focus},
    {"announced", "",
     "prints one line per announcement since the last `announced`: "
     "{\"announce\":\"Gong 1 von 2\"}",
     kApp, announced},
    {"screens", "",
     "prints the app's table of screens, one line each: {\"screen\":\"menu\",\"purpose\":\"...\"}",
     kAnyTime, screens},
    {"motion", "reduced|full",
     "the system's reduced-motion setting (kept across restart): slides become cross-fades",
     kAnyTime, motion},
    {"audio", "",
     "prints one line per audio call since the last `audio` (or since the script began):\n"
     "{\"t\":1234,\"op\":\"play\",\"channel\":2,\"file\":\"gong1.mp3\",\"fade\":0}\n"
     "ops: volume, load, play, stop, fadeout, release, ended, schedule, cancel, skip, ready,\n"
     "unready (a screen whose tap may start a sound at once keeps the output ready); \"t\" is\n"
     "virtual ms since the script began; \"at\" is the instant a schedule, cancel or skip\n"
     "was for",
     kAnyTime, audio},
    {"store", "[BOX]",
     "prints {\"store\":{KEY:VALUE,...}} as saved in the file: numbers as JSON numbers, texts\n"
     "as JSON strings; {\"store\":{...},\"saveFailed\":true} when the running app's latest save\n"
     "did not reach the file. The box \"settings\" unless BOX names another (\"session\": the\n"
     "running session's record, \"journal\": the journal's settings)",
     kAnyTime, store},
    {"state", "", "prints {\"state\":{FIELD:VALUE,...}} of the appState fields that are set", kApp,
     state},
    {"journal", "",
     "prints one line per session saved in the file's journal, oldest first:\n"
     "{\"session\":\"2026-03-05T08:00:00+01:00\",\"planned\":5,\"credited\":5,\"gongs\":1,"
     "\"gong\":\"1\",\n"
     "\"music\":\"\",\"introduction\":false,\"ending\":\"end\"}; {\"journal\":\"newer\"} when a "
     "newer\n"
     "version of the app wrote it",
     kAnyTime, journal},
    {"zone", "+HH:MM [travel]",
     "sets the simulated clock's offset from UTC (default +01:00, at most 14:00 either\n"
     "way); the local time stays and the UTC instant moves, as a clock set to another zone\n"
     "by hand; with travel the UTC instant stays and the local time moves by the change, as\n"
     "a traveller's phone does",
     kAnyTime, zone},
    {"document", "NAME", "prints {\"document\":NAME,\"text\":...}, the last export of that name",
     kAnyTime, document},
    {"offer", "NAME|PATH|unreadable",
     "the next import picks that exported document, or the file at PATH, or a file that\n"
     "cannot be read; without an offer the import's picker is closed without a file",
     kAnyTime, offer},
    {"set", "FIELD TEXT",
     "sets the hand-over text helpUeberschrift or helpDatei, as a screen does\n"
     "just before it switches (TEXT is the rest of the line)",
     kApp, set},
    {"enter", "SCREEN",
     "switches to the named screen with no transition effect, as a screen's\n"
     "handler would; carried out at the start of the next `wait`, so everything\n"
     "the new screen starts within that wait is delivered in it",
     kApp, enter},
    {"platform", "",
     "prints one line per platform request since the last `platform`:\n"
     "{\"op\":\"webview\",\"url\":\"...\",\"x\":0,\"y\":0,\"w\":0,\"h\":0}, "
     "{\"op\":\"removewebview\"},\n"
     "{\"op\":\"storepage\", ...the request's fields...,\"opens\":\"https://...\"} (\"\" when the\n"
     "platform's store has no such page), {\"op\":\"idle\",\"enabled\":false}, "
     "{\"op\":\"quit\"},\n"
     "{\"op\":\"session\",\"enabled\":true} (a session or introduction runs, or has ended),\n"
     "{\"op\":\"keep\",\"file\":\"de-13.mp3\"} (a file the app wants at hand without a connection)",
     kAnyTime, platform},
    {"texts", "",
     "prints {\"texts\":{\"soundUnavailable\":...,\"openInOtherTab\":...,\"openHere\":...,\n"
     "\"cannotLoad\":...,\"retry\":...,\"waitingForSettings\":...}}: what the platform shows of "
     "its\n"
     "own accord, in the app's words",
     kAnyTime, texts},
};

// Closes the usage text. It describes the order in which locate reads a target, so a change there
// has to be made here too.
const char* const kTargets =
    "TARGET is the rest of the line after the command word (no quotes; \"tap weiter >\" taps\n"
    "\"weiter >\"). Two whole numbers X Y are the logical point X,Y. \"#ID\" is the visible\n"
    "element the app gave that id (the gong and music choices \"#gong1\", \"#musik3\"; the\n"
    "checkboxes \"#spielMusik\", \"#einleitungen\", \"#zurGesamtzeit\"). Anything else is the\n"
    "exact text of a visible text, label or button, or the file name of a visible\n"
    "image or image button; \"TARGET#N\" picks the N-th match in reading order (top to bottom,\n"
    "then left to right). An element is touched at the centre of its box; the touch goes to\n"
    "whatever is topmost at that point, as a finger's would.\n"
    "An unknown command, a TARGET without a match, or a command that needs a running app before\n"
    "`start` prints {\"error\":\"line N: ...\"} and exits with status 1; bad options exit with\n"
    "status 2.\n";

}  // namespace

// Compares the whole word, with upper and lower case distinct. The result points into the constant
// table, so it stays valid for the whole run; an unknown word gives null, which the caller must
// test.
const Command* findCommand(std::string_view name) {
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

std::string usageText() {
  std::string s = optionsHelp() +
                  "\nCommands, one per line; empty lines and lines starting with # are skipped\n";
  constexpr std::size_t kColumn = 22;
  // Two leading blanks plus the column, 24 in all, so that further help lines start under the
  // first one.
  const std::string indent(2 + kColumn, ' ');
  for (const Command& c : kCommands) {
    std::string synopsis = c.name;
    if (*c.arguments) synopsis += std::string(" ") + c.arguments;
    // "wait MS" has 7 characters and gets 15 blanks to reach column 22. A synopsis that fills the
    // column or passes it, such as the 27 characters of clock's, gets two blanks, so its help
    // starts further right but never touches it.
    synopsis.append(synopsis.size() < kColumn ? kColumn - synopsis.size() : 2, ' ');
    std::string_view help = c.help;
    s += "  " + synopsis;
    // Writes one line of help per turn and indents all but the first, which stands beside the
    // synopsis.
    for (bool first = true; !help.empty(); first = false) {
      auto nl = help.find('\n');
      s += (first ? "" : indent) + std::string(help.substr(0, nl)) + "\n";
      // The last line has no newline after it and must empty the view to end the loop. Without
      // this case npos + 1 would wrap round to 0 and the same line would be written for ever.
      help = nl == std::string_view::npos ? std::string_view() : help.substr(nl + 1);
    }
  }
  return s + kTargets;
}

}  // namespace lv::sim
