/*
 * Runs actions on nodes in a live scene and checks positions, rotation, opacity, scale, callbacks
 * and displayed frames after a counted number of fixed-length updates. An action's first update
 * only starts its clock, so a test that wants one second at 0.1 s per frame steps 1 + 10 frames.
 * End values are often compared exactly, while values on the way get a tolerance. The easing
 * curves are also checked as plain functions, from a table, without a scene or node.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ActionTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, since the scene and node made next rely on the engine it
    // prepares.
    EngineTest::SetUp();
    scene = runScene();
    node = Node::create();
    scene->addChild(node);
  }
  // Steps frames of 0.1 s; the first update after runAction counts as 0.
  void tenths(int n) { step(n, 0.1f); }
  Scene* scene = nullptr;
  // Raw pointer: the scene holds the node as its child, so a test that removes it must take its
  // own reference first.
  Node* node = nullptr;
};

TEST_F(ActionTest, SequenceOfMoveToAndCallFuncFiresOnTheUpdateThatReachesTheEnd) {
  std::vector<float> calledAt;
  // The callback stores x rather than a flag, so the test also proves that the move had already
  // written its end value when the call fired.
  node->runAction(Sequence::create(MoveTo::create(1, {100, 0}), CallFunc::create([&] {
    calledAt.push_back(node->getPosition().x);
  })));
  tenths(1);
  EXPECT_EQ(node->getPosition().x, 0) << "elapsed starts at 0";
  tenths(5);
  EXPECT_NEAR(node->getPosition().x, 50, 1e-3);
  tenths(4);  // elapsed 0.9
  EXPECT_TRUE(calledAt.empty());
  tenths(1);  // elapsed 1.0: exact end value, then the call
  ASSERT_EQ(calledAt, std::vector<float>{100});
  EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, InstantActionAtTheHeadOfASequenceFiresOnTheFirstUpdate) {
  int calls = 0;
  node->runAction(Sequence::create(CallFunc::create([&] { ++calls; }), DelayTime::create(1),
                                   CallFunc::create([&] { ++calls; })));
  EXPECT_EQ(calls, 0);
  tenths(1);
  EXPECT_EQ(calls, 1);
  // Ten more frames bring the elapsed time to 1.0, the end of the delay, and the closing call
  // fires on that same update.
  tenths(10);
  EXPECT_EQ(calls, 2);
  tenths(5);
  EXPECT_EQ(calls, 2) << "each instant fires once";
}

TEST_F(ActionTest, RepeatForeverRestartsItsSequenceFromTheCurrentState) {
  node->runAction(RepeatForever::create(
      Sequence::create(MoveBy::create(0.5f, {10, 0}), RotateBy::create(0.5f, 90))));
  tenths(1);
  tenths(10);  // one loop done: x 10, rotation 90
  EXPECT_NEAR(node->getPosition().x, 10, 1e-3);
  EXPECT_NEAR(node->getRotation(), 90, 1e-3);
  // Two more loops of one second: x goes from 10 to 30 and rotation from 90 to 270.
  tenths(20);
  EXPECT_NEAR(node->getPosition().x, 30, 1e-3) << "MoveBy starts from where the last loop ended";
  EXPECT_NEAR(node->getRotation(), 270, 1e-3);
  EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(ActionTest, SpawnRunsSideBySideAndRepeatCountsLoops) {
  node->runAction(Spawn::create(MoveTo::create(1, {10, 0}), FadeTo::create(0.5f, 55)));
  // Six frames give 0.5 s: the move is halfway, at 5, while the shorter fade has already reached
  // 55. The spawn lasts until its longest member ends.
  tenths(6);
  EXPECT_NEAR(node->getPosition().x, 5, 1e-3);
  EXPECT_EQ(node->getOpacity(), 55);
  tenths(5);
  EXPECT_EQ(node->getPosition().x, 10);
  EXPECT_EQ(node->numberOfRunningActions(), 0u);

  int calls = 0;
  node->runAction(Repeat::create(
      Sequence::create(ScaleBy::create(0.2f, 2), CallFunc::create([&] { ++calls; })), 3));
  // One starting frame, then three loops of 0.2 s at two frames each. Doubling from the current
  // scale gives 1, 2, 4, 8.
  tenths(1 + 6);
  EXPECT_EQ(calls, 3);
  EXPECT_NEAR(node->getScale(), 8, 1e-3) << "each loop scales from the current scale";
  tenths(3);
  EXPECT_EQ(calls, 3);
}

TEST_F(ActionTest, RotateToInterpolatesLiterallyWithoutWrapping) {
  node->setRotation(350);
  node->runAction(RotateTo::create(1, 10));
  tenths(6);
  EXPECT_NEAR(node->getRotation(), 180, 1e-3) << "350 down to 10, not the short way through 0";
  node->stopAllActions();
  node->setRotation(0);
  node->runAction(RotateTo::create(2900, 36000));
  // A zero-length frame uses up the starting update, so the 60 one-second steps below count in
  // full.
  step(1, 0);
  step(60, 1);  // one minute
  // About 744.8 degrees, more than two turns, so the angle must not be reduced to 0..360.
  EXPECT_NEAR(node->getRotation(), 36000.0 * 60 / 2900, 1e-2);
}

TEST_F(ActionTest, InstantActionsShowHidePlaceAndRemoveSelf) {
  node->runAction(Sequence::create(Hide::create(), Place::create({7, 8})));
  tenths(1);
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(node->getPosition(), Vec2(7, 8));
  node->runAction(Show::create());
  tenths(1);
  EXPECT_TRUE(node->isVisible());

  // Keeps the node alive once the scene lets go of it, so it can still be read below.
  RefPtr<Node> watched = node;
  bool after = false;
  node->runAction(Sequence::create(RemoveSelf::create(), CallFunc::create([&] { after = true; })));
  tenths(2);
  EXPECT_EQ(node->getParent(), nullptr);
  EXPECT_EQ(watched->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, CallFuncVariantsReceiveTheTargetAndTheData) {
  Node* seen = nullptr;
  void* data = nullptr;
  int token = 0;
  node->runAction(Sequence::create(
      CallFunc::createWithNode([&](Node* n) { seen = n; }),
      CallFunc::createWithNodeAndData([&](Node*, void* d) { data = d; }, &token)));
  tenths(1);
  EXPECT_EQ(seen, node);
  EXPECT_EQ(data, &token);
}

TEST_F(ActionTest, ARunningActionKeepsItsTargetAlive) {
  struct Tracked : Node {
    bool* destroyed = nullptr;
    // Writes through the pointer unconditionally, so the flag must be set before the node can die
    // and must outlive it.
    ~Tracked() override { *destroyed = true; }
  };
  bool destroyed = false;
  auto* t = createAutoreleased<Tracked>();
  t->destroyed = &destroyed;
  scene->addChild(t);
  t->runAction(Sequence::create(DelayTime::create(0.3f), RemoveSelf::create(false),
                                MoveBy::create(0.3f, {5, 5})));
  // The elapsed time would be 0.9 s, beyond the 0.6 s sequence, so the action still counted below
  // shows that it stopped advancing after the removal.
  tenths(10);  // out of the tree and so paused, but not freed under its action
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(t->numberOfRunningActions(), 1u);
  // Drops the action's hold on its target; t must not be used after this.
  t->stopAllActions();
  EXPECT_TRUE(destroyed) << "the last reference went with the action";
}

TEST_F(ActionTest, StoppingActionsFromInsideACallbackIsSafe) {
  node->runAction(Sequence::create(CallFunc::create([&] { node->stopAllActions(); }),
                                   MoveBy::create(1, {50, 0})));
  node->runAction(MoveBy::create(1, {0, 50}));
  // The callback fires on the starting update, before either move has covered any distance, and
  // also stops the second action, which was added separately. Hence the exact zero position.
  tenths(3);
  EXPECT_EQ(node->getPosition(), Vec2(0, 0));
  EXPECT_EQ(node->numberOfRunningActions(), 0u);

  Action* tagged = node->runAction(DelayTime::create(1));
  tagged->setTag(5);
  EXPECT_EQ(node->getActionByTag(5), tagged);
  node->stopActionByTag(5);
  EXPECT_EQ(node->getActionByTag(5), nullptr);
}

TEST_F(ActionTest, ClonesRunIndependentlyFromTheirOriginals) {
  Sequence* original = Sequence::create(MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {0, 10}));
  Node* other = Node::create();
  scene->addChild(other);
  node->runAction(original);
  // The clone is taken after the original has been given to its node, yet must keep its own
  // progress and target.
  other->runAction(original->clone());
  tenths(1 + 10);
  EXPECT_EQ(node->getPosition(), Vec2(10, 10));
  EXPECT_EQ(other->getPosition(), Vec2(10, 10));
}

struct EaseCase {
  EaseCurve curve;
  // Expected curve value at time 0.5, compared to within 1e-4.
  float atHalf;
};

class EaseValues : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseValues, StartAtZeroEndAtOneAndMatchTheCurveHalfway) {
  const EaseCase& c = GetParam();
  // The ends must be exact, even for exponential curves, whose bare formula 2^(10(t-1)) gives
  // about 0.001 at 0.
  EXPECT_FLOAT_EQ(easeValue(c.curve, 0), 0);
  EXPECT_FLOAT_EQ(easeValue(c.curve, 1), 1);
  EXPECT_NEAR(easeValue(c.curve, 0.5f), c.atHalf, 1e-4);
}

// At the halfway point the In and Out values of a family add up to 1, as in 0.03125 + 0.96875.
// Back and elastic curves leave the 0..1 range, so results must not be clamped.
INSTANTIATE_TEST_SUITE_P(Curves, EaseValues,
                         ::testing::Values(EaseCase{EaseCurve::SineIn, 0.292893f},
                                           EaseCase{EaseCurve::SineOut, 0.707107f},
                                           EaseCase{EaseCurve::SineInOut, 0.5f},
                                           EaseCase{EaseCurve::ExponentialIn, 0.03125f},
                                           EaseCase{EaseCurve::ExponentialOut, 0.96875f},
                                           EaseCase{EaseCurve::ExponentialInOut, 0.5f},
                                           EaseCase{EaseCurve::BounceIn, 0.234375f},
                                           EaseCase{EaseCurve::BounceOut, 0.765625f},
                                           EaseCase{EaseCurve::BackIn, -0.0876975f},
                                           EaseCase{EaseCurve::BackOut, 1.0876975f},
                                           EaseCase{EaseCurve::ElasticOut, 1.015625f}));

TEST_F(ActionTest, EasedMoveEndsOnItsExactEndValue) {
  node->runAction(easeExponentialOut(MoveTo::create(1, {100, 0})));
  tenths(6);
  // Half the time gives an eased progress of 0.96875, so x is 96.875 of 100.
  EXPECT_NEAR(node->getPosition().x, 96.875f, 1e-2);
  tenths(5);
  EXPECT_EQ(node->getPosition().x, 100);
}

// A node that records the frames shown on it.
class FrameNode : public Node, public FrameDisplay {
 public:
  void setDisplayFrame(SpriteFrame* f) override { shown.push_back(f); current = f; }
  SpriteFrame* getDisplayFrame() const override { return current.get(); }
  // Every frame set, in order and with repeats. These pointers hold no reference and serve only
  // for comparison.
  std::vector<SpriteFrame*> shown;
  RefPtr<SpriteFrame> current;
};

TEST_F(ActionTest, FrameAnimationStepsThroughItsFramesAndCanRestoreTheFirst) {
  auto* target = createAutoreleased<FrameNode>();
  scene->addChild(target);
  SpriteFrame* original = SpriteFrame::create(nullptr, Rect(0, 0, 1, 1));
  target->setDisplayFrame(original);
  // Forgets the frame set by hand, so that only the animation's own calls are recorded.
  target->shown.clear();
  std::vector<SpriteFrame*> frames{SpriteFrame::create(nullptr, Rect(0, 0, 2, 2)),
                                   SpriteFrame::create(nullptr, Rect(0, 0, 3, 3))};
  Animation* animation = Animation::create(frames, 0.2f, 2);
  animation->setRestoreOriginalFrame(true);
  target->runAction(Animate::create(animation));
  // Two frames of 0.2 s played twice take 0.8 s, or eight updates after the starting one. Nine
  // updates yield just five entries, so a frame is set when it changes, not on each update.
  tenths(1 + 8);
  EXPECT_EQ(target->shown, (std::vector<SpriteFrame*>{frames[0], frames[1], frames[0], frames[1],
                                                     original}));
}

}  // namespace
