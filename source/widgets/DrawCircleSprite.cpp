#include "source/widgets/DrawCircleSprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "source/widgets/SureSprite.h"

using namespace engine;

DrawCircleSprite* DrawCircleSprite::create(const Vec2& centre, const std::string&, float step,
                                           float radius, float amount) {
  return createAutoreleased<DrawCircleSprite>(centre, step, radius, amount, kDefaultStart);
}

DrawCircleSprite* DrawCircleSprite::create(const Vec2& centre, const std::string&, float step,
                                           float radius, float amount, float startAngle) {
  return createAutoreleased<DrawCircleSprite>(centre, step, radius, amount, kDefaultStart - startAngle);
}

int DrawCircleSprite::sliceCount(float step, float amount) {
  if (!(amount > 0) || !std::isfinite(amount) || !(step > 0) || !std::isfinite(step)) return 0;
  // Counted by division rather than by adding the step up: a step too small to move the sum
  // would never end the adding. The products are checked in float, as the sizes are given.
  const double k = std::ceil(double(amount) / double(step));
  if (k >= kMaxSlices) return kMaxSlices;
  int count = std::max(1, int(k));
  while (count > 1 && float(count - 1) * step >= amount) --count;
  while (count < kMaxSlices && float(count) * step < amount) ++count;
  return count;
}

float DrawCircleSprite::sliceAngle(float step, float startDegrees, int index) {
  const float slice = step * 360;
  return startDegrees - slice * 0.5f - slice * float(index);
}

bool DrawCircleSprite::init(const Vec2& centre, float step, float radius, float amount, float startDegrees) {
  if (!Node::init()) return false;
  setPosition(centre);
  const float slice = step * 360;
  const int count = sliceCount(step, amount);
  for (int i = 0; i < count; ++i) {
    SureSprite* piece = SureSprite::create("circle_slice.png");
    if (!piece) return false;
    const float radians = sliceAngle(step, startDegrees, i) * std::numbers::pi_v<float> / 180;
    // Around the node's own origin: the node already stands at the centre.
    piece->setPosition(radius * std::cos(radians), radius * std::sin(radians));
    if (i >= 1) piece->setRotation(float(i + 1) * slice);
    addChild(piece, kSliceZ);
  }
  return true;
}
