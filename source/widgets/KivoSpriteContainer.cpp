/*
 * Binds a picture, or a frame that stretches between fixed margins, to a node placed by the scene
 * layout. Each create() form leads to the init() with the same arguments, and that choice fixes
 * nineSlice_ for good. Actions, opacity, flips and size changes are then passed on to whichever
 * child the mode uses, plain_ or frame_. Both pointers can be null, so the methods check them
 * first.
 */
#include "source/widgets/KivoSpriteContainer.h"

#include "source/widgets/SureSprite.h"

using namespace engine;

KivoSpriteContainer* KivoSpriteContainer::create(Node* parent, const std::string& sceneName) {
  return createAutoreleased<KivoSpriteContainer>(parent, sceneName);
}

KivoSpriteContainer* KivoSpriteContainer::create(Node* parent, const std::string& sceneName,
                                                 const std::string& elementName) {
  return createAutoreleased<KivoSpriteContainer>(parent, sceneName, elementName);
}

KivoSpriteContainer* KivoSpriteContainer::create(Node* parent, const std::string& sceneName,
                                                 const std::string& elementName, const Rect& capInsets) {
  return createAutoreleased<KivoSpriteContainer>(parent, sceneName, elementName, capInsets);
}

KivoSpriteContainer* KivoSpriteContainer::createWithTexture(Node* parent, const std::string& sceneName,
                                                            Texture* texture) {
  KivoSpriteContainer* c = create(parent, sceneName);
  if (c) c->setTexture(texture);
  return c;
}

bool KivoSpriteContainer::init(Node* parent, const std::string& sceneName) {
  if (!KivoNode::init(parent, sceneName, kEmptyElement, false, false)) return false;
  // With no picture yet the node is laid out at zero size; plain_ stays null until setTexture()
  // fills it.
  setContentSize(Size());
  positionElement(false);
  return true;
}

bool KivoSpriteContainer::init(Node* parent, const std::string& sceneName, const std::string& elementName) {
  if (!KivoNode::init(parent, sceneName, elementName, false, false)) return false;
  plain_ = SureSprite::create(elementName_);
  if (!plain_) return false;
  addChild(plain_.get());
  // The picture's size must reach the layout dimensions before positionElement(), since the box
  // and scale read below come after the layout.
  if (dimensions_) dimensions_->setContentSize(plain_->getContentSize());
  positionElement(false);
  const Size box = getContentSize();
  plain_->setPosition(box.width * 0.5f, box.height * 0.5f);
  plain_->setScale(layoutScaleX_);
  return true;
}

bool KivoSpriteContainer::init(Node* parent, const std::string& sceneName, const std::string& elementName,
                               const Rect& capInsets) {
  if (!KivoNode::init(parent, sceneName, elementName, false, false)) return false;
  nineSlice_ = true;
  capInsets_ = capInsets;
  frame_ = NineSliceSprite::create(elementName_, capInsets);
  if (!frame_) return false;
  frame_->setAnchorPoint(Vec2(0.5f, 0.5f));
  frame_->setPosition(Vec2());
  addChild(frame_.get());
  // The size goes straight to the node here and not to dimensions_, and the frame is not scaled by
  // the layout.
  setContentSize(frame_->getContentSize());
  positionElement(false);
  return true;
}

Action* KivoSpriteContainer::runAction(Action* action) {
  if (!action) return nullptr;
  // The action runs on the child, so a move shifts the picture inside the node while the node's
  // own position stays. Null comes back when there is no action or no child to run it.
  if (nineSlice_) return frame_ ? frame_->runAction(action) : nullptr;
  return plain_ ? plain_->runAction(action) : nullptr;
}

void KivoSpriteContainer::setOpacity(uint8_t opacity) {
  // The node keeps the value as well as passing it to the child.
  KivoNode::setOpacity(opacity);
  if (nineSlice_) {
    if (frame_) frame_->setOpacity(opacity);
  } else if (plain_) {
    plain_->setOpacity(opacity);
  }
}

void KivoSpriteContainer::setFlipX(bool flip) {
  // Frames ignore flips, as does a container that has no picture yet.
  if (!nineSlice_ && plain_) plain_->setFlipX(flip);
}

void KivoSpriteContainer::setFlipY(bool flip) {
  if (!nineSlice_ && plain_) plain_->setFlipY(flip);
}

void KivoSpriteContainer::setPreferedSize(const Size& size) {
  if (!nineSlice_ || !frame_) return;
  // The origin of the insets counts as the margin on both sides. With an origin of (10, 8), a size
  // of 100 by 50 gives a frame of 120 by 66, centred at (60, 33).
  frame_->setPreferredSize(Size(size.width + 2 * capInsets_.origin.x, size.height + 2 * capInsets_.origin.y));
  const Size s = frame_->getContentSize();
  frame_->setPosition(s.width * 0.5f, s.height * 0.5f);
  setContentSize(s);
}

void KivoSpriteContainer::setTexture(Texture* texture) {
  if (nineSlice_) return;
  // The old child must be removed while plain_ still points to it. Its opacity, flips and running
  // actions are not carried over to the new picture.
  if (plain_) removeChild(plain_.get());
  plain_ = texture ? Sprite::createWithTexture(texture) : nullptr;
  if (!plain_) plain_ = Sprite::create();
  if (!plain_) return;
  plain_->setAnchorPoint(Vec2(0.5f, 0.5f));
  plain_->setPosition(Vec2());
  addChild(plain_.get());
  // Only the size is updated; the layout is not run again, so the node stays where it was.
  setContentSize(plain_->getContentSize());
}
