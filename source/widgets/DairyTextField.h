#pragma once
// A one-line text field of a fixed height over the middle of the screen: a white text on a
// faint white band. The font size is chosen at creation so that a sample text fits the height;
// the field is as wide as that sample.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"

class DairyTextField : public engine::Layer {
 public:
  static constexpr const char* kFont = "Fonts/SourceSansPro-Semibold.ttf";
  static constexpr float kStartFontSize = 80;
  static constexpr float kFontStep = 0.5f;
  static constexpr int kMaxFontSteps = 151;
  static constexpr engine::Color4B kBandColor{255, 255, 255, 51};

  // Autoreleased. The sample is "WWWWW" when `maxChars` >= 1, else "A".
  static DairyTextField* create(int maxChars, float height);
  using engine::Layer::init;
  bool init(int maxChars, float height);

  void setText(const std::string& text);

  engine::Label* getLabel() const { return label_.get(); }
  const engine::Size& getFieldSize() const { return fieldSize_; }
  // The band behind the text, in the layer's space.
  engine::Rect backdrop() const;

  const char* className() const override { return "DairyTextField"; }
  void draw(engine::Renderer& renderer, const engine::AffineTransform& world) override;

 private:
  engine::RefPtr<engine::Label> label_;
  engine::Size fieldSize_;
  float height_ = 0;
};
