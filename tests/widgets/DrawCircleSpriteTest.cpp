// The ring of slices: how many, at which angles and turns, and that the ring is drawn around
// the centre it is given.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "WidgetTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "source/widgets/DrawCircleSprite.h"

using namespace engine;

namespace {

// Builds rings of slice sprites and checks them in three ways: how many slices a step and an
// amount give, where each slice sits and how far it is turned, and which pixels the ring leaves in
// an off-screen picture. The fixture boots a tablet and writes the red 10 x 10 slice picture
// first, because each ring made later loads it. Expected positions come from the angle in plain
// trigonometry, so they do not lean on the ring's own placing code.
class DrawCircleSpriteTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    boot(1024, 768, 160, "");
    writePicture("circle_slice.png", 10, 10, Color4B(255, 0, 0, 255));
  }
};

// Angles run counter-clockwise from the positive x axis with y up: 45 degrees at radius 100 gives
// about (70.7, 70.7), the upper right.
Vec2 onCircle(float radius, float degrees) {
  const float r = degrees * std::numbers::pi_v<float> / 180;
  return {radius * std::cos(r), radius * std::sin(r)};
}

TEST_F(DrawCircleSpriteTest, EnoughSlicesToCoverTheAmount) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float step, amount;
    int count;
  };
  // A part slice counts as a whole one: 1.01 at a step of 0.25 needs a fifth slice for the last
  // 0.01. The 0.1 and 0.3 pair guards against rounding, since as floats their exact quotient is a
  // hair above 3 and must not become 4.
  const Case cases[] = {
      {0.25f, 1, 4},   {0.25f, 0.9f, 4}, {0.25f, 1.01f, 5}, {0.25f, 0.25f, 1}, {0.25f, 0.01f, 1},
      {0.1f, 0.3f, 3}, {0.3f, 1, 4},     {0.5f, 2, 4},      {2, 1, 1},
      // Nothing to cover, or no usable step.
      {0.25f, 0, 0},   {0.25f, -1, 0},   {0, 1, 0},         {-0.25f, 1, 0},    {nan, 1, 0},
      {0.25f, nan, 0}, {inf, 1, 0},      {0.25f, inf, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "step " << c.step << ", amount " << c.amount);
    EXPECT_EQ(DrawCircleSprite::sliceCount(c.step, c.amount), c.count);
    // Unusable values still have to give a ring, only one without children, so the pointer is
    // checked for every case.
    DrawCircleSprite* ring = DrawCircleSprite::create(Vec2(10, 10), "unused", c.step, 50, c.amount);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getChildrenCount(), std::size_t(c.count));
  }
}

TEST_F(DrawCircleSpriteTest, AStepTooSmallToAddUpEndsAtTheCap) {
  // Added up one by one in float, 1e-9 would never reach 1.
  EXPECT_EQ(DrawCircleSprite::sliceCount(1e-9f, 1), DrawCircleSprite::kMaxSlices);
  // The quotient would be 1e60, far beyond the float range, so the cap has to hold for an infinite
  // result as well.
  EXPECT_EQ(DrawCircleSprite::sliceCount(1e-30f, 1e30f), DrawCircleSprite::kMaxSlices);
}

TEST_F(DrawCircleSpriteTest, QuarterSlicesRunClockwiseFromTheTop) {
  DrawCircleSprite* ring = DrawCircleSprite::create(Vec2(300, 200), "unused", 0.25f, 100, 1);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->getPosition(), Vec2(300, 200));
  // The first slice's middle lies half a slice past the top, 90 - 45 = 45, and each further one
  // lies 90 degrees lower.
  const float angles[] = {45, -45, -135, -225};
  // The turns do not step evenly: the first slice has 0, the later ones 90 * (i + 1), so 180, 270
  // and 360.
  const float turns[] = {0, 180, 270, 360};
  ASSERT_EQ(ring->getChildrenCount(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Node* slice = ring->getChildren()[i];
    EXPECT_FLOAT_EQ(DrawCircleSprite::sliceAngle(0.25f, 90, int(i)), angles[i]);
    const Vec2 expected = onCircle(100, angles[i]);
    EXPECT_NEAR(slice->getPosition().x, expected.x, 1e-3);
    EXPECT_NEAR(slice->getPosition().y, expected.y, 1e-3);
    EXPECT_FLOAT_EQ(slice->getRotation(), turns[i]);
    EXPECT_EQ(slice->getZOrder(), DrawCircleSprite::kSliceZ);
    EXPECT_EQ(Sprite::textureFileName(static_cast<Sprite*>(slice)->getTexture()), "circle_slice.png");
  }
}

