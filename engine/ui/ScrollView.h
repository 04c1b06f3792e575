#pragma once
// A clipped view rectangle over a larger container that the finger drags, with inertia and a
// bounce back at the ends. It takes touches inside its view rectangle at priority 0 and claims
// them without swallowing, so the screen that owns it still sees them.
//
// The container's position is the content offset: (0, 0) shows the container's bottom-left
// corner at the view's bottom-left corner; a vertical list taller than the view shows its top
// at offset (0, viewHeight - containerHeight).

#include "engine/scene/Scene.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView*) {}
};

class ScrollView : public Layer {
 public:
  enum class Direction { Horizontal, Vertical, Both };

  // `container` (retained as a child) may be null: an empty layer is made.
  static ScrollView* create(const Size& viewSize, Node* container = nullptr);
  bool init(const Size& viewSize, Node* container);
  const char* className() const override { return "ScrollView"; }

  void setViewSize(const Size& size);
  const Size& getViewSize() const { return viewSize_; }
  Node* getContainer() const { return container_; }
  void setDirection(Direction d) { direction_ = d; }
  Direction getDirection() const { return direction_; }
  void setBounceable(bool b) { bounceable_ = b; }
  void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }

  // Moves the container; animated over 0.15 s. Not clamped: callers may overshoot on purpose.
  virtual void setContentOffset(const Vec2& offset, bool animated = false);
  Vec2 getContentOffset() const;
  // The range the offset comes back to after a drag.
  Vec2 minContainerOffset() const;
  Vec2 maxContainerOffset() const;
  bool isDragging() const { return dragging_; }
  bool isTouchMoved() const { return touchMoved_; }

  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(Touch* touch, Event* event) override;
  void ccTouchMoved(Touch* touch, Event* event) override;
  void ccTouchEnded(Touch* touch, Event* event) override;
  void ccTouchCancelled(Touch* touch, Event* event) override;
  void visit(Renderer& renderer, const AffineTransform& parentWorld) override;
  void update(float dt) override;

 protected:
  // Called whenever the container moved.
  virtual void didScroll();
  // The view rectangle in window space.
  Rect viewRectInWorld() const;
  // Puts the offset back into range (animated).
  void relocate();
  void glide(float dt);

  Node* container_ = nullptr;
  Size viewSize_;
  Direction direction_ = Direction::Both;
  bool bounceable_ = true;
  bool dragging_ = false;
  bool touchMoved_ = false;
  bool decelerating_ = false;
  Vec2 velocity_;
  Vec2 reported_;
  ScrollViewDelegate* delegate_ = nullptr;
};

}  // namespace engine
