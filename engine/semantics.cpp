#include "engine/semantics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/controls.h"
#include "engine/webview.h"

namespace lv {

const char* roleName(Role role) {
  switch (role) {
    case Role::Button:
      return "button";
    case Role::ImageButton:
      return "imagebutton";
    case Role::Link:
      return "link";
    case Role::Checkbox:
      return "checkbox";
    case Role::RadioGroup:
      return "radiogroup";
    case Role::Radio:
      return "radio";
    case Role::Slider:
      return "slider";
    case Role::Stepper:
      return "stepper";
    case Role::Text:
      return "text";
    case Role::Heading:
      return "heading";
    case Role::Image:
      return "image";
    case Role::ScrollArea:
      return "scroll";
    case Role::WebView:
      return "webview";
  }
  return "text";
}

bool SemanticNode::focusable() const {
  switch (role) {
    case Role::Button:
    case Role::ImageButton:
    case Role::Link:
    case Role::Checkbox:
    case Role::Radio:
    case Role::Slider:
    case Role::Stepper:
      return !disabled;
    default:
      return false;
  }
}

namespace {

std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(" \t\n");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\n");
  return s.substr(b, e - b + 1);
}

// A drawn label's arrows ("< zurück", "weiter >") are pictures of the move, not words.
std::string spokenLabel(const std::string& drawn) {
  // Arrows go before colons, so "Ton: >" becomes "Ton:" and then "Ton". A label made of arrows
  // alone comes back empty, which callers treat as having no label.
  std::string s = trimmed(drawn);
  while (!s.empty() && s.front() == '<') s = trimmed(s.substr(1));
  while (!s.empty() && s.back() == '>') s = trimmed(s.substr(0, s.size() - 1));
  // A colon that leads to a value ("Ich meditiere für: ") belongs to the drawing too.
  while (!s.empty() && s.back() == ':') s = trimmed(s.substr(0, s.size() - 1));
  return s;
}

std::string ownLabel(const Node& n) {
  // A describe function is asked anew on each call, so its words can follow the node's state; once
  // set, it replaces the fixed label even when it returns nothing.
  if (n.semantics.describe) return n.semantics.describe();
  return n.semantics.label;
}

const TextNode* asText(const Node* n) {
  auto t = dynamic_cast<const TextNode*>(n);
  return t && n->visible && !n->semantics.hidden && !trimmed(t->text()).empty() ? t : nullptr;
}

constexpr std::uint64_t kGroupBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kNamedBit = std::uint64_t{1} << 62;

// What the builders of one tree share: the screen it belongs to, the numbers given so far and
// the hit areas of its controls.
struct TreeContext {
  std::uint64_t screen = 0;  // the view's serial: a new visit of a screen, new numbers
  std::set<std::uint64_t> named;
  std::map<const Node*, std::uint64_t> ids;
  std::map<const Node*, Box> hits;
};

class Builder {
 public:
  explicit Builder(TreeContext& tree) : tree_(tree) {}

  std::vector<SemanticNode> container(Group& root) {
    std::vector<Node*> items;
    collectChildren(root, items);
    deriveLabels(items);
    std::vector<SemanticNode> out;
    std::map<const void*, std::size_t> groups;  // radio group -> its entry in out
    for (Node* n : items) {
      if (consumed_.count(n)) continue;
      auto sw = dynamic_cast<Switch*>(n);
      if (sw && sw->groupMembers()) {
        const void* key = sw->groupMembers();
        auto it = groups.find(key);
        if (it == groups.end()) {
          SemanticNode g;
          g.role = Role::RadioGroup;
          g.box = sw->screenBox();
          g.hit = hitOf(*sw);
          g.id = idOf(*sw) | kGroupBit;
          it = groups.emplace(key, out.size()).first;
          out.push_back(std::move(g));
        }
        SemanticNode r;
        if (entry(*n, r)) {
          SemanticNode& g = out[it->second];
          g.box = unite(g.box, r.box);
          g.hit = unite(g.hit, r.hit);
          g.children.push_back(std::move(r));
        }
        continue;
      }
      SemanticNode e;
      if (entry(*n, e)) out.push_back(std::move(e));
    }
    // An open web view takes the touches on its rectangle: what it covers wholly cannot be
    // used meanwhile.
    for (const SemanticNode& v : out)
      if (v.role == Role::WebView)
        for (SemanticNode& e : out)
          if (&e != &v && covers(v.box, e.box)) e.disabled = true;
    std::stable_sort(out.begin(), out.end(), [](const SemanticNode& a, const SemanticNode& b) {
      if (std::lround(a.box.y) != std::lround(b.box.y)) return a.box.y < b.box.y;
      return a.box.x < b.box.x;
    });
    // A group of choices is named by the heading above it.
    std::string heading;
    for (SemanticNode& e : out) {
      if (e.role == Role::Heading) heading = e.label;
      if (e.role == Role::RadioGroup && e.label.empty()) e.label = heading;
    }
    return out;
  }

