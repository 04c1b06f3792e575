/*
 * Builds a layer from two labels of the same text, font and size, one tinted as the shadow and one
 * as the text, and returns it for the caller to attach.
 */
#include "source/widgets/DVLabel.h"

#include "engine/text/Label.h"

using namespace engine;

Layer* DVLabel::create(const std::string& text, const std::string& font, float size, const Color3B& color,
                       const Vec2& position, uint8_t shadowOpacity, const Color3B& shadowColor,
                       const Vec2& shadowOffset) {
  Layer* layer = Layer::create();
  Label* shadow = Label::create(text, font, size);
  Label* label = Label::create(text, font, size);
  if (!layer || !shadow || !label) return nullptr;
  layer->setPosition(position);

  shadow->setAnchorPoint(Vec2(0, 1));
  shadow->setOpacity(shadowOpacity);
  shadow->setColor(shadowColor);
  shadow->setPosition(shadowOffset);
  // Both labels get z 0, so being added first is what keeps the shadow under the text.
  layer->addChild(shadow, 0);

  label->setAnchorPoint(Vec2(0, 1));
  label->setColor(color);
  label->setPosition(0, 0);
  layer->addChild(label, 0);
  return layer;
}
