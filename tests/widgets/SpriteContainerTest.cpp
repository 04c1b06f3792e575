// Picture holders: plain and nine-slice geometry, the tiled middle, actions and opacity going to
// the picture, missing files, and the laid-out form.

#include <gtest/gtest.h>

#include <string>

#include "WidgetTestSupport.h"
#include "engine/actions/Actions.h"
#include "engine/render/Texture.h"
#include "source/widgets/KivoSpriteContainer.h"
#include "source/widgets/SpriteContainer.h"

using namespace engine;

namespace {

// One tablet layout and three pictures serve both the container made straight from a picture and
// the laid-out form. frame.png has entries for place and size, pic.png for place alone, and
// sprite0 is the element name the laid-out container takes when no picture is named.
class SpriteContainerTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    writePicture("pic.png", 40, 20, Color4B(255, 0, 0, 255));
    writePicture("frame.png", 40, 40, Color4B(0, 0, 255, 255), Color4B(255, 255, 255, 255), 4);
    writePicture("tile.png", 8, 8, Color4B(0, 255, 0, 255));
    // 1024 x 768 tablet: fit 0.5.
    boot(1024, 768, 160,
         dict("s", dict("Positions", at("pic.png", "{100,100}") + at("frame.png", "{200,200}") +
                                         at("sprite0", "{300,300}")) +
                       dict("Sizes", str("frame.png", "{200,100}") + str("sprite0", "{60,40}"))));
  }
  // Adds the comparison itself as 0 or 1. The tiled test uses it to show that a resize puts the
  // new tile in place of the old one instead of beside it.
  static std::size_t childrenWithTag(const Node* node, int tag) {
    std::size_t n = 0;
    for (const Node* child : node->getChildren()) n += child->getTag() == tag;
    return n;
  }
  // On the 40 x 40 frame picture this centre leaves 12 at the left and right and 8 at the top and
  // bottom, so the margins add 24 to a width and 16 to a height in the sizes expected below.
  const Rect insets{12, 8, 16, 24};
};

TEST_F(SpriteContainerTest, PlainContainerIsThePictureSizeAndPreferredSizeScalesOnlyThePicture) {
  SpriteContainer* c = SpriteContainer::create("pic.png");
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->isNineSlice());
  Sprite* pic = c->getPlainSprite();
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(c->getContentSize(), Size(40, 20));
  EXPECT_EQ(pic->getPosition(), Vec2(20, 10));
  EXPECT_EQ(pic->getAnchorPoint(), Vec2(0.5f, 0.5f));

  // The scale is the wanted size over the picture's own: 100 / 40 = 2.5 and 40 / 20 = 2. The
  // container keeps its 40 x 20 box, which does not follow the enlarged picture.
  c->setPreferedSize(Size(100, 40));
  EXPECT_FLOAT_EQ(pic->getScaleX(), 2.5f);
  EXPECT_FLOAT_EQ(pic->getScaleY(), 2.0f);
  EXPECT_EQ(c->getContentSize(), Size(40, 20));
  EXPECT_EQ(c->getScaledSize(), Size(40, 20)) << "the container's scale, not the picture's";
  c->setScaleX(2);
  EXPECT_EQ(c->getScaledSize(), Size(80, 20));
  c->setPreferedSize(Size(1, 1), 2.0f);
  EXPECT_FLOAT_EQ(pic->getScaleX(), 2.5f) << "the scaled form is for nine-slice containers only";

  // The picture takes the container's anchor and moves to that point of the 40 x 20 box: (0 x 40,
  // 1 x 20) = (0, 20).
  c->setAnchorPoint(Vec2(0, 1));
  EXPECT_EQ(c->getAnchorPoint(), Vec2(0, 1));
  EXPECT_EQ(pic->getAnchorPoint(), Vec2(0, 1));
  EXPECT_EQ(pic->getPosition(), Vec2(0, 20));
  c->setFlipX(true);
  c->setFlipY(true);
  EXPECT_TRUE(pic->isFlipX());
  EXPECT_TRUE(pic->isFlipY());
  c->setOpacity(44);
  EXPECT_EQ(pic->getOpacity(), 44);
}

