// Pixels drawn by the SDL backend, read back from offscreen targets.

#include <SDL2/SDL.h>

#include "engine/render/RenderTexture.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

using rtest::pixelAtUp;
using rtest::RenderTest;

// Transparent black is what a RenderTexture pixel reads when nothing was drawn over it and the
// test set no clear colour, so the tests use it to mean "not covered".
constexpr Color4B kClear{0, 0, 0, 0};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// Clips its subtree to a y-up window rectangle.
class ClipNode : public Node {
 public:
  // Goes to pushScissor as it stands, without the parent transform, so it is given in target
  // coordinates and does not follow the node's own position.
  Rect clip;
  std::optional<Rect> inner;  // a second, nested clip
  void visit(Renderer& r, const AffineTransform& parent) override {
    // The outer clip goes on first and the optional one on top of it, so the subtree is drawn with
    // both in force. The pops below match the pushes one for one, because a clip left on the stack
    // would also cut the siblings drawn later.
    r.pushScissor(clip);
    if (inner) r.pushScissor(*inner);
    Node::visit(r, parent);
    if (inner) r.popScissor();
    r.popScissor();
  }
};

// Fades its subtree as a group.
class FadeNode : public Node {
 public:
  float factor = 1;
  void visit(Renderer& r, const AffineTransform& parent) override {
    // The factor is renderer state around the subtree and is not written into the children, so
    // their own opacity stays as it was. It has to be popped before returning, or nodes drawn
    // afterwards would fade too.
    r.pushOpacity(factor);
    Node::visit(r, parent);
    r.popOpacity();
  }
};

class DrawTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    target_ = RenderTexture::create(64, 64);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use target_
    // without checking it again.
    ASSERT_TRUE(target_);
  }
  void TearDown() override {
    // The target is let go before the base fixture tears down, the reverse of the order in SetUp.
    target_ = nullptr;
    RenderTest::TearDown();
  }
  void render(Node* node) { target_->renderNode(node); }
  // The pixel holding the y-up point (x, y).
  Color4B at(float x, float y) const { return pixelAtUp(*target_->getTexture(), x, y); }

  // 16 x 16: top-left red, top-right green, bottom-left blue, bottom-right white.
  static Texture* quadrants() {
    // The callback gets picture coordinates with row 0 at the top, so y < 8 is the upper half even
    // though the scene itself is y-up.
    return makeTexture(16, 16, [](int x, int y) {
      if (y < 8) return x < 8 ? kRed : kGreen;
      return x < 8 ? kBlue : kWhite;
    });
  }

  RefPtr<RenderTexture> target_;
};

TEST_F(DrawTest, LayerColourLandsAtItsBoxWithYUp) {
  Node* root = Node::create();
  root->addChild(LayerColor::create(Color4B(10, 200, 30, 255), 20, 10));
  root->getChildren()[0]->setPosition(5, 40);  // y-up box x 5..25, y 40..50
  render(root);

  const Texture& t = *target_->getTexture();
  EXPECT_EQ(at(15, 45), Color4B(10, 200, 30, 255));
  // The same spot counted from the top: row 63 - 45.
  EXPECT_EQ(t.pixel(15, 18), Color4B(10, 200, 30, 255));
  // Row 45 from the top is y-up 18, well below the box. If the y axis were not turned over, the
  // box would cover rows 40..50 from the top and this pixel would be coloured.
  EXPECT_EQ(t.pixel(15, 45), kClear);
  // One point beyond each side of the box: left of 5, right of 25, below 40 and above 50.
  for (Vec2 out : {Vec2(4, 45), Vec2(26, 45), Vec2(15, 39), Vec2(15, 51)})
    EXPECT_EQ(at(out.x, out.y), kClear) << out.x << "," << out.y;
}

