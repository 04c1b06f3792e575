// The line primitive: a band of the given width along a segment, as two plain-colour triangles.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

constexpr Color4B kInk{64, 32, 32, 64};

// The corners of the one call, in drawing order, deduplicated (a quad shares two of its six).
std::vector<Vec2> corners(const RecordingRenderer::DrawCall& call) {
  std::vector<Vec2> out;
  for (const Vertex& v : call.vertices) {
    bool seen = false;
    for (const Vec2& p : out) seen = seen || p == v.position;
    if (!seen) out.push_back(v.position);
  }
  return out;
}

// Distance of `p` from the infinite line through a and b.
float offLine(Vec2 p, Vec2 a, Vec2 b) {
  // The cross product divided by the segment's length. For a line from (0, 0) to (10, 0) and the
  // point (3, 2) this is |10 * 2 - 0 * 3| / 10 = 2. The two points must differ, or the length is
  // zero.
  const Vec2 d = b - a;
  return std::fabs(d.x * (p.y - a.y) - d.y * (p.x - a.x)) / d.length();
}

TEST(RenderLineTest, AHorizontalLineIsABandHalfTheWidthAboveAndBelow) {
  RecordingRenderer r;
  r.drawLine(AffineTransform::identity(), {0, 0}, {10, 0}, 4, kInk, BlendMode::Additive);
  ASSERT_EQ(r.calls().size(), 1u);
  const auto& call = r.calls()[0];
  EXPECT_EQ(call.texture, nullptr);
  EXPECT_EQ(call.blend, BlendMode::Additive);
  ASSERT_EQ(call.vertices.size(), 6u);
  for (const Vertex& v : call.vertices) EXPECT_EQ(v.color, kInk);
  // Width 4 reaches from y -2 to 2, and x stays within 0 to 10, so the ends are cut flat and not
  // extended.
  EXPECT_EQ(call.bounds(), Rect(0, -2, 10, 4));
  EXPECT_EQ(corners(call).size(), 4u);
}

