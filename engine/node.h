// The display tree: groups own their children; every node has position, anchor, alpha,
// rotation and visibility. Alpha is clamped to 0..1 when drawn, not when set.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/services.h"
#include "engine/types.h"

namespace lv {

class Group;

enum class TouchPhase { Down, Move, Up, Cancel };

// What assistive technology may ask a node to do, as a screen reader's gestures or the keys do.
enum class SemanticAction { Activate, Increment, Decrement, SetValue };

// What a node says about itself to a user who does not see it. Controls derive their role and
// label themselves; a screen sets a label only where nothing on the screen says it (an image
// button, a picture that carries meaning) and marks its headings. An image without a label is
// decorative and left out.
struct SemanticInfo {
  std::string label;                      // in the screen's language
  std::function<std::string()> describe;  // a label that changes by itself (a ring's progress)
  bool hidden = false;                    // decorative, or said by another element already
  bool heading = false;
  bool link = false;  // a button that opens a web page
};

class Node {
 public:
  virtual ~Node();
  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  float x = 0, y = 0;
  float anchorX = 0, anchorY = 0;  // 0..1 of the node's own size; 0,0 is the top-left corner
  float alpha = 1;
  float rotation = 0;  // degrees, around the anchor point
  // How far the drawn content reaches from the anchor, for knowing when a turn shows (a round
  // image reaches only its inner circle); 0: the farthest corner of the box.
  float turnRadius = 0;
  bool visible = true;
  std::string id;  // optional name for the app's own lookups
  SemanticInfo semantics;

  virtual Size size() const { return {}; }
  // Kind as listed by the scenario runner: text, image, rect, button, ...
  virtual const char* kind() const = 0;
  // Whether touches stop here (controls) rather than pass through to what lies below.
  virtual bool handlesTouch() const { return false; }
  // A touch phase at a point in screen coordinates, to a node that took the touch.
  virtual void touch(TouchPhase, Point) {}
  // The node's scene has begun to leave the screen.
  virtual void sceneLeaving() {}
  // Carries out an action of assistive technology or the keyboard; false when the node has
  // no such action. The value is for SetValue.
  virtual bool act(SemanticAction, int /*value*/) { return false; }
  // A number unique to the node within the process, naming it to the page's mirror.
  std::uint64_t serial() const { return serial_; }

  Group* parent() const { return parent_; }
  // Top-left corner of the node's box in its parent's coordinates.
  Point topLeft() const {
    Size s = size();
    return {x - anchorX * s.w, y - anchorY * s.h};
  }
  // The node's box in screen coordinates (ignoring rotation).
  Box screenBox() const;
  // Alpha as shown: own alpha clamped, multiplied by the ancestors'.
  float shownAlpha() const;
  bool shownVisible() const;

  // Lets animations tell whether the node still exists.
  std::weak_ptr<int> lifeToken() const { return life_; }

  virtual void draw(Canvas& canvas, Point origin, float parentAlpha) const;

 protected:
  virtual void drawSelf(Canvas&, const Box&, const DrawStyle&) const {}
  DrawStyle styleFor(const Box& box, float parentAlpha) const;

 private:
  friend class Group;
  Group* parent_ = nullptr;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  std::uint64_t serial_ = nextSerial();
  static std::uint64_t nextSerial();
};

// Removal is deferred while a handler runs or a tree is walked: a node removed then leaves its
// parent at once (nothing draws, hits or lists it any more) but is destroyed only when the
// outermost block ends, so that a button whose handler removes it, or the group holding it,
// returns into live memory. The engine holds one around every event it delivers. Blocks nest;
// one thread builds and walks every tree, as with the serials.
class RemovalBlock {
 public:
  RemovalBlock();
  // The outermost block destroys what was removed meanwhile, the last removed first.
  ~RemovalBlock();
  RemovalBlock(const RemovalBlock&) = delete;
  RemovalBlock& operator=(const RemovalBlock&) = delete;
};

class Group : public Node {
 public:
  Group() = default;
  // Children go last-first, the reverse of how they were added.
  ~Group() override;
  const char* kind() const override { return "group"; }
  Size size() const override;

  template <class T>
  T& add(std::unique_ptr<T> child) {
    T& ref = *child;
    child->parent_ = this;
    children_.push_back(std::move(child));
    return ref;
  }
  template <class T, class... Args>
  T& make(Args&&... args) {
    return add(std::make_unique<T>(std::forward<Args>(args)...));
  }
  // Removes a child together with its subtree and destroys them, at once or, inside a
  // RemovalBlock, when it ends.
  void remove(Node* child);
  // Removes every child, as remove() does; they are destroyed last-first.
  void clear();
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

  // Offset applied to the children (a scroll area's scroll position).
  virtual Point contentOffset() const { return {}; }
  // A clip in screen coordinates for the children, if any.
  virtual std::optional<Box> clipBox() const { return std::nullopt; }

  void draw(Canvas& canvas, Point origin, float parentAlpha) const override;

 private:
  std::vector<std::unique_ptr<Node>> children_;
};

class RectNode : public Node {
 public:
  RectNode(float w, float h, Color fill, float cornerRadius = 0)
      : w(w), h(h), fill(fill), cornerRadius(cornerRadius) {}
  float w, h;
  Color fill;
  float cornerRadius;
  const char* kind() const override { return "rect"; }
  Size size() const override { return {w, h}; }

 protected:
  void drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const override;
};

class ImageNode : public Node {
 public:
  // size: the image's size in points; source: a part of the file (a sheet frame).
  ImageNode(std::string file, Size size, std::optional<Box> source = std::nullopt)
      : file(std::move(file)), w(size.w), h(size.h), source(source) {}
  std::string file;
  float w, h;
  std::optional<Box> source;
  const char* kind() const override { return "image"; }
  Size size() const override { return {w, h}; }

 protected:
  void drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const override;
};

enum class TextAlign { Left, Center, Right };

class TextNode : public Node {
 public:
  TextNode(const TextMetrics& metrics, std::string text, float fontSize, Color color,
           bool bold = false, float wrapWidth = 0, TextAlign align = TextAlign::Left);
  const char* kind() const override { return "text"; }
  Size size() const override;

  const std::string& text() const { return text_; }
  void setText(std::string t);
  float fontSize() const { return size_; }
  bool bold() const { return bold_; }
  float wrapWidth() const { return wrap_; }
  // The height of one line of this text.
  float lineHeight() const;
  Color color;
  TextAlign align;
  // The measured height of the laid-out text.
  float measuredHeight() const { return size().h; }
  const std::vector<std::string>& lines() const { return lines_; }

 protected:
  void drawSelf(Canvas& c, const Box& b, const DrawStyle& s) const override;

 private:
  void layout();
  const TextMetrics& metrics_;
  std::string text_;
  float size_;
  bool bold_;
  float wrap_;
  std::vector<std::string> lines_;
  float width_ = 0;
};

// Visits every node of a subtree, back to front (parents before children).
void forEachNode(const Node& root, const std::function<void(const Node&)>& fn);

}  // namespace lv
