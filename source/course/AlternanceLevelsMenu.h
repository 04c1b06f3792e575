#pragma once
// The list menu: a scrolling list of the chapters and sub-lists of one group of the course
// database's "index" (rows read by CourseIndexRows, which says which entries are kept).
//
// On the background "main:bg" / "bg.jpg" (tag 1) and under the back arrow "navigation:back" /
// "qbackscroll" (tag 2), a content layer scrolled vertically by a view of the frame's size
// holds the heading "levels:selection" / "chapter-<chapter + 1>.png" and one row per entry: a
// "questionbg0.png" holder (tag 100 + i) with the label "list:label" / "label" over it, its
// title white on rows 0, 4, 8, ... and (28, 53, 116) on the others. "main:levelssmall" /
// "level1s.png" ("level2s.png" from chapter 6 on) stands on the menu itself, still.
//
// The list is T = H + 1.2 x (e x n x s) high (H the frame height, e the height of
// "questionbg1.png", n the rows, s the heading's layout scale; the product in single precision,
// the rest in double), the heading's centre half its height below the top, the first row's
// centre 1.2 heading heights plus half a row below it, each next row 1.2 rows lower; it shows
// from its top. A sub-list that cannot be found leaves the background and the back arrow alone.
//
// A touch that begins and ends on a row, moving no more than 4 % of the frame height (the sum
// of the whole pixels it moved across and down), opens it: a chapter row opens its chapter
// (Application::loadScene), a "Section" row pushes the list menu of its sub-list with a page
// turn of 0.66 s. The back arrow runs the "navigation:back" / "back" command.
//
// While in the running scene the menu takes touches at priority 0 without swallowing them, so
// the scroll view still drags; it unregisters on exit and when destroyed. Its enter hides the
// overlay's keyboard and sets Application::currentChapter to its chapter again, so stepping
// back out of a chapter restores the group of the menu underneath.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "engine/scene/Scene.h"
#include "source/course/CourseIndexRows.h"
#include "source/shell/KivoLayer.h"
#include "source/widgets/KivoButtonDelegate.h"

namespace engine {
class ScrollView;
}
class KivoButton;
class KivoSpriteNode;

class AlternanceLevelsMenu : public KivoLayer, public KivoButtonDelegate {
 public:
  using Path = CourseIndexRows::Path;

  static constexpr int kLayerTag = 200;  // in its scene
  static constexpr int kBackgroundTag = 1;
  static constexpr int kBackTag = 2;
  static constexpr int kFirstRowTag = 100;
  static constexpr float kPageTurnSeconds = 0.66f;
  // A move of more than this part of the frame height between down and up is a scroll.
  static constexpr double kTapSlop = 0.04;

  // Sets Application::currentChapter to `chapter` and returns a new scene holding a new menu.
  static engine::Scene* scene(int chapter, Path path);
  // A menu of group `chapter`'s top list (path.entry below 0), or of the sub-list of entry
  // path.entry of group path.group's top list.
  static AlternanceLevelsMenu* create(int chapter, Path path);
  bool initWithPath(int chapter, Path path);
  // Touch registrations end with the delegate, whichever dispatcher they were made with.
  ~AlternanceLevelsMenu() override;
  const char* className() const override { return "AlternanceLevelsMenu"; }

  void onEnter() override;
  void onExit() override;
  // Claims a touch that begins on a row.
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  // Opens the row the touch ends on, unless it moved too far (a scroll).
  void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;

  // Opens the row with tag `tag` (100 + its position); after the click, a tag of no row does
  // nothing.
  virtual void loadElement(int tag);

  // Whether a move of (dx, dy) window pixels between down and up is a tap, on a frame `height`
  // high: each part truncated toward zero, then the sum of their sizes at most 4 %.
  static bool isTap(float dx, float dy, float height);
  // The tag of the first row whose box holds `point` (content-layer coordinates), else -1.
  int rowAt(const engine::Vec2& point) const;

  int getChapter() const { return chapter_; }
  Path getPath() const { return path_; }
  // False for a menu showing only its background and back arrow.
  bool isListShown() const { return listShown_; }
  // The entries shown (kept entries of the database, in order); never null.
  engine::PlistArray* getEntries() const { return entries_.get(); }
  const std::vector<CourseIndexRows::Row>& getRows() const { return rows_; }
  engine::Layer* getContentLayer() const { return content_.get(); }
  engine::ScrollView* getScrollView() const { return scroll_.get(); }
  KivoSpriteNode* getSelectionPicture() const { return selection_.get(); }
  KivoSpriteNode* getLevelPicture() const { return level_.get(); }
  KivoButton* getBackButton() const { return back_.get(); }
  // T, the content layer's height.
  float getListHeight() const { return listHeight_; }
  engine::Vec2 getTouchStartPoint() const { return touchStartPoint_; }
  engine::Vec2 getTouchStartLocation() const { return touchStartLocation_; }

 private:
  // The heading, the level picture, the rows and the scroll view showing them.
  void addList();

  int chapter_ = 0;
  Path path_;
  bool listShown_ = false;
  engine::RefPtr<engine::Layer> content_;
  engine::RefPtr<engine::PlistArray> entries_;
  std::vector<CourseIndexRows::Row> rows_;
  engine::RefPtr<engine::ScrollView> scroll_;
  engine::RefPtr<KivoSpriteNode> selection_;
  engine::RefPtr<KivoSpriteNode> level_;
  engine::RefPtr<KivoButton> back_;
  float listHeight_ = 0;
  engine::Vec2 touchStartPoint_;
  engine::Vec2 touchStartLocation_;
};
