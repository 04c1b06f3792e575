/*
 * Shows progress by resizing one nine-slice sprite. init prepares the sprite, and drawRect sizes,
 * places and attaches it, so nothing shows before the first drawRect call.
 */
#include "source/widgets/KivoLoadingBar.h"

#include <string>

using namespace engine;

KivoLoadingBar* KivoLoadingBar::create(int n) { return createAutoreleased<KivoLoadingBar>(n); }

bool KivoLoadingBar::init(int n) {
  if (!Node::init()) return false;
  bar_ = NineSliceSprite::create("Progress" + std::to_string(n) + ".png", Rect(7, 11, 15, 15));
  if (!bar_) return false;
  bar_->setAnchorPoint(Vec2(0.5f, 0.5f));
  return true;
}

void KivoLoadingBar::drawRect(float fraction, const Size& size) {
  const float x = fraction * size.width;
  // Written so that a fraction that is not a number hides the bar too.
  if (!(x >= kMinimumWidth)) {
    bar_->setVisible(false);
    return;
  }
  bar_->setPreferredSize(Size(x, size.height));
  // The sprite is anchored at its centre: for 50 of 200 points it sits at -75, which puts its left
  // edge at -100.
  bar_->setPosition((x - size.width) * 0.5f, 0);
  bar_->setVisible(true);
  if (bar_->getParent() != this) addChild(bar_.get());
}

void KivoLoadingBar::draw(Renderer&, const AffineTransform&) {}
