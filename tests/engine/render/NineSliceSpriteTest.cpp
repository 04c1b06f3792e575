// Nine-slice geometry and drawing.

#include "engine/base/JsonWriter.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/NineSliceSprite.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

using rtest::pixelAtUp;
using rtest::RenderTest;
using Slice = NineSliceSprite::Slice;

// One row of the geometry table. The centre is measured in picture pixels from the top left, while
// the expected local rectangles are y-up from the node's bottom left.
struct GeometryCase {
  const char* name;
  Size picture;
  Rect centre;
  Size preferred;
  std::vector<Slice> slices;  // bottom row first, left to right
};

class NineSliceGeometry : public RenderTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(NineSliceGeometry, PartsCoverThePreferredSize) {
  const GeometryCase& c = GetParam();
  // The colour plays no part here; only the picture's size matters to the slices.
  Texture* t = solidTexture(int(c.picture.width), int(c.picture.height), Color4B(1, 2, 3, 255));
  NineSliceSprite* nine = NineSliceSprite::createWithTexture(t, c.centre);
  ASSERT_TRUE(nine);
  nine->setPreferredSize(c.preferred);
  EXPECT_EQ(nine->getContentSize(), c.preferred);
  std::vector<Slice> got = nine->slices();
  // Stops on a different count, because the loop below indexes both lists together.
  ASSERT_EQ(got.size(), c.slices.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].local, c.slices[i].local) << "part " << i;
    EXPECT_EQ(got[i].picture, c.slices[i].picture) << "part " << i;
  }
  // Whatever the case, the parts tile the content exactly and stay inside the picture.
  float area = 0;
  // The sum catches gaps or overlaps that change the total area. In nineParts the columns 10 + 85
  // + 5 and the rows 6 + 40 + 4 give 100 x 50 = 5000.
  for (const Slice& s : got) {
    area += s.local.size.width * s.local.size.height;
    EXPECT_GE(s.picture.size.width, 0);
    EXPECT_GE(s.picture.size.height, 0);
    EXPECT_GE(s.picture.minX(), 0);
    EXPECT_LE(s.picture.maxX(), c.picture.width);
    EXPECT_LE(s.picture.maxY(), c.picture.height);
  }
  EXPECT_FLOAT_EQ(area, c.preferred.width * c.preferred.height);
}

