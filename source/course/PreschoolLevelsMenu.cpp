/*
 * Shows two done or not done pictures for the page held in the static _chapter, which scene sets
 * before it builds the layer. init makes the pictures through addPictures, and onEnter throws them
 * away and makes them again from the stored values. Because _chapter is shared by all pages, a
 * page entered again shows the state for its latest value, not for the one it was created with.
 * Touch registration follows onEnter and onExit.
 */
#include "source/course/PreschoolLevelsMenu.h"

#include <climits>

#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "source/course/CourseKeys.h"
#include "source/shell/Application.h"
#include "source/shell/KivoLayer.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

int PreschoolLevelsMenu::_chapter = 0;

Scene* PreschoolLevelsMenu::scene(int page) {
  // Must be set before create runs, because init reads it through addPictures to choose the
  // chapters.
  _chapter = page;
  Application::curentRelativeChapter = page;
  Application::currentChapter = page;
  return KivoLayer::sceneWith(create(), kLayerTag);
}

PreschoolLevelsMenu* PreschoolLevelsMenu::create() { return createAutoreleased<PreschoolLevelsMenu>(); }

bool PreschoolLevelsMenu::init() {
  if (!Layer::init()) return false;
  if (KivoSpriteNode* background = KivoSpriteNode::create(this, "main:bg", "bg.jpg", true)) addChild(background, 0);
  back_ = KivoButton::create(this, "navigation:back", "back");
  if (back_) {
    back_->setDelegate(this);
    addChild(back_.get(), 2);
  }
  addPictures();
  return true;
}

// TouchDelegate's teardown unregisters from the dispatcher the page registered with, which may
// not be the director's instance any more.
PreschoolLevelsMenu::~PreschoolLevelsMenu() = default;

// The page and chapter numbers come from a command or the host; a sum past INT_MAX is no number.
int PreschoolLevelsMenu::beginnerChapter(int page) { return page < INT_MAX ? page + 1 : INT_MAX; }
// Page 2 gives chapter 7 here and chapter 3 in beginnerChapter. The test is made before adding, so
// the sum cannot overflow; page INT_MAX - 5 is the last one added normally.
int PreschoolLevelsMenu::intermediateChapter(int page) { return page < INT_MAX - 4 ? page + 5 : INT_MAX; }

void PreschoolLevelsMenu::addPictures() {
  UserDefault& settings = UserDefault::instance();
  beginnerDone_ = settings.getIntegerForKey(CourseKeys::chapterDone(beginnerChapter(_chapter)), 0);
  intermediateDone_ = settings.getIntegerForKey(CourseKeys::chapterDone(intermediateChapter(_chapter)), 0);
  // Only a stored 1 counts as done; a missing key reads as 0 and gets the plain picture.
  beginner_ = KivoSpriteNode::create(this, kLevelsScene,
                                     beginnerDone_ == 1 ? "level-beginner-on.png" : "level-beginner.png", false);
  if (beginner_) addChild(beginner_.get(), 1, kBeginnerTag);
  intermediate_ = KivoSpriteNode::create(
      this, kLevelsScene, intermediateDone_ == 1 ? "level-intermediate-on.png" : "level-intermediate.png", false);
  if (intermediate_) addChild(intermediate_.get(), 1, kIntermediateTag);
}

void PreschoolLevelsMenu::removePictures() {
  // The pictures leave the layer before the references are dropped; clearing the members alone
  // would leave the old pictures on screen under the new ones.
  if (beginner_) beginner_->removeFromParent();
  if (intermediate_) intermediate_->removeFromParent();
  beginner_ = nullptr;
  intermediate_ = nullptr;
}

void PreschoolLevelsMenu::onEnter() {
  Layer::onEnter();
  registerTouches(0, true);
  // The first enter also rebuilds what init made. If init could make neither picture, no new
  // attempt follows.
  if (beginner_ || intermediate_) {
    removePictures();
    addPictures();
  }
}

void PreschoolLevelsMenu::onExit() {
  // Pairs with the registration in onEnter, so a page that is left and entered again is not
  // registered twice.
  unregisterTouches();
  Layer::onExit();
}

bool PreschoolLevelsMenu::ccTouchBegan(Touch*, Event*) { return false; }

void PreschoolLevelsMenu::touchFinished(const std::string&, Touch* touch, Event*) {
  Application::buttonPressed("question:menubutton", "home", touch, this);
}