 private:
  // Shared edges count as covered, so an entry exactly as large as the web view is disabled, while
  // one that sticks out on a side stays usable.
  static bool covers(const Box& outer, const Box& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
  }
  static Box unite(const Box& a, const Box& b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
  }

  // The nodes of a container in tree order; a scroll area inside is one item of its own.
  static void collectChildren(Group& g, std::vector<Node*>& items) {
    for (const auto& c : g.children()) collectNode(*c, items);
  }
  static void collectNode(Node& n, std::vector<Node*>& items) {
    if (!n.visible || n.semantics.hidden) return;
    // Must be tested before Group, because a scroll area is a Group too and its content would
    // otherwise be mixed into the list around it.
    if (dynamic_cast<ScrollArea*>(&n)) {
      items.push_back(&n);
      return;
    }
    if (auto g = dynamic_cast<Group*>(&n)) {
      collectChildren(*g, items);
      return;
    }
    items.push_back(&n);
  }

  // Controls that draw no words of their own are named by the words drawn beside them.
  void deriveLabels(const std::vector<Node*>& items) {
    std::vector<const TextNode*> texts;
    for (Node* n : items)
      if (auto t = asText(n)) texts.push_back(t);
    for (Node* n : items) {
      // A switch named by its screen (in a short phrase) is described by the text beside it.
      if (!ownLabel(*n).empty() && !dynamic_cast<Switch*>(n)) continue;
      Box b = n->screenBox();
      if (dynamic_cast<Switch*>(n)) {
        // The nearest text to the right on the same line.
        const TextNode* best = nullptr;
        for (const TextNode* t : texts) {
          Box tb = t->screenBox();
          bool sameLine = tb.y < b.y + b.h && tb.y + tb.h > b.y;
          bool right = tb.x >= b.x + b.w - 1 && tb.x - (b.x + b.w) < 80;
          if (sameLine && right && !consumed_.count(t) && (!best || tb.x < best->screenBox().x))
            best = t;
        }
        if (best) take(n, {best});
      } else if (dynamic_cast<Stepper*>(n)) {
        // The line just above: its first text names it, the rest shows its value.
        std::vector<const TextNode*> line;
        for (const TextNode* t : texts) {
          Box tb = t->screenBox();
          float gap = b.y - (tb.y + tb.h);
          if (gap >= -1 && gap < 15 && tb.x + tb.w > b.x - 10 && !consumed_.count(t))
            line.push_back(t);
        }
        std::sort(line.begin(), line.end(), [](const TextNode* a, const TextNode* c) {
          return a->screenBox().x < c->screenBox().x;
        });
        if (!line.empty()) take(n, line);
      } else if (auto btn = dynamic_cast<Button*>(n);
                 btn && !btn->isImageButton() && trimmed(btn->label()).empty()) {
        // A touch area over a title is named by the title.
        for (const TextNode* t : texts)
          if (t->parent() == n->parent() && t->screenBox().intersects(b) && !consumed_.count(t)) {
            take(n, {t});
            break;
          }
      }
    }
  }

  // A text marked as consumed gets no entry and cannot be claimed again, so where two controls
  // could use it, the first in tree order wins.
  void take(Node* n, std::vector<const TextNode*> texts) {
    labelTexts_[n] = texts;
    for (const TextNode* t : texts) consumed_.insert(t);
  }

  std::string derivedText(const Node* n) const {
    auto it = labelTexts_.find(n);
    return it == labelTexts_.end() || it->second.empty() ? "" : trimmed(it->second.front()->text());
  }
  std::string derivedLabel(const Node* n) const {
    auto it = labelTexts_.find(n);
    return it == labelTexts_.end() || it->second.empty() ? ""
                                                         : spokenLabel(it->second.front()->text());
  }
  // The texts after a stepper's label: its value with its unit.
  std::string derivedValue(const Node* n) const {
    auto it = labelTexts_.find(n);
    if (it == labelTexts_.end()) return "";
    std::string v;
    for (std::size_t i = 1; i < it->second.size(); ++i)
      v += (v.empty() ? "" : " ") + trimmed(it->second[i]->text());
    return v;
  }

  // A stable number for a node the app named, unique on its screen; else the serial.
  std::uint64_t idOf(const Node& n) {
    if (n.id.empty()) return n.serial();
    if (auto it = tree_.ids.find(&n); it != tree_.ids.end()) return it->second;
    // FNV-1a over the screen's serial and the name.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(tree_.screen >> (8 * i)));
    for (char c : n.id) mix(static_cast<unsigned char>(c));
    h = (h & (kNamedBit - 1)) | kNamedBit;
    // Two nodes of one name: the second is told apart by its serial.
    return tree_.ids[&n] = tree_.named.insert(h).second ? h : n.serial();
  }
  Box hitOf(const Node& n) const {
    auto it = tree_.hits.find(&n);
    return it == tree_.hits.end() ? n.screenBox() : it->second;
  }

