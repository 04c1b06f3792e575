/*
 * Plays a short animated display: a main picture carrying a second picture and a caption, with any
 * number of small pictures around it. initParts must have succeeded before the parts are prepared,
 * animated or stopped, because those methods use both large pictures without a test. prepareParts
 * brings everything back to an invisible start, and animateParts then grows and fades it in and
 * schedules hide. Small pictures are not kept in a list but found by consecutive tags.
 */
#include "source/exercise/AnswerAnimation.h"

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "source/shell/Localization.h"

using namespace engine;

namespace {
// A random opacity in [low, high), as the fades take it.
uint8_t randomOpacity(float low, float high) { return uint8_t(kivoRandomFloat(low, high)); }
}  // namespace

void AnswerAnimation::setName(const std::string& text) {
  // Kept without the exclamation mark and even when there is no label: "Bravo" is stored as it is
  // and shown as "Bravo!".
  lastName_ = text;
  if (caption_ && caption_->textLabel()) caption_->textLabel()->setString(text + "!");
}

void AnswerAnimation::cleanup() {
  Layer::cleanup();
  // The qualified call runs Node's own version, even if a derived class overrides it.
  Node::stopAllActions();
  pendingHide_ = nullptr;
}

KivoSpriteNode* AnswerAnimation::smallPicture(int index) const {
  // A negative index would lead to tags below the small pictures' range, which may belong to other
  // children.
  if (index < 0) return nullptr;
  return dynamic_cast<KivoSpriteNode*>(getChildByTag(kFirstSmallTag + index));
}

int AnswerAnimation::smallPictureCount() const {
  int n = 0;
  while (smallPicture(n)) ++n;
  // Counting stops at the first missing tag, so a gap would hide every small picture after it.
  return n;
}

bool AnswerAnimation::initParts(const std::string& scene, const std::string& mainElement,
                                const std::string& secondElement, const std::string& captionElement) {
  if (!Layer::init()) return false;
  mainPicture_ = KivoSpriteNode::create(nullptr, scene, mainElement, false);
  secondPicture_ = KivoSpriteNode::create(nullptr, scene, secondElement, false);
  caption_ = KivoLabelNode::create(nullptr, "main:resultanswer", captionElement, "", TextHAlignment::Center);
  if (!mainPicture_ || !secondPicture_ || !caption_) return false;
  addChild(mainPicture_.get(), 0, kMainTag);
  // The second picture and the caption are children of the main one, so its growth from 0 to 1
  // scales them too.
  mainPicture_->addChild(secondPicture_.get(), kSecondZ, kSecondTag);
  mainPicture_->addChild(caption_.get(), kCaptionZ);
  const Vec2 second = secondPicture_->getPosition();
  // Places the caption below the second picture: with y 300, a height of 80 and a caption 40 high,
  // 300 - 80 - 20 gives 200.
  caption_->setPosition(second.x, second.y - secondPicture_->getContentSize().height -
                                      caption_->getContentSize().height * 0.5f);
  return true;
}

KivoSpriteNode* AnswerAnimation::addSmallPicture(const std::string& scene, const std::string& element,
                                                 const std::string& position) {
  KivoSpriteNode* picture = KivoSpriteNode::create(nullptr, scene, element, false);
  if (!picture) return nullptr;
  picture->setKivoPosition(position);
  // The count is also the next free index: with two pictures present the new one gets
  // kFirstSmallTag + 2, which keeps the tags without gaps.
  addChild(picture, 0, kFirstSmallTag + smallPictureCount());
  return picture;
}

void AnswerAnimation::runOnCaption(Action* action) {
  if (caption_ && caption_->textLabel()) caption_->textLabel()->runAction(action);
}

void AnswerAnimation::prepareParts() {
  // A hide left over from the last show would otherwise cut the new one short.
  if (pendingHide_) stopAction(pendingHide_.get());
  pendingHide_ = nullptr;
  auto reset = [](KivoSpriteNode* picture) {
    // Actions stop first, or a running one would overwrite the values set below on its next step.
    picture->stopAllActions();
    // Undoes the drift, which is relative; without this the small pictures would start lower at
    // each show.
    picture->setPosition(picture->getLaidOutPosition());
    picture->setScale(0.0f);
    if (Sprite* sprite = picture->sprite()) sprite->setOpacity(0);
  };
  reset(mainPicture_.get());
  reset(secondPicture_.get());
  for (int i = 0; KivoSpriteNode* small = smallPicture(i); ++i) reset(small);
  // A fade still running from the last show would bring the text back.
  if (caption_) caption_->stopAllActions();
  if (caption_ && caption_->textLabel()) caption_->textLabel()->setOpacity(0);
}

void AnswerAnimation::animateParts(float hideDelay) {
  mainPicture_->runAction(easeExponentialOut(ScaleTo::create(0.94f, 1.0f)));
  // The cast drops the fraction, so the main picture ends at 200 to 244, slightly see-through,
  // while the second one becomes fully opaque.
  if (Sprite* sprite = mainPicture_->sprite()) sprite->runAction(FadeTo::create(1.3f, randomOpacity(200, 245)));
  mainPicture_->wobble();

  if (Sprite* sprite = secondPicture_->sprite()) sprite->runAction(easeExponentialOut(FadeTo::create(1.3f, 255)));
  secondPicture_->runAction(easeExponentialOut(ScaleTo::create(0.9f, 1.0f)));
  runOnCaption(easeExponentialOut(FadeTo::create(1.4f, 255)));

  for (int i = 0; KivoSpriteNode* small = smallPicture(i); ++i) {
    if (Sprite* sprite = small->sprite()) sprite->runAction(FadeTo::create(0.7f, randomOpacity(150, 220)));
    small->wobble();
    // Negative y is downwards. The tag lets the drift be told apart from the other actions on the
    // same picture.
    Action* drift = MoveBy::create(kDriftSeconds, Vec2(0, -kDriftPoints));
    drift->setTag(kDriftTag);
    small->runAction(drift);
    small->runAction(
        easeExponentialOut(ScaleTo::create(kivoRandomFloat(0.4f, 0.9f), small->getRememberedScale())));
  }

  // The sequence holds the layer only through the action manager, for as long as it runs.
  pendingHide_ = runAction(Sequence::create(DelayTime::create(hideDelay), CallFunc::create([this] { hide(); })));
}

// With caption false the text's actions are left running. The timed hide runs on the layer, not on
// these parts, so it stays pending.
void AnswerAnimation::stopParts(bool caption) {
  mainPicture_->stopAllActions();
  secondPicture_->stopAllActions();
  if (caption && caption_) caption_->stopAllActions();
  for (int i = 0; KivoSpriteNode* small = smallPicture(i); ++i) small->stopAllActions();
}
