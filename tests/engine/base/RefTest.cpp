/*
 * Checks the base layer: reference counting with the autorelease pool, rectangles and affine
 * transforms, JSON output, the replaceable clock and the seeded random source. The Ref tests share
 * one live-object counter, raised in init() and lowered in destructors, and the fixture drains the
 * pool around each test so that the counter can prove nothing leaked. The remaining tests stand
 * alone and compare results with values worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "engine/base/Geometry.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"

using namespace engine;

namespace {

int liveObjects = 0;

class Counted : public Ref {
 public:
  static Counted* create() { return createAutoreleased<Counted>(); }
  // Counting here and not in a constructor also proves that createAutoreleased ran init(): if it
  // did not, the destructor would take the counter below zero.
  bool init() { ++liveObjects; return true; }
  ~Counted() override { --liveObjects; }
  RefPtr<Counted> child;
};

class RefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The drain comes before the reset. An object left in the pool by earlier code would otherwise
    // die later and lower a counter that no longer includes it.
    AutoreleasePool::current().drain();
    liveObjects = 0;
  }
  void TearDown() override {
    AutoreleasePool::current().drain();
    EXPECT_EQ(liveObjects, 0) << "leaked objects";
  }
};

TEST_F(RefTest, AutoreleasedObjectLivesUntilTheDrain) {
  Counted* c = Counted::create();
  // The single reference belongs to the pool, which is why the drain below destroys the object.
  EXPECT_EQ(c->referenceCount(), 1u);
  EXPECT_TRUE(AutoreleasePool::current().contains(c));
  EXPECT_EQ(liveObjects, 1);
  AutoreleasePool::current().drain();
  EXPECT_EQ(liveObjects, 0);
}

TEST_F(RefTest, RefPtrKeepsAnObjectPastTheDrainAndReleasesOnDrop) {
  RefPtr<Counted> kept = Counted::create();
  AutoreleasePool::current().drain();
  EXPECT_EQ(liveObjects, 1);
  EXPECT_EQ(kept->referenceCount(), 1u);
  RefPtr<Counted> copy = kept;
  EXPECT_EQ(kept->referenceCount(), 2u);
  kept = kept;  // self-assignment keeps the object
  copy.reset();
  EXPECT_EQ(liveObjects, 1);
  RefPtr<Counted> moved = std::move(kept);
  EXPECT_FALSE(kept);
  moved = nullptr;
  EXPECT_EQ(liveObjects, 0);
}

TEST_F(RefTest, ReassigningToTheOnlyOwnerOfTheCurrentObjectIsSafe) {
  RefPtr<Counted> outer = Counted::create();
  outer->child = Counted::create();
  AutoreleasePool::current().drain();
  // The new value is owned by the old one: retain-before-release keeps it alive.
  outer = outer->child;
  EXPECT_EQ(liveObjects, 1);
  // Traced: after the drain both objects have count 1. The assignment raises the child to 2, then
  // releases the old parent, whose destructor drops its own reference and leaves 1.
  EXPECT_EQ(outer->referenceCount(), 1u);
}

TEST_F(RefTest, ObjectsAutoreleasedDuringADrainAreDrainedToo) {
  struct Chain : Ref {
    bool init() { ++liveObjects; return true; }
    ~Chain() override {
      --liveObjects;
      // This object joins the pool while the pool is being drained, so the drain has to go on
      // until nothing is left. TearDown's check for zero confirms that it died too.
      createAutoreleased<Counted>();  // a destructor that makes temporaries
    }
  };
  createAutoreleased<Chain>();
  AutoreleasePool::current().drain();
  EXPECT_EQ(AutoreleasePool::current().size(), 0u);
}

TEST(Geometry, RectTests) {
  Rect r(10, 20, 30, 40);
  EXPECT_TRUE(r.containsPoint({10, 20}));
  // The far corner, 10+30 and 20+40, still counts as inside, whereas intersectsRect below does not
  // count a shared edge.
  EXPECT_TRUE(r.containsPoint({40, 60}));
  EXPECT_FALSE(r.containsPoint({40.5f, 30}));
  // The overlap is one unit each way: 39 to 40 and 59 to 60.
  EXPECT_TRUE(r.intersectsRect(Rect(39, 59, 5, 5)));
  EXPECT_FALSE(r.intersectsRect(Rect(40, 20, 5, 5))) << "touching edges do not intersect";
  EXPECT_EQ(r.unionWithRect(Rect(0, 0, 5, 5)), Rect(0, 0, 40, 60));
  EXPECT_EQ(r.intersection(Rect(30, 50, 100, 100)), Rect(30, 50, 10, 10));
  // Rectangles that do not meet give the empty default Rect, not one with negative sizes.
  EXPECT_EQ(r.intersection(Rect(100, 100, 1, 1)), Rect());
}

TEST(Geometry, PositiveRotationTurnsClockwiseAndInverseUndoes) {
  AffineTransform rot = AffineTransform::rotationDegrees(90);
  Vec2 p = rot.apply({0, 1});  // up turns to the right
  EXPECT_NEAR(p.x, 1, 1e-6);
  EXPECT_NEAR(p.y, 0, 1e-6);
  // Steps apply in reading order: (3, 4) is scaled to (6, 12), then rotated, then moved. The
  // inverse has to undo them from the last to the first.
  AffineTransform m = AffineTransform::scaling(2, 3)
                          .then(AffineTransform::rotationDegrees(30))
                          .then(AffineTransform::translation(5, -7));
  Vec2 q = m.inverse().apply(m.apply({3, 4}));
  EXPECT_NEAR(q.x, 3, 1e-4);
  EXPECT_NEAR(q.y, 4, 1e-4);
  EXPECT_EQ(AffineTransform::scaling(0, 0).inverse(), AffineTransform::identity())
      << "a singular transform must not produce infinities";
}

TEST(JsonWriter, EscapesTextsAndWritesNonFiniteAsNull) {
  JsonWriter w;
  w.beginObject().key("t").value("a\"b\\c\n\x01ż").key("n").value(1.0 / 0.0)
      .key("a").beginArray().value(1).value(true).endArray().endObject();
  EXPECT_EQ(w.str(), "{\"t\":\"a\\\"b\\\\c\\n\\u0001ż\",\"n\":null,\"a\":[1,true]}");
}

TEST(Clock, ManualClockGivesWholeSecondsAndIsInstalledAndRemoved) {
  // Fractions are kept but cut off when read: 1000.75 reads as 1000, and another 0.25 makes it
  // exactly 1001.
  ManualClock clock(1000.75);
  EXPECT_EQ(clock.now(), 1000);
  clock.advance(0.25);
  EXPECT_EQ(clock.now(), 1001);
  Clock::setCurrent(&clock);
  EXPECT_EQ(Clock::current().now(), 1001);
  Clock::setCurrent(nullptr);
  // With no clock installed the real time is back; the bound is a Unix time in 2023.
  EXPECT_GT(Clock::current().now(), 1700000000);
}

TEST(Random, SeededSourceRepeatsAndStaysInRange) {
  Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    float x = a.uniformFloat(-2, 3);
    EXPECT_EQ(x, b.uniformFloat(-2, 3));
    EXPECT_GE(x, -2);
    EXPECT_LT(x, 3);
  }
  // An empty range gives its bound, and a reversed integer range gives the first argument.
  EXPECT_EQ(a.uniformFloat(5, 5), 5);
  EXPECT_EQ(a.uniformInt(7, 3), 7);
}

}  // namespace