TEST_F(SpriteContainerTest, NineSlicePreferredSizeAddsTheMarginsAndDividesByTheScale) {
  SpriteContainer* c = SpriteContainer::create("frame.png", insets);
  ASSERT_TRUE(c->isNineSlice());
  NineSliceSprite* frame = c->getNineSliceSprite();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getParent(), c);
  EXPECT_EQ(frame->getCenterRect(), insets);
  EXPECT_EQ(frame->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(c->getContentSize(), Size(40, 40));
  EXPECT_EQ(frame->getPosition(), Vec2(20, 20));

  // Each expected side is size / scale plus the margins: at scale 2, 100 / 2 + 24 = 74 and 40 / 2
  // + 16 = 36. An empty middle still leaves the margins, 24 x 16.
  const struct {
    Size size;
    float scale;
    Size expected;
  } cases[] = {
      {{100, 40}, 1, {124, 56}},
      {{100, 40}, 2, {74, 36}},
      {{100, 40}, 0, {124, 56}},  // a zero scale divides by nothing
      {{0, 0}, 1, {24, 16}},
  };
  for (const auto& k : cases) {
    c->setPreferedSize(k.size, k.scale);
    EXPECT_EQ(frame->getPreferredSize(), k.expected) << k.scale;
    EXPECT_EQ(c->getContentSize(), k.expected) << k.scale;
    EXPECT_EQ(frame->getPosition(), Vec2(k.expected.width / 2, k.expected.height / 2)) << k.scale;
  }
  c->setPreferedSize(Size(100, 40));
  EXPECT_EQ(c->getContentSize(), Size(124, 56));
  c->setFlipX(true);  // plain mode only: nothing to flip
  EXPECT_EQ(c->getPlainSprite(), nullptr);
}

TEST_F(SpriteContainerTest, TiledMiddleIsOneRepeatingSpriteRebuiltWithEachSize) {
  SpriteContainer* c = SpriteContainer::create("frame.png", insets, "tile.png");
  ASSERT_NE(c->getTileTexture(), nullptr);
  // The tile's rectangle is larger than the 8 x 8 texture, so the texture has to repeat to fill
  // it.
  EXPECT_TRUE(c->getTileTexture()->repeats());
  Sprite* tile = c->getTileSprite();
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(c->getChildByTag(SpriteContainer::kTileTag), tile);
  EXPECT_EQ(tile->getZOrder(), SpriteContainer::kTileZ);
  EXPECT_EQ(tile->getTexture(), c->getTileTexture());
  // The rectangle starts at the insets' origin, is as wide as the frame without its side margins
  // (40 - 24 = 16) and as high as the whole frame.
  EXPECT_EQ(tile->getTextureRect(), Rect(12, 8, 40 - 24, 40));
  EXPECT_EQ(tile->getPosition(), Vec2(20, 20));

  c->setPreferedSize(Size(100, 40));
  c->setContentSize(c->getContentSize());
  // The tile follows the frame, not the container's content size: after this 5 x 5 it still has
  // the width 124 - 24 = 100 and the height 56 that the preferred size gave the frame.
  c->setContentSize(Size(5, 5));
  EXPECT_EQ(childrenWithTag(c, SpriteContainer::kTileTag), 1u);
  // Fetched again, because a resize may have replaced the sprite held since the start of the test.
  tile = c->getTileSprite();
  EXPECT_EQ(tile->getTextureRect(), Rect(12, 8, 100, 56)) << "wider than the texture: it tiles";
  EXPECT_EQ(tile->getContentSize(), Size(100, 56));
  EXPECT_EQ(tile->getPosition(), Vec2(62, 28)) << "the frame's centre";

  // -50 + 24 = -26 and -50 + 16 = -34, so both sides fall below zero and have to be held at zero
  // for the frame and the tile alike.
  c->setPreferedSize(Size(-50, -50));
  EXPECT_EQ(c->getNineSliceSprite()->getContentSize(), Size());
  EXPECT_EQ(c->getTileSprite()->getTextureRect().size, Size()) << "never negative";
  EXPECT_EQ(childrenWithTag(c, SpriteContainer::kTileTag), 1u);

  c->setOpacity(44);
  EXPECT_EQ(c->getNineSliceSprite()->getOpacity(), 44);
  EXPECT_EQ(c->getTileSprite()->getOpacity(), 44);

  // A tile picture that cannot be loaded leaves the frame as the lone child, with no blank sprite
  // for the tile.
  SpriteContainer* noTile = SpriteContainer::create("frame.png", insets, "no-such-tile.png");
  EXPECT_EQ(noTile->getTileTexture(), nullptr);
  EXPECT_EQ(noTile->getTileSprite(), nullptr);
  EXPECT_EQ(noTile->getChildrenCount(), 1u);
}

