#pragma once
// The base of the three list pickers (KivoDeptPicker, KivoLevelPicker, KivoOptinPicker): a
// full-screen layer showing a title and one row per entry in a vertically scrolling list.
//
// Built on the frame W x H (products with decimal constants in double, stored as floats):
// the background "main:bg" / "bg.jpg" (tag 1); the frame, a nine-slice "green_edit.png" with
// cap insets (0.05 W, 0.05 H, 0.1 W, 0.1 H) and preferred size (0.9 W, 0.9 H), so that with
// its margins it covers the screen; the list layer, the content of a W x H scroll view at
// (0, 0). u is the text height of a "question:select" / "label" made only to measure, t the
// text height of the title ("forms:top" / "label", centred). The list is L = 330 u + 0.5 t
// high whatever the number of entries, the title's centre at (0.5 W, L - 0.5 t). Row i (tag i
// in the list layer) is a colour layer (21, 51, 97) of 0.7 W x 2 u whose lower-left corner is
// at (0.15 W, y - 0.5 u), y starting at L - 1.5 t and going down one row step per row; its
// label ("question:select" / "label", centred) stands at (0.35 W, u) inside it. The list shows
// from its top: content offset (0, H - L).
//
// Touches: between enter and exit the picker takes every touch at priority 0 and swallows it;
// the scroll view (priority 0, entered first, not swallowing) still drags the list, and a
// button in the list (entered first, swallowing what it hits) keeps its presses. Since the list
// layer moves with the finger, the movement is measured in the picker's space: a vertical
// difference between down and up, truncated toward zero, of more than 12 pixels on a tablet
// (6 on a phone) is a scroll and chooses nothing. Otherwise the first row by tag whose box in
// the list layer holds the end point is chosen, if there is a delegate.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "source/signup/KivoDeptPickerDelegate.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/SpriteContainer.h"

class KivoListPicker : public engine::Layer {
 public:
  static constexpr int kBackgroundTag = 1;
  static constexpr int kTabletTapSlop = 12;
  static constexpr int kPhoneTapSlop = 6;
  static constexpr engine::Color4B kRowColour{21, 51, 97, 255};
  static constexpr const char* kFramePicture = "green_edit.png";
  static constexpr const char* kRowScene = "question:select";
  static constexpr const char* kTitleScene = "forms:top";

  const char* className() const override { return "KivoListPicker"; }

  // Not retained; null (the start) makes taps on rows do nothing.
  virtual void setDelegate(KivoDeptPickerDelegate* delegate) { delegate_ = delegate; }
  KivoDeptPickerDelegate* getDelegate() const { return delegate_; }

  void onEnter() override;
  void onExit() override;
  // Keeps the start point and claims every touch.
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  // Chooses the row under the end point unless the touch was a scroll.
  void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // Whether a vertical movement of `dy` pixels between down and up is a tap on this device
  // class (truncated toward zero first, so 12.9 counts as 12).
  static bool isTap(float dy);
  // The index of the first row whose box in the list layer holds `point`, else -1.
  int rowAt(const engine::Vec2& point) const;

  int rowCount() const { return int(entries_.size()); }
  const std::vector<std::string>& getEntries() const { return entries_; }
  // Row `index` (tag `index` in the list layer), or null.
  engine::LayerColor* getRow(int index) const;
  // The label of row `index`, or null.
  KivoLabelNode* getRowLabel(int index) const;
  engine::Layer* getListLayer() const { return list_.get(); }
  engine::ScrollView* getScrollView() const { return scroll_.get(); }
  SpriteContainer* getFrame() const { return frame_.get(); }
  KivoLabelNode* getTitle() const { return title_.get(); }
  float getRowUnit() const { return rowUnit_; }
  float getTitleHeight() const { return titleHeight_; }
  float getListHeight() const { return listHeight_; }
  // Where the current touch began, in list-layer coordinates.
  engine::Vec2 getTouchStart() const { return touchStart_; }

 protected:
  // Builds the picker; `rowStep` is the distance between rows in units of u.
  bool initWithList(const std::string& title, std::vector<std::string> entries, double rowStep);
  // Row `index` has been tapped (there is a delegate).
  virtual void rowChosen(int index) = 0;
  // Called for each row before its label is added to it.
  virtual void decorateRow(engine::LayerColor* row, int index);
  // The tag the row label is added with.
  virtual int rowLabelTag() const { return engine::kInvalidTag; }
  // Called once after the rows, with y after the last row step.
  virtual void afterRows(float y);

  KivoDeptPickerDelegate* delegate_ = nullptr;
  engine::RefPtr<engine::Layer> list_;
  engine::RefPtr<engine::ScrollView> scroll_;
  engine::RefPtr<SpriteContainer> frame_;
  engine::RefPtr<KivoLabelNode> title_;
  std::vector<std::string> entries_;
  float rowUnit_ = 0, titleHeight_ = 0, listHeight_ = 0;
  engine::Vec2 touchStart_;
  // The start in the picker's own space, which the list does not drag along.
  engine::Vec2 touchStartInPicker_;
};
