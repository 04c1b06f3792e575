/*
 * A touchable picture button that can also act as a checkbox. A normal and a pressed picture lie
 * on top of each other, and fading one out while the other fades in shows the change. A touch that
 * begins on the normal picture sets touching_, which the end and cancel handlers require and
 * endTouch clears. A plain button reports its press when the touch ends, to its delegate or else
 * to the application; a checkbox flips its state as the touch begins and reports nothing at the
 * end.
 */
#include "source/widgets/KivoButton.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "source/shell/Application.h"
#include "source/widgets/SureSprite.h"

using namespace engine;

KivoButton* KivoButton::create(Node* parent, const std::string& sceneName, const std::string& elementName) {
  return createAutoreleased<KivoButton>(parent, sceneName, elementName);
}

// Maps an element to its picture files: "qbackscroll" gives "qback", so init loads "qback.png" and
// "qback-on.png". In the checkbox scene every element shares the picture named after the scene.
std::string KivoButton::pictureBaseName(const std::string& sceneName, const std::string& elementName) {
  if (sceneName == kCheckboxScene) return sceneName;
  if (elementName == "qbackscroll") return "qback";
  if (elementName == "qnextscroll") return "qnext";
  return elementName;
}

bool KivoButton::init(Node* parent, const std::string& sceneName, const std::string& elementName) {
  if (!KivoNode::init(parent, sceneName, elementName, false, false)) return false;
  delegate_ = nullptr;
  checkbox_ = sceneName_ == kCheckboxScene;
  state_ = false;
  const std::string base = pictureBaseName(sceneName_, elementName_);

  normal_ = SureSprite::create(base + ".png");
  pressed_ = SureSprite::create(base + "-on.png");
  if (!normal_ || !pressed_) return false;
  addChild(normal_.get());
  // An empty picture has no size to give; the scene file's size (if any) stays in charge.
  const Size natural = normal_->getContentSize();
  if (dimensions_ && !natural.isZero()) dimensions_->setContentSize(natural);
  positionElement(false);

  const Size box = getContentSize();
  const Vec2 centre(box.width * 0.5f, box.height * 0.5f);
  normal_->setPosition(centre);
  // The pressed picture stays in the tree and is hidden by opacity alone, so crossFade can bring
  // it in at any time.
  pressed_->setOpacity(0);
  addChild(pressed_.get());
  pressed_->setPosition(centre);
  normal_->setScale(layoutScaleX_);
  pressed_->setScale(layoutScaleX_);
  return true;
}

// --- shared with the menu button ----------------------------------------------------------------

bool KivoButton::isShownInTree(const Node* node) {
  for (; node; node = node->getParent())
    if (!node->isVisible()) return false;
  return true;
}

bool KivoButton::touchHitsPicture(const Node* button, const Node* picture, const Touch* touch) {
  if (!button || !picture || !touch) return false;
  const Rect box = picture->boundingBox();
  // A zero-size box would still "contain" the one point at its corner.
  if (!(box.size.width > 0) || !(box.size.height > 0)) return false;
  // The picture must be a direct child of the button: its bounding box is in its parent's space,
  // and the touch is converted to that same space.
  return box.containsPoint(button->convertTouchToNodeSpace(touch));
}

void KivoButton::crossFade(Node* out, Node* in) {
  // Old fades are stopped first, or a quick second touch would leave two of them driving the same
  // opacity.
  if (out) out->stopAllActions();
  if (in) in->stopAllActions();
  if (out) out->runAction(FadeTo::create(kFadeOutSeconds, 0));
  if (in) in->runAction(FadeTo::create(kFadeInSeconds, 255));
}

// --- state --------------------------------------------------------------------------------------

void KivoButton::setDelegate(KivoButtonDelegate* delegate) { delegate_ = delegate; }

// Changes the state and the pictures without telling the delegate.
void KivoButton::setState(bool state) {
  state_ = state;
  if (state_) {
    crossFade(normal_.get(), pressed_.get());
  } else {
    crossFade(pressed_.get(), normal_.get());
  }
}

// --- touches ------------------------------------------------------------------------------------

void KivoButton::onEnter() {
  KivoNode::onEnter();
  Director::instance().touchDispatcher().addTargetedDelegate(this, 0, true);
}

void KivoButton::onExit() {
  Director::instance().touchDispatcher().removeDelegate(this);
  // Leaving in mid-press resets the pictures at once instead of starting a fade on a node that is
  // going off stage.
  if (touching_) endTouch(true);
  KivoNode::onExit();
}

bool KivoButton::ccTouchBegan(Touch* touch, Event* event) {
  // One finger at a time: a second one would end the press twice.
  if (touching_ || delegateGone() || !isShownInTree(this)) return false;
  const std::string name = elementName_;
  if (KivoButtonDelegate* d = delegate_.get()) {
    if (!d->isEnabled(name)) return false;
  }
  if (!touchHitsPicture(this, normal_.get(), touch)) return false;

  // Set before the delegate is called, so that a button removed during that call is reset by
  // onExit.
  touching_ = true;
  if (checkbox_) {
    setState(!state_);
  } else {
    crossFade(normal_.get(), pressed_.get());
  }
  // The delegate may drop the button (leave the scene); keep it until this call returns.
  RefPtr<KivoButton> keep(this);
  if (KivoButtonDelegate* d = delegate_.get()) d->kivoButtonTouchBegan(name, touch, event);
  return true;
}

void KivoButton::ccTouchMoved(Touch*, Event*) {}

void KivoButton::endTouch(bool now) {
  touching_ = false;
  if (checkbox_) return;  // the state is what the pictures show
  if (now) {
    for (Sprite* picture : {normal_.get(), pressed_.get()}) {
      if (picture) picture->stopAllActions();
    }
    if (normal_) normal_->setOpacity(255);
    if (pressed_) pressed_->setOpacity(0);
    return;
  }
  crossFade(pressed_.get(), normal_.get());
}

void KivoButton::ccTouchEnded(Touch* touch, Event* event) {
  // The press may already have been ended by onExit.
  if (!touching_) return;
  endTouch(false);
  if (checkbox_) return;  // its change was made at touch begin

  RefPtr<KivoButton> keep(this);
  const std::string scene = sceneName_, name = elementName_;
  if (KivoButtonDelegate* d = delegate_.get()) {
    // With a delegate, touchFinished comes first and kivoButtonTouchEnded after it. The
    // application gets the press only when there is no delegate and none has gone away.
    d->touchFinished(name, touch, event);
  } else if (!delegateGone()) {
    Application::buttonPressed(scene, name, touch, this);
  }
  // touchFinished may have cleared, changed or destroyed the delegate: ask again.
  if (KivoButtonDelegate* d = delegate_.get()) d->kivoButtonTouchEnded(name, touch, event);
}

void KivoButton::ccTouchCancelled(Touch* touch, Event* event) {
  if (!touching_) return;
  endTouch(false);
  if (checkbox_) return;
  RefPtr<KivoButton> keep(this);
  const std::string name = elementName_;
  // A cancelled touch sends kivoButtonTouchEnded but neither touchFinished nor the application
  // call, so it does not count as a press.
  if (KivoButtonDelegate* d = delegate_.get()) d->kivoButtonTouchEnded(name, touch, event);
}
