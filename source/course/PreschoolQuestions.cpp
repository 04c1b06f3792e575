/*
 * Runs one question of a chapter as a scene. init builds the layer's children from the background
 * up, and touchFinished turns button names into navigation or into a check of the answers. The
 * sound area is made before the question because the question's factory takes it, and the keyboard
 * is connected last because it depends on the question's kind and data. That keyboard comes from
 * the application's menu and is shared from one player to the next, so each player must either
 * claim it or detach it. The question and the sound may be null, so later methods test them first.
 */
#include "source/course/PreschoolQuestions.h"

#include <climits>

#include "engine/actions/Transitions.h"
#include "engine/audio/SoundEngine.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "source/course/CourseDatabase.h"
#include "source/course/CourseScenes.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/PreschoolSound.h"
#include "source/exercise/Question.h"
#include "source/exercise/QuestionData.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoDirector.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

namespace {

bool showsLogo() { return Application::kivoEngineIsTablet != 0 || Application::isWideScreen; }

// Only for these kinds does connectKeyboard hand over the keyboard; for the others it detaches it.
bool typing(QuestionKind kind) { return kind == QuestionKind::TypeOnKeyboard || kind == QuestionKind::FillEmptyPlaces; }

// Adds one but stays at INT_MAX, since signed overflow is undefined: 4 gives 5, INT_MAX gives
// INT_MAX.
int plusOne(int v) { return v < INT_MAX ? v + 1 : INT_MAX; }

}  // namespace

Scene* PreschoolQuestions::scene(PlistDictionary* question, int chapter, int index, int count, bool) {
  return sceneWith(create(question, chapter, index, count), kLayerTag);
}

PreschoolQuestions* PreschoolQuestions::create(PlistDictionary* question, int chapter, int index, int count) {
  return createAutoreleased<PreschoolQuestions>(question, chapter, index, count);
}

bool PreschoolQuestions::init(PlistDictionary* question, int chapter, int index, int count) {
  if (!Layer::init()) return false;
  chapter_ = chapter;
  questionIndex_ = index;
  questionCount_ = count;

  // One test decides both pictures, so "bg.jpg" goes with the logo and "bgclean.jpg" stands
  // without it.
  const bool wide = showsLogo();
  if (KivoSpriteNode* background = KivoSpriteNode::create(this, "main:bg", wide ? "bg.jpg" : "bgclean.jpg", true))
    addChild(background, 0, kBackgroundTag);
  if (wide)
    if (KivoSpriteNode* logo = KivoSpriteNode::create(this, "main:logo", "logobg.png", false)) addChild(logo, 1, kLogoTag);
  setContentSize(Director::instance().getWinSize());

  sound_ = PreschoolSound::create();
  if (sound_) sound_->setVisible(false);

  if (question) {
    // The question makes its own copy of the dictionary: the course's stays untouched.
    question_ = Question::create(this, this, question, sound_.get());
    if (question_) {
      question_->setMascot(nullptr);
      // Index 7 gives tag 107; from INT_MAX - 100 upwards the tag stays at INT_MAX instead of
      // overflowing.
      const int tag = index < INT_MAX - kQuestionTagBase ? index + kQuestionTagBase : INT_MAX;
      addChild(question_.get(), 2, tag);
      // Must follow the assignment of question_, whose kind and data it reads.
      connectKeyboard();
    }
  }
  if (sound_) addChild(sound_.get(), 3);
  return true;
}

void PreschoolQuestions::connectKeyboard() {
  CollegeMenu* menu = Application::getMenu();
  PreschoolKeyboard* keyboard = menu ? menu->getKeyboard() : nullptr;
  if (!keyboard || !question_) return;
  if (!typing(question_->getKind())) {
    // A keyboard left to the question before would keep typing into it.
    keyboard->removeDelegate();
    return;
  }
  const QuestionData& data = question_->getData();
  // Type and length are set from this question's data before it becomes the delegate, so the
  // settings of an earlier typing question do not carry over.
  keyboard->setType(answerTypesDigits(data.answerWord));
  keyboard->setLength(data.answerLength);
  keyboard->setDelegate(question_.get());
  // The link goes both ways: the keyboard has the question as its delegate, and the question holds
  // the keyboard.
  question_->setKeyboard(keyboard);
}

void PreschoolQuestions::onEnter() {
  SoundEngine::shared().stopAllEffects();
  if (CollegeMenu* menu = Application::getMenu()) menu->switchView(false);
  KivoLayer::onEnter();
  // The verdict's backgrounds are large pictures: decoded at the verdict they would stall its
  // first frame, so they are loaded once the move-in is over, one a frame.
  if (question_) {
    scheduleOnce([](float) { TextureCache::instance().addImage("bg-good.jpg"); }, "player:preloadGood", kPreloadDelay);
    // Due 1/30 s after the first load, at about 0.533 s against 0.5 s. Each callback has its own
    // key and captures nothing from the layer.
    scheduleOnce([](float) { TextureCache::instance().addImage("bg-bad.jpg"); }, "player:preloadBad",
                 kPreloadDelay + 1.0f / 30);
  }
}

void PreschoolQuestions::onExit() {
  if (sound_) sound_->stop();
  KivoLayer::onExit();
}

void PreschoolQuestions::touchFinished(const std::string& name, Touch*, Event*) {
  if (name == "back") {
    Application::playClick();
    // With no previous scene the click still sounds, but nothing is popped.
    if (Scene* previous = KivoDirector::previousScene())
      KivoDirector::popScene(TransitionPageTurn::create(kBackSeconds, previous, true));
    return;
  }
  if (name == "home") {
    if (sound_) sound_->stop();
    Application::buttonPressed("question:menubutton", "home", nullptr, this);
    return;
  }
  if (name == "qback") {
    Application::playClick();
    // startQuestion gets no index as an argument, so the shared one is moved first: 3 becomes 2.
    // INT_MIN is kept to avoid overflow.
    Application::currentQuestion = Application::currentQuestion > INT_MIN ? Application::currentQuestion - 1 : INT_MIN;
    Application::startQuestion(false, true, true);
    return;
  }
  // The database is asked with a number one above chapter_: a chapter_ of 4 asks about 5.
  if ((name == "next" || name == "nextBIG") &&
      CourseDatabase::isWeightChapter(Application::db.get(), plusOne(chapter_))) {
    if (question_) question_->setWeight();
    // With 10 questions, index 9 gives 10 >= 10 and opens the results. An earlier question falls
    // through to checkAnswers with its weight already set.
    if (plusOne(questionIndex_) >= questionCount_) {
      if (Scene* results = CourseScenes::resultsScene(chapter_, questionIndex_)) {
        // If no transition could be made, the results scene is pushed bare, so the learner still
        // gets there.
        Scene* shown = TransitionPageTurn::create(kResultsSeconds, results, false);
        Director::instance().pushScene(shown ? shown : results);
      }
      return;
    }
  }
  // Names not handled above end here, as do the next arrows of ordinary chapters.
  if (question_) {
    question_->checkAnswers();
  } else {
    if (sound_) sound_->stop();
    Application::buttonPressed("question:menubutton", "home", nullptr, this);
  }
}

void PreschoolQuestions::mascotIterate() {
  if (sound_) sound_->stop();
  if (question_) question_->stopAllActions();
  Application::stopSound();
  Application::buttonPressed("navigation:next", "next", nullptr, this);
}

void PreschoolQuestions::resumeKivoNode() {
  if (question_) question_->resumeKivoNode();
}
