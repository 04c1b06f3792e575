// Sprites: what they emit to the renderer, their frames and their inspection fields.

#include "engine/actions/Actions.h"
#include "engine/base/JsonWriter.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

using rtest::RenderTest;

class SpriteTest : public RenderTest {
 protected:
  // The one draw call of `node` drawn alone at the identity.
  RecordingRenderer::DrawCall drawAlone(Node* node) {
    // Records draw calls instead of painting, so the tests can look at vertices, colours and blend
    // modes directly.
    RecordingRenderer r;
    r.beginFrame(Size(100, 100));
    node->visit(r, AffineTransform::identity());
    EXPECT_EQ(r.calls().size(), 1u);
    // The check above does not stop the function, so with no call recorded an empty DrawCall is
    // returned rather than reading past the end.
    return r.calls().empty() ? RecordingRenderer::DrawCall() : r.calls()[0];
  }
};

TEST_F(SpriteTest, FromFileSizesToThePictureAndNamesIt) {
  std::string file = writePng("hero.png", *solidTexture(12, 7, Color4B(1, 2, 3, 255)));
  Sprite* sprite = Sprite::create(file);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->getContentSize(), Size(12, 7));
  EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 12, 7));
  // Comparing pointers shows that create went through the cache: asking it again for the same file
  // returns the very same texture.
  EXPECT_EQ(sprite->getTexture(), TextureCache::instance().addImage(file));

  JsonWriter out;
  // describe writes fields into an object that is already open, so the caller opens and closes it.
  out.beginObject();
  sprite->describe(out, 100);
  out.endObject();
  EXPECT_NE(out.str().find("\"Sprite\""), std::string::npos) << out.str();
  // The texture is named by its file name alone, without the directory it was written to.
  EXPECT_NE(out.str().find("\"texture\":\"hero.png\""), std::string::npos) << out.str();
}

TEST_F(SpriteTest, MissingOrNullSourcesGiveNull) {
  EXPECT_EQ(Sprite::create(path("nothing.png")), nullptr);
  // Checked before the null sources are tried, so it counts the missing file alone.
  EXPECT_EQ(logLines_.size(), 1u);
  EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
  EXPECT_EQ(Sprite::createWithTexture(nullptr, Rect(0, 0, 1, 1)), nullptr);
  EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
  // A frame made without a texture must also end in a null sprite.
  EXPECT_EQ(Sprite::createWithSpriteFrame(SpriteFrame::create(nullptr, Rect(0, 0, 1, 1))), nullptr);
}

struct UvCase {
  const char* name;
  Rect rect;
  bool flipX, flipY;
  // Named by the side on screen, not in the picture, so a flip swaps the two values of its axis.
  float uLeft, uRight, vTop, vBottom;
};

class SpriteUv : public SpriteTest, public ::testing::WithParamInterface<UvCase> {};