TEST(RenderLineTest, CornersLieHalfTheWidthEitherSideOfTheEndsWhateverTheDirection) {
  struct Case {
    Vec2 from, to;
    float width;
  };
  // Vertical, backwards, length 5 with whole-number sides, falling, and a segment shorter than its
  // own width.
  const Case cases[] = {
      {{0, 0}, {0, 10}, 2},     {{5, 5}, {-5, -5}, 3},  {{1, 2}, {4, 6}, 1},
      {{-20, 7}, {30, -8}, 9}, {{0, 0}, {0.5f, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
    RecordingRenderer r;
    r.drawLine(AffineTransform::identity(), c.from, c.to, c.width, kInk);
    ASSERT_EQ(r.calls().size(), 1u);
    const std::vector<Vec2> pts = corners(r.calls()[0]);
    ASSERT_EQ(pts.size(), 4u);
    // Distance from the line alone would accept corners anywhere along it, so these counts also
    // tie two corners to each end. For (0, 0) to (0, 10) with width 2 the corners are (-1, 0), (1,
    // 0), (-1, 10) and (1, 10).
    int nearFrom = 0, nearTo = 0;
    for (const Vec2& p : pts) {
      EXPECT_NEAR(offLine(p, c.from, c.to), c.width / 2, 1e-3f);
      // Perpendicular: each corner is exactly half the width from one of the ends.
      if (std::fabs(p.distance(c.from) - c.width / 2) < 1e-3f) ++nearFrom;
      if (std::fabs(p.distance(c.to) - c.width / 2) < 1e-3f) ++nearTo;
    }
    EXPECT_EQ(nearFrom, 2);
    EXPECT_EQ(nearTo, 2);
  }
}

TEST(RenderLineTest, TheTransformAndTheGroupOpacityApplyAsToQuads) {
  RecordingRenderer r;
  // The group's 0.5 multiplies the line's own alpha: 200 becomes 100. It is applied when the line
  // is drawn, so the recorded vertices keep it after popOpacity.
  r.pushOpacity(0.5f);
  // Scaled by 2 and moved: the local band (0,-1)..(5,1) lands at (100,48)..(110,52).
  const AffineTransform m = AffineTransform::scaling(2, 2).then(AffineTransform::translation(100, 50));
  r.drawLine(m, {0, 0}, {5, 0}, 2, Color4B(255, 255, 255, 200));
  r.popOpacity();
  ASSERT_EQ(r.calls().size(), 1u);
  EXPECT_EQ(r.calls()[0].bounds(), Rect(100, 48, 10, 4));
  EXPECT_EQ(r.calls()[0].vertices[0].color.a, 100);
}

TEST(RenderLineTest, SegmentsWithoutALengthOrAWidthDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Vec2 from, to;
    float width;
  };
  // NaN needs its own rows because every ordered comparison with it is false, so a plain "width <=
  // 0" test would let it through. Infinity passes such a test as well.
  const Case cases[] = {
      {"zero length", {3, 3}, {3, 3}, 4},      {"zero width", {0, 0}, {10, 0}, 0},
      {"negative width", {0, 0}, {10, 0}, -2}, {"width not a number", {0, 0}, {10, 0}, nan},
      {"infinite width", {0, 0}, {10, 0}, inf}, {"end not a number", {0, 0}, {nan, 0}, 1},
      {"end at infinity", {0, 0}, {inf, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingRenderer r;
    r.drawLine(AffineTransform::identity(), c.from, c.to, c.width, kInk);
    // Nothing may be recorded at all; a call with no vertices would fail too.
    EXPECT_TRUE(r.calls().empty());
  }
}

// A separate suite name is needed because GoogleTest does not allow TEST and TEST_F to share one,
// and RenderLineTest already uses TEST.
class RenderLinePixelsTest : public rtest::RenderTest {};

TEST_F(RenderLinePixelsTest, ADiagonalLinePaintsAlongItsSegmentOnly) {
  constexpr int kSide = 32;
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(kSide, kSide);
  ASSERT_TRUE(renderer);
  // A fully transparent background lets alpha alone tell painted pixels from untouched ones.
  renderer->setClearColor(Color4B(0, 0, 0, 0));
  renderer->beginFrame(Size(kSide, kSide));
  renderer->drawLine(AffineTransform::identity(), {4, 4}, {28, 28}, 4, Color4B(255, 0, 0, 255));
  renderer->endFrame();
  // Wrapping the output in a texture gives access by column and row, with row 0 at the top.
  RefPtr<Texture> picture = Texture::createWithPixels(kSide, kSide, renderer->readPixels(), "line");
  ASSERT_TRUE(picture);
  for (int row = 0; row < kSide; ++row)
    for (int x = 0; x < kSide; ++x) {
      // Samples the middle of the pixel and turns the row y-up: row 0 becomes y 31.5, row 31
      // becomes y 0.5.
      const Vec2 centre(float(x) + 0.5f, float(kSide - 1 - row) + 0.5f);
      const float off = offLine(centre, {4, 4}, {28, 28});
      // Projects the point on the direction (1, 1) / √2. This equals the distance along the line
      // because the line, extended, passes through the origin: the end (4, 4) gives 8 / √2 = 4√2.
      const float along = (centre.x + centre.y) / std::sqrt(2.0f);  // 4√2 .. 28√2 on the segment
      // Half of full alpha counts as painted, so faint edge pixels do not.
      const bool inked = picture->pixel(x, row).a >= 128;
      // The rasteriser snaps corners to whole pixels, so allow a pixel either way at the edges.
      if (off > 2 + 1.5f || along < 4 * std::sqrt(2.0f) - 1.5f || along > 28 * std::sqrt(2.0f) + 1.5f) {
        EXPECT_FALSE(inked) << "outside the band: " << x << "," << row;
      }
      // Only the core of the band must be painted, kept √2 away from both ends. Pixels between
      // this core and the outer limit above are left unchecked, since rounding may go either way
      // there.
      if (off < 0.75f && along > 5 * std::sqrt(2.0f) && along < 27 * std::sqrt(2.0f)) {
        EXPECT_TRUE(inked) << "on the centre line: " << x << "," << row;
      }
    }
}

}  // namespace
}  // namespace engine
