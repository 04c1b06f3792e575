#pragma once
// A text with a hard shadow: a layer holding the same text twice, the shadow copy first (so
// underneath), moved by the shadow offset, and the text itself at the layer's origin. Both hang
// from their top-left corner (anchor (0, 1)).

#include <cstdint>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"

class DVLabel {
 public:
  // An autoreleased layer placed at `position` (its bottom-left corner, as layers stand).
  static engine::Layer* create(const std::string& text, const std::string& font, float size,
                               const engine::Color3B& color, const engine::Vec2& position,
                               uint8_t shadowOpacity, const engine::Color3B& shadowColor,
                               const engine::Vec2& shadowOffset);
};
