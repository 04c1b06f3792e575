// The work SdlRenderer leaves out (shapes that change no pixel, blending under opaque shapes,
// the clear under a full-screen opaque shape) must never change the picture.

#include <functional>
#include <optional>
#include <ostream>
#include <memory>

#include "engine/render/SdlRenderer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

using rtest::RenderTest;

constexpr int kSide = 16;
constexpr Color4B kNone{0, 0, 0, 0};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

class ShortcutTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    renderer_ = SdlRenderer::createOffscreen(kSide, kSide);
    ASSERT_TRUE(renderer_);
    renderer_->setClearColor(kNone);
  }
  void TearDown() override {
    renderer_.reset();
    RenderTest::TearDown();
  }
  // One frame: `draw` between beginFrame and endFrame; then the whole output.
  std::vector<uint8_t> frame(const std::function<void(SdlRenderer&)>& draw) {
    renderer_->beginFrame(Size(kSide, kSide));
    draw(*renderer_);
    renderer_->endFrame();
    return renderer_->readPixels();
  }
  // The output pixel at (x, y), y-up.
  static Color4B at(const std::vector<uint8_t>& rgba, int x, int y) {
    const uint8_t* p = &rgba[(size_t(kSide - 1 - y) * kSide + size_t(x)) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
  }
  static int countOf(const std::vector<uint8_t>& rgba, Color4B c) {
    int n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
      n += rgba[i] == c.r && rgba[i + 1] == c.g && rgba[i + 2] == c.b && rgba[i + 3] == c.a;
    return n;
  }

  std::unique_ptr<SdlRenderer> renderer_;
};

// --- shapes that change nothing are not drawn (their picture is never even uploaded) ----------

struct NothingCase {
  const char* name;
  Rect box;                   // where the picture goes, y-up
  Color4B tint;               // colour and opacity
  BlendMode blend;
  std::optional<Rect> clip;
  int pixelsDrawn;            // how many output pixels it must still cover
  friend std::ostream& operator<<(std::ostream& os, const NothingCase& c) { return os << c.name; }
};

