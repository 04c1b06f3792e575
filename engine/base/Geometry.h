#pragma once
// Plain value types of the 2D space: points, sizes, rectangles and affine transforms.
// The engine's space is y-up with the origin at the bottom-left corner of the window.

#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr Size operator*(float s) const { return {width * s, height * s}; }
  constexpr bool operator==(const Size&) const = default;
  constexpr bool isZero() const { return width == 0 && height == 0; }
};

struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
  constexpr bool operator==(const Rect&) const = default;

  constexpr float minX() const { return origin.x; }
  constexpr float maxX() const { return origin.x + size.width; }
  constexpr float midX() const { return origin.x + size.width * 0.5f; }
  constexpr float minY() const { return origin.y; }
  constexpr float maxY() const { return origin.y + size.height; }
  constexpr float midY() const { return origin.y + size.height * 0.5f; }

  // Edges count as inside.
  constexpr bool containsPoint(Vec2 p) const {
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
  }
  // Rectangles that only share an edge do not intersect.
  constexpr bool intersectsRect(const Rect& r) const {
    return !(maxX() <= r.minX() || r.maxX() <= minX() || maxY() <= r.minY() || r.maxY() <= minY());
  }
  // The smallest rectangle holding both.
  Rect unionWithRect(const Rect& r) const;
  // The overlap, or a zero rectangle when there is none.
  Rect intersection(const Rect& r) const;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Positive degrees turn clockwise on screen (y-up space).
  static AffineTransform rotationDegrees(float degrees);

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Applies this transform first, then `outer`.
  AffineTransform then(const AffineTransform& outer) const;
  AffineTransform inverse() const;
  // Axis-aligned box around the transformed rectangle.
  Rect applyToRect(const Rect& r) const;
  bool operator==(const AffineTransform&) const = default;
};

}  // namespace engine
