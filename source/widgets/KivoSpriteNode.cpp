/*
 * Shows one picture, optionally chosen by language, in a node placed by the scene layout. The work
 * is split between two nodes: rotation, glow and opacity fades act on the inner sprite, while
 * scale and fall() act on the outer node. Without a picture the sprite methods do nothing.
 */
#include "source/widgets/KivoSpriteNode.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/base/Log.h"
#include "source/shell/Localization.h"
#include "source/widgets/KivoLabelNode.h"

using namespace engine;

KivoSpriteNode* KivoSpriteNode::create(Node* parent, const std::string& sceneName,
                                       const std::string& elementName, bool fill, bool localized) {
  return createAutoreleased<KivoSpriteNode>(parent, sceneName, elementName, fill, localized);
}

bool KivoSpriteNode::init(Node* parent, const std::string& sceneName, const std::string& elementName,
                          bool fill, bool localized) {
  if (!KivoNode::init(parent, sceneName, elementName, false, false)) return false;
  rememberedScale_ = 1.0f;
  const std::string file = localized ? localizedString(elementName_, "image") : elementName_;
  sprite_ = Sprite::create(file);
  if (!sprite_) {
    log("sprite doesnt exist: %s %d", elementName_.c_str(), int(fill));
    // A missing picture still counts as success, but the node is left without the layout step
    // below and sprite_ stays null.
    return true;
  }
  addChild(sprite_.get(), kSpriteZ);
  // Comes before positionElement(), which lays out with this size.
  if (dimensions_) dimensions_->setContentSize(sprite_->getContentSize());
  positionElement(fill);
  const Size box = getContentSize();
  sprite_->setPosition(box.width * 0.5f, box.height * 0.5f);
  // Each axis has its own scale, so the picture can be stretched out of proportion.
  sprite_->setScaleX(layoutScaleX_);
  sprite_->setScaleY(layoutScaleY_);
  return true;
}

void KivoSpriteNode::setRotation(float degrees) {
  if (sprite_) sprite_->setRotation(degrees);
}

void KivoSpriteNode::setSpriteAnchorPoint(const Vec2& anchor) {
  if (sprite_) sprite_->setAnchorPoint(anchor);
}

void KivoSpriteNode::stopAllActions() {
  // Both nodes are stopped because fall() runs on this one, while glow() and opacity() run on the
  // sprite.
  Node::stopAllActions();
  if (sprite_) sprite_->stopAllActions();
}

void KivoSpriteNode::setScale(float scale, bool remember) {
  Node::setScale(scale);
  // Without the flag the scale changes but the remembered value stays.
  if (remember) rememberedScale_ = scale;
}

void KivoSpriteNode::glow(float period) {
  if (sprite_) sprite_->runAction(KivoLabelNode::flicker(period));
}

Action* KivoSpriteNode::fall(float duration, float factor) {
  // The target is fixed at the time of the call: from y 300 with height 100 and factor 2 the node
  // ends at y 100.
  const Vec2 p = getPosition();
  return runAction(easeExponentialIn(
      MoveTo::create(duration, Vec2(p.x, p.y - factor * getContentSize().height))));
}

namespace {
// Limits the value before the cast, which is undefined for floats outside the range of the type.
// Fractions are cut off, so 127.9 gives 127.
uint8_t truncatedOpacity(float v) {
  if (!(v > 0)) return 0;  // negatives and NaN
  if (v >= 255) return 255;
  return uint8_t(v);
}
}  // namespace

void KivoSpriteNode::opacity(float fade1, float opacity1, float hold, float fade2, float opacity2) {
  if (!sprite_) return;
  // The three steps run one after another, fade1 + hold + fade2 seconds in all, and the sprite
  // keeps opacity2 at the end.
  sprite_->runAction(Sequence::create(FadeTo::create(fade1, truncatedOpacity(opacity1)),
                                      DelayTime::create(hold),
                                      FadeTo::create(fade2, truncatedOpacity(opacity2))));
}
