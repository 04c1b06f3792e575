/*
 * Gives every node its placement, its parent and child links, its entering and leaving, and its
 * drawing. A parent retains its children, while a child's parent_ is a plain pointer that the
 * parent clears on removal or destruction. running_ ties the parts together: it decides whether a
 * newly added child is entered at once and whether new actions and callbacks start paused, and
 * onEnter and onExit resume or pause them through the Director's services. Transforms and child
 * order are worked out when asked for, behind transformDirty_ and sortedDirty_.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {
namespace {
uint64_t nextArrival = 0;
const std::string kUpdateKey = "\x01update";
}  // namespace

Node::Node() = default;

Node* Node::create() { return createAutoreleased<Node>(); }

bool Node::init() { return true; }

Node::~Node() {
  Director& d = Director::instance();
  d.actionManager().removeAllActionsFromTarget(this);
  d.scheduler().unscheduleAllForTarget(this);
  // A child retained elsewhere outlives this node, so its parent_ is cleared before the release.
  // No exit or cleanup calls are made here.
  for (Node* child : children_) {
    child->parent_ = nullptr;
    child->release();
  }
}

// --- transform ----------------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
  position_ = p;
  transformDirty_ = true;
}
void Node::setAnchorPoint(const Vec2& a) {
  anchor_ = a;
  transformDirty_ = true;
}
Vec2 Node::getAnchorPointInPoints() const {
  return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}
void Node::setContentSize(const Size& s) {
  contentSize_ = s;
  // The anchor is a fraction of the size, so a new size moves the pivot and makes the cached
  // transform stale.
  transformDirty_ = true;
}
void Node::setScale(float s) {
  scaleX_ = scaleY_ = s;
  transformDirty_ = true;
}
void Node::setScaleX(float s) {
  scaleX_ = s;
  transformDirty_ = true;
}
void Node::setScaleY(float s) {
  scaleY_ = s;
  transformDirty_ = true;
}
void Node::setRotation(float degrees) {
  rotation_ = degrees;
  transformDirty_ = true;
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  ignoreAnchor_ = ignore;
  transformDirty_ = true;
}

void Node::setVisible(bool v) { visible_ = v; }
void Node::setOpacity(uint8_t o) { opacity_ = o; }
void Node::setColor(const Color3B& c) { color_ = c; }

AffineTransform Node::nodeToParentTransform() const {
  if (!transformDirty_) return toParent_;
  Vec2 anchor = getAnchorPointInPoints();
  Vec2 pos = position_;
  // Cancels the anchor shift, which puts the unscaled, unrotated bottom-left corner on the
  // position; scale and rotation still work about the anchor.
  if (ignoreAnchor_) pos += anchor;
  // The anchor goes to the origin, then come scale, rotation and the move to the position. For
  // size 100 x 50, anchor (0.5, 0.5), scale 2 and position (200, 100), the corner (0, 0) goes to
  // (-50, -25), then (-100, -50), then (100, 50).
  AffineTransform m = AffineTransform::translation(-anchor.x, -anchor.y)
                          .then(AffineTransform::scaling(scaleX_, scaleY_));
  if (rotation_ != 0) m = m.then(AffineTransform::rotationDegrees(rotation_));
  m = m.then(AffineTransform::translation(pos.x, pos.y));
  toParent_ = m;
  transformDirty_ = false;
  return m;
}

AffineTransform Node::nodeToWorldTransform() const {
  AffineTransform m = nodeToParentTransform();
  // The cache holds only a node's own step to its parent, so moving an ancestor needs no marking
  // of its descendants.
  for (const Node* p = parent_; p; p = p->parent_) m = m.then(p->nodeToParentTransform());
  return m;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
  return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::boundingBox() const {
  return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::worldBoundingBox() const {
  return nodeToWorldTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- tree ---------------------------------------------------------------------------------------

void Node::addChild(Node* child) { insertChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kInvalidTag); }
void Node::addChild(Node* child, int z) { insertChild(child, z, child ? child->tag_ : kInvalidTag); }
void Node::addChild(Node* child, int z, int tag) { insertChild(child, z, tag); }

void Node::insertChild(Node* child, int z, int tag) {
  if (!child || child == this) return;
  if (child->parent_) {
    log("addChild: node already has a parent; ignored");
    return;
  }
  child->retain();
  child->parent_ = this;
  child->zOrder_ = z;
  child->tag_ = tag;
  child->arrival_ = nextArrival++;
  children_.push_back(child);
  sortedDirty_ = true;
  // A running parent has already been through its own enter, so the child is brought level here;
  // otherwise the parent's onEnter does it later.
  if (running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::detachChild(Node* child, std::size_t index, bool doCleanup) {
  // Keep the child alive through its exit and cleanup.
  child->retain();
  if (running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  // Without cleanup, the actions and callbacks stay with the child, paused, and go on once it
  // enters again.
  if (doCleanup) child->cleanup();
  child->parent_ = nullptr;
  // Callbacks above may have changed the list; look the child up again.
  if (index >= children_.size() || children_[index] != child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    index = it == children_.end() ? children_.size() : std::size_t(it - children_.begin());
  }
  // Up to two references go here: the list's, if the child was still in it, and the one taken at
  // the top. A callback that removed the child itself has already released the list's.
  if (index < children_.size()) {
    children_.erase(children_.begin() + std::ptrdiff_t(index));
    sortedDirty_ = true;
    child->release();
  }
  child->release();
}

void Node::removeChild(Node* child, bool doCleanup) {
  if (!child) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  detachChild(child, std::size_t(it - children_.begin()), doCleanup);
}

void Node::removeChildByTag(int tag, bool doCleanup) {
  if (Node* child = getChildByTag(tag)) removeChild(child, doCleanup);
}

// Works from the back and tests the list afresh each time, so children added by an exit or cleanup
// callback are removed too.
void Node::removeAllChildren(bool doCleanup) {
  while (!children_.empty()) detachChild(children_.back(), children_.size() - 1, doCleanup);
}

void Node::removeFromParent(bool doCleanup) {
  // This can release the last reference, so the node may be gone when the call returns.
  if (parent_) parent_->removeChild(this, doCleanup);
}

void Node::reorderChild(Node* child, int z) {
  if (!child || child->parent_ != this) return;
  child->zOrder_ = z;
  // A fresh number puts the child after its siblings of equal z, even when z is unchanged:
  // reordering A among A, B, C at z 0 gives B, C, A.
  child->arrival_ = nextArrival++;
  sortedDirty_ = true;
}

void Node::setZOrder(int z) {
  if (parent_) {
    parent_->reorderChild(this, z);
  } else {
    zOrder_ = z;
  }
}

Node* Node::getChildByTag(int tag) const {
  // Searched in the order of adding, not of drawing; the first match wins and grandchildren are
  // not looked at.
  for (Node* child : children_)
    if (child->tag_ == tag) return child;
  return nullptr;
}

const std::vector<Node*>& Node::sortedChildren() const {
  // children_ keeps the order of adding, and sorted_ is a copy in drawing order. Children added
  // with z 1, 0, 0 sort as second, third, first.
  if (sortedDirty_ || sorted_.size() != children_.size()) {
    sorted_ = children_;
    std::stable_sort(sorted_.begin(), sorted_.end(), [](const Node* a, const Node* b) {
      return a->zOrder_ != b->zOrder_ ? a->zOrder_ < b->zOrder_ : a->arrival_ < b->arrival_;
    });
    sortedDirty_ = false;
  }
  return sorted_;
}

// --- lifecycle ----------------------------------------------------------------------------------

void Node::onEnter() {
  if (running_) return;
  // Set before the children enter: a sibling added by one of them is entered by insertChild and is
  // not in the copy below, so it enters once.
  running_ = true;
  // Copies: a child's enter may add or remove siblings.
  std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
  for (auto& child : kids) child->onEnter();
  Director& d = Director::instance();
  // Actions and callbacks added before the node entered were added paused; they start here, after
  // the children have entered.
  d.scheduler().resumeTarget(this);
  d.actionManager().resumeTarget(this);
}

void Node::onEnterTransitionDidFinish() {
  std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
  for (auto& child : kids) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
  for (auto& child : kids) child->onExitTransitionDidStart();
}

void Node::onExit() {
  if (!running_) return;
  Director& d = Director::instance();
  // Paused, not removed, so a scene covered by a push goes on where it stopped when it returns.
  d.scheduler().pauseTarget(this);
  d.actionManager().pauseTarget(this);
  running_ = false;
  std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
  for (auto& child : kids) child->onExit();
}

void Node::cleanup() {
  // Removes for good what onExit only pauses; the tree and running_ are left as they are.
  stopAllActions();
  unscheduleAllCallbacks();
  std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
  for (auto& child : kids) child->cleanup();
}

// --- actions ------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  Director::instance().actionManager().addAction(action, this, !running_);
  return action;
}
void Node::stopAllActions() { Director::instance().actionManager().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Director::instance().actionManager().removeAction(action); }
void Node::stopActionByTag(int tag) { Director::instance().actionManager().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const {
  return Director::instance().actionManager().getActionByTag(tag, this);
}
std::size_t Node::numberOfRunningActions() const {
  return Director::instance().actionManager().numberOfRunningActionsInTarget(this);
}

// --- scheduling ---------------------------------------------------------------------------------

void Node::scheduleUpdate(int priority) {
  Director::instance().scheduler().scheduleUpdate(this, priority, !running_);
}
void Node::unscheduleUpdate() { Director::instance().scheduler().unscheduleUpdate(this); }
void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval,
                    unsigned repeat, float delay) {
  Director::instance().scheduler().schedule(std::move(callback), this, key, interval, repeat, delay,
                                            !running_);
}
void Node::scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay) {
  schedule(std::move(callback), key, 0, 0, delay);
}
void Node::unschedule(const std::string& key) { Director::instance().scheduler().unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const {
  return Director::instance().scheduler().isScheduled(key, this);
}
void Node::unscheduleAllCallbacks() { Director::instance().scheduler().unscheduleAllForTarget(this); }

// --- drawing ------------------------------------------------------------------------------------

void Node::draw(Renderer&, const AffineTransform&) {}

void Node::visit(Renderer& renderer, const AffineTransform& parentWorld) {
  // Hides the whole subtree, not just this node.
  if (!visible_) return;
  AffineTransform world = nodeToParentTransform().then(parentWorld);
  if (children_.empty()) {
    draw(renderer, world);
    return;
  }
  // Copy: drawing must not be disturbed by a child that changes the tree.
  std::vector<Node*> order = sortedChildren();
  std::size_t i = 0;
  // Children below z 0 go behind the node's own drawing, the rest over it: with z -1, 0 and 5 the
  // order is -1, the node, 0, 5.
  for (; i < order.size() && order[i]->zOrder_ < 0; ++i) order[i]->visit(renderer, world);
  draw(renderer, world);
  for (; i < order.size(); ++i) order[i]->visit(renderer, world);
}

// --- inspection ---------------------------------------------------------------------------------

void Node::describe(JsonWriter& out, float windowHeight) const {
  Rect box = worldBoundingBox();
  out.key("class").value(className());
  out.key("tag").value(tag_);
  out.key("z").value(zOrder_);
  out.key("visible").value(visible_);
  out.key("opacity").value(int(opacity_));
  // The y-up box is written with its top edge measured downwards: in a window 768 high, a box from
  // y 100 to 150 gets 618.
  out.key("box").beginArray()
      .value(double(box.minX()))
      .value(double(windowHeight - box.maxY()))
      .value(double(box.size.width))
      .value(double(box.size.height))
      .endArray();
  out.key("scale").beginArray().value(double(scaleX_)).value(double(scaleY_)).endArray();
  out.key("rotation").value(double(rotation_));
  // Both names are empty unless a subclass supplies them, so a plain node writes neither key.
  if (!layoutSceneName().empty() || !layoutElementName().empty()) {
    out.key("scene").value(layoutSceneName());
    out.key("element").value(layoutElementName());
  }
}

const std::string& Node::layoutSceneName() const {
  static const std::string none;
  return none;
}

const std::string& Node::layoutElementName() const { return layoutSceneName(); }

void Node::describeTree(JsonWriter& out, float windowHeight) const {
  // describe writes into the object opened here, so an override can add its own keys ahead of the
  // children. These follow in the order of adding, hidden ones included.
  out.beginObject();
  describe(out, windowHeight);
  out.key("children").beginArray();
  for (const Node* child : children_) child->describeTree(out, windowHeight);
  out.endArray();
  out.endObject();
}

}  // namespace engine
