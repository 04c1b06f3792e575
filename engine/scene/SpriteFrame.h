#pragma once
// A rectangle of a texture, shown by sprites and stepped through by frame animations.

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace engine {

class SpriteFrame : public Ref {
 public:
  // `rect` is in texture pixels, origin at the picture's top-left corner.
  static SpriteFrame* create(Texture* texture, const Rect& rect);
  bool init(Texture* texture, const Rect& rect);
  Texture* getTexture() const { return texture_.get(); }
  const Rect& getRect() const { return rect_; }

 private:
  RefPtr<Texture> texture_;
  Rect rect_;
};

// Implemented by nodes that can show a sprite frame (sprites); frame animations drive it.
class FrameDisplay {
 public:
  virtual ~FrameDisplay() = default;
  virtual void setDisplayFrame(SpriteFrame* frame) = 0;
  virtual SpriteFrame* getDisplayFrame() const = 0;
};

// Frames shown in turn, each for `delayPerUnit` seconds, `loops` times over.
class Animation : public Ref {
 public:
  static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                           unsigned loops = 1);
  bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);
  const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
  float getDelayPerUnit() const { return delay_; }
  unsigned getLoops() const { return loops_; }
  float getDuration() const { return delay_ * float(frames_.size()) * float(loops_); }
  // Show the frame that was there before once the animation ends.
  void setRestoreOriginalFrame(bool restore) { restore_ = restore; }
  bool getRestoreOriginalFrame() const { return restore_; }

 private:
  std::vector<RefPtr<SpriteFrame>> frames_;
  float delay_ = 0;
  unsigned loops_ = 1;
  bool restore_ = false;
};

}  // namespace engine
