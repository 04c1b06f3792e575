#pragma once
// A progress bar: the nine-slice picture "Progress<n>.png" stretched to a fraction of a full
// width, its left edge fixed at minus half the full width (the node stands at the bar's middle).
// The node itself draws nothing.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Node.h"

class KivoLoadingBar : public engine::Node {
 public:
  // Below this many points the bar is too short for its caps and is hidden.
  static constexpr float kMinimumWidth = 15;

  // Autoreleased.
  static KivoLoadingBar* create(int n);
  using engine::Node::init;
  bool init(int n);

  // Shows `fraction` of a bar of `size`: (fraction x width) by height, hidden below the
  // minimum width. The one bar sprite is added on the first call that shows it and then only
  // resized.
  void drawRect(float fraction, const engine::Size& size);

  engine::NineSliceSprite* getBar() const { return bar_.get(); }

  const char* className() const override { return "KivoLoadingBar"; }
  void draw(engine::Renderer& renderer, const engine::AffineTransform& world) override;

 private:
  engine::RefPtr<engine::NineSliceSprite> bar_;
};
