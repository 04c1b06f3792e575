// What a question does over time: it speaks when shown, judges the answer on the big next
// arrow, gives its feedback (sound, frame animation, coloured background, mascot), records the
// result, shows the explanation and the right answer, and then lets the arrow lead on.
//
// The delayed steps of the verdict are scheduled callbacks, which stopAllActions (run when a
// sound starts) leaves alone; the wait for the explanation sound after the question's own is
// an action, so that a sound started again cancels it.

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/audio/SoundEngine.h"
#include "engine/io/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/PreschoolMascotDelegate.h"
#include "source/exercise/PreschoolSound.h"
#include "source/exercise/Question.h"
#include "source/exercise/QuestionMedia.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

namespace {

constexpr const char* kLastGoodSound = "lastgoodsound";
constexpr const char* kLastBadSound = "lastbadsound";
constexpr const char* kLastCorrectAni = "lastcorrectani";
constexpr const char* kLastBadAni = "lastbadani";

constexpr const char* kExplanationKey = "question:showExplanation";
constexpr const char* kMoveNextKey = "question:showMoveNextExplanation";
constexpr const char* kCorrectAnswersKey = "question:showCorrectAnswers";

constexpr float kFeedbackVolume = 2.0f;
constexpr float kExplanationDelay = 1.5f;
constexpr float kCorrectAnswersDelay = 2.0f;
constexpr float kCorrectAnswersLongest = 3.5f;
constexpr float kAfterSoundPause = 2.0f;
constexpr float kBackgroundFade = 1.9f;
constexpr float kAnimationFade = 0.3f;
constexpr int kAnimationZ = 10000;
constexpr int kResultBackgroundZ = 10;
constexpr float kFrameDesignHeight = 768;

int chapterNumber() { return Application::currentChapter < INT_MAX ? Application::currentChapter + 1 : INT_MAX; }

float seconds(double value) { return value > 0 ? float(value) : 0.0f; }

// Plays a success or failure sound other than the last one and remembers it.
void playFeedbackSound(bool correct) {
  const char* key = correct ? kLastGoodSound : kLastBadSound;
  const int count = Application::numberOfSounds(correct);
  UserDefault& settings = UserDefault::instance();
  const int index = pickAvoidingLast(count, settings.getIntegerForKey(key, -1));
  if (index < 0) return;
  // Empty for an entry that is no text or names a file outside the content.
  const std::string name = Application::soundAtIndex(correct, index);
  if (!name.empty()) SoundEngine::shared().playEffect(name);
  settings.setIntegerForKey(key, index);
}

}  // namespace

// --- speaking -----------------------------------------------------------------------------------

void Question::startPlaying() {
  const QuestionSound& sound = data_.sound;
  if (!sound.playable) {
    Application::clearSound();
    return;
  }
  stopAllActions();
  if (sound_) sound_->stop();
  Application::playSound(sound.file);
  const float duration = seconds(sound.seconds);
  if (sound_) sound_->start(duration);
  runAction(Sequence::create({DelayTime::create(duration + kAfterSoundPause),
                              CallFunc::create([this] { startExplanationSound(); })}));
}

void Question::startExplanationSound() {
  if (sound_) sound_->stop();
  const QuestionSound& sound = data_.explanationSound;
  if (data_.kind != QuestionKind::Listening || !sound.playable) {
    Application::clearSound();
    return;
  }
  stopAllActions();
  if (sound_) sound_->start(seconds(sound.seconds));
  Application::playSound(sound.file);
}

// --- the next arrow and the verdict -------------------------------------------------------------

bool Question::allowNext() {
  const bool allowed =
      data_.kind == QuestionKind::WeightQuestions || data_.kind == QuestionKind::Review ? true : nextAllowed_;
  if (!allowed) return false;
  releaseOverlayControls();
  for (KivoMenuButton* button : {explanationButton_.get(), clueButton_.get()})
    if (button) button->setVisible(false);
  return true;
}

