/*
 * Drives the director frame by frame and checks when scenes enter, exit, are cleaned up and are
 * destroyed. Calls such as pushScene change the stack at once, while the running scene usually
 * follows at the next step(), so the tests look at the state both before and after stepping.
 * LoggedScene writes each lifecycle call into one shared list, which take() empties, so every
 * comparison covers just the events since the last one. The remaining tests read recorded draw
 * calls, timer counts and touch counts instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Transitions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Kept outside the fixture because a scene may be destroyed after the test body has ended, and its
// destructor still writes here.
std::vector<std::string> events;

// A scene that logs its lifecycle and counts as alive until destroyed.
class LoggedScene : public Scene {
 public:
  // The scene is autoreleased, so the test holds a plain pointer and the director's stack keeps
  // the scene alive.
  static LoggedScene* create(const char* name) {
    auto* s = createAutoreleased<LoggedScene>();
    s->name_ = name;
    return s;
  }
  ~LoggedScene() override { events.push_back(name_ + ".destroyed"); }
  // The line is logged before the base call, here and in the other overrides, so it precedes
  // whatever the base call sets off.
  void onEnter() override { events.push_back(name_ + ".enter"); Scene::onEnter(); }
  void onEnterTransitionDidFinish() override {
    events.push_back(name_ + ".entered");
    Scene::onEnterTransitionDidFinish();
  }
  void onExit() override { events.push_back(name_ + ".exit"); Scene::onExit(); }
  void cleanup() override { events.push_back(name_ + ".cleanup"); Scene::cleanup(); }

 private:
  std::string name_;
};

class DirectorTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Drops lines that scenes of an earlier test logged while being torn down.
    events.clear();
  }
  // Hands over the events so far and leaves the list empty.
  std::vector<std::string> take() {
    std::vector<std::string> e;
    e.swap(events);
    return e;
  }
  using Events = std::vector<std::string>;
};

TEST_F(DirectorTest, StackChangesAtOnceAndTheRunningSceneSwitchesAtTheNextFrame) {
  LoggedScene* a = LoggedScene::create("a");
  director().runWithScene(a);
  EXPECT_EQ(director().currentScene(), a);
  // The stack already holds a, but it enters and becomes the running scene only in the frame that
  // follows.
  EXPECT_EQ(director().getRunningScene(), nullptr);
  step();
  EXPECT_EQ(take(), (Events{"a.enter", "a.entered"}));

  LoggedScene* b = LoggedScene::create("b");
  director().pushScene(b);
  EXPECT_EQ(director().getSceneCount(), 2u);
  EXPECT_EQ(director().previousScene(), a);
  EXPECT_EQ(director().getRunningScene(), a);
  step();
  EXPECT_EQ(take(), (Events{"a.exit", "b.enter", "b.entered"})) << "push keeps a: no cleanup";

  director().popScene();
  step();
  // The popped scene is destroyed last, after a has entered again, so b is still alive during the
  // whole switch.
  EXPECT_EQ(take(), (Events{"b.exit", "b.cleanup", "a.enter", "a.entered", "b.destroyed"}));
  EXPECT_EQ(director().previousScene(), nullptr);

  director().replaceScene(LoggedScene::create("c"));
  step();
  // Replacing differs from pushing in that the outgoing scene gets its cleanup and is then
  // destroyed.
  EXPECT_EQ(take(), (Events{"a.exit", "a.cleanup", "c.enter", "c.entered", "a.destroyed"}));
}

TEST_F(DirectorTest, PopToRootCleansUpEverySceneAboveTheRoot) {
  EXPECT_EQ(director().rootScene(), nullptr) << "empty stack";
  LoggedScene* a = LoggedScene::create("a");
  director().runWithScene(a);
  EXPECT_EQ(director().rootScene(), a) << "one scene is its own root";
  director().pushScene(LoggedScene::create("b"));
  director().pushScene(LoggedScene::create("c"));
  EXPECT_EQ(director().rootScene(), a);
  // Three scenes are stacked before the first frame, and only the top one, c, enters.
  step();
  take();
  director().popToRootScene();
  EXPECT_EQ(director().getSceneCount(), 1u);
  EXPECT_EQ(director().rootScene(), a);
  EXPECT_EQ(director().currentScene(), a) << "the stack changes at once";
  step();
  Events e = take();
  // Since b never entered, it gets a cleanup but no exit. The running scene c takes the full way
  // out, and a enters for the first time.
  EXPECT_EQ(e, (Events{"b.cleanup", "b.destroyed", "c.exit", "c.cleanup", "a.enter", "a.entered",
                       "c.destroyed"}));
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirector) {
  director().runWithScene(LoggedScene::create("a"));
  step();
  take();
  director().popScene();
  // Popping the last scene does not wait for a frame: the exit, cleanup and destruction are all
  // logged before the next step().
  EXPECT_TRUE(director().isEnded());
  EXPECT_EQ(take(), (Events{"a.exit", "a.cleanup", "a.destroyed"}));
  step();  // an ended director draws nothing and does not crash
}

TEST_F(DirectorTest, TransitionEntersAtItsStartAndExitsAtItsEndWithTouchesOff) {
  LoggedScene* a = LoggedScene::create("a");
  director().runWithScene(a);
  step();
  take();
  LoggedScene* b = LoggedScene::create("b");
  director().replaceScene(TransitionFade::create(0.5f, b));
  step();  // the transition starts
  // Only the incoming scene enters now; a is still drawn by the transition, so its exit waits for
  // the end.
  EXPECT_EQ(take(), (Events{"b.enter"}));
  EXPECT_FALSE(director().touchDispatcher().isDispatchingEvents());
  step(30);  // its time starts at the first tick after it started: 29 / 60 s so far
  EXPECT_EQ(take(), Events{});
  step();  // elapsed reaches 0.5 s: the transition ends and the switch follows
  // At the end a exits before b is told that its entry is complete, and the cleanup of a follows
  // because it was replaced, not covered.
  EXPECT_EQ(take(), (Events{"a.exit", "b.entered", "a.cleanup", "a.destroyed"}));
  EXPECT_EQ(director().getRunningScene(), b);
  // The transition has left the stack as well: its place is taken by b itself.
  EXPECT_EQ(director().currentScene(), b);
  EXPECT_TRUE(director().touchDispatcher().isDispatchingEvents());
}

TEST_F(DirectorTest, PushThroughATransitionKeepsTheOutgoingSceneAndPopReturnsToIt) {
  LoggedScene* a = LoggedScene::create("a");
  director().runWithScene(a);
  step();
  LoggedScene* b = LoggedScene::create("b");
  director().pushScene(transitionMoveInR(0.25f, b));
  // A quarter second is 15 frames; with the starting frame and the first tick, which counts as
  // zero, that makes 17, so 20 are enough.
  step(20);
  EXPECT_EQ(director().getRunningScene(), b);
  Events e = take();
  // A pushed-over scene must stay usable, so no cleanup may reach it, at whatever point of the
  // transition.
  EXPECT_EQ(std::count(e.begin(), e.end(), "a.cleanup"), 0);
  EXPECT_EQ(director().getSceneCount(), 2u);

  // The usual animated back: pop to a transition wrapping the scene below.
  director().popScene(transitionMoveInL(0.25f, director().previousScene()));
  step(20);
  EXPECT_EQ(director().getRunningScene(), a);
  e = take();
  // Coming back, the scene below enters as soon as the transition starts, before b has left.
  EXPECT_EQ(e.front(), "a.enter");
  EXPECT_NE(std::find(e.begin(), e.end(), "b.destroyed"), e.end());
  // The move shifts both scenes while it runs, and a leftover offset would show in every later
  // frame.
  EXPECT_EQ(a->getPosition(), Vec2()) << "transitions put scenes back in place";
}

TEST_F(DirectorTest, NotificationNodeIsDrawnAboveTheSceneAlsoDuringTransitions) {
  Scene* a = Scene::create();
  a->addChild(LayerColor::create(Color4B(1, 0, 0, 255)));
  director().runWithScene(a);
  // The red channel tells the draw calls apart: 1 for the first scene, 2 for the second, 9 for the
  // notification node.
  director().setNotificationNode(LayerColor::create(Color4B(9, 0, 0, 255), 10, 10));
  step();
  ASSERT_EQ(renderer.calls().size(), 2u);
  EXPECT_EQ(renderer.calls().back().vertices[0].color.r, 9);

  Scene* b = Scene::create();
  b->addChild(LayerColor::create(Color4B(2, 0, 0, 255)));
  director().replaceScene(TransitionCrossFade::create(1, b));
  // Ten frames into a fade of one second, both scenes are still drawn and the incoming one is far
  // from opaque.
  step(10);
  ASSERT_EQ(renderer.calls().size(), 3u);
  EXPECT_EQ(renderer.calls()[0].vertices[0].color.r, 1);
  EXPECT_EQ(renderer.calls()[1].vertices[0].color.r, 2);
  EXPECT_LT(renderer.calls()[1].vertices[0].color.a, 255) << "the incoming scene fades in";
  EXPECT_EQ(renderer.calls()[2].vertices[0].color.r, 9);
  // The notification node lies outside the transition, so the fade leaves its alpha alone.
  EXPECT_EQ(renderer.calls()[2].vertices[0].color.a, 255);
}

TEST_F(DirectorTest, StoppedAnimationRunsNothingUntilStarted) {
  Scene* s = runScene();
  Node* n = Node::create();
  s->addChild(n);
  int calls = 0;
  n->schedule([&](float) { ++calls; }, "tick");
  director().stopAnimation();
  step(5);
  EXPECT_EQ(calls, 0);
  director().startAnimation();
  step(5);
  // Exactly five: the frames stepped while stopped are not made up for later.
  EXPECT_EQ(calls, 5);
}

TEST_F(DirectorTest, QueuedTouchesAreDispatchedAtTheStartOfTheNextFrame) {
  struct Catcher : Layer {
    int began = 0, ended = 0;
    // Returning true claims the touch, so that its end is delivered to this layer too.
    bool ccTouchBegan(Touch*, Event*) override { ++began; return true; }
    void ccTouchEnded(Touch*, Event*) override { ++ended; }
  };
  Scene* s = runScene();
  auto* c = createAutoreleased<Catcher>();
  s->addChild(c);
  c->registerTouches();
  director().queueTouch(TouchPhase::Began, {5, 5});
  director().queueTouch(TouchPhase::Ended, {5, 5});
  EXPECT_EQ(c->began, 0);
  step();
  // Both phases were queued before the frame, and one step delivers them both, in order.
  EXPECT_EQ(c->began, 1);
  EXPECT_EQ(c->ended, 1);
  c->removeFromParent();  // exit unregisters
  EXPECT_EQ(director().touchDispatcher().delegateCount(), 0u);
}

}  // namespace
