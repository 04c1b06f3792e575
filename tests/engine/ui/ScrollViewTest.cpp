#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableView.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ScrollViewTest : public testsupport::EngineTest {
 protected:
  void drag(Vec2 from, Vec2 to, int steps = 10) {
    director().dispatchTouch(TouchPhase::Began, from);
    for (int i = 1; i <= steps; ++i) {
      director().dispatchTouch(TouchPhase::Moved, from + (to - from) * (float(i) / steps));
      step();
    }
    director().dispatchTouch(TouchPhase::Ended, to);
  }
};

// A screen behind the scroll view that counts what reaches it.
struct Screen : Layer {
  int began = 0, ended = 0;
  bool ccTouchBegan(Touch*, Event*) override { return ++began, true; }
  void ccTouchEnded(Touch*, Event*) override { ++ended; }
};

TEST_F(ScrollViewTest, DraggingMovesTheContainerAndItComesBackIntoRange) {
  Scene* scene = runScene();
  Layer* content = Layer::create();
  content->setContentSize(Size(200, 1000));
  ScrollView* view = ScrollView::create(Size(200, 300), content);
  view->setDirection(ScrollView::Direction::Vertical);
  view->setPosition(50, 10);
  scene->addChild(view);
  auto* screen = createAutoreleased<Screen>();
  scene->addChild(screen, -1);
  screen->registerTouches(1, true);
  view->setContentOffset(Vec2(0, 300 - 1000));  // the top of the list in view
  EXPECT_EQ(view->minContainerOffset(), Vec2(0, -700));

  drag({100, 100}, {130, 200});  // up by 100: the list moves up, only vertically
  EXPECT_EQ(view->getContentOffset().x, 0);
  EXPECT_GT(view->getContentOffset().y, -700 + 50);
  EXPECT_EQ(screen->began, 1) << "the scroll view claims without swallowing";
  EXPECT_EQ(screen->ended, 1);

  const float released = view->getContentOffset().y;
  step(120);  // the glide carries on in the drag's direction and stops in range
  EXPECT_GT(view->getContentOffset().y, released);
  EXPECT_LE(view->getContentOffset().y, 0);

  view->setContentOffset(Vec2(0, -50));
  drag({100, 100}, {100, 200});  // pulled past the top end: it bounces back
  step(120);
  EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));

  // A touch outside the view is not the view's.
  director().dispatchTouch(TouchPhase::Began, {10, 10});
  director().dispatchTouch(TouchPhase::Moved, {10, 200});
  director().dispatchTouch(TouchPhase::Ended, {10, 200});
  step(30);
  EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, DrawingIsClippedToTheViewRectangle) {
  Scene* scene = runScene();
  Layer* content = Layer::create();
  content->setContentSize(Size(100, 100));
  content->addChild(LayerColor::create(Color4B(1, 2, 3, 255), 100, 100));
  ScrollView* view = ScrollView::create(Size(40, 30), content);
  view->setPosition(10, 20);
  scene->addChild(view);
  step();
  ASSERT_EQ(renderer.calls().size(), 1u);
  ASSERT_TRUE(renderer.calls()[0].scissor.has_value());
  EXPECT_EQ(*renderer.calls()[0].scissor, Rect(10, 20, 40, 30));
}

// Ten rows of 50; counts the cells it had to make.
struct Rows : TableViewDataSource, TableViewDelegate {
  int made = 0;
  std::size_t count = 10;
  std::vector<std::size_t> touched;
  std::size_t numberOfCellsInTableView(TableView*) override { return count; }
  Size tableCellSizeForIndex(TableView*, std::size_t) override { return Size(200, 50); }
  TableViewCell* tableCellAtIndex(TableView* t, std::size_t) override {
    TableViewCell* c = t->dequeueCell();
    if (!c) {
      c = TableViewCell::create();
      ++made;
    }
    return c;
  }
  void tableCellTouched(TableView*, TableViewCell* c) override { touched.push_back(c->getIdx()); }
};

TEST_F(ScrollViewTest, TableFillsFromTheTopReusesCellsAndKeepsTheOffsetOnReload) {
  Scene* scene = runScene();
  Rows rows;
  TableView* table = TableView::create(&rows, Size(200, 120));
  table->setVerticalFillOrder(TableView::FillOrder::TopDown);
  table->setTableDelegate(&rows);
  scene->addChild(table);
  table->reloadData();
  table->setContentOffset(Vec2(0, 120 - 500));  // the top
  ASSERT_NE(table->cellAtIndex(0), nullptr);
  EXPECT_EQ(table->cellAtIndex(0)->getPosition().y, 450) << "row 0 at the top of the container";
  EXPECT_EQ(table->cellsInUse(), 3u);
  EXPECT_EQ(table->cellAtIndex(5), nullptr);

  for (int i = 0; i < 7; ++i) table->setContentOffset(table->getContentOffset() + Vec2(0, 50));
  EXPECT_EQ(table->getContentOffset().y, -30);
  EXPECT_NE(table->cellAtIndex(9), nullptr);
  EXPECT_LE(rows.made, 4) << "cells that left the view were reused";

  // A tap on the lowest row in view.
  director().dispatchTouch(TouchPhase::Began, {20, 10});
  director().dispatchTouch(TouchPhase::Ended, {20, 10});
  ASSERT_EQ(rows.touched.size(), 1u);
  EXPECT_EQ(rows.touched[0], 9u);

  rows.count = 3;  // the list shrinks: the offset comes back into range
  table->reloadData();
  EXPECT_GE(table->getContentOffset().y, table->minContainerOffset().y);
  EXPECT_LE(table->getContentOffset().y, 0);
  EXPECT_EQ(table->cellsInUse(), 3u);

  rows.count = 1;  // shorter than the view: the one row sits at the view's top
  table->reloadData();
  ASSERT_NE(table->cellAtIndex(0), nullptr);
  EXPECT_EQ(table->getContentOffset().y + table->cellAtIndex(0)->getPosition().y, 120 - 50);
}

}  // namespace
