/*
 * Shows one figure by stacking its four pictures and changing nothing but their opacity. init adds
 * the pictures in mood order, so a mood number is also the index into pictures_. setMood and
 * setVisible record the new state and leave the change of opacity to fade.
 */
#include "source/exercise/FoliaMascot.h"

#include "engine/actions/Actions.h"
#include "engine/base/JsonWriter.h"
#include "source/widgets/SureSprite.h"

using namespace engine;

namespace {
constexpr int kFadeTag = 0x4d46;
// Indexed by mood. "Happy" stands twice because mood 3 differs only by the "Up" that pictureName
// puts after the figure, as in "mascots/MascotHappyBoyUp.png".
constexpr const char* kMoodNames[] = {"Neutral", "Happy", "Sad", "Happy"};
}  // namespace

FoliaMascot* FoliaMascot::create(bool boy) { return createAutoreleased<FoliaMascot>(boy); }

std::string FoliaMascot::pictureName(bool boy, int mood) {
  if (mood < kNeutral || mood > kHappyUp) mood = kNeutral;
  return std::string("mascots/Mascot") + kMoodNames[mood] + (boy ? "Boy" : "Girl") +
         (mood == kHappyUp ? "Up" : "") + ".png";
}

bool FoliaMascot::init(bool boy) {
  if (!Node::init()) return false;
  boy_ = boy;
  mood_ = kNeutral;
  shown_ = true;
  for (int mood = kNeutral; mood <= kHappyUp; ++mood) {
    pictures_[mood] = SureSprite::create(pictureName(boy, mood));
    if (!pictures_[mood]) return false;
    pictures_[mood]->setOpacity(mood == kNeutral ? 255 : 0);
    addChild(pictures_[mood].get());
  }
  return true;
}

Sprite* FoliaMascot::getPicture(int mood) const {
  return mood >= kNeutral && mood <= kHappyUp ? pictures_[mood].get() : nullptr;
}

void FoliaMascot::fade(Sprite* picture, uint8_t opacity, float seconds) {
  if (!picture) return;
  picture->stopActionByTag(kFadeTag);
  if (seconds == 0) {
    picture->setOpacity(opacity);
    return;
  }
  Action* action = FadeTo::create(seconds, opacity);
  action->setTag(kFadeTag);
  picture->runAction(action);
}

void FoliaMascot::setMood(int mood) {
  // Recorded before the test for a hidden figure, so that a later setVisible(true, ...) brings in
  // the picture of the latest mood.
  mood_ = mood;
  if (!shown_) return;
  for (int m : {kNeutral, kHappy, kSad}) fade(pictures_[m].get(), m == mood ? 255 : 0, kMoodSeconds);
}

void FoliaMascot::mascotHappy() { setMood(kHappy); }
void FoliaMascot::mascotSad() { setMood(kSad); }
void FoliaMascot::mascotNeutral() { setMood(kNeutral); }

void FoliaMascot::setVisible(bool shown, float duration) {
  shown_ = shown;
  fade(getPicture(mood_), shown ? 255 : 0, duration);
}

void FoliaMascot::describe(JsonWriter& out, float windowHeight) const {
  Node::describe(out, windowHeight);
  out.key("mood").value(mood_);
  out.key("shown").value(shown_);
}