TEST_F(DrawTest, SpriteFromPngFileCoversItsBoxOnly) {
  // Takes the whole path from a PNG on disk through Sprite::create to the drawn pixels, where most
  // other tests here build the texture in memory.
  std::string file = writePng("box.png", *solidTexture(16, 8, Color4B(20, 40, 250, 255)));
  Sprite* sprite = Sprite::create(file);
  ASSERT_TRUE(sprite);
  sprite->setPosition(40, 12);  // centred: x 32..48, y 8..16
  sprite->setScaleX(2);         // x 24..56
  render(sprite);

  for (Vec2 in : {Vec2(25, 9), Vec2(40, 12), Vec2(55, 15)})
    EXPECT_EQ(at(in.x, in.y), Color4B(20, 40, 250, 255)) << in.x << "," << in.y;
  // The first four points lie just past the four sides. The last, y 51, is where y 12 would land
  // if the picture were mirrored top to bottom (63 - 12).
  for (Vec2 out : {Vec2(23, 12), Vec2(57, 12), Vec2(40, 7), Vec2(40, 17), Vec2(40, 51)})
    EXPECT_EQ(at(out.x, out.y), kClear) << out.x << "," << out.y;
}

struct OrientationCase {
  const char* name;
  // In degrees, positive turning clockwise on screen, as the clockwise90 case shows.
  float rotation;
  bool flipX, flipY;
  float scaleX, scaleY;
  // The colour expected in each corner after rotation, flip and scale have been applied together.
  Color4B topLeft, topRight, bottomLeft, bottomRight;  // on screen
};

class SpriteOrientation : public DrawTest, public ::testing::WithParamInterface<OrientationCase> {};

// The 16 x 16 sprite is centred on (32, 32) and covers 24..40 on both axes. The four samples sit 4
// pixels from the centre, in the middle of each quadrant, so edge pixels play no part. Turning a
// square by quarter turns leaves its box in place, which lets the same four points serve all the
// cases.
TEST_P(SpriteOrientation, QuadrantsEndUpWhereExpected) {
  const OrientationCase& c = GetParam();
  Sprite* sprite = Sprite::createWithTexture(quadrants());
  sprite->setPosition(32, 32);
  sprite->setRotation(c.rotation);
  sprite->setFlipX(c.flipX);
  sprite->setFlipY(c.flipY);
  sprite->setScaleX(c.scaleX);
  sprite->setScaleY(c.scaleY);
  render(sprite);
  EXPECT_EQ(at(28, 36), c.topLeft);
  EXPECT_EQ(at(36, 36), c.topRight);
  EXPECT_EQ(at(28, 28), c.bottomLeft);
  EXPECT_EQ(at(36, 28), c.bottomRight);
  EXPECT_EQ(at(32, 45), kClear);  // above the 16 x 16 box however it turns
}

// Clockwise by 90 moves bottom-left to top-left and top-left to top-right, so red, green, blue,
// white becomes blue, red, white, green. With flipX the mirroring comes first: green, red, white,
// blue, and then the turn gives white, green, blue, red. A negative scale together with the flip
// on the same axis cancels out and looks upright.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteOrientation,
    ::testing::Values(
        OrientationCase{"upright", 0, false, false, 1, 1, kRed, kGreen, kBlue, kWhite},
        OrientationCase{"clockwise90", 90, false, false, 1, 1, kBlue, kRed, kWhite, kGreen},
        OrientationCase{"turned180", 180, false, false, 1, 1, kWhite, kBlue, kGreen, kRed},
        OrientationCase{"anticlockwise90", -90, false, false, 1, 1, kGreen, kWhite, kRed, kBlue},
        OrientationCase{"flipX", 0, true, false, 1, 1, kGreen, kRed, kWhite, kBlue},
        OrientationCase{"flipY", 0, false, true, 1, 1, kBlue, kWhite, kRed, kGreen},
        OrientationCase{"flipBoth", 0, true, true, 1, 1, kWhite, kBlue, kGreen, kRed},
        OrientationCase{"flipXThenClockwise90", 90, true, false, 1, 1, kWhite, kGreen, kBlue, kRed},
        // Mirroring through the transform instead of the texture coordinates.
        OrientationCase{"negativeScaleX", 0, false, false, -1, 1, kGreen, kRed, kWhite, kBlue},
        OrientationCase{"negativeScaleY", 0, false, false, 1, -1, kBlue, kWhite, kRed, kGreen},
        OrientationCase{"negativeScaleXAndFlipX", 0, true, false, -1, 1, kRed, kGreen, kBlue, kWhite}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTest, SpriteShowsItsTextureRectangle) {
  // The rectangle counts from the picture's top-left: (8, 8, 8, 8) is the white quadrant.
  Sprite* sprite = Sprite::createWithTexture(quadrants(), Rect(8, 8, 8, 8));
  sprite->setPosition(32, 32);
  // The box is 16..48, so the samples at 18 and 46 lie two pixels inside opposite corners, where a
  // neighbouring quadrant would show first if the rectangle were off.
  sprite->setScale(4);  // 32 x 32 on screen
  render(sprite);
  for (Vec2 p : {Vec2(18, 18), Vec2(32, 32), Vec2(46, 46)}) EXPECT_EQ(at(p.x, p.y), kWhite);
}

