// The course state of the application: the course database, the open chapter and question,
// and the choice of the scene each move through a chapter leads to.

#include <climits>

#include "engine/actions/Transitions.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "source/content/ReloadResources.h"
#include "source/course/CourseDatabase.h"
#include "source/course/CourseKeys.h"
#include "source/course/CourseScenes.h"
#include "source/course/KivoResultsCounter.h"
#include "source/course/NextScene.h"
#include "source/exercise/QuestionMedia.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/KivoDirector.h"

using namespace engine;

RefPtr<PlistDictionary> Application::db;
// Both indexes count from 0, while the settings keys and the database lookup take the chapter
// counted from 1, as chapterNumber gives it.
int Application::currentChapter = 0;
int Application::currentQuestion = 0;
// Null until a chapter has been opened; startQuestion goes home when it finds no list here.
RefPtr<PlistArray> Application::questions;
int Application::curentRelativeChapter = 0;
int Application::kivoAppScorePerItem = 5;
int Application::kivoAppTotalToWin = 15;

namespace {
constexpr float kMoveSeconds = 0.4f;

// Stays at INT_MAX instead of overflowing.
int chapterNumber() { return Application::currentChapter < INT_MAX ? Application::currentChapter + 1 : INT_MAX; }

// These lists come from the designer's scene file, not from the course database, so they can be
// null while db is loaded.
PlistArray* soundList(bool correct) {
  PlistDictionary* scene = KivoDesigner::scene();
  return scene ? scene->arrayForKey(correct ? "sounds-correct" : "sounds-bad") : nullptr;
}
}  // namespace

void Application::resetCourseState() {
  db = nullptr;
  currentChapter = 0;
  currentQuestion = 0;
  questions = nullptr;
  curentRelativeChapter = 0;
  kivoAppScorePerItem = 5;
  kivoAppTotalToWin = 15;
}

void Application::initiateDatabase() {
  // Lets go of the old database first, so this pointer does not keep it alive while the new one
  // loads.
  db = nullptr;
  db = CourseDatabase::load(kivoEngineIsTablet != 0).db;
  kivoAppScorePerItem = CourseDatabase::integerFor(db.get(), "answerstowin", 5);
  kivoAppTotalToWin = CourseDatabase::integerFor(db.get(), "totaltowin", 15);
}

void Application::reloadDatabase() {
  initiateDatabase();
  // Only an opened chapter has a list to refresh. If the new database lacks that chapter,
  // questions becomes null and the next startQuestion goes home. currentQuestion is left as it is.
  if (questions) {
    questions = CourseDatabase::chapterQuestions(db.get(), chapterNumber());
    KivoDesigner::reloadSceneFile();
    ReloadResources::reloadResources();
  }
}

int Application::numberOfAnimations(bool correct) { return CourseDatabase::animationCount(db.get(), correct); }

PlistArray* Application::animationAtIndex(bool correct, int index) {
  return CourseDatabase::animation(db.get(), correct, index);
}

int Application::numberOfSounds(bool correct) { return feedbackListCount(soundList(correct)); }

std::string Application::soundAtIndex(bool correct, int index) {
  const PlistArray* list = soundList(correct);
  std::string name = feedbackSoundName(list, index);
  // The index is checked before the cast, since a negative one would become a huge size_t. The raw
  // entry is fetched only to tell a refused name, which is logged, from one that is absent or
  // empty.
  const PlistString* given = list && index >= 0 ? list->objectAtIndex<PlistString>(std::size_t(index)) : nullptr;
  if (name.empty() && given && !given->value().empty())
    log("question: refused the feedback sound name %s", given->value().c_str());
  return name;
}

