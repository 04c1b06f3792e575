/*
 * Checks how nodes draw, convert coordinates, go through their lifecycle, run actions and describe
 * themselves. Most tests build a small tree, attach it to the scene that runScene() starts and
 * step some frames. Drawing is judged by the recorded calls, where a layer's red channel serves as
 * its id; the lifecycle is judged by the order in which Probe nodes write into a shared list. The
 * geometry tests need no frames, since transforms are computed on request.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/JsonWriter.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class NodeTest : public testsupport::EngineTest {};

// A colour layer whose red channel names it in the draw list.
LayerColor* marker(uint8_t id, float x = 0) {
  // A small opaque square; the id has to fit the 8-bit red channel.
  LayerColor* l = LayerColor::create(Color4B(id, 0, 0, 255), 10, 10);
  l->setPosition(x, 0);
  return l;
}

std::vector<int> drawnIds(const RecordingRenderer& r) {
  std::vector<int> ids;
  // Reads just the first vertex of a call, which is enough because a layer has one colour and a
  // call of its own.
  for (const auto& c : r.calls()) ids.push_back(c.vertices[0].color.r);
  return ids;
}

TEST_F(NodeTest, DrawOrderFollowsZThenArrivalAndNegativeZGoesBeforeTheParent) {
  Scene* scene = runScene();
  LayerColor* parent = marker(1);
  scene->addChild(parent);
  // Markers 3 and 6 have z -1 and go before the parent, then comes 1 itself, then 4 with z 0, then
  // 2 and 5 with z 1 in the order they were added.
  parent->addChild(marker(2), 1);
  parent->addChild(marker(3), -1);
  parent->addChild(marker(4), 0);
  parent->addChild(marker(5), 1);
  parent->addChild(marker(6), -1);
  step();
  EXPECT_EQ(drawnIds(renderer), (std::vector<int>{3, 6, 1, 4, 2, 5}));

  // Reordering counts as a new arrival among equals.
  parent->reorderChild(parent->getChildren()[0], 1);  // marker 2 after 5
  // The child list still began with marker 2 after the first frame, so drawing sorts by z without
  // changing the order getChildren() reports.
  step();
  EXPECT_EQ(drawnIds(renderer), (std::vector<int>{3, 6, 1, 4, 5, 2}));
}

TEST_F(NodeTest, InvisibleSubtreesAreSkippedAndOpacityIsNotInherited) {
  Scene* scene = runScene();
  LayerColor* parent = marker(1);
  parent->setOpacity(100);
  LayerColor* child = marker(2);
  parent->addChild(child);
  LayerColor* hidden = marker(3);
  hidden->addChild(marker(4));
  hidden->setVisible(false);
  scene->addChild(parent);
  scene->addChild(hidden);
  step();
  // Marker 4 is visible itself but lies under a hidden layer, so it is skipped too.
  ASSERT_EQ(drawnIds(renderer), (std::vector<int>{1, 2}));
  EXPECT_EQ(renderer.calls()[0].vertices[0].color.a, 100);
  // The child keeps 255 under a parent at 100.
  EXPECT_EQ(renderer.calls()[1].vertices[0].color.a, 255);
}

TEST_F(NodeTest, ChildByTagFindsTheFirstMatchInChildOrder) {
  Node* parent = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  parent->addChild(b, 5, 7);
  parent->addChild(a, -3, 7);
  // Both children carry tag 7; b wins because it was added first, although its z of 5 is above the
  // -3 of a.
  EXPECT_EQ(parent->getChildByTag(7), b);
  EXPECT_EQ(parent->getChildByTag(-1), nullptr);
  parent->removeChildByTag(7);
  // Removing by tag takes away one match and leaves the other in place.
  EXPECT_EQ(parent->getChildByTag(7), a);
  EXPECT_EQ(b->getParent(), nullptr);
}

// One point given twice: as seen from the node's bottom left corner and as seen on the stage.
struct ConversionCase {
  const char* name;
  Vec2 position, anchor;
  float scaleX, scaleY, rotation;
  Vec2 local, world;
};

class NodeConversion : public testsupport::EngineTest,
                       public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(NodeConversion, NodeAndWorldSpacesAgree) {
  const ConversionCase& c = GetParam();
  Node* parent = Node::create();
  parent->setPosition(100, 50);
  Node* n = Node::create();
  n->setContentSize(Size(40, 20));
  n->setAnchorPoint(c.anchor);
  n->setPosition(c.position);
  n->setScaleX(c.scaleX);
  n->setScaleY(c.scaleY);
  n->setRotation(c.rotation);
  parent->addChild(n);
  // From local to world: subtract the anchor point in content units, scale, rotate clockwise, then
  // add the node's position and the parent's (100, 50).
  Vec2 w = n->convertToWorldSpace(c.local);
  EXPECT_NEAR(w.x, c.world.x, 1e-3);
  EXPECT_NEAR(w.y, c.world.y, 1e-3);
  // The same pair is run backwards, which shows that the two conversions are inverses.
  Vec2 back = n->convertToNodeSpace(c.world);
  EXPECT_NEAR(back.x, c.local.x, 1e-3);
  EXPECT_NEAR(back.y, c.local.y, 1e-3);
  Touch t;
  // The touch is given in world coordinates, so it must land on the same local point.
  t.begin(c.world);
  Vec2 viaTouch = n->convertTouchToNodeSpace(&t);
  EXPECT_NEAR(viaTouch.x, c.local.x, 1e-3);
}

// In "scaled" the anchor point is (20, 10): (40, 20) becomes (20, 10), scaled (40, 30), plus (100,
// 50) gives (140, 80). In "all" the anchor point is (20, 0): (20, 5) becomes (0, 5), scaled (0,
// 10), turned by 180 degrees (0, -10), plus (5, 5) and (100, 50) gives (105, 45).
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeConversion,
    ::testing::Values(
        ConversionCase{"plain", {10, 10}, {0, 0}, 1, 1, 0, {0, 0}, {110, 60}},
        ConversionCase{"anchorCentre", {10, 10}, {0.5f, 0.5f}, 1, 1, 0, {20, 10}, {110, 60}},
        ConversionCase{"scaled", {0, 0}, {0.5f, 0.5f}, 2, 3, 0, {40, 20}, {140, 80}},
        ConversionCase{"rotatedClockwise", {0, 0}, {0, 0}, 1, 1, 90, {0, 10}, {110, 50}},
        ConversionCase{"all", {5, 5}, {0.5f, 0}, 2, 2, 180, {20, 5}, {105, 45}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTest, BoundingBoxIsTheAxisAlignedBoxOfTheTransformedContent) {
  Node* n = Node::create();
  n->setContentSize(Size(40, 20));
  n->setAnchorPoint({0.5f, 0.5f});
  n->setPosition(100, 100);
  // Centred on (100, 100), 40 by 20 spans 80 to 120 across and 90 to 110 up. A quarter turn swaps
  // the two spans, and the checks allow for rounding in the sine and cosine.
  EXPECT_EQ(n->boundingBox(), Rect(80, 90, 40, 20));
  n->setRotation(90);
  Rect r = n->boundingBox();
  EXPECT_NEAR(r.minX(), 90, 1e-3);
  EXPECT_NEAR(r.minY(), 80, 1e-3);
  EXPECT_NEAR(r.size.width, 20, 1e-3);
  EXPECT_NEAR(r.size.height, 40, 1e-3);
}

TEST_F(NodeTest, LayersArePlacedByTheirBottomLeftCorner) {
  LayerColor* l = LayerColor::create(Color4B(1, 2, 3, 4), 50, 30);
  l->setPosition(10, 20);
  // With a centred anchor deciding the place, the box would start at (-15, 5) instead.
  EXPECT_EQ(l->boundingBox(), Rect(10, 20, 50, 30));
  // Without a size of its own, a colour layer takes the window's, 480 by 320 here.
  LayerColor* full = LayerColor::create(Color4B(1, 2, 3, 4));
  EXPECT_EQ(full->getContentSize(), Size(480, 320));
}

// Logs lifecycle calls into a shared list.
class Probe : public Node {
 public:
  // The probe keeps only a pointer to the list, so the list must outlive it.
  static Probe* create(std::string name, std::vector<std::string>* log) {
    Probe* p = createAutoreleased<Probe>();
    p->name_ = std::move(name);
    p->log_ = log;
    return p;
  }
  // Logging comes before the base call, which passes the event on to the children; that is why a
  // parent's line precedes its child's.
  void onEnter() override { log_->push_back(name_ + ".enter"); Node::onEnter(); }
  void onEnterTransitionDidFinish() override { log_->push_back(name_ + ".entered"); Node::onEnterTransitionDidFinish(); }
  void onExitTransitionDidStart() override { log_->push_back(name_ + ".exiting"); Node::onExitTransitionDidStart(); }
  void onExit() override { log_->push_back(name_ + ".exit"); Node::onExit(); }
  void cleanup() override { log_->push_back(name_ + ".cleanup"); Node::cleanup(); }

 private:
  std::string name_;
  std::vector<std::string>* log_ = nullptr;
};

TEST_F(NodeTest, LifecycleRecursesAndEnterOnARunningNodeDoesNothing) {
  std::vector<std::string> log;
  Scene* scene = runScene();
  Probe* parent = Probe::create("p", &log);
  parent->addChild(Probe::create("c", &log));
  scene->addChild(parent);
  // The whole subtree enters before the first node hears that the entry is complete.
  EXPECT_EQ(log, (std::vector<std::string>{"p.enter", "c.enter", "p.entered", "c.entered"}));
  EXPECT_TRUE(parent->isRunning());
  log.clear();
  // Running on a node that is already running, the base call must stop short, or "c.enter" would
  // appear a second time.
  parent->onEnter();  // the probe logs it; the child must not enter again
  EXPECT_TRUE(parent->isRunning());
  parent->removeFromParent();
  // Leaving goes in three full passes over the subtree: exiting, exit, cleanup.
  EXPECT_EQ(log, (std::vector<std::string>{"p.enter", "p.exiting", "c.exiting", "p.exit", "c.exit", "p.cleanup",
                                           "c.cleanup"}));
}

TEST_F(NodeTest, ActionsWaitWhileTheNodeIsNotRunningAndStopOnCleanup) {
  Scene* scene = runScene();
  // Holds the node while it has no parent to keep it alive.
  RefPtr<Node> n = Node::create();
  n->runAction(MoveBy::create(1, {60, 0}));
  step(30);
  EXPECT_EQ(n->getPosition(), Vec2(0, 0)) << "paused while not running";

  scene->addChild(n.get());
  // Half of a one-second move by 60 is 30.
  step(31);  // first update counts 0, then 30 frames = 0.5 s
  EXPECT_NEAR(n->getPosition().x, 30, 1e-3);

  n->removeFromParent(false);  // no cleanup: paused, kept
  step(30);
  EXPECT_NEAR(n->getPosition().x, 30, 1e-3);
  EXPECT_EQ(n->numberOfRunningActions(), 1u);
  scene->addChild(n.get());
  // No zero frame this time: the action had its first update before the pause, so 30 frames
  // complete the second half.
  step(30);
  EXPECT_NEAR(n->getPosition().x, 60, 1e-3);
  EXPECT_EQ(n->numberOfRunningActions(), 0u);

  n->runAction(MoveBy::create(1, {60, 0}));
  n->removeFromParent(true);
  // Cleanup drops the action at once, without a frame in between.
  EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(NodeTest, DescribeTreeWritesBoxesInTopLeftWindowPixels) {
  Scene* scene = runScene();
  LayerColor* l = LayerColor::create(Color4B(9, 8, 7, 200), 100, 50);
  l->setPosition(10, 20);
  scene->addChild(l, 3, 42);
  JsonWriter w;
  // The second argument is the window height used to flip y: the layer's top is at 20 + 50 = 70
  // from below, so 320 - 70 = 250 from above.
  l->describeTree(w, 320);
  EXPECT_EQ(w.str(),
            "{\"class\":\"LayerColor\",\"tag\":42,\"z\":3,\"visible\":true,\"opacity\":200,"
            "\"box\":[10,250,100,50],\"scale\":[1,1],\"rotation\":0,\"color\":[9,8,7],\"children\":[]}");
}

}  // namespace
