#pragma once
// A scroll view of cells from a data source. Only the cells in view exist; the others go back
// to a queue the data source takes them from again (dequeueCell). Vertical.

#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {

class TableView;

class TableViewCell : public Node {
 public:
  static TableViewCell* create();
  const char* className() const override { return "TableViewCell"; }
  std::size_t getIdx() const { return idx_; }
  void setIdx(std::size_t i) { idx_ = i; }

 private:
  std::size_t idx_ = 0;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual std::size_t numberOfCellsInTableView(TableView* table) = 0;
  virtual Size tableCellSizeForIndex(TableView* table, std::size_t idx) = 0;
  // A cell for `idx`: one from table->dequeueCell() when there is one, else a new one.
  virtual TableViewCell* tableCellAtIndex(TableView* table, std::size_t idx) = 0;
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  virtual void tableCellTouched(TableView*, TableViewCell*) {}
};

class TableView : public ScrollView {
 public:
  enum class FillOrder { TopDown, BottomUp };

  static TableView* create(TableViewDataSource* source, const Size& viewSize);
  bool init(TableViewDataSource* source, const Size& viewSize);
  ~TableView() override;
  const char* className() const override { return "TableView"; }

  void setDataSource(TableViewDataSource* s) { source_ = s; }
  void setTableDelegate(TableViewDelegate* d) { tableDelegate_ = d; }
  void setVerticalFillOrder(FillOrder order);
  FillOrder getVerticalFillOrder() const { return order_; }

  // Asks the data source again; the scroll offset stays where it was, within range.
  void reloadData();
  // A cell no longer in view, or null.
  TableViewCell* dequeueCell();
  // The cell shown for `idx`, or null when it is not in view.
  TableViewCell* cellAtIndex(std::size_t idx) const;
  std::size_t cellsInUse() const { return used_.size(); }

  void ccTouchEnded(Touch* touch, Event* event) override;

 protected:
  void didScroll() override;

 private:
  // Bottom edge of cell idx in the container.
  float cellBottom(std::size_t idx) const;
  void layCells();

  TableViewDataSource* source_ = nullptr;
  TableViewDelegate* tableDelegate_ = nullptr;
  FillOrder order_ = FillOrder::BottomUp;
  std::vector<float> starts_;  // distance of each cell's top (top-down) or bottom from the first end
  std::vector<float> heights_;
  float total_ = 0;
  std::vector<TableViewCell*> used_;  // children of the container, retained by it
  std::vector<RefPtr<TableViewCell>> free_;
  bool laying_ = false;
};

}  // namespace engine
