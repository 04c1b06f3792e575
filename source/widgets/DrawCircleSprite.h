#pragma once
// A ring of slices: copies of "circle_slice.png" spaced by `step` of a full turn at `radius`
// around the node, which stands at the ring's centre. Enough slices are laid to cover `amount`
// (both as fractions of a turn); angles run clockwise from the start angle (degrees,
// counter-clockwise from the x axis).

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

class DrawCircleSprite : public engine::Node {
 public:
  static constexpr int kSliceZ = 200;
  static constexpr float kDefaultStart = 90;
  // A ring finer than a tenth of a degree shows nothing more; the cap keeps a tiny step from
  // making millions of sprites.
  static constexpr int kMaxSlices = 3600;

  // `name` is not used. The first slice is centred on 90 degrees (straight up).
  static DrawCircleSprite* create(const engine::Vec2& centre, const std::string& name, float step,
                                  float radius, float amount);
  // The same, centred on 90 - startAngle degrees.
  static DrawCircleSprite* create(const engine::Vec2& centre, const std::string& name, float step,
                                  float radius, float amount, float startAngle);
  using engine::Node::init;
  bool init(const engine::Vec2& centre, float step, float radius, float amount, float startDegrees);

  // The smallest k with k x step >= amount; 0 for an amount that is not positive and for a
  // step or amount that is not a positive finite number. At most kMaxSlices.
  static int sliceCount(float step, float amount);
  // The angle (degrees) slice `index` is centred on.
  static float sliceAngle(float step, float startDegrees, int index);

  const char* className() const override { return "DrawCircleSprite"; }
};
