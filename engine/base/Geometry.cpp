/*
 * Does the rectangle and affine-transform arithmetic, working on rectangles as min and max corners
 * and converting back to origin and size at the end.
 */
#include "engine/base/Geometry.h"

#include <algorithm>
#include <numbers>

namespace engine {

// A zero rectangle still counts as a point at the origin: joined with {5, 5, 1, 1} it gives {0, 0,
// 6, 6}.
Rect Rect::unionWithRect(const Rect& r) const {
  float x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
  float x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::intersection(const Rect& r) const {
  float x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
  float x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::rotationDegrees(float degrees) {
  // The minus sign makes positive angles clockwise: 90 degrees gives b = -1 and c = 1, so (1, 0)
  // maps to (0, -1).
  double rad = -double(degrees) * std::numbers::pi / 180.0;
  float cs = float(std::cos(rad)), sn = float(std::sin(rad));
  return {cs, sn, -sn, cs, 0, 0};
}

AffineTransform AffineTransform::then(const AffineTransform& o) const {
  return {a * o.a + b * o.c,       a * o.b + b * o.d,       c * o.a + d * o.c,
          c * o.b + d * o.d,       tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::inverse() const {
  float det = a * d - b * c;
  // A matrix that cannot be inverted, such as a zero scale, yields identity, so the result alone
  // does not reveal the failure.
  if (det == 0 || !std::isfinite(det)) return identity();
  float inv = 1.0f / det;
  return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Rect AffineTransform::applyToRect(const Rect& r) const {
  // All four corners are needed, since after a rotation any of them can be the extreme.
  Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
               apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vec2& q : p) {
    x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
