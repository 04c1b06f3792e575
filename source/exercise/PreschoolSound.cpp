#include "source/exercise/PreschoolSound.h"

#include "engine/scene/Director.h"

using namespace engine;

PreschoolSound* PreschoolSound::create() { return createAutoreleased<PreschoolSound>(); }

bool PreschoolSound::init() { return KivoNode::init(nullptr, kSceneName, kElementName, true, false); }

void PreschoolSound::setDelegate(PreschoolSoundDelegate* delegate) { delegate_ = delegate; }

void PreschoolSound::onEnter() {
  KivoNode::onEnter();
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  touches.removeDelegate(this);
  touches.addTargetedDelegate(this, 0, true);
}

void PreschoolSound::onExit() {
  Director::instance().touchDispatcher().removeDelegate(this);
  KivoNode::onExit();
}

bool PreschoolSound::ccTouchBegan(Touch* touch, Event*) {
  if (!touch || !isVisible()) return false;
  // The laid-out box is in the parent's space; the touch is in the window's.
  const Node* parent = getParent();
  const Vec2 at = parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
  if (!kivoBoundingBox().containsPoint(at)) return false;
  // The delegate may drop the area; keep it until the call returns.
  RefPtr<PreschoolSound> keep(this);
  if (PreschoolSoundDelegate* d = delegate_.get()) d->soundTapped();
  return true;
}

void PreschoolSound::ccTouchMoved(Touch*, Event*) {}

void PreschoolSound::ccTouchEnded(Touch*, Event*) {}