TEST_P(SpriteUv, OneQuadWithUvFromTheRectangle) {
  const UvCase& c = GetParam();
  Texture* texture = solidTexture(40, 20, Color4B(9, 9, 9, 255));
  Sprite* sprite = Sprite::createWithTexture(texture, c.rect);
  sprite->setFlipX(c.flipX);
  sprite->setFlipY(c.flipY);
  sprite->setAnchorPoint({0, 0});
  sprite->setPosition(3, 4);
  EXPECT_EQ(sprite->getContentSize(), c.rect.size);

  RecordingRenderer::DrawCall call = drawAlone(sprite);
  EXPECT_EQ(call.texture, texture);
  // The quad is sent as two triangles of three vertices.
  ASSERT_EQ(call.vertices.size(), 6u);
  EXPECT_EQ(call.bounds(), Rect(3, 4, c.rect.size.width, c.rect.size.height));
  for (const Vertex& v : call.vertices) {
    // With the anchor at its corner and an identity parent, the box starts at exactly (3, 4), so
    // comparing a vertex with those numbers tells which edge it lies on.
    bool left = v.position.x == 3, bottom = v.position.y == 4;
    EXPECT_FLOAT_EQ(v.u, left ? c.uLeft : c.uRight);
    EXPECT_FLOAT_EQ(v.v, bottom ? c.vBottom : c.vTop);  // v = 0 at the picture's top
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteUv,
    ::testing::Values(UvCase{"whole", Rect(0, 0, 40, 20), false, false, 0, 1, 0, 1},
                      UvCase{"topRightPart", Rect(30, 0, 10, 5), false, false, 0.75f, 1, 0, 0.25f},
                      UvCase{"flipX", Rect(10, 10, 20, 10), true, false, 0.75f, 0.25f, 0.5f, 1},
                      UvCase{"flipY", Rect(10, 10, 20, 10), false, true, 0.25f, 0.75f, 1, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteTest, ColourAndOpacityStayWithTheSprite) {
  Texture* texture = solidTexture(4, 4, Color4B(255, 255, 255, 255));
  Sprite* parent = Sprite::createWithTexture(texture);
  parent->setColor(Color3B{10, 20, 30});
  parent->setOpacity(100);
  parent->addChild(Sprite::createWithTexture(texture));
  RecordingRenderer r;
  r.beginFrame(Size(10, 10));
  parent->visit(r, AffineTransform::identity());
  // The parent's quad comes first and the child's second. The child stays plain white, so neither
  // tint nor opacity passes down the tree.
  ASSERT_EQ(r.calls().size(), 2u);
  EXPECT_EQ(r.calls()[0].vertices[0].color, Color4B(10, 20, 30, 100));
  EXPECT_EQ(r.calls()[1].vertices[0].color, Color4B(255, 255, 255, 255));
}

TEST_F(SpriteTest, DisplayFrameChangesTextureRectangleAndSize) {
  Texture* a = solidTexture(8, 8, Color4B(1, 1, 1, 255));
  Texture* b = solidTexture(30, 10, Color4B(2, 2, 2, 255));
  Sprite* sprite = Sprite::createWithTexture(a);
  // No frame was ever set, so this one is made up from the sprite's current texture and rectangle.
  SpriteFrame* original = sprite->getDisplayFrame();
  ASSERT_TRUE(original);
  EXPECT_EQ(original->getTexture(), a);
  EXPECT_TRUE(sprite->isFrameDisplayed(original));

  SpriteFrame* frame = SpriteFrame::create(b, Rect(10, 0, 20, 10));
  sprite->setDisplayFrame(frame);
  EXPECT_EQ(sprite->getTexture(), b);
  EXPECT_EQ(sprite->getTextureRect(), Rect(10, 0, 20, 10));
  EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
  // Once set, the very same frame object comes back, not an equal copy.
  EXPECT_EQ(sprite->getDisplayFrame(), frame);
  EXPECT_FALSE(sprite->isFrameDisplayed(original));

  sprite->setDisplayFrame(nullptr);  // ignored
  EXPECT_EQ(sprite->getTexture(), b);
  // Changing the rectangle by hand takes the sprite away from the frame it was given, so
  // getDisplayFrame must now describe the new rectangle.
  sprite->setTextureRect(Rect(0, 0, 5, 5));
  EXPECT_FALSE(sprite->isFrameDisplayed(frame));
  EXPECT_EQ(sprite->getDisplayFrame()->getRect(), Rect(0, 0, 5, 5));
}

// A sprite without a texture starts with no size and emits nothing. Giving it a rectangle gives it
// a box, which is then drawn as a quad without a texture in the sprite's own colour.
TEST_F(SpriteTest, NoTextureDrawsItsBoxInItsColour) {
  Sprite* sprite = Sprite::create();
  EXPECT_EQ(sprite->getDisplayFrame(), nullptr);
  RecordingRenderer r;
  r.beginFrame(Size(10, 10));
  sprite->visit(r, AffineTransform::identity());
  EXPECT_TRUE(r.calls().empty());  // zero size
  sprite->setTextureRect(Rect(0, 0, 4, 4));
  sprite->setColor(Color3B{5, 6, 7});
  RecordingRenderer::DrawCall call = drawAlone(sprite);
  EXPECT_EQ(call.texture, nullptr);
  EXPECT_EQ(call.vertices[0].color, Color4B(5, 6, 7, 255));
}

TEST_F(SpriteTest, BlendModeReachesTheRenderer) {
  Sprite* sprite = Sprite::createWithTexture(solidTexture(2, 2, Color4B(1, 1, 1, 1)));
  EXPECT_EQ(drawAlone(sprite).blend, BlendMode::Normal);
  sprite->setBlendMode(BlendMode::Additive);
  EXPECT_EQ(drawAlone(sprite).blend, BlendMode::Additive);
}

// A strip of three 4 x 4 frames: red, green, blue.
class AnimateTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    strip_ = makeTexture(12, 4, [](int x, int) {
      return x < 4 ? Color4B(255, 0, 0, 255) : x < 8 ? Color4B(0, 255, 0, 255) : Color4B(0, 0, 255, 255);
    });
    // Frame i starts at x = 4 * i in the strip. Holding the frames in RefPtr keeps them alive for
    // the raw pointers handed out by rawFrames.
    for (int i = 0; i < 3; ++i) frames_.push_back(SpriteFrame::create(strip_.get(), Rect(float(i) * 4, 0, 4, 4)));
    Director::instance().setFrameSize(Size(16, 16));
    renderer_ = SdlRenderer::createOffscreen(16, 16);
    ASSERT_TRUE(renderer_);
    // The Director gets a plain pointer while the fixture keeps ownership, so the renderer has to
    // outlive the Director's use of it.
    Director::instance().setRenderer(renderer_.get());
    Director::instance().runWithScene(Scene::create());
    // Runs one frame of zero length, so the scene is in place before a test adds sprites to it.
    Director::instance().mainLoop(0);
  }
  void TearDown() override {
    // Goes first, while the renderer the Director points to still exists. The renderer, frames and
    // strip follow.
    Director::reset();
    renderer_.reset();
    frames_.clear();
    strip_ = nullptr;
    SpriteTest::TearDown();
  }
  // The pointers are borrowed and stay good while frames_ holds the frames.
  std::vector<SpriteFrame*> rawFrames() const {
    std::vector<SpriteFrame*> out;
    for (const auto& f : frames_) out.push_back(f.get());
    return out;
  }
  // Centre pixel of the drawn frame.
  Color4B shown() const { return renderer_->readPixel(8, 8); }

  RefPtr<Texture> strip_;
  std::vector<RefPtr<SpriteFrame>> frames_;
  std::unique_ptr<SdlRenderer> renderer_;
};

TEST_F(AnimateTest, FramesFollowTheDirectorsClock) {
  Sprite* sprite = Sprite::createWithTexture(solidTexture(4, 4, Color4B(255, 255, 255, 255)));
  sprite->setPosition(8, 8);
  // Four times 4 pixels fills the 16 x 16 frame, so the centre pixel shows the current animation
  // frame.
  sprite->setScale(4);
  Director::instance().getRunningScene()->addChild(sprite);
  sprite->runAction(Animate::create(Animation::create(rawFrames(), 0.1f)));

  struct Step {
    float dt;
    Rect rect;
    Color4B pixel;
  };
  // The total time after each step is 0, 0.15, 0.25 and 0.35 seconds. At 0.1 a frame that gives
  // frames 0, 1 and 2, and then the end at 0.3. The times after the first fall between frame
  // changes, so float rounding cannot tip a step into the next frame.
  const Step steps[] = {
      {0, Rect(0, 0, 4, 4), Color4B(255, 0, 0, 255)},     // the first tick shows frame 0
      {0.15f, Rect(4, 0, 4, 4), Color4B(0, 255, 0, 255)},
      {0.1f, Rect(8, 0, 4, 4), Color4B(0, 0, 255, 255)},
      {0.1f, Rect(8, 0, 4, 4), Color4B(0, 0, 255, 255)},  // done: stays on the last frame
  };
  for (const Step& s : steps) {
    Director::instance().mainLoop(s.dt);
    EXPECT_EQ(sprite->getTextureRect(), s.rect);
    EXPECT_EQ(sprite->getTexture(), strip_.get());
    EXPECT_EQ(shown(), s.pixel);
  }
  // A finished action is taken off the sprite, though its last frame stays on display.
  EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAsked) {
  Texture* plain = solidTexture(6, 6, Color4B(255, 255, 255, 255));
  Sprite* sprite = Sprite::createWithTexture(plain);
  Director::instance().getRunningScene()->addChild(sprite);
  Animation* animation = Animation::create(rawFrames(), 0.1f);
  animation->setRestoreOriginalFrame(true);
  Animate* animate = Animate::create(animation);
  sprite->runAction(animate);
  // Starts the action, which swaps the plain texture for the strip.
  Director::instance().mainLoop(0);
  EXPECT_EQ(sprite->getTexture(), strip_.get());
  // Four steps add up to 0.4 seconds, past the 0.3 of the animation, so rounding in the sum cannot
  // leave it unfinished.
  for (int i = 0; i < 4; ++i) Director::instance().mainLoop(0.1f);
  EXPECT_EQ(sprite->getTexture(), plain);
  // The frames are 4 x 4, so a size of 6 x 6 shows that the rectangle came back along with the
  // texture.
  EXPECT_EQ(sprite->getContentSize(), Size(6, 6));
}

}  // namespace
}  // namespace engine