class ChangesNothing : public ShortcutTest, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(ChangesNothing, LeavesTheOutputAsItWas) {
  const NothingCase& c = GetParam();
  RefPtr<Texture> picture = solidTexture(4, 4, kRed);
  auto out = frame([&](SdlRenderer& r) {
    r.drawQuad(AffineTransform::identity(), Rect(0, 0, kSide, kSide), kBlue);
    if (c.clip) r.pushScissor(*c.clip);
    r.drawQuad(AffineTransform::identity(), c.box, c.tint, picture.get(), Rect(0, 0, 1, 1), c.blend);
    if (c.clip) r.popScissor();
  });
  EXPECT_EQ(countOf(out, kRed), c.pixelsDrawn);
  EXPECT_EQ(countOf(out, kBlue), kSide * kSide - c.pixelsDrawn);
  EXPECT_EQ(renderer_->textureCopyCount(), c.pixelsDrawn > 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangesNothing,
    ::testing::Values(
        NothingCase{"transparent", Rect(2, 2, 8, 8), Color4B(255, 255, 255, 0), BlendMode::Normal, {}, 0},
        NothingCase{"transparentAdditive", Rect(2, 2, 8, 8), Color4B(255, 255, 255, 0),
                    BlendMode::Additive, {}, 0},
        NothingCase{"leftOfTheOutput", Rect(-8, 2, 8, 8), kWhite, BlendMode::Normal, {}, 0},
        NothingCase{"rightOfTheOutput", Rect(kSide, 2, 8, 8), kWhite, BlendMode::Normal, {}, 0},
        NothingCase{"belowTheOutput", Rect(2, -100, 8, 8), kWhite, BlendMode::Normal, {}, 0},
        NothingCase{"aboveTheOutput", Rect(2, kSide + 0.25f, 8, 8), kWhite, BlendMode::Normal, {}, 0},
        NothingCase{"outsideTheClip", Rect(0, 0, 4, 4), kWhite, BlendMode::Normal, Rect(8, 8, 8, 8), 0},
        // Controls: one column or row of it is inside, so it must be drawn.
        NothingCase{"oneColumnIn", Rect(-3, 0, 4, 4), kWhite, BlendMode::Normal, {}, 4},
        NothingCase{"oneRowIn", Rect(0, kSide - 1, 4, 4), kWhite, BlendMode::Normal, {}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShortcutTest, NearlyTransparentStillBlends) {
  // Alpha 1 is not skipped: it moves a pixel that is far enough from the picture's colour.
  RefPtr<Texture> picture = solidTexture(4, 4, kWhite);
  auto out = frame([&](SdlRenderer& r) {
    r.drawQuad(AffineTransform::identity(), Rect(0, 0, kSide, kSide), Color4B(0, 0, 0, 255));
    r.drawQuad(AffineTransform::identity(), Rect(0, 0, kSide, kSide), Color4B(255, 255, 255, 1),
               picture.get());
  });
  EXPECT_EQ(renderer_->textureCopyCount(), 1u);
  EXPECT_COLOR_NEAR(at(out, 5, 5), Color4B(1, 1, 1, 255));
}

// --- opaque shapes and the clear ----------------------------------------------------------------

struct CoverCase {
  const char* name;
  Color4B clear;
  std::optional<Rect> clip;
  Rect box;           // the shape, y-up
  bool textured;      // an opaque red picture, else a red plain shape
  int redPixels;      // the rest keep the clear colour
  friend std::ostream& operator<<(std::ostream& os, const CoverCase& c) { return os << c.name; }
};

class Covering : public ShortcutTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(Covering, TheClearShowsWhereverTheShapeIsNot) {
  const CoverCase& c = GetParam();
  renderer_->setClearColor(c.clear);
  RefPtr<Texture> picture = solidTexture(8, 8, kRed);
  for (int pass = 0; pass < 2; ++pass) {  // the second frame must not keep the first
    auto out = frame([&](SdlRenderer& r) {
      if (c.clip) r.pushScissor(*c.clip);
      r.drawQuad(AffineTransform::identity(), c.box, kRed, c.textured ? picture.get() : nullptr);
      if (c.clip) r.popScissor();
    });
    EXPECT_EQ(countOf(out, kRed), c.redPixels) << pass;
    EXPECT_EQ(countOf(out, c.clear), kSide * kSide - c.redPixels) << pass;
    renderer_->setClearColor(c.clear);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Covering,
    ::testing::Values(
        CoverCase{"fillsAll", kNone, {}, Rect(0, 0, kSide, kSide), false, kSide * kSide},
        CoverCase{"fillsPastTheEdges", kBlue, {}, Rect(-5, -5, 40, 40), false, kSide * kSide},
        CoverCase{"fillsAllButAColumn", kBlue, {}, Rect(0, 0, kSide - 1, kSide), false, kSide * (kSide - 1)},
        CoverCase{"fillsAllClipped", kBlue, Rect(0, 0, 8, kSide), Rect(0, 0, kSide, kSide), false, 8 * kSide},
        CoverCase{"pictureFillsAll", kNone, {}, Rect(0, 0, kSide, kSide), true, kSide * kSide},
        CoverCase{"pictureFillsAllClipped", kBlue, Rect(4, 4, 8, 8), Rect(0, 0, kSide, kSide), true, 64},
        CoverCase{"pictureInAPart", kBlue, {}, Rect(0, 0, 8, 8), true, 64}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShortcutTest, ReadingBeforeAnyDrawShowsTheClear) {
  renderer_->setClearColor(kBlue);
  renderer_->beginFrame(Size(kSide, kSide));
  EXPECT_EQ(renderer_->readPixel(3, 3), kBlue);
  renderer_->endFrame();
  EXPECT_EQ(countOf(renderer_->readPixels(), kBlue), kSide * kSide);
}

TEST_F(ShortcutTest, SeeThroughPartsBlendWhateverTheRestOfThePicture) {
  // One transparent texel in an otherwise opaque picture, and an opaque picture drawn half
  // transparent: both must show what is under them.
  RefPtr<Texture> holed = makeTexture(kSide, kSide, [](int x, int y) {
    return x == 3 && y == 3 ? kNone : kRed;
  });
  RefPtr<Texture> opaque = solidTexture(kSide, kSide, kWhite);
  auto out = frame([&](SdlRenderer& r) {
    r.drawQuad(AffineTransform::identity(), Rect(0, 0, kSide, kSide), kBlue);
    r.drawQuad(AffineTransform::identity(), Rect(0, 0, kSide, kSide), kWhite, holed.get());
    r.drawQuad(AffineTransform::identity(), Rect(8, 0, 8, 8), Color4B(255, 255, 255, 128),
               opaque.get());
  });
  EXPECT_EQ(at(out, 3, kSide - 1 - 3), kBlue);
  EXPECT_EQ(at(out, 4, kSide - 1 - 3), kRed);
  EXPECT_COLOR_NEAR(at(out, 12, 4), Color4B(255, 128, 128, 255));
}

TEST_F(ShortcutTest, APictureThatGainsTransparencyBlendsFromThenOn) {
  RefPtr<Texture> picture = solidTexture(kSide, kSide, kRed);
  auto draw = [&](SdlRenderer& r) {
    r.drawQuad(AffineTransform::identity(), Rect(0, 0, kSide, kSide), kBlue);
    r.drawQuad(AffineTransform::identity(), Rect(0, 0, kSide, kSide), kWhite, picture.get());
  };
  EXPECT_EQ(countOf(frame(draw), kRed), kSide * kSide);
  picture->replacePixels(solidTexture(kSide, kSide, Color4B(255, 0, 0, 0))->pixels());
  EXPECT_EQ(countOf(frame(draw), kBlue), kSide * kSide);
  picture->setPixel(0, 0, kRed);
  EXPECT_EQ(countOf(frame(draw), kRed), 1);
}

TEST_F(ShortcutTest, ATurnedOpaquePictureCoversOnlyItsShape) {
  // Drawn as triangles, not a rectangle: the corners of the output keep what was under them.
  RefPtr<Texture> picture = solidTexture(8, 8, kRed);
  const AffineTransform turn =
      AffineTransform::rotationDegrees(45).then(AffineTransform::translation(8, 8));
  auto out = frame([&](SdlRenderer& r) {
    r.drawQuad(AffineTransform::identity(), Rect(0, 0, kSide, kSide), kBlue);
    r.drawQuad(turn, Rect(-5, -5, 10, 10), kWhite, picture.get());
  });
  EXPECT_EQ(at(out, 8, 8), kRed);
  EXPECT_EQ(at(out, 0, 0), kBlue);
  EXPECT_EQ(at(out, kSide - 1, kSide - 1), kBlue);
  EXPECT_GT(countOf(out, kRed), 80);  // about 10 x 10
  EXPECT_EQ(countOf(out, kRed) + countOf(out, kBlue), kSide * kSide);
}

}  // namespace
}  // namespace engine
