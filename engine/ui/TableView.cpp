/*
 * Shows a long list with a small set of reused cells. reloadData() measures every row into starts_
 * and heights_ and sizes the container; after that each scroll reaches layCells() through
 * didScroll(), which moves cells that left the view to free_ and asks the data source for the rows
 * that came in. The container owns the cells in used_, while free_ holds its own references.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

#include "engine/input/Touch.h"

namespace engine {

TableViewCell* TableViewCell::create() { return createAutoreleased<TableViewCell>(); }

TableView* TableView::create(TableViewDataSource* source, const Size& viewSize) {
  return createAutoreleased<TableView>(source, viewSize);
}

bool TableView::init(TableViewDataSource* source, const Size& viewSize) {
  if (!ScrollView::init(viewSize, nullptr)) return false;
  source_ = source;
  setDirection(Direction::Vertical);
  return true;
}

TableView::~TableView() = default;

void TableView::setVerticalFillOrder(FillOrder order) {
  if (order_ == order) return;
  order_ = order;
  reloadData();
}

float TableView::cellBottom(std::size_t idx) const {
  // In a container 400 high with rows of 50 and 70, row 1 starts 50 from the top and has its
  // bottom at 280.
  if (order_ == FillOrder::TopDown) return container_->getContentSize().height - starts_[idx] - heights_[idx];
  return starts_[idx];
}

void TableView::reloadData() {
  for (TableViewCell* c : used_) {
    // Queued before removal, because the container's reference may be the last one.
    free_.emplace_back(c);
    c->removeFromParent(false);
  }
  used_.clear();
  starts_.clear();
  heights_.clear();
  total_ = 0;
  const std::size_t n = source_ ? source_->numberOfCellsInTableView(this) : 0;
  float width = getViewSize().width;
  for (std::size_t i = 0; i < n; ++i) {
    Size s = source_->tableCellSizeForIndex(this, i);
    starts_.push_back(total_);
    heights_.push_back(std::max(0.0f, s.height));
    total_ += std::max(0.0f, s.height);
    width = std::max(width, s.width);
  }
  // Read before the resize below. With a view of 400 and a list of 1000 at its top, this is -600 +
  // 1000 = 400; if the list grows to 1200, the offset becomes 400 - 1200 = -800, again the top.
  const float keptFromTop = getContentOffset().y + container_->getContentSize().height;
  // A top-down list shorter than the view starts at the view's top, not at its bottom.
  const float height = order_ == FillOrder::TopDown ? std::max(total_, getViewSize().height) : total_;
  container_->setContentSize(Size(width, height));
  // Keep the offset in range; a top-down list keeps the same distance from its top.
  const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
  float y = order_ == FillOrder::TopDown ? keptFromTop - height : getContentOffset().y;
  container_->setPosition(Vec2(std::clamp(getContentOffset().x, lo.x, hi.x), std::clamp(y, lo.y, hi.y)));
  layCells();
  // The base version is called directly because the cells are already laid.
  ScrollView::didScroll();
}

TableViewCell* TableView::dequeueCell() {
  if (free_.empty()) return nullptr;
  // The cell comes back with its old index and content, so the data source must fill it afresh.
  RefPtr<TableViewCell> c = free_.back();
  free_.pop_back();
  // Stays alive until the data source hands it back and it joins the container.
  c->retain();
  c->autorelease();
  return c.get();
}

TableViewCell* TableView::cellAtIndex(std::size_t idx) const {
  for (TableViewCell* c : used_)
    if (c->getIdx() == idx) return c;
  return nullptr;
}

void TableView::didScroll() {
  // Cells come first, so the delegate finds them matching the new offset.
  layCells();
  ScrollView::didScroll();
}

void TableView::layCells() {
  // A data source that scrolls the table while supplying a cell would re-enter here and disturb
  // the loops over used_.
  if (laying_ || !source_) return;
  laying_ = true;
  // The part of the container in view.
  const float lo = -getContentOffset().y, hi = lo + getViewSize().height;
  // Recycling runs before filling, so a cell that just left can serve a row that just appeared.
  for (auto it = used_.begin(); it != used_.end();) {
    TableViewCell* c = *it;
    const std::size_t i = c->getIdx();
    const bool inView = i < heights_.size() && cellBottom(i) < hi && cellBottom(i) + heights_[i] > lo;
    if (!inView) {
      free_.emplace_back(c);
      c->removeFromParent(false);
      it = used_.erase(it);
    } else {
      ++it;
    }
  }
  for (std::size_t i = 0; i < heights_.size(); ++i) {
    const float bottom = cellBottom(i);
    if (bottom >= hi || bottom + heights_[i] <= lo || cellAtIndex(i)) continue;
    TableViewCell* cell = source_->tableCellAtIndex(this, i);
    // A null cell leaves a gap, and the row is asked for again at the next layout.
    if (!cell) continue;
    cell->setIdx(i);
    cell->setAnchorPoint(Vec2());
    cell->setPosition(0, bottom);
    if (!cell->getParent()) container_->addChild(cell);
    used_.push_back(cell);
  }
  laying_ = false;
}

void TableView::ccTouchEnded(Touch* touch, Event* event) {
  const bool tap = !isTouchMoved();
  ScrollView::ccTouchEnded(touch, event);
  if (!tap || !tableDelegate_) return;
  const Vec2 p = container_->convertToNodeSpace(touch->getLocation());
  for (TableViewCell* c : used_) {
    const std::size_t i = c->getIdx();
    if (p.y >= cellBottom(i) && p.y < cellBottom(i) + heights_[i]) {
      tableDelegate_->tableCellTouched(this, c);
      // Stops at once, since the delegate may reload the table and change used_ during this loop.
      return;
    }
  }
}

}  // namespace engine
