// The wind effect: its fast sine, the strands' settings and steps, the restart past the right
// edge and the drawing of the lines.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "WidgetTestSupport.h"
#include "engine/base/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/widgets/WindEffect.h"

using namespace engine;

namespace {

constexpr float kWidth = 1024;

class WindEffectTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    boot(kWidth, 768, 160, "");
    // A fixed seed makes the random settings repeat from run to run, so the comparison of old and
    // new settings cannot fail by chance now and then.
    Random::shared().seed(20240611);
  }
  // A strand's settings all in their ranges, whole numbers where they come from a remainder.
  static void expectFreshSetting(const WindEffect::Setting& s) {
    auto whole = [](float v) { return v == std::floor(v); };
    EXPECT_TRUE(s.phase >= 0 && s.phase < 15 && whole(s.phase)) << s.phase;
    EXPECT_TRUE(s.base >= 10 && s.base < 40 && whole(s.base)) << s.base;
    EXPECT_TRUE(s.amplitude >= 30 && s.amplitude < 80 && whole(s.amplitude)) << s.amplitude;
    EXPECT_FLOAT_EQ(s.frequency, 0.01f);
    EXPECT_TRUE(s.maxLength >= 30 && s.maxLength < 90 && whole(s.maxLength)) << s.maxLength;
  }
  // Strands start 50 to 149 beyond one window width to the left: from -1173 to -1074 for a width
  // of 1024.
  static void expectStartX(float x) {
    EXPECT_LE(x, -kWidth - 50);
    EXPECT_GE(x, -kWidth - 149);
  }
  static std::vector<RecordingRenderer::DrawCall> drawOf(Node* node) {
    RecordingRenderer r;
    r.beginFrame(Director::instance().getWinSize());
    node->visit(r, AffineTransform::identity());
    return r.calls();
  }
  // The width of a line quad: twice the distance of a corner from the segment's line.
  static float lineWidth(const RecordingRenderer::DrawCall& call, Vec2 a, Vec2 b) {
    // The cross product over the segment's length is the corner's distance from the line, and a
    // corner lies half the width away. With a at (0, 0), b at (5, 0) and the corner at (0, 2.5)
    // this gives 2 x 12.5 / 5 = 5.
    const Vec2 p = call.vertices[0].position, d = b - a;
    return 2 * std::fabs(d.x * (p.y - a.y) - d.y * (p.x - a.x)) / d.length();
  }
};

TEST(WindFastSinTest, FollowsTheSineClosely) {
  float worst = 0;
  // The range spans more than twelve half-turns on each side of zero, so negative angles and
  // angles far from zero are covered too.
  for (float v = -40; v <= 40; v += 0.001f) worst = std::max(worst, std::fabs(windFastSin(v) - std::sin(v)));
  EXPECT_LT(worst, 0.002f);
  const float pi = std::numbers::pi_v<float>;
  EXPECT_FLOAT_EQ(WindEffect::fastSin(0), 0);
  EXPECT_NEAR(WindEffect::fastSin(pi / 2), 1, 1e-6);
  EXPECT_NEAR(WindEffect::fastSin(-pi / 2), -1, 1e-6);
  EXPECT_NEAR(WindEffect::fastSin(3 * pi / 2), -1, 1e-5) << "the odd half-turns are negated";
  EXPECT_NEAR(WindEffect::fastSin(5 * pi / 2), 1, 1e-5);
}