TEST_F(SpriteContainerTest, ActionsMoveThePicturesInsideTheContainer) {
  Scene* scene = running();
  SpriteContainer* plain = SpriteContainer::create("pic.png");
  SpriteContainer* tiled = SpriteContainer::create("frame.png", insets, "tile.png");
  SpriteContainer* empty = SpriteContainer::create();
  scene->addChild(plain);
  scene->addChild(tiled);
  scene->addChild(empty);
  plain->setPosition(300, 300);
  EXPECT_NE(plain->runAction(MoveBy::create(0.5f, Vec2(10, 0))), nullptr);
  EXPECT_NE(tiled->runAction(MoveBy::create(0.5f, Vec2(0, 10))), nullptr);
  // With no picture there is nothing to run the action on, and the null result tells the caller
  // so.
  EXPECT_EQ(empty->runAction(MoveBy::create(0.5f, Vec2(0, 10))), nullptr);
  settle();
  // The moves last 0.5 seconds, so after 0.6 they have ended and the pictures stand exactly at
  // their end points.
  seconds(0.6f);
  EXPECT_EQ(plain->getPosition(), Vec2(300, 300));
  EXPECT_EQ(plain->getPlainSprite()->getPosition(), Vec2(30, 10));
  EXPECT_EQ(plain->numberOfRunningActions(), 0u);
  EXPECT_EQ(tiled->getNineSliceSprite()->getPosition(), Vec2(20, 30));
  EXPECT_EQ(tiled->getTileSprite()->getPosition(), Vec2(20, 30)) << "the tile runs a copy";
  EXPECT_EQ(tiled->getPosition(), Vec2());

  // Stopping the container stops what it started on its pictures.
  plain->runAction(FadeTo::create(1.0f, 0));
  tiled->runAction(FadeTo::create(1.0f, 0));
  // Stops about halfway through the one-second fades. The 0.6 seconds stepped after the stop would
  // be enough to finish them, so an unchanged opacity shows that they really ended.
  seconds(0.5f);
  plain->stopAllActions();
  tiled->stopAllActions();
  const uint8_t plainAt = plain->getPlainSprite()->getOpacity(), tiledAt = tiled->getNineSliceSprite()->getOpacity();
  seconds(0.6f);
  EXPECT_EQ(plain->getPlainSprite()->getOpacity(), plainAt);
  EXPECT_EQ(tiled->getNineSliceSprite()->getOpacity(), tiledAt);
  EXPECT_EQ(tiled->getTileSprite()->numberOfRunningActions(), 0u);
}

TEST_F(SpriteContainerTest, MissingPicturesGiveEmptyPicturesOfSizeZero) {
  SpriteContainer* plain = SpriteContainer::create("missing.png");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(plain->getPlainSprite(), nullptr);
  EXPECT_EQ(plain->getPlainSprite()->getTexture(), nullptr);
  EXPECT_EQ(plain->getContentSize(), Size());
  plain->setPreferedSize(Size(100, 40));
  EXPECT_FLOAT_EQ(plain->getPlainSprite()->getScaleX(), 1) << "a zero size is not divided by";
  EXPECT_FLOAT_EQ(plain->getPlainSprite()->getScaleY(), 1);

  SpriteContainer* nine = SpriteContainer::create("missing.png", insets);
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(nine->getContentSize(), Size());
  // The margins are added even with no picture to measure, so they come from the insets alone: 24
  // and 16 are twice the insets' origin (12, 8).
  nine->setPreferedSize(Size(100, 40));
  EXPECT_EQ(nine->getContentSize(), Size(124, 56));

  SpriteContainer* empty = SpriteContainer::create();
  EXPECT_EQ(empty->getContentSize(), Size());
  // The setters have to accept a container with no picture, and none of them may create one.
  empty->setPreferedSize(Size(10, 10));
  empty->setAnchorPoint(Vec2(1, 1));
  empty->setOpacity(3);
  EXPECT_EQ(empty->getChildrenCount(), 0u);
}

TEST_F(SpriteContainerTest, FromATextureShowsItCentredAndReplacesAnEarlierPicture) {
  Texture* t = Texture::createWithPixels(10, 6, std::vector<uint8_t>(10 * 6 * 4, 255), "made");
  SpriteContainer* c = SpriteContainer::createWithTexture(t);
  ASSERT_NE(c->getPlainSprite(), nullptr);
  EXPECT_EQ(c->getPlainSprite()->getTexture(), t);
  EXPECT_EQ(c->getContentSize(), Size(10, 6));
  EXPECT_EQ(c->getPlainSprite()->getPosition(), Vec2(5, 3));
  c->setTexture(nullptr);
  // One child, not two: the picture for the null texture takes the place of the earlier one, and
  // the container shrinks with it.
  EXPECT_EQ(c->getChildrenCount(), 1u);
  EXPECT_EQ(c->getContentSize(), Size());
}

