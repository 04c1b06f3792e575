/*
 * Shows either one plain sprite or a nine-slice frame with an optional repeating tile, and takes
 * its own size from that picture. The create functions wrap the init functions, and the later
 * calls branch on the mode set there. The child is measured and centred first, then setContentSize
 * passes its size to the container. In nine-slice mode that call also rebuilds the tile from the
 * frame, so the frame must already have its new size.
 */
#include "source/widgets/SpriteContainer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/TextureCache.h"
#include "source/widgets/SureSprite.h"

using namespace engine;

SpriteContainer* SpriteContainer::create() { return createAutoreleased<SpriteContainer>(); }

SpriteContainer* SpriteContainer::create(const std::string& fileName) {
  return createAutoreleasedWith<SpriteContainer>(
      [&](SpriteContainer& c) { return c.initWithFile(fileName); });
}

SpriteContainer* SpriteContainer::create(const std::string& fileName, const Rect& capInsets) {
  return create(fileName, capInsets, std::string());
}

SpriteContainer* SpriteContainer::create(const std::string& fileName, const Rect& capInsets,
                                         const std::string& tileFile) {
  return createAutoreleasedWith<SpriteContainer>(
      [&](SpriteContainer& c) { return c.initWithNineSlice(fileName, capInsets, tileFile); });
}

SpriteContainer* SpriteContainer::createWithTexture(Texture* texture) {
  return createAutoreleasedWith<SpriteContainer>(
      [&](SpriteContainer& c) { return c.initWithTexture(texture); });
}

bool SpriteContainer::init() { return Node::init(); }

bool SpriteContainer::initWithFile(const std::string& fileName) {
  if (!init()) return false;
  plain_ = SureSprite::create(fileName);
  if (!plain_) return false;
  const Size s = plain_->getContentSize();
  plain_->setAnchorPoint(Vec2(0.5f, 0.5f));
  plain_->setPosition(s.width * 0.5f, s.height * 0.5f);
  addChild(plain_.get());
  setContentSize(s);
  return true;
}

bool SpriteContainer::initWithNineSlice(const std::string& fileName, const Rect& capInsets,
                                        const std::string& tileFile) {
  if (!init()) return false;
  nineSlice_ = true;
  capInsets_ = capInsets;
  // A missing file gives an empty frame of size 0 (never null).
  frame_ = NineSliceSprite::create(fileName, capInsets);
  if (!frame_) return false;
  frame_->setAnchorPoint(Vec2(0.5f, 0.5f));
  const Size s = frame_->getContentSize();
  // Centred in the container, where setPreferedSize and the tile sprite put it.
  frame_->setPosition(s.width * 0.5f, s.height * 0.5f);
  addChild(frame_.get());
  if (!tileFile.empty()) {
    // Must come before setContentSize below, which builds the tile sprite only when tile_ is set.
    // A texture that does not load leaves the frame without a tile, and the init still succeeds.
    tile_ = TextureCache::instance().addImage(tileFile);
    if (tile_) tile_->setRepeat(true);
  }
  setContentSize(s);
  return true;
}

bool SpriteContainer::initWithTexture(Texture* texture) {
  if (!init()) return false;
  setTexture(texture);
  return true;
}

Action* SpriteContainer::runAction(Action* action) {
  if (!action) return nullptr;
  if (nineSlice_) {
    if (!frame_) return nullptr;
    // The copy is taken before the frame starts the original, so it never comes from an action
    // already running on the frame.
    if (tileSprite_) tileSprite_->runAction(action->clone());
    return frame_->runAction(action);
  }
  return plain_ ? plain_->runAction(action) : nullptr;
}

void SpriteContainer::stopAllActions() {
  Node::stopAllActions();
  for (Node* n : {static_cast<Node*>(plain_.get()), static_cast<Node*>(frame_.get()), static_cast<Node*>(tileSprite_.get())})
    if (n) n->stopAllActions();
}

