/*
 * Checks how touches travel from the director through the dispatcher to registered delegates: the
 * order, who claims a touch, and what happens when the list changes in the middle of a dispatch.
 * Every Delegate writes its name and the phase to one shared log, so a test states the whole
 * expected order as a list of strings. Hooks on the began and ended callbacks let a test add,
 * remove or destroy delegates from inside a dispatch. Ownership matters throughout, since
 * registration alone does not keep a delegate alive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Global because the delegates outlive no test but all write to it in turn; the fixture empties it
// before each test.
std::vector<std::string> calls;

class Delegate : public Layer {
 public:
  static Delegate* create(std::string name, bool claims) {
    auto* d = createAutoreleased<Delegate>();
    d->name = std::move(name);
    d->claims = claims;
    return d;
  }
  bool ccTouchBegan(Touch*, Event*) override {
    calls.push_back(name + ".began");
    // The hook runs after the call is logged and before the claim is returned, so changes it makes
    // happen while the dispatcher is still busy with this touch.
    if (onBegan) onBegan();
    return claims;
  }
  void ccTouchMoved(Touch*, Event*) override { calls.push_back(name + ".moved"); }
  void ccTouchEnded(Touch*, Event*) override {
    calls.push_back(name + ".ended");
    if (onEnded) onEnded();
  }
  void ccTouchCancelled(Touch*, Event*) override { calls.push_back(name + ".cancelled"); }

  std::string name;
  bool claims = false;
  std::function<void()> onBegan, onEnded;
};

class TouchTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    calls.clear();
  }
  TouchDispatcher& dispatcher() { return director().touchDispatcher(); }
  void tap() {
    director().dispatchTouch(TouchPhase::Began, {1, 1});
    director().dispatchTouch(TouchPhase::Moved, {2, 2});
    director().dispatchTouch(TouchPhase::Ended, {2, 2});
  }
  using Calls = std::vector<std::string>;
};

TEST_F(TouchTest, LowerPriorityFirstTiesInRegistrationOrderAndASwallowingClaimEndsTheDispatch) {
  RefPtr<Delegate> late = Delegate::create("late", false);
  RefPtr<Delegate> early = Delegate::create("early", false);
  RefPtr<Delegate> claimer = Delegate::create("claimer", true);
  RefPtr<Delegate> never = Delegate::create("never", false);
  dispatcher().addTargetedDelegate(late.get(), 5, true);
  dispatcher().addTargetedDelegate(early.get(), -1, true);
  dispatcher().addTargetedDelegate(claimer.get(), 5, true);
  dispatcher().addTargetedDelegate(never.get(), 9, true);
  tap();
  // Sorted by priority the list is early (-1), late and claimer (both 5), never (9). The claimer
  // swallows the touch, so the last one is not asked, and moved and ended go only to the delegate
  // that claimed it.
  EXPECT_EQ(calls, (Calls{"early.began", "late.began", "claimer.began", "claimer.moved",
                          "claimer.ended"}));
}

TEST_F(TouchTest, AClaimWithoutSwallowingLetsLaterDelegatesSeeTheTouch) {
  RefPtr<Delegate> a = Delegate::create("a", true);
  RefPtr<Delegate> b = Delegate::create("b", true);
  dispatcher().addTargetedDelegate(a.get(), 0, false);
  dispatcher().addTargetedDelegate(b.get(), 0, true);
  tap();
  // Both claimed the touch, so each later phase goes to both, in the same order as began.
  EXPECT_EQ(calls, (Calls{"a.began", "b.began", "a.moved", "b.moved", "a.ended", "b.ended"}));
}

TEST_F(TouchTest, RegisteringTwiceDoesNotDuplicate) {
  RefPtr<Delegate> a = Delegate::create("a", false);
  dispatcher().addTargetedDelegate(a.get(), 0, true);
  dispatcher().addTargetedDelegate(a.get(), 3, false);
  // The second call uses another priority and swallow flag, yet there must still be one entry, or
  // one touch would reach the delegate twice.
  EXPECT_EQ(dispatcher().delegateCount(), 1u);
  director().dispatchTouch(TouchPhase::Began, {0, 0});
  EXPECT_EQ(calls, (Calls{"a.began"}));
}

TEST_F(TouchTest, ChangesDuringADispatchTakeEffectWhenItReturns) {
  RefPtr<Delegate> a = Delegate::create("a", false);
  RefPtr<Delegate> b = Delegate::create("b", false);
  RefPtr<Delegate> added = Delegate::create("added", false);
  a->onBegan = [&] {
    dispatcher().removeDelegate(b.get());  // b sees nothing more of this touch
    dispatcher().addTargetedDelegate(added.get(), -10, true);
    dispatcher().removeDelegate(a.get());
    dispatcher().addTargetedDelegate(a.get(), 0, true);  // re-added: goes last among equals
  };
  dispatcher().addTargetedDelegate(a.get(), 0, true);
  dispatcher().addTargetedDelegate(b.get(), 0, true);
  director().dispatchTouch(TouchPhase::Began, {0, 0});
  // The added delegate has priority -10 and would come first, but it was registered during this
  // dispatch and must wait for the next. The removal of b, by contrast, already keeps it from
  // being called.
  EXPECT_EQ(calls, (Calls{"a.began"}));
  EXPECT_TRUE(dispatcher().isRegistered(a.get()));
  EXPECT_FALSE(dispatcher().isRegistered(b.get()));
  calls.clear();
  a->onBegan = nullptr;
  director().dispatchTouch(TouchPhase::Began, {0, 0});
  // On the next touch the list is sorted with the changes in it: added at -10, then the
  // re-registered a at 0.
  EXPECT_EQ(calls, (Calls{"added.began", "a.began"}));
}

TEST_F(TouchTest, ADelegateThatDropsItsLastOwnerDuringItsCallbackStaysAliveUntilTheDispatchEnds) {
  Scene* scene = runScene();
  Delegate* d = Delegate::create("d", true);
  scene->addChild(d);
  d->registerTouches(0, true);
  bool afterCallback = false;
  // This function object is a member of d, so if d were destroyed by the removal, the rest of its
  // body would run on freed memory.
  d->onEnded = [&] {
    d->removeFromParent();  // exit unregisters; the scene held the last reference
    afterCallback = d->name == "d";  // still alive: the dispatcher holds it
  };
  step();  // drain the pool so the scene owns it alone
  director().dispatchTouch(TouchPhase::Began, {0, 0});
  director().dispatchTouch(TouchPhase::Ended, {0, 0});
  EXPECT_TRUE(afterCallback);
  // Leaving the scene unregistered the delegate even though this happened inside a dispatch.
  EXPECT_EQ(dispatcher().delegateCount(), 0u);
}

TEST_F(TouchTest, ADestroyedDelegateRemovesItself) {
  {
    RefPtr<Delegate> d = Delegate::create("d", true);
    dispatcher().addTargetedDelegate(d.get(), 0, true);
    // Drops the pool's reference so that the local pointer is the only owner and the closing brace
    // destroys the delegate.
    engine::AutoreleasePool::current().drain();
  }
  EXPECT_EQ(dispatcher().delegateCount(), 0u);
  // A full touch after the destruction shows that no stale pointer is left to be called.
  tap();
  EXPECT_TRUE(calls.empty());
}

TEST_F(TouchTest, TouchesAreDroppedWhileDispatchIsOff) {
  RefPtr<Delegate> a = Delegate::create("a", true);
  dispatcher().addTargetedDelegate(a.get(), 0, true);
  dispatcher().setDispatchEvents(false);
  tap();
  EXPECT_TRUE(calls.empty());
}

}  // namespace