void Question::checkAnswers() {
  if (allowNext()) {
    Application::buttonPressed("navigation:next", "next", nullptr, this);
  } else {
    operationFinal(success_);
  }
}

void Question::operationFinal(bool success) {
  if (keyboard_) keyboard_->hideKeyboard();
  if (nextButton_) nextButton_->setVisible(false);
  success_ = success;
  if (clueButton_) clueButton_->blink(false);

  const int n = chapterNumber();
  const int q = Application::currentQuestion;
  // The verdict's records go to the settings file in one write.
  UserDefault::Batch oneWrite;
  UserDefault& settings = UserDefault::instance();
  const int correctSoFar = settings.getIntegerForKey(Application::chapterScoreKey(n), 0);
  const bool review = data_.kind == QuestionKind::Review;
  const bool weights = data_.kind == QuestionKind::WeightQuestions;

  // The feedback is meant to be heard over the spoken sounds; with the sound switched off it
  // stays silent.
  if (Application::isSoundOn()) SoundEngine::shared().setEffectsVolume(kFeedbackVolume);

  if (!review) Application::recordQuestionScore(n, q, weights ? chosenWeight_ : (success ? 1 : 0));

  if (success) {
    if (!review) settings.setIntegerForKey(Application::chapterScoreKey(n), correctSoFar + 1);
    playFeedbackSound(true);
    if (!review) settings.setIntegerForKey(Application::questionKey(n, q), 1);
    const int animation = pickAvoidingLast(Application::numberOfAnimations(true),
                                           settings.getIntegerForKey(kLastCorrectAni, -1));
    if (animation >= 0) {
      settings.setIntegerForKey(kLastCorrectAni, animation);
      addSuccessFailAnimation(true, animation);
    }
    if (!review && weights) settings.setIntegerForKey(Application::questionKey(n, q), chosenWeight_);
    if (PreschoolMascotDelegate* mascot = mascot_.get()) mascot->mascotHappy();
    if (!review && !weights) {
      showGoodResult();
      scheduleOnce([this](float) { showExplanation(); }, kExplanationKey, kExplanationDelay);
    } else {
      showExplanation();
    }
    answered_ = true;
  } else {
    answered_ = true;
    showBadResult();
    if (!review) settings.setIntegerForKey(Application::questionKey(n, q), -1);
    playFeedbackSound(false);
    const int animation =
        pickAvoidingLast(Application::numberOfAnimations(false), settings.getIntegerForKey(kLastBadAni, -1));
    if (animation >= 0) {
      settings.setIntegerForKey(kLastBadAni, animation);
      addSuccessFailAnimation(false, animation);
    }
    if (PreschoolMascotDelegate* mascot = mascot_.get()) mascot->mascotSad();
    showExplanation();
  }

  // The spoken sound stops, except the explanation a wrong answer has just started: stopped in
  // the same frame, it would never be heard.
  const QuestionSound& explanation = data_.explanationSound;
  const bool explaining = !success && explanation.playable && Application::currentMp3 &&
                          *Application::currentMp3 == "content/" + explanation.file;
  if (!explaining) {
    Application::stopSound();
    if (sound_) sound_->stop();
  }
}

// --- after the verdict --------------------------------------------------------------------------

void Question::showExplanation() {
  if (success_) {
    if (!nextAllowed_) moveNext();
  } else {
    nextAllowed_ = false;
    moveNext();
    disableQuestions();
  }

  const QuestionSound& sound = data_.explanationSound;
  if (sound.playable) {
    stopAllActions();
    if (sound_) sound_->stop();
    Application::playSound(sound.file);
    const float duration = seconds(sound.seconds);
    if (sound_) sound_->start(duration);
    if (success_)
      scheduleOnce([this](float) { showCorrectAnswers(); }, kCorrectAnswersKey,
                   std::min(kCorrectAnswersLongest, duration));
  } else {
    scheduleOnce([this](float) { showCorrectAnswers(); }, kCorrectAnswersKey, kCorrectAnswersDelay);
  }

  if (nextButton_) {
    nextButton_->state2();
    nextButton_->setVisible(true);
  }
}

