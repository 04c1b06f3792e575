#pragma once
// Drifting wind lines: strands that travel left to right across the screen along sine waves,
// each keeping its newest points, drawn as thin lines that thicken towards the head. A strand
// past the right edge starts again left of the screen with a new wave.
//
// The points are kept as texts "{x, y}", and as numbers beside them for drawing.
//
// The width carries from strand to strand and grows a little with each, so twelve short
// strands would end hundreds of pixels wide: a line is drawn at most kMaxLineWidth wide, as
// the line widths of graphics hardware stop at about that.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"

// A sine good to about 0.001, from two parabolas.
float windFastSin(float radians);

class WindEffect : public engine::Layer {
 public:
  struct Setting {
    float phase = 0;
    float base = 0;
    float amplitude = 0;
    float frequency = 0;
    float maxLength = 0;
  };

  static constexpr std::size_t kPointCapacity = 200;
  static constexpr float kStepX = 5;
  static constexpr float kFrequency = 0.01f;
  static constexpr engine::Color4B kColor{64, 32, 32, 64};
  static constexpr float kMaxLineWidth = 10;

  // Autoreleased; `strands` below zero count as none.
  static WindEffect* create(int strands);
  using engine::Layer::init;
  bool init(int strands);

  // Moves every strand on by one step; called every frame while the layer runs.
  virtual void tick(float dt);
  // One step of strand `index` (ignored when out of range).
  virtual void constructWind(int index);
  // Fresh random settings for strand `index` (ignored when out of range).
  virtual void instanceWindSetting(int index);

  static float fastSin(float radians) { return windFastSin(radians); }
  // A 32-bit random number from the engine's shared source.
  static uint32_t random32();

  int strandCount() const { return int(strands_.size()); }
  // The point texts of strand `index`, oldest first.
  const std::vector<std::string>& points(int index) const { return strands_.at(std::size_t(index)).texts; }
  // The same points as numbers.
  const std::vector<engine::Vec2>& pointValues(int index) const { return strands_.at(std::size_t(index)).values; }
  float strandX(int index) const { return strands_.at(std::size_t(index)).x; }
  float strandY(int index) const { return strands_.at(std::size_t(index)).y; }
  void setStrandX(int index, float x) { strands_.at(std::size_t(index)).x = x; }
  const Setting& setting(int index) const { return strands_.at(std::size_t(index)).setting; }

  const char* className() const override { return "WindEffect"; }
  void draw(engine::Renderer& renderer, const engine::AffineTransform& world) override;

 private:
  struct Strand {
    std::vector<std::string> texts;
    std::vector<engine::Vec2> values;
    float x = 0, y = 0;
    Setting setting;
  };
  // Left of the screen by 50 to 149 points more than its width.
  static float startX(float screenWidth);

  std::vector<Strand> strands_;
};