// --- the laid-out form --------------------------------------------------------------------------

TEST_F(SpriteContainerTest, LaidOutPlainPictureIsCentredAndScaledByTheLayout) {
  KivoSpriteContainer* c = KivoSpriteContainer::create(nullptr, "s", "pic.png");
  ASSERT_NE(c, nullptr);
  Sprite* pic = c->getPlainSprite();
  ASSERT_NE(pic, nullptr);
  // The scene file gives pic.png no size, so creating the container has entered the picture's own
  // 40 x 20, before the fit is applied.
  EXPECT_EQ(KivoDesigner::sceneDictionary("s")->dictionaryForKey("Sizes")->valueForKey("pic.png"),
            "{40.000000,20.000000}");
  EXPECT_EQ(c->getContentSize(), Size(20, 10));
  // The layout counts y down from the top, so 100 becomes 768 - 100 = 668. The fit of 0.5 halves
  // the size but leaves the place alone.
  EXPECT_EQ(c->getPosition(), Vec2(100, 668));
  EXPECT_EQ(pic->getPosition(), Vec2(10, 5));
  EXPECT_FLOAT_EQ(pic->getScaleX(), 0.5f);
  EXPECT_FLOAT_EQ(pic->getScaleY(), 0.5f);
  c->setPreferedSize(Size(100, 100));
  EXPECT_EQ(c->getContentSize(), Size(20, 10)) << "plain mode ignores a preferred size";
  c->setOpacity(9);
  EXPECT_EQ(pic->getOpacity(), 9);
  c->setFlipX(true);
  EXPECT_TRUE(pic->isFlipX());
}

TEST_F(SpriteContainerTest, LaidOutNineSliceAndEmptyForms) {
  KivoSpriteContainer* nine = KivoSpriteContainer::create(nullptr, "s", "frame.png", insets);
  ASSERT_TRUE(nine->isNineSlice());
  NineSliceSprite* frame = nine->getNineSliceSprite();
  // Until a preferred size is set the frame stays at the container's origin, unlike in
  // SpriteContainer, where it starts at the centre.
  EXPECT_EQ(frame->getPosition(), Vec2());
  EXPECT_EQ(frame->getAnchorPoint(), Vec2(0.5f, 0.5f));
  // The file's 200 x 100 at fit 0.5, which wins over the picture's own 40 x 40.
  EXPECT_EQ(nine->getContentSize(), Size(100, 50)) << "the layout's size";
  EXPECT_EQ(nine->getPosition(), Vec2(200, 568));
  // Replaces the layout's size and is not scaled by the fit: 100 + 24 and 40 + 16. It also moves
  // the frame to the centre.
  nine->setPreferedSize(Size(100, 40));
  EXPECT_EQ(frame->getPreferredSize(), Size(124, 56));
  EXPECT_EQ(nine->getContentSize(), Size(124, 56));
  EXPECT_EQ(frame->getPosition(), Vec2(62, 28));

  // The entries for sprite0 apply here: 60 x 40 at fit 0.5 gives 30 x 20, and y is 768 - 300 =
  // 468.
  KivoSpriteContainer* empty = KivoSpriteContainer::create(nullptr, "s");
  EXPECT_EQ(empty->layoutElementName(), "sprite0");
  EXPECT_EQ(empty->getChildrenCount(), 0u);
  EXPECT_EQ(empty->getContentSize(), Size(30, 20));
  EXPECT_EQ(empty->getPosition(), Vec2(300, 468));
  EXPECT_EQ(empty->runAction(MoveBy::create(1, Vec2(1, 1))), nullptr);

  Texture* t = Texture::createWithPixels(10, 6, std::vector<uint8_t>(10 * 6 * 4, 255), "made");
  KivoSpriteContainer* textured = KivoSpriteContainer::createWithTexture(nullptr, "s", t);
  ASSERT_NE(textured->getPlainSprite(), nullptr);
  EXPECT_EQ(textured->getPlainSprite()->getPosition(), Vec2());
  // The texture's own size, not halved by the fit as the size of pic.png is.
  EXPECT_EQ(textured->getContentSize(), Size(10, 6));

  // The scene file has no entry for this name either, yet a blank picture is still made.
  KivoSpriteContainer* missing = KivoSpriteContainer::create(nullptr, "s", "missing.png");
  ASSERT_NE(missing->getPlainSprite(), nullptr);
  EXPECT_EQ(missing->getPlainSprite()->getContentSize(), Size());
}

}  // namespace
