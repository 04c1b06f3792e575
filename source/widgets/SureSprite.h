#pragma once
// A picture loader that never fails: the picture of a file, or when the file cannot be loaded
// an empty sprite (no texture, size 0 x 0) that callers can still add to the scene.

#include <string>

#include "engine/scene/Sprite.h"

class SureSprite : public engine::Sprite {
 public:
  // Autoreleased; null only when the engine's init fails. The texture cache logs a missing file.
  static SureSprite* create(const std::string& fileName);
  using engine::Sprite::init;
  bool init(const std::string& fileName);
  const char* className() const override { return "SureSprite"; }
};
