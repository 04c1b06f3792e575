/*
 * A full-window loading picture that fades in on show and vanishes at once on hide. init adds the
 * picture under a tag, and show finds it again through that tag, so no pointer is kept.
 */
#include "source/widgets/KivoLoadingIndicator.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "source/shell/Application.h"
#include "source/widgets/SureSprite.h"

using namespace engine;

KivoLoadingIndicator* KivoLoadingIndicator::create() {
  return createAutoreleased<KivoLoadingIndicator>();
}

bool KivoLoadingIndicator::init() {
  if (!Layer::init()) return false;
  // SureSprite: a missing picture still leaves a child to fade, so show() never meets null.
  SureSprite* picture = SureSprite::create("loading.png");
  if (!picture) return false;
  const Size frame = Director::instance().getFrameSize();
  picture->setAnchorPoint(Vec2(0.5f, 0.5f));
  picture->setPosition(frame.width * 0.5f, frame.height * 0.5f);
  picture->setContentSize(frame);
  if (!Application::kivoEngineIsTablet) picture->setScale(kPhoneScale);
  addChild(picture, 0, kPictureTag);
  onEnter();
  return true;
}

Sprite* KivoLoadingIndicator::getPicture() const {
  // The cast relies on init having put a sprite under this tag; no other child may use it.
  return static_cast<Sprite*>(getChildByTag(kPictureTag));
}

void KivoLoadingIndicator::show() {
  Sprite* picture = getPicture();
  setVisible(true);
  if (!picture) return;
  // hide leaves the opacity as it was, so each show starts again from 0 to make the fade visible.
  picture->setOpacity(0);
  picture->runAction(FadeTo::create(kFadeSeconds, 255));
}

void KivoLoadingIndicator::hide() { setVisible(false); }