struct ClipCase {
  const char* name;
  Rect clip;
  // Left empty, the case pushes a single clip.
  std::optional<Rect> inner;
  // Points that must show the layer and points that must stay clear.
  std::vector<Vec2> drawn, clipped;
};

class Scissor : public DrawTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(Scissor, DrawsOnlyInsideTheClip) {
  const ClipCase& c = GetParam();
  auto* clip = createAutoreleased<ClipNode>();
  clip->clip = c.clip;
  clip->inner = c.inner;
  // The layer fills the whole 64 x 64 target, so a pixel that stays clear was held back by the
  // clip and not by the layer's edge.
  auto* layer = LayerColor::create(kGreen, 64, 64);
  clip->addChild(layer);
  render(clip);
  for (Vec2 p : c.drawn) EXPECT_EQ(at(p.x, p.y), kGreen) << p.x << "," << p.y;
  for (Vec2 p : c.clipped) EXPECT_EQ(at(p.x, p.y), kClear) << p.x << "," << p.y;
}

// Nested clips intersect: 10..40 with 20..50 leaves 20..40, so (21, 21) is drawn while (15, 15),
// inside the outer clip alone, and (45, 45), inside the inner one alone, are not. A clip of zero
// size, two clips that do not meet and a clip beyond the target must each hide everything, and
// must not be taken for having no clip.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scissor,
    ::testing::Values(
        // Near the top in y-up: rows 4..23 from the top.
        ClipCase{"upperLeft", Rect(0, 40, 20, 20), std::nullopt,
                 {{1, 41}, {19, 59}, {10, 50}}, {{21, 50}, {10, 39}, {10, 61}, {40, 10}}},
        ClipCase{"nestedIntersects", Rect(10, 10, 30, 30), Rect(20, 20, 30, 30),
                 {{21, 21}, {39, 39}}, {{15, 15}, {45, 45}, {30, 15}, {15, 30}}},
        ClipCase{"empty", Rect(10, 10, 0, 0), std::nullopt, {}, {{10, 10}, {0, 0}, {32, 32}}},
        ClipCase{"disjointNested", Rect(0, 0, 10, 10), Rect(30, 30, 10, 10), {},
                 {{5, 5}, {35, 35}}},
        ClipCase{"outsideTarget", Rect(100, 100, 20, 20), std::nullopt, {}, {{32, 32}, {63, 63}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTest, ScissorCutsAScaledSpriteWithoutShiftingIt) {
  auto* clip = createAutoreleased<ClipNode>();
  // The left edge falls inside the red quadrant, which spans x 8..32, and leaves three red
  // columns. The right edge is the target's own.
  clip->clip = Rect(29, 0, 35, 64);
  Sprite* sprite = Sprite::createWithTexture(quadrants());
  sprite->setPosition(32, 32);
  sprite->setScale(3);  // x 8..56, each quadrant 24 wide
  clip->addChild(sprite);
  // Without blending between neighbouring picture pixels, the change from red to green is sharp
  // and the exact comparisons below can hold right up to it.
  target_->renderer().setLinearFiltering(false);
  render(clip);
  EXPECT_EQ(at(28, 40), kClear);
  for (float x : {29.f, 30.f, 31.f}) EXPECT_EQ(at(x, 40), kRed) << x;
  // Green has to begin at x 32, the sprite's centre, just as it would with no clip. If the visible
  // part were stretched or moved to fit the clip, this border would shift.
  for (float x : {32.f, 33.f, 55.f}) EXPECT_EQ(at(x, 40), kGreen) << x;
  EXPECT_EQ(at(31, 20), kBlue);
  EXPECT_EQ(at(32, 20), kWhite);
}

TEST_F(DrawTest, ScissorIsLiftedAfterThePop) {
  Node* root = Node::create();
  auto* clip = createAutoreleased<ClipNode>();
  clip->clip = Rect(0, 0, 8, 8);
  root->addChild(clip);
  root->addChild(LayerColor::create(kBlue, 64, 64), 1);  // drawn after the clip is popped
  render(root);
  // Lies outside the 8 x 8 clip, so it would stay clear if the scissor outlived its node.
  EXPECT_EQ(at(40, 40), kBlue);
}

struct BlendCase {
  const char* name;
  // The alpha of the upper colour is the layer's own alpha, and becomes the opacity of the sprite
  // drawn in the same colour.
  Color4B below, above;
  BlendMode blend;
  Color4B expected;
};

class Blending : public DrawTest, public ::testing::WithParamInterface<BlendCase> {};

// The background fills the target, the layer covers the lower-left quarter and the sprite the
// upper-right one. The two samples at (16, 16) and (48, 48) must agree, since both ways of drawing
// follow the same blend rule, and (48, 16) shows the background left alone.
TEST_P(Blending, MixesAsTheModeSays) {
  const BlendCase& c = GetParam();
  Node* root = Node::create();
  root->addChild(LayerColor::create(c.below, 64, 64));
  auto* top = LayerColor::create(c.above, 32, 32);
  top->setBlendMode(c.blend);
  root->addChild(top);
  // The same colours through a sprite: white picture tinted by colour and opacity.
  auto* sprite = Sprite::createWithTexture(solidTexture(32, 32, kWhite));
  sprite->setAnchorPoint({0, 0});
  sprite->setPosition(32, 32);
  // A white picture multiplied by the tint gives the tint itself, so the sprite puts out the same
  // colour as the layer.
  sprite->setColor(c.above.rgb());
  sprite->setOpacity(c.above.a);
  sprite->setBlendMode(c.blend);
  root->addChild(sprite);
  render(root);
  EXPECT_COLOR_NEAR(at(16, 16), c.expected);
  EXPECT_COLOR_NEAR(at(48, 48), c.expected);
  EXPECT_COLOR_NEAR(at(48, 16), c.below);
}

// Normal at alpha 128 puts 255 * 128 / 255 = 128 over black. Additive scales the upper colour by
// its alpha before adding: 100 and 200 at alpha 128 give about 50 and 100, added to red 100. Sums
// stop at 255, so 200 + 200 reads 255, and alpha 0 leaves the background as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, Blending,
    ::testing::Values(
        BlendCase{"normalOpaque", Color4B(100, 0, 0, 255), Color4B(0, 100, 0, 255), BlendMode::Normal,
                  Color4B(0, 100, 0, 255)},
        BlendCase{"normalHalf", Color4B(0, 0, 0, 255), Color4B(255, 255, 255, 128), BlendMode::Normal,
                  Color4B(128, 128, 128, 255)},
        BlendCase{"additiveOpaque", Color4B(100, 0, 0, 255), Color4B(0, 100, 0, 255),
                  BlendMode::Additive, Color4B(100, 100, 0, 255)},
        BlendCase{"additiveHalf", Color4B(100, 0, 0, 255), Color4B(0, 100, 200, 128),
                  BlendMode::Additive, Color4B(100, 50, 100, 255)},
        BlendCase{"additiveSaturates", Color4B(200, 0, 0, 255), Color4B(200, 0, 0, 255),
                  BlendMode::Additive, Color4B(255, 0, 0, 255)},
        BlendCase{"invisible", Color4B(0, 0, 80, 255), Color4B(255, 0, 0, 0), BlendMode::Normal,
                  Color4B(0, 0, 80, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

// Each channel is multiplied by tint / 255. Green (0, 255, 0) under (255, 128, 0) becomes (0, 128,
// 0), and blue loses its one channel and turns black while staying opaque.
TEST_F(DrawTest, TintMultipliesThePicture) {
  Sprite* sprite = Sprite::createWithTexture(quadrants());
  sprite->setPosition(32, 32);
  sprite->setColor(Color3B{255, 128, 0});
  render(sprite);
  EXPECT_COLOR_NEAR(at(36, 28), Color4B(255, 128, 0, 255));  // white quadrant
  EXPECT_COLOR_NEAR(at(36, 36), Color4B(0, 128, 0, 255));    // green quadrant
  EXPECT_COLOR_NEAR(at(28, 28), Color4B(0, 0, 0, 255));      // blue has no red or green
}

TEST_F(DrawTest, GroupOpacityFadesTheSubtreeAndNotTheRest) {
  Node* root = Node::create();
  root->addChild(LayerColor::create(kBlack, 64, 64));
  auto* fade = createAutoreleased<FadeNode>();
  // White at half strength over the black layer comes to about 128 in each channel.
  fade->factor = 0.5f;
  auto* sprite = Sprite::createWithTexture(solidTexture(32, 64, kWhite));
  sprite->setAnchorPoint({0, 0});
  fade->addChild(sprite);
  root->addChild(fade);
  // Drawn after the fade has been popped. The exact red on the right half shows that the factor
  // did not carry over, since over black a faded red would be darker.
  auto* after = LayerColor::create(kRed, 32, 64);
  after->setPosition(32, 0);
  root->addChild(after);
  render(root);
  EXPECT_COLOR_NEAR(at(16, 32), Color4B(128, 128, 128, 255));
  EXPECT_EQ(at(48, 32), kRed);
}

TEST_F(DrawTest, ClearColourFillsTheFrame) {
  // Clearing writes the four channels as given. Multiplying by alpha 4 would round the small
  // colour values down to 0, so these numbers would show it.
  target_->setClearColor(Color4B(1, 2, 3, 4));
  render(Node::create());
  EXPECT_EQ(at(0, 0), Color4B(1, 2, 3, 4));
  EXPECT_EQ(at(63, 63), Color4B(1, 2, 3, 4));
}

struct TileCase {
  const char* name;
  int w, h;          // picture size
  Rect rect;         // sprite rectangle in picture pixels, past the picture's edges
  // Has to hold the sprite's width plus the 2 pixels to its left.
  int targetWidth;
};

class RepeatTiling : public RenderTest, public ::testing::WithParamInterface<TileCase> {};

// Every pixel of a repeating sprite shows the picture pixel its position wraps to.
TEST_P(RepeatTiling, EveryPixelWrapsIntoThePicture) {
  const TileCase& c = GetParam();
  // Makes the picture and later serves as the expected answer, so both come from one rule.
  auto paint = [&](int x, int y) {
    // Distinct per quadrant and per column parity, so a shifted tile shows.
    uint8_t r = x < c.w / 2 ? 250 : 40, g = y < c.h / 2 ? 240 : 30, b = (x % 2) ? 200 : 10;
    return Color4B(r, g, b, 255);
  };
  Texture* texture = makeTexture(c.w, c.h, paint);
  // The rectangles reach past the picture's edges, and repeating is what gives those parts pixels
  // to show.
  texture->setRepeat(true);
  // Leaves 2 rows free below the sprite, which sits at y 2, and 2 above it. That is why its top
  // row is row 2 counted from the top.
  const int th = int(c.rect.size.height) + 4;
  RefPtr<RenderTexture> target = RenderTexture::create(c.targetWidth, th);
  ASSERT_TRUE(target);
  target->renderer().setLinearFiltering(false);
  Sprite* sprite = Sprite::createWithTexture(texture, c.rect);
  sprite->setAnchorPoint({0, 0});
  sprite->setPosition(2, 2);
  target->renderNode(sprite);

  const Texture& out = *target->getTexture();
  int wrong = 0;
  for (int y = 0; y < int(c.rect.size.height); ++y)
    for (int x = 0; x < int(c.rect.size.width); ++x) {
      // In C++ the remainder of a negative number is negative or zero, so the width is added and
      // the remainder taken again. With origin -2 and width 3, x 0 gives -2, then 1, then 1.
      int px = ((x + int(c.rect.origin.x)) % c.w + c.w) % c.w;
      int py = ((y + int(c.rect.origin.y)) % c.h + c.h) % c.h;
      // Top-left of the sprite is at row 2 from the top of the target.
      if (out.pixel(2 + x, 2 + y) != paint(px, py) && ++wrong <= 5)
        ADD_FAILURE() << "at " << x << "," << y << ": " << out.pixel(2 + x, 2 + y);
    }
  // The count covers all the wrong pixels, while the messages stop after five so that a broken
  // tiling does not flood the log.
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(out.pixel(1, 1), kClear);
}

// Between them the cases cover many small tiles, an odd size with a negative origin, and pictures
// far longer on one axis. The wide one spans 150..850 of a 300 pixel picture and crosses its seam
// at 300 and 600, and the tall one spans 250..360 and crosses at 300.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatTiling,
    ::testing::Values(TileCase{"small", 4, 4, Rect(0, 0, 40, 24), 48},
                      TileCase{"oddSizeOffset", 3, 5, Rect(-2, 7, 41, 23), 48},
                      TileCase{"widePicture", 300, 6, Rect(150, -3, 700, 20), 710},
                      TileCase{"tallPicture", 6, 300, Rect(1, 250, 20, 110), 32}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, RepeatTilingFollowsARotation) {
  Texture* texture = makeTexture(4, 4, [](int x, int) { return x < 2 ? kRed : kBlue; });
  texture->setRepeat(true);
  RefPtr<RenderTexture> target = RenderTexture::create(64, 64);
  target->renderer().setLinearFiltering(false);
  Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 40, 40));
  sprite->setPosition(32, 32);
  // The clockwise turn brings the sprite's left edge to the top, so the red columns 0 and 1 become
  // the first two rows down the screen.
  sprite->setRotation(90);  // columns become rows
  target->renderNode(sprite);
  // Rows 2 wide alternate down the screen from the sprite's top (y = 52 after the turn).
  for (int k = 0; k < 8; ++k) {
    float y = 52 - 1 - float(k) * 2;  // top of each 2-pixel row, minus half a pixel
    EXPECT_EQ(pixelAtUp(*target->getTexture(), 32, y), (k % 2) ? kBlue : kRed) << k;
  }
}

TEST_F(RenderTest, GpuCopyFollowsTheTextureVersionAndLifetime) {
  auto renderer = SdlRenderer::createOffscreen(8, 8);
  ASSERT_TRUE(renderer);
  // A full frame for each draw, with one quad over the whole 8 x 8 target, so the centre pixel
  // tells which picture the renderer used.
  auto drawOnce = [&](const Texture* t) {
    renderer->beginFrame(Size(8, 8));
    renderer->drawQuad(AffineTransform::identity(), Rect(0, 0, 8, 8), kWhite, t);
    renderer->endFrame();
    return renderer->readPixel(4, 4);
  };
  RefPtr<Texture> texture = solidTexture(8, 8, kRed);
  EXPECT_EQ(drawOnce(texture.get()), kRed);
  EXPECT_EQ(renderer->textureCopyCount(), 1u);
  // Redrawing with no change keeps the one copy.
  EXPECT_EQ(drawOnce(texture.get()), kRed);
  EXPECT_EQ(renderer->textureCopyCount(), 1u);

  // The Texture object stays the same and its pixels change, so a copy looked up by address alone
  // would still show red.
  texture->replacePixels(solidTexture(8, 8, kBlue)->pixels());
  EXPECT_EQ(drawOnce(texture.get()), kBlue);

  texture = nullptr;
  // The helper's texture can still be held by the autorelease pool after the RefPtr lets go, so
  // the pool is drained before the copies are counted.
  AutoreleasePool::current().drain();
  EXPECT_EQ(renderer->textureCopyCount(), 0u);
  // A new texture (perhaps at the same address) never shows the old copy.
  RefPtr<Texture> other = solidTexture(8, 8, kGreen);
  EXPECT_EQ(drawOnce(other.get()), kGreen);

  // Dropping the copies loses no picture, since the next draw makes a new one from the texture.
  renderer->dropTextureCopies();
  EXPECT_EQ(renderer->textureCopyCount(), 0u);
  EXPECT_EQ(drawOnce(other.get()), kGreen);
}

TEST_F(RenderTest, ReadbackAndPngAgree) {
  // Unequal sides make a mix-up of width and height show.
  auto renderer = SdlRenderer::createOffscreen(5, 3);
  ASSERT_TRUE(renderer);
  renderer->setClearColor(kBlue);
  renderer->beginFrame(Size(5, 3));
  // The bottom row in y-up is the last row read back.
  renderer->drawQuad(AffineTransform::identity(), Rect(0, 0, 5, 1), kRed);
  renderer->endFrame();
  std::vector<uint8_t> pixels = renderer->readPixels();
  // Four bytes a pixel, with no padding at the end of a row.
  ASSERT_EQ(pixels.size(), 5u * 3u * 4u);
  EXPECT_EQ(Color4B(pixels[0], pixels[1], pixels[2], pixels[3]), kBlue);
  // Row 2, column 4 is the last pixel: (2 * 5 + 4) * 4 = 56, the start of the last 4 of the 60
  // bytes.
  const uint8_t* last = &pixels[(2 * 5 + 4) * 4];
  EXPECT_EQ(Color4B(last[0], last[1], last[2], last[3]), kRed);

  ASSERT_TRUE(renderer->savePng(path("frame.png")));
  std::vector<uint8_t> file;
  ASSERT_TRUE(ImageLoader::readFile(path("frame.png"), file));
  DecodedImage image;
  ASSERT_TRUE(ImageLoader::decode(file.data(), file.size(), image));
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 3);
  // PNG is lossless, so the decoded file must match the readback byte for byte, rows in the same
  // order.
  EXPECT_EQ(image.rgba, pixels);
}

TEST_F(RenderTest, RenderTextureFeedsASprite) {
  RefPtr<RenderTexture> picture = RenderTexture::create(16, 16);
  Node* root = Node::create();
  root->addChild(LayerColor::create(kGreen, 16, 8));  // lower half, y-up
  // The picture has to be rendered before its texture is used by the sprite below.
  picture->renderNode(root);
  EXPECT_TRUE(picture->saveToFile(path("rt.png")));
  EXPECT_TRUE(std::filesystem::exists(path("rt.png")));

  RefPtr<RenderTexture> screen = RenderTexture::create(32, 32);
  Sprite* sprite = Sprite::createWithTexture(picture->getTexture());
  // The box is 8..24, so y 10 samples the lower half of the picture and y 22 the upper half, which
  // was left clear.
  sprite->setPosition(16, 16);
  screen->renderNode(sprite);
  // Upright: the lower half of the picture is the lower half of the sprite.
  EXPECT_EQ(pixelAtUp(*screen->getTexture(), 16, 10), kGreen);
  EXPECT_EQ(pixelAtUp(*screen->getTexture(), 16, 22), kClear);
}

TEST_F(RenderTest, BadSizesGiveNullWithALogLine) {
  EXPECT_FALSE(SdlRenderer::createOffscreen(0, 10));
  EXPECT_FALSE(RenderTexture::create(10, -1));
  // Counts one line for each of the two calls above. The null window is tried after the count, so
  // it is checked for its result alone.
  EXPECT_EQ(logLines_.size(), 2u);
  EXPECT_FALSE(SdlRenderer::createForWindow(nullptr));
}

// A window through SDL's dummy video driver (no display, no GL: the renderer falls back to
// software), when this SDL has it.
TEST_F(RenderTest, WindowRendererDrawsAndReadsBack) {
  // SDL picks its video driver when the subsystem starts, so the hint has to come first.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("t", 0, 0, 40, 30, SDL_WINDOW_HIDDEN);
  if (!window) {
    // GTEST_SKIP returns from the test, so the subsystem started above is closed here.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << "no window: " << SDL_GetError();
  }
  {
    // The inner block ends the renderer's life before the window is destroyed, since an SDL
    // renderer belongs to its window.
    auto renderer = SdlRenderer::createForWindow(window, false);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->logicalSize(), Size(40, 30));
    EXPECT_FALSE(renderer->isOffscreen());
    renderer->beginFrame(Size(40, 30));
    // In a window 30 high, y-up 20..30 is rows 0..9 from the top.
    renderer->drawQuad(AffineTransform::identity(), Rect(0, 20, 10, 10), kRed);
    EXPECT_EQ(renderer->readPixel(5, 5), kRed);  // y-up (5, 25) from the top
    // An uncovered window pixel reads opaque black, unlike the transparent one of a RenderTexture.
    // Both reads come before endFrame, because SDL does not keep a window's back buffer valid once
    // it has been presented.
    EXPECT_EQ(renderer->readPixel(5, 25), kBlack);
    renderer->endFrame();
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace engine
