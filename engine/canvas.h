// The drawing surface a backend offers the display tree, in logical coordinates.
#pragma once
#include <optional>
#include <string>

#include "engine/types.h"

namespace lv {

struct DrawStyle {
  float alpha = 1;     // already clamped to 0..1 and multiplied down the tree
  float rotation = 0;  // degrees, clockwise, around pivot
  Point pivot;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void fillRect(const Box& box, Color color, float cornerRadius,
                        const DrawStyle& style) = 0;
  // source is a part of the image in its own pixels (a frame of a sheet); nothing means all.
  virtual void drawImage(const std::string& file, const Box& box, std::optional<Box> source,
                         const DrawStyle& style) = 0;
  // One line of text with its top-left corner at origin.
  virtual void drawText(const std::string& utf8, Point origin, float size, bool bold, Color color,
                        const DrawStyle& style) = 0;
  virtual void pushClip(const Box& box) = 0;
  virtual void popClip() = 0;
};

}  // namespace lv