TEST_F(WindEffectTest, StrandsStartEmptyLeftOfTheScreenWithFreshSettings) {
  WindEffect* wind = WindEffect::create(6);
  ASSERT_NE(wind, nullptr);
  ASSERT_EQ(wind->strandCount(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(wind->points(i).empty());
    EXPECT_GE(wind->points(i).capacity(), WindEffect::kPointCapacity);
    expectStartX(wind->strandX(i));
    expectFreshSetting(wind->setting(i));
  }
  EXPECT_EQ(WindEffect::create(0)->strandCount(), 0);
  // A negative count gives an effect with no strands, not a failed creation.
  EXPECT_EQ(WindEffect::create(-2)->strandCount(), 0);
}

TEST_F(WindEffectTest, SettingsStayInTheirRangesOverManyDraws) {
  // Signed random numbers would give negative remainders.
  WindEffect* wind = WindEffect::create(1);
  ASSERT_NE(wind, nullptr);
  for (int i = 0; i < 2000; ++i) {
    wind->instanceWindSetting(0);
    expectFreshSetting(wind->setting(0));
    // One failure is enough; the rest of the 2000 draws could only repeat it.
    if (HasFailure()) break;
  }
}

TEST_F(WindEffectTest, EachStepMovesOnFivePointsAlongTheWave) {
  WindEffect* wind = WindEffect::create(2);
  ASSERT_NE(wind, nullptr);
  const float x0 = wind->strandX(1);
  const WindEffect::Setting s = wind->setting(1);
  wind->tick(1.0f / 60);
  wind->tick(1.0f / 60);
  ASSERT_EQ(wind->points(1).size(), 2u);
  for (int k = 0; k < 2; ++k) {
    // A step moves x first and then takes the point, so the first point is at x0 + 5, not at x0.
    const float x = x0 + 5 * float(k + 1);
    const float y = s.amplitude * windFastSin(x * s.frequency + s.phase) + s.base;
    char text[96];
    // Points are kept both as text and as values, and the text has to agree to the six decimals
    // that %f prints.
    std::snprintf(text, sizeof text, "{%f, %f}", double(x), double(y));
    EXPECT_EQ(wind->points(1)[std::size_t(k)], text);
    EXPECT_EQ(wind->pointValues(1)[std::size_t(k)], Vec2(x, y));
  }
  EXPECT_EQ(wind->strandX(1), x0 + 10);
}

TEST_F(WindEffectTest, AStrandKeepsOnlyItsNewestPoints) {
  WindEffect* wind = WindEffect::create(1);
  ASSERT_NE(wind, nullptr);
  // maxLength is under 90, so 150 steps are sure to drop points. They cover 750 units, too few to
  // reach the right edge, where a restart would empty the list.
  const std::size_t keep = std::size_t(wind->setting(0).maxLength);
  std::vector<std::string> all;
  for (int i = 0; i < 150; ++i) {
    wind->constructWind(0);
    all.push_back(wind->points(0).back());
    ASSERT_EQ(wind->points(0).size(), std::min(all.size(), keep));
    ASSERT_EQ(wind->pointValues(0).size(), wind->points(0).size());
  }
  // With a length of 40, for example, the front is all[150 - 40], the 111th point made.
  EXPECT_EQ(wind->points(0).front(), all[all.size() - keep]) << "the oldest go first";
}

TEST_F(WindEffectTest, AStrandPastTheRightEdgeStartsAgainLeftWithANewShape) {
  WindEffect* wind = WindEffect::create(1);
  ASSERT_NE(wind, nullptr);
  // Twenty points are fewer than the smallest length of 30, so nothing is trimmed and the counts
  // below show the restart alone.
  for (int i = 0; i < 20; ++i) wind->constructWind(0);
  // Exactly at the edge it carries on.
  wind->setStrandX(0, kWidth + 100);
  wind->constructWind(0);
  EXPECT_EQ(wind->strandX(0), kWidth + 105);
  EXPECT_EQ(wind->points(0).size(), 21u);

  // A copy, because the next call overwrites the strand's settings: it finds x at 1129, past the
  // limit of 1124, and restarts.
  const WindEffect::Setting before = wind->setting(0);
  wind->constructWind(0);
  ASSERT_EQ(wind->points(0).size(), 1u) << "the old points are gone";
  // The restart and the first step happen in one call, so the new start lies 5 before the strand's
  // x.
  expectStartX(wind->strandX(0) - 5);
  expectFreshSetting(wind->setting(0));
  const WindEffect::Setting& after = wind->setting(0);
  // frequency is left out because it is the same in each setting. One difference among the other
  // values is enough.
  EXPECT_FALSE(after.phase == before.phase && after.base == before.base && after.amplitude == before.amplitude &&
               after.maxLength == before.maxLength)
      << "new settings";
}

TEST_F(WindEffectTest, TicksEveryFrameWhileRunning) {
  Scene* scene = running();
  WindEffect* wind = WindEffect::create(3);
  ASSERT_NE(wind, nullptr);
  scene->addChild(wind);
  // No tick is called by hand: as a child of the running scene the effect is stepped once a frame.
  for (int i = 0; i < 4; ++i) Director::instance().mainLoop(1.0f / 60);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(wind->points(i).size(), 4u) << i;
  // Indices out of range are ignored.
  wind->constructWind(3);
  wind->constructWind(-1);
  wind->instanceWindSetting(7);
}

TEST_F(WindEffectTest, StrandsOfUnderTwoPointsDrawNothing) {
  WindEffect* wind = WindEffect::create(3);
  ASSERT_NE(wind, nullptr);
  EXPECT_TRUE(drawOf(wind).empty());
  // The step does not depend on the time given: a tick of zero still adds a point.
  wind->tick(0);
  ASSERT_EQ(wind->points(0).size(), 1u);
  EXPECT_TRUE(drawOf(wind).empty());
}

TEST_F(WindEffectTest, LinesThickenTowardsTheHeadAndTheWidthCarriesOn) {
  WindEffect* wind = WindEffect::create(2);
  ASSERT_NE(wind, nullptr);
  // Ten points stay below the smallest length of 30, so none is dropped; index 9 is the newest and
  // 0 the oldest.
  for (int i = 0; i < 10; ++i) wind->tick(0);
  const auto calls = drawOf(wind);
  // Ten points each: lines from the second newest back to the second oldest.
  ASSERT_EQ(calls.size(), 16u);
  // Width 1, step 2: +2 over the newest three points, -2 over the oldest three; the newest
  // point only sets the width.
  const float first[] = {5, 7, 7, 7, 7, 7, 5, 3};
  // Starting from 3, step 6: 15, 21, ..., 15, 9, each drawn at most 10 wide while the width
  // itself carries on.
  const float second[] = {10, 10, 10, 10, 10, 10, 10, 9};
  for (int strand = 0; strand < 2; ++strand)
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(::testing::Message() << "strand " << strand << ", line " << k);
      // The first strand's eight lines come before the second's.
      const auto& call = calls[std::size_t(strand * 8 + k)];
      const std::vector<Vec2>& p = wind->pointValues(strand);
      EXPECT_EQ(call.texture, nullptr);
      EXPECT_EQ(call.blend, BlendMode::Normal);
      EXPECT_EQ(call.vertices[0].color, Color4B(64, 32, 32, 64));
      // Line k joins points 9 - k and 8 - k and has the width reached at the older one. In the
      // first strand point 9 raises 1 to 3, point 8 to 5 and point 7 to 7; points 2 and 1 lower it
      // to 5 and 3, and the second strand starts from that 3.
      EXPECT_NEAR(lineWidth(call, p[std::size_t(9 - k)], p[std::size_t(8 - k)]), (strand ? second : first)[k], 1e-2);
    }
}

}  // namespace
