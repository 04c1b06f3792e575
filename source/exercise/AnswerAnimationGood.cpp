#include "source/exercise/AnswerAnimationGood.h"

#include "engine/actions/Actions.h"
#include "source/shell/Localization.h"

using namespace engine;

AnswerAnimationGood* AnswerAnimationGood::create() { return createAutoreleased<AnswerAnimationGood>(); }

bool AnswerAnimationGood::init() {
  if (!initParts(kScene, "bravostar.png", "bravo.png", "good")) return false;
  for (const Star& star : kStars) {
    KivoSpriteNode* picture = addSmallPicture(kScene, "star.png", star.position);
    if (!picture) return false;
    picture->setRotation(star.rotation);
    if (star.scale > 0) picture->setScale(star.scale, true);
  }
  return true;
}

void AnswerAnimationGood::prepare() { prepareParts(); }

void AnswerAnimationGood::animate() { animateParts(kHideDelay); }

void AnswerAnimationGood::hide() {
  pendingHide_ = nullptr;
  mainPicture_->fall(1.1f, 1.0f);
  for (int i = 0; KivoSpriteNode* star = smallPicture(i); ++i) {
    // The drift sets the position from where it began: running on, it would lift the star
    // back up once the fall is over.
    star->stopActionByTag(kDriftTag);
    star->fall(kivoRandomFloat(1.0f, 1.4f), 10);
  }
}

void AnswerAnimationGood::stopAllActions() { stopParts(false); }