// Carries out every move through a chapter. A fresh start loads the chapter's questions, other
// moves go on with the list already held; chooseNextScene then picks the question, the progress to
// store and what to show. A missing list or a malformed question ends in operationGoHome.
void Application::startQuestion(bool fresh, bool backwards, bool animated) {
  if (fresh) {
    questions = CourseDatabase::chapterQuestions(db.get(), chapterNumber());
    if (!questions) {
      log("course: chapter %d is missing", chapterNumber());
      operationGoHome();
      return;
    }
  }
  stopSound();
  if (!questions) {
    operationGoHome();
    return;
  }
  // Cycles through 0 to 3: chapter 6 gives 2.
  curentRelativeChapter = currentChapter % 4;
  const int count = int(questions->count());
  const NextScene next = chooseNextScene(fresh, backwards, count, currentQuestion);
  currentQuestion = next.question;
  UserDefault& settings = UserDefault::instance();
  const int n = chapterNumber();
  // Progress is stored before the scene is built, so it stays recorded even when the scene cannot
  // be made.
  if (next.setsCurrent) settings.setIntegerForKey(CourseKeys::chapterCurrent(n), next.current);
  if (next.setsDone) settings.setIntegerForKey(CourseKeys::chapterDone(n), 1);

  Director& director = Director::instance();
  switch (next.show) {
    case NextScene::Show::Question: {
      PlistDictionary* question = questions->objectAtIndex<PlistDictionary>(std::size_t(currentQuestion));
      if (!question) {
        log("course: question %d of chapter %d is not a dictionary", currentQuestion, n);
        operationGoHome();
        return;
      }
      Scene* scene = CourseScenes::questionScene(question, currentChapter, currentQuestion, count, fresh);
      if (!scene) return;
      Scene* shown = animated ? transitionMoveInR(kMoveSeconds, scene) : scene;
      if (!shown) shown = scene;
      // The first question is pushed over the menu and later ones replace it, so the stack does
      // not grow with each question and a single pop leads back out of the chapter.
      if (fresh) {
        director.pushScene(shown);
      } else {
        director.replaceScene(shown);
      }
      break;
    }
    case NextScene::Show::LeaveChapter:
      // With no scene underneath, nothing is popped and the current one stays.
      if (Scene* previous = KivoDirector::previousScene())
        KivoDirector::popScene(animated ? transitionMoveInR(kMoveSeconds, previous) : nullptr);
      break;
    case NextScene::Show::Results:
      if (Scene* results = CourseScenes::resultsScene(currentChapter, currentQuestion)) {
        Scene* shown = transitionMoveInR(kMoveSeconds, results);
        // Pushed, not replaced, so the question scene stays underneath the results.
        director.pushScene(shown ? shown : results);
      }
      break;
    case NextScene::Show::Nothing:
      break;
  }
}

// Opens a chapter at a given question; the name is not used. Settings hold numbers counted from 1,
// the fields count from 0: chapter 2 with question 0 stores 3 as the chapter and 1 as its current
// question. The fields must be set before startQuestion, which reads both.
void Application::loadScene(const std::string&, int chapter, int question) {
  UserDefault& settings = UserDefault::instance();
  const int n = chapter < INT_MAX ? chapter + 1 : INT_MAX;
  settings.setIntegerForKey(CourseKeys::chapter(), n);
  settings.setIntegerForKey(CourseKeys::chapterCurrent(n), question < INT_MAX ? question + 1 : INT_MAX);
  currentChapter = chapter;
  currentQuestion = question;
  startQuestion(true, false, true);
}

void Application::loadScene(const std::string& name, int chapter) { loadScene(name, chapter, 0); }

// From here on, each call passes its arguments straight to KivoResultsCounter or CourseKeys and
// keeps no state here.
int Application::courseSection(int n) { return KivoResultsCounter::getSection(n); }
int64_t Application::startCourseTimer(int n) { return KivoResultsCounter::startTimerFor(n); }
void Application::stopCourseTimer(int n, int64_t start) { KivoResultsCounter::stopTimerFor(n, start); }
void Application::recordQuestionScore(int n, int q, int value) { KivoResultsCounter::setScore(n, q, value); }
std::string Application::chapterScoreKey(int n) { return CourseKeys::chapterScore(n); }
std::string Application::questionKey(int n, int q) { return CourseKeys::question(n, q); }
std::string Application::chapterKey() { return CourseKeys::chapter(); }
std::string Application::chapterCurrentKey(int n) { return CourseKeys::chapterCurrent(n); }
