#pragma once
// The scene-graph node.
//
// Transform: a point p of the node's own space maps to its parent's space as
//   position + rotate(scale(p - anchorInPoints))          (+ anchorInPoints when the anchor is
// ignored for positioning, as layers and scenes do: their position is their bottom-left corner).
// Rotation is in degrees, positive clockwise. Opacity and colour are the node's own and do not
// pass down to children.
//
// Children are kept in the order they were added; drawing sorts them by z (ascending, equal z
// in order of addition); children with negative z are drawn before their parent.
//
// Lifecycle: onEnter / onEnterTransitionDidFinish / onExitTransitionDidStart / onExit / cleanup
// recurse into children. A node that is not running keeps its actions and timers paused; enter
// resumes them and cleanup stops them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class JsonWriter;
class Renderer;
class Touch;

constexpr int kInvalidTag = -1;

class Node : public Ref {
 public:
  static Node* create();
  virtual bool init();

  // Use create(); the constructor is public only so that createAutoreleased can call it.
  Node();

  // --- transform ------------------------------------------------------------------------------
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position_; }
  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const;
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return contentSize_; }
  virtual void setScale(float scale);
  virtual void setScaleX(float scaleX);
  virtual void setScaleY(float scaleY);
  // The x scale (the uniform scale when both agree).
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  virtual void setRotation(float degrees);
  float getRotation() const { return rotation_; }
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

  // --- appearance -----------------------------------------------------------------------------
  virtual void setVisible(bool visible);
  bool isVisible() const { return visible_; }
  virtual void setOpacity(uint8_t opacity);
  uint8_t getOpacity() const { return opacity_; }
  virtual void setColor(const Color3B& color);
  const Color3B& getColor() const { return color_; }

  // --- tree -----------------------------------------------------------------------------------
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int zOrder);
  virtual void addChild(Node* child, int zOrder, int tag);
  // With cleanup the child's actions and timers stop; without, it can be added elsewhere.
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  virtual void removeAllChildren(bool cleanup = true);
  void removeFromParent(bool cleanup = true);
  virtual void reorderChild(Node* child, int zOrder);
  // The first child in child order with this tag, or null.
  Node* getChildByTag(int tag) const;
  const std::vector<Node*>& getChildren() const { return children_; }
  std::size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }

  int getTag() const { return tag_; }
  virtual void setTag(int tag) { tag_ = tag; }
  int getZOrder() const { return zOrder_; }
  // Changes z in the parent's drawing order as well.
  void setZOrder(int zOrder);

  // --- lifecycle ------------------------------------------------------------------------------
  // Safe on a node that is already running (does nothing then).
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  virtual void cleanup();
  bool isRunning() const { return running_; }

  // --- spaces ---------------------------------------------------------------------------------
  AffineTransform nodeToParentTransform() const;
  AffineTransform nodeToWorldTransform() const;
  AffineTransform worldToNodeTransform() const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;
  // Axis-aligned box of the content rectangle in the parent's space.
  virtual Rect boundingBox() const;
  // The same box in window space.
  Rect worldBoundingBox() const;

  // --- actions --------------------------------------------------------------------------------
  // Virtual: widgets that show an inner picture or text run and stop their actions there.
  virtual Action* runAction(Action* action);
  virtual void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  std::size_t numberOfRunningActions() const;

  // --- scheduling -----------------------------------------------------------------------------
  // Calls update(dt) every frame while running.
  void scheduleUpdate(int priority = 0);
  void unscheduleUpdate();
  virtual void update(float dt);
  // A repeating callback; see Scheduler::schedule for interval, repeat and delay.
  void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0,
                unsigned repeat = ~0u, float delay = 0);
  void scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void unscheduleAllCallbacks();

  // --- drawing --------------------------------------------------------------------------------
  // Draws this node's own content; `world` maps its space to the window.
  virtual void draw(Renderer& renderer, const AffineTransform& world);
  // Draws the node and its children in z order, skipping invisible subtrees.
  virtual void visit(Renderer& renderer, const AffineTransform& parentWorld);

  // --- inspection -----------------------------------------------------------------------------
  virtual const char* className() const { return "Node"; }
  // Writes this node's fields into an open JSON object (no children). Subclasses add theirs
  // after calling the base. `windowHeight` turns the y-up box into a top-left one.
  virtual void describe(JsonWriter& out, float windowHeight) const;
  // The node and its visible and invisible children as one JSON object.
  void describeTree(JsonWriter& out, float windowHeight) const;
  // Nodes laid out from a scene file answer with the scene and element names that bind them;
  // others answer empty. The headless host finds nodes by these.
  virtual const std::string& layoutSceneName() const;
  virtual const std::string& layoutElementName() const;

 protected:
  ~Node() override;
  // Children in drawing order (z, then arrival).
  const std::vector<Node*>& sortedChildren() const;
  // The node's colour with its opacity (the renderer adds the group opacity).
  Color4B displayColor() const { return Color4B(color_, opacity_); }

 private:
  void insertChild(Node* child, int zOrder, int tag);
  void detachChild(Node* child, std::size_t index, bool cleanup);

  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  bool ignoreAnchor_ = false;
  bool visible_ = true;
  bool running_ = false;
  uint8_t opacity_ = 255;
  Color3B color_ = Color3B::white();
  int tag_ = kInvalidTag;
  int zOrder_ = 0;
  uint64_t arrival_ = 0;

  Node* parent_ = nullptr;
  std::vector<Node*> children_;  // each retained
  mutable std::vector<Node*> sorted_;
  mutable bool sortedDirty_ = false;
  mutable AffineTransform toParent_;
  mutable bool transformDirty_ = true;
};

}  // namespace engine
