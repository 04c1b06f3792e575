/*
 * Picks a font size once, at creation, by shrinking a sample text until it fits the given height,
 * and keeps the sample's width as the field's width. Later text changes leave the font size and
 * the band drawn behind it alone.
 */
#include "source/widgets/DairyTextField.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

using namespace engine;

DairyTextField* DairyTextField::create(int maxChars, float height) {
  return createAutoreleased<DairyTextField>(maxChars, height);
}

bool DairyTextField::init(int maxChars, float height) {
  if (!Layer::init()) return false;
  height_ = height;
  const std::string sample = maxChars >= 1 ? "WWWWW" : "A";
  label_ = Label::create(sample, kFont, kStartFontSize, Size(0, height), TextHAlignment::Center,
                         TextVAlignment::Center);
  if (!label_) return false;
  label_->setColor(Color3B::white());
  const Size win = Director::instance().getWinSize();
  label_->setPosition(win.width * 0.5f, win.height * 0.5f + height + height * 0.1f);
  // The box fixes the content height, so the text's own height is what must fit.
  for (int i = 0; i < kMaxFontSteps && label_->getTextSize().height > height; ++i)
    label_->setFontSize(label_->getFontSize() - kFontStep);
  // Read before the sample is cleared below, as the width comes from it.
  fieldSize_ = Size(label_->getContentSize().width, height);
  label_->setString("");
  addChild(label_.get());
  setContentSize(fieldSize_);
  return true;
}

void DairyTextField::setText(const std::string& text) { label_->setString(text); }

Rect DairyTextField::backdrop() const {
  const Vec2 at = label_->getPosition();
  // The band is twice the field's width, centred on the label: at x 400 with width 150 it runs
  // from 250 to 550.
  return Rect(at.x - fieldSize_.width, at.y - height_ * 0.5f, fieldSize_.width * 2, height_);
}

void DairyTextField::draw(Renderer& renderer, const AffineTransform& world) {
  renderer.drawQuad(world, backdrop(), kBandColor);
}
