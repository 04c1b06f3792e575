/*
 * Builds the layer from the shared parts and one small cloud per entry of kCorners, leaves
 * preparing and showing to the base, and adds the way out, whose scalings and fades hide() starts
 * together.
 */
#include "source/exercise/AnswerAnimationBad.h"

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "source/shell/Localization.h"

using namespace engine;

AnswerAnimationBad* AnswerAnimationBad::create() { return createAutoreleased<AnswerAnimationBad>(); }

bool AnswerAnimationBad::init() {
  if (!initParts(kScene, "cloud.png", "buu.png", "bad")) return false;
  for (const char* corner : kCorners)
    if (!addSmallPicture(kScene, "cloud.png", corner)) return false;
  return true;
}

void AnswerAnimationBad::prepare() { prepareParts(); }

void AnswerAnimationBad::animate() { animateParts(kHideDelay); }

void AnswerAnimationBad::hide() {
  pendingHide_ = nullptr;
  mainPicture_->runAction(easeExponentialIn(ScaleTo::create(0.7f, 0)));
  // This fade lasts 0.6 s longer than the shrinking, so the picture is at scale 0 before its
  // sprite is fully transparent.
  if (Sprite* sprite = mainPicture_->sprite()) sprite->runAction(easeExponentialIn(FadeTo::create(1.3f, 0)));
  runOnCaption(easeExponentialIn(FadeTo::create(1.3f, 0)));
  for (int i = 0; KivoSpriteNode* cloud = smallPicture(i); ++i) {
    if (Sprite* sprite = cloud->sprite()) sprite->runAction(easeExponentialOut(FadeTo::create(1.3f, 0)));
    cloud->runAction(easeExponentialIn(ScaleTo::create(kivoRandomFloat(0.8f, 1.1f), 0)));
  }
}

void AnswerAnimationBad::stopAllActions() { stopParts(true); }
