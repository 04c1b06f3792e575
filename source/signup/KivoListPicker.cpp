/*
 * Lays out a scrolling column of tappable rows in one pass and turns a touch into a row index.
 * initWithList derives positions from two measured text heights, calling decorateRow while a row
 * is still bare and afterRows once the last row is in, so a subclass adds its parts without
 * repeating the layout. Touch down stores the start point in two coordinate spaces; touch up uses
 * the one in the picker's space to tell a tap from a scroll, then looks the end point up in the
 * list layer and hands the index to rowChosen.
 */
#include "source/signup/KivoListPicker.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"
#include "source/widgets/SpriteContainer.h"

using namespace engine;

namespace {

// Toward zero, into int's range (NaN reads 0), so that no movement is undefined behaviour.
int64_t truncated(float v) {
  // NaN fails both range tests below, so without this line it would reach the integer cast.
  if (!(v == v)) return 0;
  // float(INT_MAX) rounds up to 2147483648, hence >= and not >: the largest float that gets past
  // this line is 2147483520, which fits.
  if (v >= float(INT_MAX)) return INT_MAX;
  if (v <= float(INT_MIN)) return INT_MIN;
  return int64_t(std::trunc(v));
}

}  // namespace

bool KivoListPicker::initWithList(const std::string& title, std::vector<std::string> entries, double rowStep) {
  if (!Layer::init()) return false;
  entries_ = std::move(entries);
  const Size frame = Director::instance().getFrameSize();
  const double w = frame.width, h = frame.height;

  if (KivoSpriteNode* background = KivoSpriteNode::create(this, "main:bg", "bg.jpg", true))
    addChild(background, 0, kBackgroundTag);

  list_ = Layer::create();
  if (!list_) return false;

  frame_ = SpriteContainer::create(kFramePicture, Rect(float(0.05 * w), float(0.05 * h), float(0.1 * w), float(0.1 * h)));
  if (!frame_) return false;
  frame_->setPreferedSize(Size(float(0.9 * w), float(0.9 * h)));
  frame_->setPosition(Vec2());
  addChild(frame_.get());

  KivoLabelNode* measure = KivoLabelNode::create(list_.get(), kRowScene, "label", "test", TextHAlignment::Left, TextVAlignment::Top);
  if (!measure) return false;
  rowUnit_ = measure->textLabel()->getContentSize().height;
  const double u = rowUnit_;

  title_ = KivoLabelNode::create(list_.get(), kTitleScene, "label", title, TextHAlignment::Center, TextVAlignment::Center);
  if (!title_) return false;
  title_->setAnchorPoint(Vec2(0.5f, 0.5f));
  titleHeight_ = title_->textLabel()->getContentSize().height;
  const double t = titleHeight_;

  listHeight_ = float(330.0 * u + 0.5 * t);
  list_->setContentSize(Size(frame.width, listHeight_));
  title_->setPosition(Vec2(float(0.5 * w), float(listHeight_ - 0.5 * t)));
  list_->addChild(title_.get());

  // With u = 20, t = 60 and a row step of 3, the list is 6630 high and y starts at 6540: row 0
  // spans 6530 to 6570, just under the title, and row 1 spans 6470 to 6510, leaving a gap of one
  // u.
  float y = float(listHeight_ - 1.5 * t);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const int index = int(i);
    LayerColor* row = LayerColor::create(kRowColour, float(0.7 * w), float(2.0 * u));
    if (!row) return false;
    row->setPosition(Vec2(float(0.5 * w - 0.35 * w), float(y - 0.5 * u)));
    row->setAnchorPoint(Vec2(0.5f, 0.5f));
    KivoLabelNode* label = KivoLabelNode::create(row, kRowScene, "label", entries_[i], TextHAlignment::Center,
                                                 TextVAlignment::Center);
    if (!label) return false;
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setLabelAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(Vec2(float(0.35 * w), rowUnit_));
    // The row has no label yet and is not in the list, so an override can use the row's own size
    // but not getRow or getRowLabel.
    decorateRow(row, index);
    row->addChild(label, 0, rowLabelTag());
    // The tag ties the row to entries_[index]. rowAt and getRow search by it, so other children of
    // the list must not use tags from 0 to rowCount() - 1.
    list_->addChild(row, 0, index);
    y = float(y - rowStep * u);
  }
  // With no entries, y is still the place of the first row.
  afterRows(y);

  scroll_ = ScrollView::create(frame, list_.get());
  if (!scroll_) return false;
  // The offset is negative when the list is taller than the screen: a height of 1000 and a list of
  // 6630 give -5630, which brings the two tops together.
  scroll_->setContentOffset(Vec2(0, float(h - listHeight_)), false);
  scroll_->setDirection(ScrollView::Direction::Vertical);
  scroll_->setPosition(Vec2());
  addChild(scroll_.get());
  return true;
}

void KivoListPicker::decorateRow(LayerColor*, int) {}

void KivoListPicker::afterRows(float) {}

void KivoListPicker::onEnter() {
  Layer::onEnter();
  // Registered after the children (scroll view, buttons) entered, so they see a touch first.
  unregisterTouches();
  registerTouches(0, true);
}

void KivoListPicker::onExit() {
  unregisterTouches();
  Layer::onExit();
}

// The limit itself still counts as a tap: on a phone -6.8 truncates to -6 and passes, while -7
// does not. Sideways movement is not measured.
bool KivoListPicker::isTap(float dy) {
  const int64_t slop = Application::kivoEngineIsTablet ? kTabletTapSlop : kPhoneTapSlop;
  const int64_t d = truncated(dy);
  return !(d > slop || d < -slop);
}

// A row's bounding box is in its parent's coordinates, so the point must already be converted to
// the list layer's space.
int KivoListPicker::rowAt(const Vec2& point) const {
  if (!list_) return -1;
  for (int index = 0; index < rowCount(); ++index) {
    const Node* row = list_->getChildByTag(index);
    if (row && row->boundingBox().containsPoint(point)) return index;
  }
  return -1;
}

LayerColor* KivoListPicker::getRow(int index) const {
  if (!list_ || index < 0 || index >= rowCount()) return nullptr;
  return dynamic_cast<LayerColor*>(list_->getChildByTag(index));
}

// Searches by type because the label's tag depends on the subclass (rowLabelTag).
KivoLabelNode* KivoListPicker::getRowLabel(int index) const {
  const LayerColor* row = getRow(index);
  if (!row) return nullptr;
  for (Node* child : row->getChildren())
    if (auto* label = dynamic_cast<KivoLabelNode*>(child)) return label;
  return nullptr;
}

bool KivoListPicker::ccTouchBegan(Touch* touch, Event*) {
  if (!touch || !list_) return false;
  touchStart_ = list_->convertTouchToNodeSpace(touch);
  touchStartInPicker_ = convertTouchToNodeSpace(touch);
  return true;
}

void KivoListPicker::ccTouchEnded(Touch* touch, Event*) {
  if (!touch || !list_) return;
  const Vec2 end = convertTouchToNodeSpace(touch);
  if (!isTap(end.y - touchStartInPicker_.y)) return;
  const int index = rowAt(list_->convertTouchToNodeSpace(touch));
  // This check is what lets the rowChosen overrides use delegate_ without testing it first.
  if (index < 0 || !delegate_) return;
  // The delegate may remove the picker while it is being told.
  RefPtr<KivoListPicker> keep(this);
  rowChosen(index);
}