  bool entry(Node& n, SemanticNode& e) {
    e.node = &n;
    e.box = n.screenBox();
    e.hit = hitOf(n);
    std::string own = ownLabel(n);
    if (auto area = dynamic_cast<ScrollArea*>(&n)) {
      e.role = Role::ScrollArea;
      e.label = own;
      e.id = idOf(n);
      Builder inner(tree_);
      e.children = inner.container(*area);
      return !e.children.empty();
    }
    if (dynamic_cast<WebViewNode*>(&n) && !dynamic_cast<WebViewNode*>(&n)->open()) return false;
    if (dynamic_cast<TextNode*>(&n) && !asText(dynamic_cast<TextNode*>(&n))) return false;
    if (dynamic_cast<ImageNode*>(&n) && own.empty()) return false;
    e.id = idOf(n);
    if (auto t = dynamic_cast<TextNode*>(&n)) {
      e.role = n.semantics.heading ? Role::Heading : Role::Text;
      e.label = own.empty() ? t->text() : own;
      return true;
    }
    if (auto b = dynamic_cast<Button*>(&n)) {
      e.role = n.semantics.link     ? Role::Link
               : b->isImageButton() ? Role::ImageButton
                                    : Role::Button;
      e.label = !own.empty()                                              ? own
                : !b->isImageButton() && !spokenLabel(b->label()).empty() ? spokenLabel(b->label())
                                                                          : derivedLabel(b);
      return true;
    }
    if (auto sw = dynamic_cast<Switch*>(&n)) {
      e.role = sw->groupMembers() ? Role::Radio : Role::Checkbox;
      e.checked = sw->on();
      e.label = own.empty() ? derivedLabel(sw) : own;
      if (!own.empty()) e.description = derivedText(sw);
      return true;
    }
    if (auto st = dynamic_cast<Stepper*>(&n)) {
      e.role = Role::Stepper;
      e.label = own.empty() ? derivedLabel(st) : own;
      e.current = st->value();
      e.minimum = st->minimum();
      e.maximum = st->maximum();
      std::string v = derivedValue(st);
      e.value = v.empty() ? std::to_string(st->value()) : v;
      return true;
    }
    if (auto sl = dynamic_cast<Slider*>(&n)) {
      e.role = Role::Slider;
      e.label = own;
      e.current = sl->value();
      e.minimum = 0;
      e.maximum = 100;
      e.step = Slider::keyStep;
      e.value = std::to_string(sl->value()) + " %";
      return true;
    }
    if (auto wv = dynamic_cast<WebViewNode*>(&n)) {
      e.role = Role::WebView;
      e.label = own.empty() ? wv->url() : own;
      return true;
    }
    if (dynamic_cast<ImageNode*>(&n)) {
      // Only a picture that carries meaning has a label; the rest is decoration (left out
      // above).
      e.role = Role::Image;
      e.label = own;
      return true;
    }
    return false;
  }

  TreeContext& tree_;
  std::set<const Node*> consumed_;
  std::map<const Node*, std::vector<const TextNode*>> labelTexts_;
};

void visit(const std::vector<SemanticNode>& tree, int depth,
           const std::function<void(const SemanticNode&, int)>& fn) {
  for (const SemanticNode& n : tree) {
    fn(n, depth);
    visit(n.children, depth + 1, fn);
  }
}

}  // namespace

std::vector<SemanticNode> semanticsOf(Group& root) {
  TreeContext tree;
  tree.screen = root.serial();
  for (const HitArea& a : hitAreas(root)) tree.hits[a.node] = a.area;
  return Builder(tree).container(root);
}

void forEachSemantic(const std::vector<SemanticNode>& tree,
                     const std::function<void(const SemanticNode&, int depth)>& fn) {
  visit(tree, 0, fn);
}

std::vector<const SemanticNode*> focusStops(const std::vector<SemanticNode>& tree) {
  std::vector<const SemanticNode*> stops;
  // A std::function, because the lambda has to call itself by name. The stops point into the tree
  // passed in, so that tree must outlive them and stay unchanged.
  std::function<void(const std::vector<SemanticNode>&)> walk =
      [&](const std::vector<SemanticNode>& nodes) {
        for (const SemanticNode& n : nodes) {
          if (n.role == Role::RadioGroup) {
            const SemanticNode* pick = nullptr;
            for (const SemanticNode& r : n.children)
              if (r.checked && !pick) pick = &r;
            if (!pick && !n.children.empty()) pick = &n.children.front();
            if (pick) stops.push_back(pick);
            // The walk does not go into the group, or each enabled radio would become a stop as
            // well.
            continue;
          }
          if (n.focusable()) stops.push_back(&n);
          walk(n.children);
        }
      };
  walk(tree);
  return stops;
}

std::vector<FocusTarget> focusTargets(const std::vector<SemanticNode>& tree) {
  const auto stops = focusStops(tree);
  std::vector<FocusTarget> out;
  forEachSemantic(tree, [&](const SemanticNode& n, int) {
    if (n.role == Role::Heading)
      out.push_back({&n, false});
    else if (std::find(stops.begin(), stops.end(), &n) != stops.end())
      out.push_back({&n, true});
  });
  return out;
}

}  // namespace lv