void SpriteContainer::setAnchorPoint(const Vec2& anchor) {
  Node::setAnchorPoint(anchor);
  if (nineSlice_ || !plain_) return;
  const Size s = plain_->getContentSize();
  // A 100 x 50 picture with anchor (0, 1) goes to (0, 50) and is held by that same corner, so
  // unscaled it still covers the container's box. What changes is the point it scales about.
  plain_->setPosition(s.width * anchor.x, s.height * anchor.y);
  plain_->setAnchorPoint(anchor);
}

void SpriteContainer::setOpacity(uint8_t opacity) {
  Node::setOpacity(opacity);
  if (nineSlice_) {
    if (tileSprite_) tileSprite_->setOpacity(opacity);
    if (frame_) frame_->setOpacity(opacity);
  } else if (plain_) {
    plain_->setOpacity(opacity);
  }
}

void SpriteContainer::setFlipX(bool flip) {
  if (!nineSlice_ && plain_) plain_->setFlipX(flip);
}

void SpriteContainer::setFlipY(bool flip) {
  if (!nineSlice_ && plain_) plain_->setFlipY(flip);
}

void SpriteContainer::setPreferedSize(const Size& size) {
  if (nineSlice_) {
    if (!frame_) return;
    // With a cap inset origin of (10, 5), a size of 100 x 40 asks for a frame of 120 x 50. The
    // result is read back from the frame before the container takes it.
    frame_->setPreferredSize(Size(size.width + 2 * capInsets_.origin.x, size.height + 2 * capInsets_.origin.y));
    const Size s = frame_->getContentSize();
    frame_->setPosition(s.width * 0.5f, s.height * 0.5f);
    setContentSize(s);
    return;
  }
  if (!plain_) return;
  // Scaling by a zero side would divide by zero: that side keeps its scale.
  const Size natural = getContentSize();
  // The divisor is the container's size, which this branch leaves alone, so repeated calls do not
  // add up: 200 over a natural 100 gives scale 2 each time.
  if (natural.width != 0) plain_->setScaleX(size.width / natural.width);
  if (natural.height != 0) plain_->setScaleY(size.height / natural.height);
}

void SpriteContainer::setPreferedSize(const Size& size, float scale) {
  if (!nineSlice_) return;
  // Zero, infinite and NaN scales count as 1. A size of 200 x 100 with scale 0.5 becomes 400 x
  // 200; the margins are added later, undivided.
  const float s = scale != 0 && std::isfinite(scale) ? scale : 1.0f;
  setPreferedSize(Size(size.width / s, size.height / s));
}

void SpriteContainer::setTexture(Texture* texture) {
  if (nineSlice_) return;
  if (plain_) removeChild(plain_.get());
  plain_ = texture ? Sprite::createWithTexture(texture) : nullptr;
  // Reached for a null texture and also when no sprite could be made from a given one. The new
  // sprite is unscaled, so a preferred size has to be set again.
  if (!plain_) plain_ = Sprite::create();
  if (!plain_) return;
  const Size s = plain_->getContentSize();
  plain_->setAnchorPoint(Vec2(0.5f, 0.5f));
  plain_->setPosition(s.width * 0.5f, s.height * 0.5f);
  addChild(plain_.get());
  setContentSize(s);
}

Size SpriteContainer::getScaledSize() const {
  const Size s = getContentSize();
  return Size(s.width * getScaleX(), s.height * getScaleY());
}

void SpriteContainer::setContentSize(const Size& size) {
  Node::setContentSize(size);
  if (!tile_ || !frame_) return;
  if (tileSprite_) {
    removeChild(tileSprite_.get());
    tileSprite_ = nullptr;
  }
  const Size f = frame_->getContentSize();
  // A frame 120 wide with inset 10 gives a tile 100 wide over the full frame height. An empty
  // frame would give -20, which is raised to 0.
  const Rect rect(capInsets_.origin.x, capInsets_.origin.y,
                  std::max(0.0f, f.width - 2 * capInsets_.origin.x), std::max(0.0f, f.height));
  tileSprite_ = Sprite::createWithTexture(tile_.get(), rect);
  if (!tileSprite_) return;
  tileSprite_->setPosition(f.width * 0.5f, f.height * 0.5f);
  addChild(tileSprite_.get(), kTileZ, kTileTag);
}
