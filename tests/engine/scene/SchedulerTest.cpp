/*
 * Checks what the scheduler runs in a tick, in which order and how often. The fixture starts a
 * scene, the tests hang nodes with timers, updates or actions below it, and step() moves the clock
 * by a fixed time per frame. Counters and shared lists record what ran. Being in the running tree
 * matters, as timers of a detached node are paused.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class SchedulerTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scene = runScene();
  }
  Node* addNode() {
    Node* n = Node::create();
    scene->addChild(n);
    return n;
  }
  Scene* scene = nullptr;
};

// Records its updates in a shared list.
class Updater : public Node {
 public:
  // Both fields must be set before the first tick, since update() writes through the pointer
  // unchecked.
  std::vector<std::string>* log = nullptr;
  std::string name;
  void update(float) override { log->push_back(name); }
};

TEST_F(SchedulerTest, PerFrameUpdatesRunByPriorityThenByOrderOfScheduling) {
  std::vector<std::string> log;
  auto make = [&](const char* name, int priority) {
    auto* u = createAutoreleased<Updater>();
    u->log = &log;
    u->name = name;
    scene->addChild(u);
    // Lower numbers run first, and equal ones keep the order of these calls: -5, 0, then b before
    // c at 1.
    u->scheduleUpdate(priority);
  };
  make("b", 1);
  make("a", 0);
  make("c", 1);
  make("first", -5);
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "a", "b", "c"}));
}

struct TimerCase {
  const char* name;
  float interval;
  // Counts the calls after the first, so 2 means three calls in all.
  unsigned repeat;
  float delay;
  int framesOfTenth;
  int expectedCalls;
};

class TimerCount : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

// Without a delay the first call comes after one interval; with a delay it comes when the delay is
// over.
TEST_P(TimerCount, FiresAfterItsDelayThenEveryIntervalUpToItsRepeatCount) {
  const TimerCase& c = GetParam();
  int calls = 0;
  addNode()->schedule([&](float) { ++calls; }, "t", c.interval, c.repeat, c.delay);
  step(c.framesOfTenth, 0.1f);
  EXPECT_EQ(calls, c.expectedCalls);
}

// At a tenth of a second per frame, 20 frames are 2 s: an interval of 0.5 gives 4 calls, and with
// a delay of 1 the calls fall at 1, 1.5 and 2 s, so 3. The last case stops at 0.2 s, before its
// delay of 0.3 is over.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimerCount,
    ::testing::Values(TimerCase{"everyFrame", 0, Scheduler::kRepeatForever, 0, 7, 7},
                      TimerCase{"halfSecond", 0.5f, Scheduler::kRepeatForever, 0, 20, 4},
                      TimerCase{"repeatZeroFiresOnce", 0.2f, 0, 0, 20, 1},
                      TimerCase{"repeatTwoFiresThrice", 0.2f, 2, 0, 20, 3},
                      TimerCase{"delayThenInterval", 0.5f, Scheduler::kRepeatForever, 1, 20, 3},
                      TimerCase{"onceAfterDelay", 0, 0, 0.3f, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, UnschedulingAndSchedulingDuringATickIsSafe) {
  Node* n = addNode();
  int a = 0, b = 0, late = 0;
  n->schedule([&](float) {
    ++a;
    // The timer removes itself while its own callback runs, and the lines below still use the
    // lambda's captures, so the scheduler has to keep the callback until it returns.
    n->unschedule("a");
    n->unschedule("b");  // b is later in this tick and must not run
    n->schedule([&](float) { ++late; }, "late");
  }, "a");
  n->schedule([&](float) { ++b; }, "b");
  step();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(late, 0) << "new entries start with the next tick";
  step();
  EXPECT_EQ(late, 1);
  EXPECT_TRUE(n->isScheduled("late"));
  EXPECT_FALSE(n->isScheduled("a"));
}

TEST_F(SchedulerTest, TimersPauseWhileTheirNodeIsOutOfTheTreeAndStopOnCleanup) {
  RefPtr<Node> n = addNode();
  int calls = 0;
  n->schedule([&](float) { ++calls; }, "t");
  step(2);
  n->removeFromParent(false);
  step(3);
  // The three frames outside the tree add nothing, and the timer carries on once the node is back.
  EXPECT_EQ(calls, 2);
  scene->addChild(n.get());
  step(1);
  EXPECT_EQ(calls, 3);
  // With cleanup the timer is dropped for good, so adding the node again does not revive it.
  n->removeFromParent(true);
  scene->addChild(n.get());
  step(2);
  EXPECT_EQ(calls, 3);
}

TEST_F(SchedulerTest, TasksPostedFromOtherThreadsRunOnTheNextTickInOrder) {
  std::vector<int> seen;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i)
      director().scheduler().performInMainThread([&seen, i] { seen.push_back(i); });
  });
  // After the join all 100 tasks are queued and no other thread is left; an empty list then shows
  // that none of them ran on the worker.
  worker.join();
  EXPECT_TRUE(seen.empty());
  step();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[size_t(i)], i);
}

TEST_F(SchedulerTest, ActionsAdvanceBeforeUpdatesInOneTick) {
  std::vector<float> positions;
  struct Watcher : Node {
    std::vector<float>* out;
    Node* watched;
    void update(float) override { out->push_back(watched->getPosition().x); }
  };
  Node* moving = addNode();
  auto* w = createAutoreleased<Watcher>();
  w->out = &positions;
  w->watched = moving;
  scene->addChild(w);
  w->scheduleUpdate();
  moving->runAction(MoveBy::create(0.2f, {20, 0}));
  step(3, 0.1f);
  // The first action tick counts as zero, then 0.1 s moves half of 20. If updates ran before
  // actions, the watcher would lag one frame behind and see 0, 0, 10.
  EXPECT_EQ(positions, (std::vector<float>{0, 10, 20}));
}

}  // namespace
