/*
 * Builds a scrolling list of rows for one group of the course index and opens the row that is
 * tapped. initWithPath reads the rows and addList lays them out on the content layer, giving each
 * holder a tag made from its position in rows_. A touch goes through ccTouchBegan and
 * ccTouchEnded, both asking rowAt for a tag, and loadElement turns that tag back into the row.
 * From there it starts a chapter or pushes another menu of this class for the sub-list.
 * Application::currentChapter is shared with the other menus on the stack, so each menu sets it
 * again on entering.
 */
#include "source/course/AlternanceLevelsMenu.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/actions/Transitions.h"
#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"
#include "source/widgets/SpriteContainer.h"

using namespace engine;

namespace {

constexpr Color3B kWhiteRow{255, 255, 255};
constexpr Color3B kBlueRow{28, 53, 116};

// Toward zero, into int's range (NaN reads 0), so that no move is undefined behaviour.
int64_t truncated(float v) {
  // NaN is the one value that does not equal itself.
  if (!(v == v)) return 0;
  if (v >= float(INT_MAX)) return INT_MAX;
  if (v <= float(INT_MIN)) return INT_MIN;
  return int64_t(std::trunc(v));
}

std::string selectionPicture(int chapter) {
  char name[40];
  // Widened before adding 1, so that INT_MAX does not overflow. Chapter 0 gives "chapter-1.png";
  // the longest possible name still fits the buffer.
  std::snprintf(name, sizeof name, "chapter-%lld.png", static_cast<long long>(chapter) + 1);
  return name;
}

}  // namespace

Scene* AlternanceLevelsMenu::scene(int chapter, Path path) {
  Application::currentChapter = chapter;
  return sceneWith(create(chapter, path), kLayerTag);
}

AlternanceLevelsMenu* AlternanceLevelsMenu::create(int chapter, Path path) {
  return createAutoreleasedWith<AlternanceLevelsMenu>(
      [&](AlternanceLevelsMenu& menu) { return menu.initWithPath(chapter, path); });
}

AlternanceLevelsMenu::~AlternanceLevelsMenu() = default;

bool AlternanceLevelsMenu::initWithPath(int chapter, Path path) {
  if (!KivoLayer::init()) return false;
  chapter_ = chapter;
  path_ = path;
  if (KivoSpriteNode* background = KivoSpriteNode::create(this, "main:bg", "bg.jpg", true))
    addChild(background, 0, kBackgroundTag);
  content_ = Layer::create();
  if (!content_) return false;
  back_ = KivoButton::create(this, "navigation:back", "qbackscroll");
  if (back_) {
    back_->setDelegate(this);
    addChild(back_.get(), 3, kBackTag);
  }

  const PlistDictionary* index = Application::db ? Application::db->dictionaryForKey("index") : nullptr;
  CourseIndexRows::Rows rows = CourseIndexRows::read(index, chapter, path);
  entries_ = rows.entries;
  rows_ = std::move(rows.rows);
  listShown_ = rows.shown;
  // Without a list, content_ has no children, so rowAt finds nothing and no touch is claimed.
  if (listShown_) addList();
  return true;
}

void AlternanceLevelsMenu::addList() {
  const Size frame = Director::instance().getFrameSize();

  selection_ = KivoSpriteNode::create(content_.get(), "levels:selection", selectionPicture(chapter_), false);
  if (selection_) {
    // A heading whose picture is missing stays an empty node where the picture would stand, so
    // that the rows keep their column and scale.
    if (!selection_->sprite()) {
      selection_->positionElement(false);
      selection_->setContentSize(Size());
    }
    content_->addChild(selection_.get());
    selection_->wobble();
  }

  level_ = KivoSpriteNode::create(this, "main:levelssmall", chapter_ < 6 ? "level1s.png" : "level2s.png", false);
  if (level_) addChild(level_.get(), 2);

  // Measured on a throwaway sprite that is never added to the menu; e stays 0 when it cannot be
  // made, and the list is then just the frame's height.
  float e = 0;
  if (SpriteContainer* measure = SpriteContainer::create("questionbg1.png")) e = measure->getContentSize().height;
  const std::size_t n = rows_.size();
  const float s = selection_ ? selection_->getLayoutScaleX() : 1.0f;
  const float product = e * float(n) * s;
  // With a frame 768 high, e = 60, 10 rows and s = 1, the product is 600 and the list is 768 + 720
  // = 1488 high. A heading 100 high then has its centre at 1438, and y starts at 1368.
  listHeight_ = float(double(frame.height) + 1.2 * double(product));
  const float x = selection_ ? selection_->getPosition().x : frame.width * 0.5f;
  const float headingHeight = selection_ ? selection_->getContentSize().height : 0.0f;
  if (selection_) selection_->setPosition(Vec2(x, float(listHeight_ - headingHeight * 0.5)));
  float y = float(listHeight_ - headingHeight * 1.2);

  for (std::size_t i = 0; i < n; ++i) {
    SpriteContainer* holder = SpriteContainer::create("questionbg0.png");
    KivoLabelNode* label = KivoLabelNode::create(content_.get(), "list:label", "label", rows_[i].title,
                                                 TextHAlignment::Center, TextVAlignment::Center);
    if (!holder || !label) continue;
    holder->setAnchorPoint(Vec2(0.5f, 0.5f));
    holder->setScale(label->getLayoutScaleX());
    // The tag carries the row's index into rows_, which loadElement gets back by subtracting
    // kFirstRowTag. The label gets no such tag, so touches are tested against the holder's box
    // alone.
    content_->addChild(holder, 0, kFirstRowTag + int(i));
    label->wobble(false);
    if (label->textLabel()) label->textLabel()->setColor(i % 4 == 0 ? kWhiteRow : kBlueRow);
    content_->addChild(label);
    const float r = holder->getContentSize().height * label->getLayoutScaleX();
    // Only the first row needs this half step, from its top edge to its centre; after that y moves
    // from centre to centre. With y = 1368 and r = 60 the centres are 1338, 1266, 1194 and so on.
    if (i == 0) y = float(y - r * 0.5);
    holder->setPosition(Vec2(x, y));
    label->setPosition(Vec2(x, y));
    y = float(y - r * 1.2);
  }

  content_->setContentSize(Size(0, listHeight_));
  scroll_ = ScrollView::create(frame, content_.get());
  if (!scroll_) return;
  scroll_->setDirection(ScrollView::Direction::Vertical);
  // The content's origin is at its bottom, so showing the top means shifting it down by the part
  // that does not fit: 768 - 1488 = -720.
  scroll_->setContentOffset(Vec2(0, frame.height - listHeight_), false);
  addChild(scroll_.get(), 1);
}

