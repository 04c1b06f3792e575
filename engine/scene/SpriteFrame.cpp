/*
 * Builds sprite frames, each pairing a texture with a rectangle, and animations that list such
 * frames with a delay and loop count.
 */
#include "engine/scene/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
  return createAutoreleased<SpriteFrame>(texture, rect);
}

bool SpriteFrame::init(Texture* texture, const Rect& rect) {
  texture_ = texture;
  rect_ = rect;
  return true;
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                             unsigned loops) {
  return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
  // Null frames are dropped, so {a, null, b} leaves two.
  for (SpriteFrame* f : frames)
    if (f) frames_.emplace_back(f);
  // A negative delay becomes 0.
  delay_ = delayPerUnit > 0 ? delayPerUnit : 0;
  loops_ = loops;
  return true;
}

}  // namespace engine
