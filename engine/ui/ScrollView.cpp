/*
 * Moves a container node under a clipping rectangle, with the container's position serving as the
 * scroll offset. A touch runs from ccTouchBegan through ccTouchMoved to ccTouchEnded, which either
 * leaves velocity_ for glide() to spend frame by frame or calls relocate() to ease the offset back
 * into range. Drags, glides and unanimated jumps report through didScroll() at once, while
 * update() finds the moves of a running action by comparing the position with reported_.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {
constexpr int kRelocateTag = 0x5c011;
constexpr float kRelocateSeconds = 0.15f;
// Fraction of the speed kept per 1/60 s while gliding, and the speed (points per second)
// below which the glide stops.
constexpr float kDeceleration = 0.95f;
constexpr float kStopSpeed = 10.0f;
// How far past an end a drag may pull, as a share of the view.
constexpr float kBounceShare = 0.3f;
constexpr float kMoveThreshold = 6.0f;
}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
  return createAutoreleased<ScrollView>(viewSize, container);
}

bool ScrollView::init(const Size& viewSize, Node* container) {
  if (!Layer::init()) return false;
  if (!container) {
    container = Layer::create();
    container->setContentSize(viewSize);
  }
  container_ = container;
  // The offset arithmetic needs the position to mean the container's bottom-left corner, whatever
  // its anchor.
  container_->setIgnoreAnchorPointForPosition(true);
  container_->setPosition(Vec2());
  addChild(container_);
  setViewSize(viewSize);
  return true;
}

void ScrollView::setViewSize(const Size& size) {
  viewSize_ = size;
  setContentSize(size);
}

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

Vec2 ScrollView::minContainerOffset() const {
  const Size c = container_->getContentSize();
  // A view 300 wide over a container 1000 wide gives -700; over one 200 wide it gives 0. Never
  // above 0, so the range stays valid for std::clamp.
  return Vec2(std::min(0.0f, viewSize_.width - c.width * container_->getScaleX()),
              std::min(0.0f, viewSize_.height - c.height * container_->getScaleY()));
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(); }

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
  // A move still running would go on pulling the container away from the new offset.
  container_->stopActionByTag(kRelocateTag);
  if (animated) {
    // Each frame of the move is reported by update().
    Action* move = easeSineOut(MoveTo::create(kRelocateSeconds, offset));
    move->setTag(kRelocateTag);
    container_->runAction(move);
  } else {
    container_->setPosition(offset);
    didScroll();
  }
}

void ScrollView::didScroll() {
  // Stored before the delegate is called, so update() does not report the same offset again.
  reported_ = getContentOffset();
  if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::relocate() {
  const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
  const Vec2 p = getContentOffset();
  const Vec2 clamped(std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y));
  if (clamped != p) setContentOffset(clamped, true);
}

Rect ScrollView::viewRectInWorld() const {
  return nodeToWorldTransform().applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height));
}

void ScrollView::onEnter() {
  Layer::onEnter();
  registerTouches(0, false);
  scheduleUpdate();
}

void ScrollView::onExit() {
  unscheduleUpdate();
  dragging_ = false;
  Layer::onExit();
}

bool ScrollView::ccTouchBegan(Touch* touch, Event*) {
  if (!isVisible()) return false;
  for (Node* p = getParent(); p; p = p->getParent())
    if (!p->isVisible()) return false;
  if (!viewRectInWorld().containsPoint(touch->getLocation())) return false;
  dragging_ = true;
  touchMoved_ = false;
  // A finger put down catches the container where it is, in a glide or on its way back. If it
  // lifts without moving, ccTouchEnded still calls relocate().
  decelerating_ = false;
  velocity_ = Vec2();
  container_->stopActionByTag(kRelocateTag);
  return true;
}

void ScrollView::ccTouchMoved(Touch* touch, Event*) {
  if (!dragging_) return;
  Vec2 delta = touch->getDelta();
  // Measured from the start of the touch and before the direction lock, so a sideways swipe over a
  // vertical view also stops counting as a tap.
  if (!touchMoved_ && touch->getLocation().distance(touch->getStartLocation()) < kMoveThreshold) return;
  touchMoved_ = true;
  if (direction_ == Direction::Vertical) delta.x = 0;
  if (direction_ == Direction::Horizontal) delta.y = 0;
  const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
  Vec2 next = getContentOffset() + delta;
  const float slackX = bounceable_ ? viewSize_.width * kBounceShare : 0;
  const float slackY = bounceable_ ? viewSize_.height * kBounceShare : 0;
  // With bounce on, a view 200 wide can be pulled 60 points past either end.
  next.x = std::clamp(next.x, lo.x - slackX, hi.x + slackX);
  next.y = std::clamp(next.y, lo.y - slackY, hi.y + slackY);
  const float dt = float(Director::instance().getAnimationInterval());
  // Points per second from the latest move alone: 5 points at an interval of 1/60 s give 300.
  velocity_ = Vec2(delta.x / dt, delta.y / dt);
  container_->setPosition(next);
  didScroll();
}

void ScrollView::ccTouchEnded(Touch*, Event*) {
  if (!dragging_) return;
  dragging_ = false;
  if (touchMoved_ && velocity_.length() > kStopSpeed) {
    decelerating_ = true;
  } else {
    relocate();
  }
}

void ScrollView::ccTouchCancelled(Touch* touch, Event* event) { ccTouchEnded(touch, event); }

void ScrollView::update(float dt) {
  glide(dt);
  // glide() has already reported its own step, which leaves the two equal here.
  if (getContentOffset() != reported_) didScroll();
}

void ScrollView::glide(float dt) {
  if (!decelerating_ || dt <= 0) return;
  const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
  Vec2 p = getContentOffset() + velocity_ * dt;
  // Scaling the exponent by dt makes the slowdown independent of frame rate: a 1/30 s frame keeps
  // 0.95 squared, about 0.90.
  const float keep = std::pow(kDeceleration, dt * 60.0f);
  velocity_ = velocity_ * keep;
  // Past an end the glide brakes hard, then bounces back.
  const bool outside = p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y;
  // At 60 frames per second this leaves 0.475 of the speed per frame, so 600 points per second
  // drops below kStopSpeed in six frames.
  if (outside) velocity_ = velocity_ * 0.5f;
  container_->setPosition(p);
  didScroll();
  if (velocity_.length() < kStopSpeed) {
    decelerating_ = false;
    relocate();
  }
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentWorld) {
  if (!isVisible()) return;
  const AffineTransform world = nodeToParentTransform().then(parentWorld);
  // The scissor needs this node's own world transform, while Node::visit takes the parent's.
  renderer.pushScissor(world.applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height)));
  Node::visit(renderer, parentWorld);
  renderer.popScissor();
}

}  // namespace engine