// In nineParts the right inset is 30 - 10 - 15 = 5 and the bottom one 20 - 4 - 10 = 6. The bottom
// row therefore sits at local y 0 but takes its pixels from picture y 14, and the middle stretches
// to 100 - 10 - 5 = 85 by 50 - 6 - 4 = 40. Parts without an area are left out of the list: zero
// insets leave one part, two insets leave four, and an empty preferred size leaves none.
INSTANTIATE_TEST_SUITE_P(
    Cases, NineSliceGeometry,
    ::testing::Values(
        // 30 x 20 picture; insets left 10, right 5, top 4, bottom 6.
        GeometryCase{"nineParts", Size(30, 20), Rect(10, 4, 15, 10), Size(100, 50),
                     {{Rect(0, 0, 10, 6), Rect(0, 14, 10, 6)},
                      {Rect(10, 0, 85, 6), Rect(10, 14, 15, 6)},
                      {Rect(95, 0, 5, 6), Rect(25, 14, 5, 6)},
                      {Rect(0, 6, 10, 40), Rect(0, 4, 10, 10)},
                      {Rect(10, 6, 85, 40), Rect(10, 4, 15, 10)},
                      {Rect(95, 6, 5, 40), Rect(25, 4, 5, 10)},
                      {Rect(0, 46, 10, 4), Rect(0, 0, 10, 4)},
                      {Rect(10, 46, 85, 4), Rect(10, 0, 15, 4)},
                      {Rect(95, 46, 5, 4), Rect(25, 0, 5, 4)}}},
        GeometryCase{"zeroInsetsStretchTheWhole", Size(30, 20), Rect(0, 0, 30, 20), Size(60, 10),
                     {{Rect(0, 0, 60, 10), Rect(0, 0, 30, 20)}}},
        GeometryCase{"oversizedCentreClamps", Size(30, 20), Rect(-5, -8, 100, 90), Size(40, 40),
                     {{Rect(0, 0, 40, 40), Rect(0, 0, 30, 20)}}},
        // Reaches past the right and bottom: only left and top insets remain.
        GeometryCase{"partlyOutside", Size(30, 20), Rect(10, 5, 50, 50), Size(40, 30),
                     {{Rect(0, 0, 10, 25), Rect(0, 5, 10, 15)},
                      {Rect(10, 0, 30, 25), Rect(10, 5, 20, 15)},
                      {Rect(0, 25, 10, 5), Rect(0, 0, 10, 5)},
                      {Rect(10, 25, 30, 5), Rect(10, 0, 20, 5)}}},
        // Corners 10 + 10 wide and 4 + 6 tall fitted into 10 x 5: halved, no middle.
        GeometryCase{"smallerThanCorners", Size(30, 20), Rect(10, 4, 10, 10), Size(10, 5),
                     {{Rect(0, 0, 5, 3), Rect(0, 14, 10, 6)},
                      {Rect(5, 0, 5, 3), Rect(20, 14, 10, 6)},
                      {Rect(0, 3, 5, 2), Rect(0, 0, 10, 4)},
                      {Rect(5, 3, 5, 2), Rect(20, 0, 10, 4)}}},
        GeometryCase{"zeroPreferred", Size(30, 20), Rect(10, 4, 10, 10), Size(0, 0), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, NineSliceDefaultsAndClamps) {
  // Goes through a real file because the sprite is created from a path here, not from a texture.
  std::string file = writePng("panel.png", *solidTexture(30, 12, Color4B(1, 1, 1, 255)));
  NineSliceSprite* nine = NineSliceSprite::create(file);
  ASSERT_TRUE(nine);
  EXPECT_EQ(nine->getPreferredSize(), Size(30, 12));
  EXPECT_EQ(nine->getCenterRect(), Rect(10, 4, 10, 4));  // the middle third
  EXPECT_EQ(nine->slices().size(), 9u);

  // Each axis is clamped separately: the negative width becomes 0 and the height of 20 stays.
  nine->setPreferredSize(Size(-5, 20));
  EXPECT_EQ(nine->getContentSize(), Size(0, 20));
  // The two sizes follow each other in both directions, so setting the content size must move the
  // preferred size too.
  nine->setContentSize(Size(50, 60));
  EXPECT_EQ(nine->getPreferredSize(), Size(50, 60));

  JsonWriter out;
  // describe() adds its fields to an object that the caller has opened and must close.
  out.beginObject();
  nine->describe(out, 100);
  out.endObject();
  EXPECT_NE(out.str().find("\"NineSliceSprite\""), std::string::npos);
  // The texture is listed by file name alone, although the sprite was created from the full path.
  EXPECT_NE(out.str().find("\"texture\":\"panel.png\""), std::string::npos) << out.str();
}

// A missing picture still gives a usable node, so callers can size and visit it without checking
// for a texture first.
TEST_F(RenderTest, NineSliceFromAMissingFileIsAnEmptyNode) {
  NineSliceSprite* nine = NineSliceSprite::create(path("absent.png"), Rect(1, 1, 1, 1));
  ASSERT_TRUE(nine);
  // The missing file is reported by exactly one log line, and the later calls are not expected to
  // repeat it.
  EXPECT_EQ(logLines_.size(), 1u);
  EXPECT_EQ(nine->getTexture(), nullptr);
  nine->setPreferredSize(Size(40, 40));
  EXPECT_TRUE(nine->slices().empty());
  RecordingRenderer r;
  r.beginFrame(Size(50, 50));
  nine->visit(r, AffineTransform::identity());
  // With no slices, visiting the node must not issue even an empty draw call.
  EXPECT_TRUE(r.calls().empty());
}

// A 12 x 12 picture: 4-pixel corners red (top-left), green (top-right), blue (bottom-left),
// white (bottom-right); edges and centre grey.
TEST_F(RenderTest, NineSliceKeepsCornersUnscaledOnScreen) {
  const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255),
      white(255, 255, 255, 255), grey(90, 90, 90, 255);
  // The painter counts y from the top, so the top corners have y below 4. The checks further down
  // count y from the bottom.
  Texture* t = makeTexture(12, 12, [&](int x, int y) {
    bool left = x < 4, right = x >= 8, top = y < 4, bottom = y >= 8;
    if (top && left) return red;
    if (top && right) return green;
    if (bottom && left) return blue;
    if (bottom && right) return white;
    return grey;
  });
  // A centre of 4 x 4 at (4, 4) leaves insets of 4 on each side, exactly the coloured corners.
  NineSliceSprite* nine = NineSliceSprite::createWithTexture(t, Rect(4, 4, 4, 4));
  // Puts the node's bottom-left corner on the target's origin, so target coordinates equal the
  // sprite's local ones.
  nine->setAnchorPoint({0, 0});
  nine->setPreferredSize(Size(40, 30));
  RefPtr<RenderTexture> target = RenderTexture::create(40, 30);
  // Smoothing would mix neighbouring colours where parts are stretched, and the comparisons below
  // are exact.
  target->renderer().setLinearFiltering(false);
  target->renderNode(nine);
  const Texture& out = *target->getTexture();
  // The red corner must still be 4 x 4, covering x 0 to 3 and y 26 to 29 of the 30-pixel height.
  // Stretching the whole picture instead would make it about 13 x 10, and the grey check at (4,
  // 25) would find red.
  EXPECT_EQ(pixelAtUp(out, 1, 28), red);
  EXPECT_EQ(pixelAtUp(out, 3, 26), red);
  EXPECT_EQ(pixelAtUp(out, 4, 25), grey);  // just past the corner
  EXPECT_EQ(pixelAtUp(out, 38, 28), green);
  EXPECT_EQ(pixelAtUp(out, 1, 1), blue);
  EXPECT_EQ(pixelAtUp(out, 38, 1), white);
  EXPECT_EQ(pixelAtUp(out, 36, 3), white);
  EXPECT_EQ(pixelAtUp(out, 20, 15), grey);
  EXPECT_EQ(pixelAtUp(out, 20, 1), grey);
}

}  // namespace
}  // namespace engine