void AlternanceLevelsMenu::onEnter() {
  CollegeMenu* menu = Application::getMenu();
  if (PreschoolKeyboard* keyboard = menu ? menu->getKeyboard() : nullptr) keyboard->hideKeyboard();
  Application::currentChapter = chapter_;
  if (menu) menu->switchView(true);
  registerTouches(0, false);
  KivoLayer::onEnter();
}

void AlternanceLevelsMenu::onExit() {
  unregisterTouches();
  KivoLayer::onExit();
}

bool AlternanceLevelsMenu::isTap(float dx, float dy, float height) {
  // Summed in 64 bits, since two clamped parts can together exceed int. On a frame 768 high the
  // limit is 30.72: a move of (20.9, -10.9) counts as 20 + 10 = 30 and is a tap, while 31 is a
  // scroll.
  const int64_t moved = std::llabs(truncated(dx)) + std::llabs(truncated(dy));
  return !(double(moved) > double(height) * kTapSlop);
}

int AlternanceLevelsMenu::rowAt(const Vec2& point) const {
  if (!content_) return -1;
  // Tags rise from kFirstRowTag, and the first one without a child ends the search.
  for (int tag = kFirstRowTag; tag < INT_MAX; ++tag) {
    const Node* row = content_->getChildByTag(tag);
    if (!row) break;
    if (row->boundingBox().containsPoint(point)) return tag;
  }
  return -1;
}

bool AlternanceLevelsMenu::ccTouchBegan(Touch* touch, Event*) {
  if (!touch || !content_) return false;
  // Two start points are kept: the one in content coordinates finds the row, the one in window
  // coordinates measures the move. Content coordinates would not do for the move, because the
  // layer scrolls along with the finger and a drag could look like no move at all.
  touchStartPoint_ = content_->convertTouchToNodeSpace(touch);
  touchStartLocation_ = touch->getLocation();
  return rowAt(touchStartPoint_) >= 0;
}

void AlternanceLevelsMenu::ccTouchEnded(Touch* touch, Event*) {
  if (!touch || !content_) return;
  const Vec2 end = touch->getLocation();
  if (!isTap(end.x - touchStartLocation_.x, end.y - touchStartLocation_.y,
             Director::instance().getFrameSize().height))
    return;
  // The row is looked up afresh where the finger lifts, so when a short move crosses from one row
  // to its neighbour, the neighbour opens.
  const int tag = rowAt(content_->convertTouchToNodeSpace(touch));
  if (tag >= 0) loadElement(tag);
}

void AlternanceLevelsMenu::touchFinished(const std::string& name, Touch* touch, Event*) {
  if (name == "qbackscroll") Application::buttonPressed("navigation:back", "back", touch, this);
}

void AlternanceLevelsMenu::loadElement(int tag) {
  Application::playClick();
  // Subtracted in 64 bits, so that even a tag near INT_MIN gives a plain negative position,
  // refused below.
  const int64_t position = int64_t(tag) - kFirstRowTag;
  if (position < 0 || position >= int64_t(rows_.size())) return;
  const CourseIndexRows::Row& row = rows_[std::size_t(position)];
  if (!row.section) {
    Application::currentChapter = row.chapter;
    Application::loadScene("Questions", row.chapter);
    return;
  }
  // The group is the running menu's (its enter set currentChapter); the entry is this row's
  // position, looked up in the group's top list.
  const int group = Application::currentChapter;
  // For position 3 in group 2 the path is {2, 3}. scene() writes the same group back to
  // currentChapter, so a failure here leaves it as it was.
  Scene* next = scene(group, {group, int(position)});
  if (!next) return;
  // If the transition cannot be made, the scene is pushed without one.
  Scene* shown = TransitionPageTurn::create(kPageTurnSeconds, next, false);
  Director::instance().pushScene(shown ? shown : next);
}
