// Small value types shared by the engine, the app and the platforms.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace lv {

using Millis = std::int64_t;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

struct Point {
  float x = 0, y = 0;
};

struct Size {
  float w = 0, h = 0;
};

struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  bool intersects(const Box& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

// A stored value: a number or a text, keeping which one it was written as.
using StoreValue = std::variant<double, std::string>;

// Local wall-clock time, whole seconds.
struct LocalTime {
  int year = 2026, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The logical screen, in points.
constexpr float kScreenWidth = 320;
constexpr float kScreenHeight = 480;

}  // namespace lv
