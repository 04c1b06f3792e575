/*
 * Keeps two figures in one holder and shows one of them by a single stored integer. init builds
 * the holder, both figures and the grass once and reads the stored choice; after that a touch or
 * refresh() changes only the visibility of the figures and the gender member. Mood calls go to the
 * hidden figure as well, so it already has the current mood when it fades in. Touch registration
 * follows onEnter and onExit, which ties input to the time in the running scene.
 */
#include "source/exercise/PreschoolMascot.h"

#include "engine/audio/SoundEngine.h"
#include "engine/base/JsonWriter.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

PreschoolMascot* PreschoolMascot::create(Node* parent, const std::string& sceneName, int unused) {
  return createAutoreleased<PreschoolMascot>(parent, sceneName, unused);
}

bool PreschoolMascot::init(Node* parent, const std::string& sceneName, int) {
  if (!KivoNode::init(parent, sceneName, kElementName, true, false)) return false;
  delegate_.reset();
  next_ = false;
  const int stored = UserDefault::instance().getIntegerForKey(kGenderKey, 0);
  // A stored -1 becomes 1 here but 0 in refresh(), so the first refresh can change the figure with
  // no touch in between.
  gender_ = stored == 0 ? 0 : 1;
  boy_ = FoliaMascot::create(true);
  girl_ = FoliaMascot::create(false);
  if (!boy_ || !girl_) return false;
  if (gender_ != 0) {
    boy_->setVisible(false, 0);
  } else {
    girl_->setVisible(false, 0);
  }

  holder_ = KivoNode::create(this, kHolderScene, kHolderElement, true);
  if (!holder_) return false;
  addChild(holder_.get());
  // The figures stand in the holder's middle, drawn at its layout scale like a laid-out picture.
  const Size box = holder_->getContentSize();
  for (FoliaMascot* figure : {girl_.get(), boy_.get()}) {
    figure->setPosition(box.width * 0.5f, box.height * 0.5f);
    figure->setScale(holder_->getLayoutScaleX());
    holder_->addChild(figure);
  }
  grass_ = KivoSpriteNode::create(this, kGrassScene, kGrassElement, false);
  if (!grass_) return false;
  addChild(grass_.get());

  // Must come after both figures exist, because mascotHappy() uses them without a null check.
  if (sceneName_ == kHappyScene) mascotHappy();
  return true;
}

void PreschoolMascot::refresh() {
  const int stored = UserDefault::instance().getIntegerForKey(kGenderKey, 0);
  gender_ = stored == 1 ? 1 : 0;
  boy_->setVisible(stored != 1, kRefreshSeconds);
  girl_->setVisible(stored == 1, kRefreshSeconds);
}

void PreschoolMascot::setDelegate(PreschoolMascotDelegate* delegate) { delegate_ = delegate; }

void PreschoolMascot::mascotNeutral() {
  boy_->mascotNeutral();
  girl_->mascotNeutral();
}

void PreschoolMascot::mascotSad() {
  boy_->mascotSad();
  girl_->mascotSad();
}

void PreschoolMascot::mascotHappy() {
  boy_->mascotHappy();
  girl_->mascotHappy();
}

void PreschoolMascot::onEnter() {
  KivoNode::onEnter();
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  // Removing first keeps a single registration if the node is entered while it is still
  // registered.
  touches.removeDelegate(this);
  touches.addTargetedDelegate(this, 0, true);
}

void PreschoolMascot::onExit() {
  Director::instance().touchDispatcher().removeDelegate(this);
  KivoNode::onExit();
}

bool PreschoolMascot::ccTouchBegan(Touch* touch, Event*) {
  if (!touch || !holder_) return false;
  if (!holder_->kivoBoundingBox(getScale()).containsPoint(convertTouchToNodeSpace(touch))) return false;
  if (next_) {
    // The press may take the scene away; keep the companion until it returns.
    RefPtr<PreschoolMascot> keep(this);
    Application::buttonPressed("navigation:next", "next", touch, this);
    return true;
  }
  // The member holds 0 or 1, so the subtraction swaps them: 1 - 0 is 1 and 1 - 1 is 0. The new
  // value is stored at once, so a later refresh() reads the same choice.
  gender_ = 1 - gender_;
  UserDefault::instance().setIntegerForKey(kGenderKey, gender_);
  stopAllActions();
  boy_->setVisible(gender_ == 0, kFlipSeconds);
  girl_->setVisible(gender_ == 1, kFlipSeconds);
  SoundEngine::shared().playEffect(kFlipSound);
  return false;
}

void PreschoolMascot::ccTouchEnded(Touch*, Event*) {}

void PreschoolMascot::ccTouchMoved(Touch*, Event*) {}

void PreschoolMascot::describe(JsonWriter& out, float windowHeight) const {
  KivoNode::describe(out, windowHeight);
  out.key("gender").value(gender_);
}