TEST_F(DrawCircleSpriteTest, TheSecondFormTurnsTheStartBackByItsAngle) {
  struct Case {
    float start;
    float first;
  };
  // 90 - start - half a slice (45).
  const Case cases[] = {{0, 45}, {30, 15}, {90, -45}, {-90, 135}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    DrawCircleSprite* ring = DrawCircleSprite::create(Vec2(0, 0), "unused", 0.25f, 10, 1, c.start);
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->getChildrenCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      // A start of 30 gives 90 - 30 - 45 = 15 for the first slice, then -75, -165 and -255.
      const Vec2 expected = onCircle(10, c.first - 90 * float(i));
      EXPECT_NEAR(ring->getChildren()[i]->getPosition().x, expected.x, 1e-3) << i;
      EXPECT_NEAR(ring->getChildren()[i]->getPosition().y, expected.y, 1e-3) << i;
    }
  }
}

TEST_F(DrawCircleSpriteTest, TheRingLandsAroundTheCentreOnScreen) {
  const Vec2 centre(128, 96);
  Node* root = Node::create();
  DrawCircleSprite* ring = DrawCircleSprite::create(centre, "unused", 0.125f, 60, 1);
  ASSERT_NE(ring, nullptr);
  root->addChild(ring);
  ASSERT_EQ(ring->getChildrenCount(), 8u);
  Vec2 sum;
  for (Node* slice : ring->getChildren()) {
    // The anchor point taken to world space is where the slice really lands, with the ring's own
    // position included.
    const Vec2 world = slice->convertToWorldSpace(slice->getAnchorPointInPoints());
    EXPECT_NEAR(world.distance(centre), 60, 1e-2);
    sum = sum + world;
  }
  // Eight evenly spaced slices cancel out in opposite pairs, so their mean is the centre.
  EXPECT_NEAR(sum.x / 8, centre.x, 1e-2);
  EXPECT_NEAR(sum.y / 8, centre.y, 1e-2);

  RefPtr<RenderTexture> target = RenderTexture::create(256, 192);
  ASSERT_TRUE(target);
  target->renderNode(root);
  const Texture& picture = *target->getTexture();
  int red = 0;
  Vec2 inked;
  for (int row = 0; row < picture.height(); ++row)
    for (int x = 0; x < picture.width(); ++x) {
      const Color4B c = picture.pixel(x, row);
      // Empty background and half-covered edge pixels are left out.
      if (c.a < 200 || c.r < 200) continue;
      // Picture rows count from the top while the scene's y points up, so row 0 of 192 becomes y =
      // 191.5; the halves give the pixel's middle.
      const Vec2 at(float(x) + 0.5f, float(picture.height() - 1 - row) + 0.5f);
      ++red;
      inked = inked + at;
      // A 10-point slice, turned, reaches at most about 7 points from its middle.
      EXPECT_NEAR(at.distance(centre), 60, 9) << x << "," << row;
    }
  // A whole slice inks about 100 pixels; asking for 60 leaves room for the edges dropped above.
  EXPECT_GE(red, 8 * 60) << "every slice is on the picture";
  // One missing slice would shift this mean by about 60 / 7, or 8.6 pixels, so a gap in the ring
  // fails here.
  EXPECT_NEAR(inked.x / float(red), centre.x, 1);
  EXPECT_NEAR(inked.y / float(red), centre.y, 1);
}

}  // namespace
