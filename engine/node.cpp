/*
 * Places, fades and draws a tree of nodes, and controls when removed nodes die. Drawing goes down
 * the tree, passing on the accumulated origin and alpha, while the screen queries climb the parent
 * links to reach the same values. Removed nodes leave their group at once and wait in one
 * process-wide list, which is emptied as soon as no RemovalBlock is open.
 */
#include "engine/node.h"

#include <algorithm>
#include <utility>

#include "engine/textlayout.h"

namespace lv {

Node::~Node() = default;

std::uint64_t Node::nextSerial() {
  // One thread builds every node, so a plain counter is enough.
  static std::uint64_t counter = 0;
  // Counts from 1, so no node has serial 0.
  return ++counter;
}

Box Node::screenBox() const {
  Point tl = topLeft();
  float ox = 0, oy = 0;
  // Must add up the same offsets as Group::draw, or hits and drawing drift apart: a child at y 80
  // in a group at y 10 with content offset -50 lies at 40.
  for (const Group* p = parent_; p; p = p->parent()) {
    Point po = p->topLeft();
    Point co = p->contentOffset();
    ox += po.x + co.x;
    oy += po.y + co.y;
  }
  Size s = size();
  return {tl.x + ox, tl.y + oy, s.w, s.h};
}

float Node::shownAlpha() const {
  // Each level is clamped before multiplying: alpha 2 under a parent of 0.5 shows as 0.5, not 1.
  float a = clamp01(alpha);
  for (const Group* p = parent_; p; p = p->parent()) a *= clamp01(p->alpha);
  return a;
}

bool Node::shownVisible() const {
  if (!visible) return false;
  for (const Group* p = parent_; p; p = p->parent())
    if (!p->visible) return false;
  return true;
}

DrawStyle Node::styleFor(const Box& box, float parentAlpha) const {
  DrawStyle s;
  s.alpha = clamp01(alpha) * parentAlpha;
  s.rotation = rotation;
  // Adding back what topLeft() subtracted puts the pivot at the node's own x, y, whatever its
  // size.
  s.pivot = {box.x + anchorX * box.w, box.y + anchorY * box.h};
  return s;
}

void Node::draw(Canvas& canvas, Point origin, float parentAlpha) const {
  if (!visible) return;
  Point tl = topLeft();
  Size s = size();
  Box box{origin.x + tl.x, origin.y + tl.y, s.w, s.h};
  DrawStyle style = styleFor(box, parentAlpha);
  if (style.alpha <= 0) return;
  drawSelf(canvas, box, style);
}

namespace {

// Nodes removed inside a RemovalBlock, kept until the outermost one ends.
struct Removals {
  int blocks = 0;
  std::vector<std::unique_ptr<Node>> kept;
};

Removals& removals() {
  static Removals r;
  return r;
}

// Destroys the kept nodes, the last removed first, unless a block still holds them. A node
// that removes more as it is destroyed adds to the end, and that goes next.
void destroyRemoved() {
  Removals& r = removals();
  while (r.blocks == 0 && !r.kept.empty()) {
    // Taken off the list before it is destroyed, because its destructor may add to the list.
    std::unique_ptr<Node> last = std::move(r.kept.back());
    r.kept.pop_back();
    last.reset();
  }
}

}  // namespace

RemovalBlock::RemovalBlock() { ++removals().blocks; }

RemovalBlock::~RemovalBlock() {
  --removals().blocks;
  destroyRemoved();
}

Group::~Group() {
  // Fixes the order, which the vector's own destructor does not promise; each child is out of the
  // list before its destructor runs.
  while (!children_.empty()) {
    std::unique_ptr<Node> last = std::move(children_.back());
    children_.pop_back();
    last.reset();
  }
}

// With no size of its own, a plain group's anchor has no effect and its children start at its x,
// y.
Size Group::size() const { return {}; }

void Group::remove(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
  // Null or a node that is not a direct child changes nothing.
  if (it == children_.end()) return;
  std::unique_ptr<Node> gone = std::move(*it);
  children_.erase(it);
  // The node may outlive this group while a block is open, so it must not keep a pointer to it.
  gone->parent_ = nullptr;
  removals().kept.push_back(std::move(gone));
  // Without an open block the child dies here, and the caller's pointer with it.
  destroyRemoved();
}

void Group::clear() {
  // Emptied first, so that code run by the children's destructors finds the group already without
  // them.
  std::vector<std::unique_ptr<Node>> gone = std::exchange(children_, {});
  for (auto& c : gone) {
    c->parent_ = nullptr;
    removals().kept.push_back(std::move(c));
  }
  destroyRemoved();
}

void Group::draw(Canvas& canvas, Point origin, float parentAlpha) const {
  if (!visible) return;
  float a = clamp01(alpha) * parentAlpha;
  if (a <= 0) return;
  Point tl = topLeft();
  Point co = contentOffset();
  Point inner{origin.x + tl.x + co.x, origin.y + tl.y + co.y};
  // The clip is already in screen coordinates and is not shifted by the origin; each push needs
  // its pop below.
  auto clip = clipBox();
  if (clip) canvas.pushClip(*clip);
  for (const auto& c : children_) c->draw(canvas, inner, a);
  if (clip) canvas.popClip();
}

void RectNode::drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const {
  c.fillRect(b, fill, cornerRadius, s);
}

void ImageNode::drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const {
  c.drawImage(file, b, source, s);
}

TextNode::TextNode(const TextMetrics& metrics, std::string text, float fontSize, Color color,
                   bool bold, float wrapWidth, TextAlign align)
    : color(color),
      align(align),
      metrics_(metrics),
      text_(std::move(text)),
      size_(fontSize),
      bold_(bold),
      wrap_(wrapWidth) {
  layout();
}

void TextNode::setText(std::string t) {
  text_ = std::move(t);
  layout();
}

// Has to run after every change of the text, since size() and drawing rely on the lines and width
// stored here.
void TextNode::layout() {
  lines_ = wrapText(text_, wrap_, size_, bold_, metrics_);
  width_ = 0;
  for (const auto& l : lines_) width_ = std::max(width_, metrics_.width(l, size_, bold_));
}

float TextNode::lineHeight() const { return metrics_.lineHeight(size_, bold_); }

Size TextNode::size() const {
  // A wrapped text reports its full wrap width even when its lines are shorter, which leaves room
  // to align them.
  float w = wrap_ > 0 ? wrap_ : width_;
  return {w, metrics_.lineHeight(size_, bold_) * static_cast<float>(lines_.size())};
}

void TextNode::drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const {
  float lh = metrics_.lineHeight(size_, bold_);
  float y = b.y;
  for (const auto& l : lines_) {
    float x = b.x;
    if (align != TextAlign::Left) {
      float lw = metrics_.width(l, size_, bold_);
      // In a box 200 wide, a line of 120 moves right by 40 when centred and by 80 when
      // right-aligned.
      x += align == TextAlign::Center ? (b.w - lw) / 2 : (b.w - lw);
    }
    c.drawText(l, {x, y}, size_, bold_, color, s);
    y += lh;
  }
}

// The visitor must not add or remove children of a group being walked, as that would invalidate
// the loop.
void forEachNode(const Node& root, const std::function<void(const Node&)>& fn) {
  fn(root);
  if (auto g = dynamic_cast<const Group*>(&root))
    for (const auto& c : g->children()) forEachNode(*c, fn);
}

}  // namespace lv