void Question::moveNext() {
  if (!data_.explanation.empty() && explanationButton_) explanationButton_->setVisible(true);
  nextAllowed_ = true;
  if (clueButton_) {
    if (explanationPanel_ && explanationPanel_->getOpenName() == "clue") clueButton_->toggle(true);
    clueButton_->toggle(false);
  }
  scheduleOnce([this](float) { showMoveNextExplanation(); }, kMoveNextKey, kExplanationDelay);
}

void Question::showMoveNextExplanation() {
  if (explanationPanel_) {
    explanationPanel_->setText(data_.explanation, 2);
    explanationPanel_->open("explanation");
    explanationPanel_->setZOrder(1000);
  }
  if (explanationButton_) explanationButton_->toggle(false);
  if (clueButton_) clueButton_->toggle(false);
}

void Question::showClue() {
  if (explanationPanel_) {
    explanationPanel_->setText(data_.clue, 1);
    explanationPanel_->open("clue");
  }
  if (clueButton_) clueButton_->toggle(false);
}

void Question::setWeight() {
  showCorrectAnswers();
  Application::recordQuestionScore(chapterNumber(), Application::currentQuestion, chosenWeight_);
}

// --- feedback -----------------------------------------------------------------------------------

void Question::addSuccessFailAnimation(bool correct, int index) {
  FeedbackAnimation entry;
  if (!readFeedbackAnimation(Application::animationAtIndex(correct, index), entry)) return;
  // Autoreleased: they live through this call, and the animation retains them.
  std::vector<SpriteFrame*> shown;
  for (int frame = 1; frame <= entry.frames; ++frame) {
    Texture* texture = TextureCache::instance().addImage(feedbackFrameName(correct, index, frame));
    if (!texture) break;
    if (SpriteFrame* f = SpriteFrame::create(texture, Rect(0, 0, float(texture->width()), float(texture->height()))))
      shown.push_back(f);
  }
  if (shown.empty()) return;
  const float perFrame = 1.0f / float(entry.fps);
  Animation* animation = Animation::create(shown, perFrame, unsigned(entry.repeats) + 1);
  Sprite* sprite = Sprite::createWithSpriteFrame(shown.front());
  if (!animation || !sprite) return;
  animation->setRestoreOriginalFrame(true);

  const Size frame = Director::instance().getWinSize();
  sprite->setScale(frame.height / kFrameDesignHeight);
  const float scaledHeight = sprite->getContentSize().height * sprite->getScaleY();
  // Placed from the question's centre: the question's own origin is its lower left corner, where
  // these offsets would put the figure below the screen.
  const Size own = getContentSize().isZero() ? frame : getContentSize();
  sprite->setPosition(Vec2(own.width * 0.5f + frame.width * 0.25f,
                           own.height * 0.5f - frame.height * 0.5f + scaledHeight * 0.5f));
  addChild(sprite, kAnimationZ);
  sprite->runAction(Animate::create(animation));
  // Frames end at the first that did not load; the pass is as long as those shown.
  const float pass = float(shown.size()) / float(entry.fps);
  sprite->runAction(
      Sequence::create({DelayTime::create(pass * float(entry.repeats)), FadeOut::create(kAnimationFade)}));
}

namespace {

// The good or bad background over the player's own, fading in.
void addResultBackground(Node* background, const char* picture) {
  if (!background) return;
  KivoSpriteNode* shown = KivoSpriteNode::create(background, "main:bg", picture, true);
  if (!shown) return;
  background->addChild(shown, kResultBackgroundZ);
  if (Sprite* sprite = shown->sprite()) {
    sprite->setOpacity(0);
    sprite->runAction(easeExponentialOut(FadeIn::create(kBackgroundFade)));
  }
}

}  // namespace

void Question::showGoodResult() { addResultBackground(background_.get(), "bg-good.jpg"); }
void Question::showBadResult() { addResultBackground(background_.get(), "bg-bad.jpg"); }
