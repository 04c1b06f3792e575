/*
 * Shows two level pictures and swaps them for a scrolling list when one is touched. The page has
 * two states, and the visibility of back_ tells them apart: hidden with the pictures, visible with
 * the list. initiateChapter goes from the first state to the second and closeList undoes it, so a
 * change to the fades, arrows or list in one needs its counterpart in the other. Touches are taken
 * only between onEnter and onExit.
 */
#include "source/course/SpecialSection.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoLayer.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

namespace {

void fadePicture(KivoSpriteNode* picture, uint8_t opacity) {
  // The fade runs on the inner sprite, so the picture node itself stays in place and keeps its
  // box.
  if (picture && picture->sprite()) picture->sprite()->runAction(FadeTo::create(SpecialSection::kFadeSeconds, opacity));
}

bool hits(const KivoSpriteNode* picture, const Vec2& at) {
  // The point must be in the page's own coordinates, those of its child pictures; a picture that
  // was not made is never hit.
  return picture && picture->kivoBoundingBox().containsPoint(at);
}

}  // namespace

Scene* SpecialSection::scene(const std::string&) { return KivoLayer::sceneWith(create(), kLayerTag); }

SpecialSection* SpecialSection::create() { return createAutoreleased<SpecialSection>(); }

bool SpecialSection::init() {
  if (!initWithColor(Color4B(255, 255, 255, 255))) {
    log("no color");
    return true;
  }
  if (KivoSpriteNode* background = KivoSpriteNode::create(this, "main:bg", "bg.png", true)) addChild(background, 0);
  first_ = KivoSpriteNode::create(this, levelScene(), "level1.png", false);
  if (first_) addChild(first_.get(), 1, kFirstLevelTag);
  second_ = KivoSpriteNode::create(this, levelScene(), "level2.png", false);
  if (second_) addChild(second_.get(), 1, kSecondLevelTag);
  back_ = KivoButton::create(this, "navigation:back", "qback");
  if (back_) {
    back_->setDelegate(this);
    // Hidden until a list opens; closeList relies on this to know that there is nothing to close.
    back_->setVisible(false);
    addChild(back_.get(), 3);
  }
  // The page's way out: the home arrow, which runs the selector file's command for its names.
  if (KivoButton* home = KivoButton::create(this, "navigation:back", "back")) addChild(home, 3, kHomeTag);
  return true;
}

// The touch delegate's own teardown unregisters the page from the dispatcher it registered with,
// which may no longer be the director's.
SpecialSection::~SpecialSection() = default;

const char* SpecialSection::levelScene() {
  return Application::kivoEngineIsTablet ? "main:levels" : "main:levelsphone";
}

void SpecialSection::onEnter() {
  LayerColor::onEnter();
  // Registered as swallowing: a touch that ccTouchBegan claims goes no further, and one it
  // declines is left to other receivers.
  registerTouches(0, true);
  if (CollegeMenu* menu = Application::getMenu()) {
    menu->switchView(true);
    menu->showBackButton(false);
  }
}

void SpecialSection::onExit() {
  unregisterTouches();
  LayerColor::onExit();
}

bool SpecialSection::ccTouchBegan(Touch* touch, Event*) {
  const Vec2 at = convertTouchToNodeSpace(touch);
  // Where the two boxes overlap, the first picture wins.
  if (hits(first_.get(), at)) {
    initiateChapter(0);
    return true;
  }
  if (hits(second_.get(), at)) {
    initiateChapter(1);
    return true;
  }
  return false;
}

void SpecialSection::initiateChapter(int) {
  fadePicture(first_.get(), 0);
  fadePicture(second_.get(), 0);
  // The arrows change before the list is built, so an early return below still leaves a visible
  // way back to the pictures.
  if (back_) back_->setVisible(true);
  // One way back at a time: the level's arrow closes the list first.
  if (Node* home = getChildByTag(kHomeTag)) home->setVisible(false);

  const Size page = getContentSize();
  const float width = Application::scaleRatio * kListDesignWidth;
  Layer* list = Layer::create();
  Node* empty = Node::create();
  if (!list || !empty) return;
  list->setContentSize(Size(width, kListHeight));
  list->addChild(empty);
  ScrollView* scroll = ScrollView::create(Size(width, page.height), list);
  if (!scroll) return;
  scroll->setDirection(ScrollView::Direction::Vertical);
  // The list is far shorter than the view, so the offset is positive: on a page 768 high it is
  // 758, which puts the list at the top.
  scroll->setContentOffset(Vec2(0, page.height - kListHeight));
  // Centres the view: a page 2000 wide and a list 1500 wide leave 250 on each side.
  scroll->setPosition(Vec2((page.width - width) / 2, 0));
  addChild(scroll, 2, kListTag);
}

void SpecialSection::touchFinished(const std::string& name, Touch*, Event*) {
  if (name == "qback") closeList();
}

void SpecialSection::closeList() {
  // A repeated "qback" stops here, so it neither clicks nor restarts the fades.
  if (!back_ || !back_->isVisible()) return;
  // The list goes at once, while the pictures take kFadeSeconds to come back.
  removeChildByTag(kListTag);
  Application::playClick();
  fadePicture(first_.get(), 255);
  fadePicture(second_.get(), 255);
  back_->setVisible(false);
  if (Node* home = getChildByTag(kHomeTag)) home->setVisible(true);
}
