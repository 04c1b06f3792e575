// The laid-out picture and the picture loader that never fails.

#include <gtest/gtest.h>

#include <string>

#include "WidgetTestSupport.h"
#include "engine/actions/Actions.h"
#include "engine/io/PlistValue.h"
#include "engine/platform/Device.h"
#include "source/shell/Localization.h"
#include "source/widgets/KivoSpriteNode.h"
#include "source/widgets/SureSprite.h"

using namespace engine;

namespace {

// Checks how a laid-out node shares work with the picture it holds as a child. Position, falling
// and setScale act on the node, while layout scale, rotation, fades and the sprite anchor go to
// the picture. The tests build nodes from the scene data booted in SetUp, or boot data of their
// own, and then compare node with picture. The last test loads pictures through SureSprite without
// any layout.
class KivoSpriteNodeTest : public widgettest::WidgetTest {
 protected:
  // A 1024 x 768 tablet (fit 0.5) whose scene "s" places "pic.png", a 40 x 20 picture.
  void SetUp() override {
    WidgetTest::SetUp();
    // Only pic.png is written. missing.png gets a position below but no file, so a test can tell a
    // missing picture from a missing layout entry.
    writePicture("pic.png", 40, 20, Color4B(255, 0, 0, 255));
    boot(1024, 768, 160,
         dict("s", dict("Positions", at("pic.png", "{100,100}") + at("missing.png", "{100,100}"))));
  }
};

TEST_F(KivoSpriteNodeTest, PictureSizeIsWrittenBackAndTheLayoutScaleLivesOnThePicture) {
  KivoSpriteNode* node = KivoSpriteNode::create(nullptr, "s", "pic.png", false);
  ASSERT_NE(node, nullptr);
  Sprite* pic = node->sprite();
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->getParent(), node);
  EXPECT_EQ(pic->getZOrder(), KivoSpriteNode::kSpriteZ);
  // The booted data has no Sizes dictionary, so creating the node must add it. The size stored is
  // the picture's own 40 x 20, before the 0.5 fit.
  EXPECT_EQ(KivoDesigner::sceneDictionary("s")->dictionaryForKey("Sizes")->valueForKey("pic.png"),
            "{40.000000,20.000000}");
  EXPECT_EQ(node->getContentSize(), Size(20, 10));
  // Layout y counts down from the top while node y counts up, so 100 becomes 768 - 100 = 668.
  EXPECT_EQ(node->getPosition(), Vec2(100, 668));
  EXPECT_EQ(pic->getPosition(), Vec2(10, 5));
  EXPECT_FLOAT_EQ(pic->getScaleX(), 0.5f);
  EXPECT_FLOAT_EQ(pic->getScaleY(), 0.5f);
  EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
  // The node is centred on (100, 668) and is 20 x 10, which puts its lower left corner at (100 -
  // 10, 668 - 5) = (90, 663).
  const Rect onScreen = pic->worldBoundingBox();
  EXPECT_EQ(onScreen, Rect(90, 663, 20, 10)) << "the picture covers the node's box exactly";
}

TEST_F(KivoSpriteNodeTest, FillWithOverscaleyScalesThePicturePerAxis) {
  // Booting again replaces the scene data from SetUp. Here the entry is a dictionary holding a
  // phone position, not a plain coordinate string.
  boot(1920, 1080, 440,
       dict("s", dict("Positions", dict("pic.png", str("phone", "{50%,50%}") + str("overscaley", "")))));
  KivoSpriteNode* node = KivoSpriteNode::create(nullptr, "s", "pic.png", true);
  // Each axis gets its own ratio to a 2048 x 1536 design: 1920 / 2048 = 0.9375 and 1080 / 1536 =
  // 0.703125. One shared scale would fail one of the two checks.
  EXPECT_FLOAT_EQ(node->sprite()->getScaleX(), 0.9375f);
  EXPECT_FLOAT_EQ(node->sprite()->getScaleY(), 0.703125f);
  EXPECT_EQ(node->getContentSize(), Size(40 * 0.9375f, 20 * 0.703125f));
}

TEST_F(KivoSpriteNodeTest, ARotateActionTurnsThePictureAboutItsCentreNotTheNode) {
  Scene* scene = running();
  KivoSpriteNode* node = KivoSpriteNode::create(nullptr, "s", "pic.png", false);
  scene->addChild(node);
  // Taken before the action runs, so the later comparison shows that the node's own box did not
  // move.
  const Rect box = node->boundingBox();
  node->runAction(RotateTo::create(1, 90));
  settle();
  seconds(1);
  EXPECT_FLOAT_EQ(node->sprite()->getRotation(), 90);
  EXPECT_FLOAT_EQ(node->getRotation(), 0);
  EXPECT_EQ(node->boundingBox(), box);
  const Rect turned = node->sprite()->worldBoundingBox();
  // A quarter turn swaps the 20 x 10 box to 10 x 20 around the same centre. The tolerance absorbs
  // float rounding in the rotation.
  EXPECT_NEAR(turned.size.width, 10, 1e-3);
  EXPECT_NEAR(turned.size.height, 20, 1e-3);
  EXPECT_NEAR(turned.midX(), box.midX(), 1e-3);
  EXPECT_NEAR(turned.midY(), box.midY(), 1e-3);
}

TEST_F(KivoSpriteNodeTest, FallOpacityAndGlowAnimateTheirTargets) {
  Scene* scene = running();
  KivoSpriteNode* node = KivoSpriteNode::create(nullptr, "s", "pic.png", false);
  scene->addChild(node);
  // The fall takes 1 second and covers 2 node heights, 2 * 10 = 20 points. It moves the node
  // itself, unlike the rotation above.
  Action* fall = node->fall(1, 2);
  ASSERT_NE(fall, nullptr);
  EXPECT_EQ(fall->getTarget(), node);
  settle();
  seconds(0.5f);
  // A linear fall would be exactly 10 points down at half time, so the strict comparison rules it
  // out.
  EXPECT_GT(node->getPosition().y, 668 - 10) << "exponential ease-in: slow at first";
  seconds(0.5f);
  EXPECT_EQ(node->getPosition(), Vec2(100, 668 - 2 * 10));

  // Fades to 99.9 in 0.1 s, holds for 0.2 s, then fades to 300 in 0.1 s. The checks fall at 0.1,
  // 0.3 and 0.4 s, at the end of each stage.
  node->opacity(0.1f, 99.9f, 0.2f, 0.1f, 300);
  settle();
  seconds(0.1f);
  EXPECT_EQ(node->sprite()->getOpacity(), 99) << "truncated";
  seconds(0.2f);
  EXPECT_EQ(node->sprite()->getOpacity(), 99);
  seconds(0.1f);
  EXPECT_EQ(node->sprite()->getOpacity(), 255) << "clamped";
  // Zero durations and negative targets: the opacity must stop at 0 and not wrap round to a high
  // byte value.
  node->opacity(0, -5, 0, 0, -5);
  settle();
  seconds(0.1f);
  EXPECT_EQ(node->sprite()->getOpacity(), 0);
  EXPECT_EQ(node->getOpacity(), 255) << "the node's own opacity is untouched";

  // The previous fade left the picture at 0, so it is made opaque again to let glow fade down to
  // 200.
  node->sprite()->setOpacity(255);
  node->glow(0.3f);  // waits 0.1 s, then fades to 200 in 0.1 s
  settle();
  seconds(0.2f);
  EXPECT_NEAR(node->sprite()->getOpacity(), 200, 3);
  // Stopping through the node must also reach the actions that run on the picture.
  node->stopAllActions();
  EXPECT_EQ(node->sprite()->numberOfRunningActions(), 0u);
}

TEST_F(KivoSpriteNodeTest, RememberedScaleAndSpriteAnchor) {
  KivoSpriteNode* node = KivoSpriteNode::create(nullptr, "s", "pic.png", false);
  // The second argument decides whether the scale is remembered: 2 is applied but the remembered
  // value stays 1, while 3 replaces it.
  node->setScale(2, false);
  EXPECT_FLOAT_EQ(node->getScale(), 2);
  EXPECT_FLOAT_EQ(node->getRememberedScale(), 1);
  node->setScale(3, true);
  EXPECT_FLOAT_EQ(node->getRememberedScale(), 3);
  node->setScale(1.5f);
  EXPECT_FLOAT_EQ(node->getScaleY(), 1.5f);
  node->setSpriteAnchorPoint(Vec2(0, 1));
  EXPECT_EQ(node->sprite()->getAnchorPoint(), Vec2(0, 1));
  EXPECT_EQ(node->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(KivoSpriteNodeTest, AMissingPictureLeavesAnEmptyUnplacedNodeThatIgnoresPictureOperations) {
  Scene* scene = running();
  KivoSpriteNode* node = KivoSpriteNode::create(nullptr, "s", "missing.png", false);
  ASSERT_NE(node, nullptr);
  scene->addChild(node);
  EXPECT_EQ(node->sprite(), nullptr);
  EXPECT_EQ(logsContaining("sprite doesnt exist: missing.png 0"), 1u);
  EXPECT_EQ(node->getChildrenCount(), 0u);
  EXPECT_EQ(node->getContentSize(), Size());
  // The layout does have a position for missing.png, yet the node stays at the origin because
  // placing it depends on having a picture.
  EXPECT_EQ(node->getPosition(), Vec2());
  // Rotation belongs to the picture, so without one these calls must do nothing and must not fall
  // back to the node. The rotation check below would otherwise read 45 or 30.
  node->setRotation(45);
  node->runAction(RotateTo::create(0.1f, 30));
  node->setSpriteAnchorPoint(Vec2(1, 1));
  node->glow(1);
  node->opacity(0.1f, 10, 0, 0.1f, 20);
  seconds(0.5f);
  node->stopAllActions();
  EXPECT_EQ(node->getRotation(), 0);
  EXPECT_EQ(KivoDesigner::sceneDictionary("s")->dictionaryForKey("Sizes"), nullptr)
      << "nothing written back for a picture that is not there";
}

TEST_F(KivoSpriteNodeTest, LocalisedPictureNameComesFromTheStringsFile) {
  Device::setLocale("en_US");
  // Locale and strings are set up before the node is created, because the name is looked up during
  // creation. The reset at the end keeps this entry from reaching later tests.
  resetLocalizedStrings();
  writeContent("universal/Localized_en", "\"flag\" = \"pic.png\";\n");
  KivoSpriteNode* node = KivoSpriteNode::create(nullptr, "s", "flag", false, true);
  ASSERT_NE(node->sprite(), nullptr);
  EXPECT_EQ(Sprite::textureFileName(node->sprite()->getTexture()), "pic.png");
  EXPECT_EQ(node->layoutElementName(), "flag") << "the layout key stays the element name";
  resetLocalizedStrings();
}

TEST_F(KivoSpriteNodeTest, SureSpriteGivesAnEmptySpriteForAMissingFile) {
  SureSprite* missing = SureSprite::create("nothing-here.png");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->getTexture(), nullptr);
  EXPECT_EQ(missing->getContentSize(), Size());
  EXPECT_STREQ(missing->className(), "SureSprite");
  // An empty sprite must still work as an ordinary child, so callers can add the result without
  // testing for null.
  Node* parent = Node::create();
  parent->addChild(missing);
  EXPECT_EQ(missing->getParent(), parent);

  SureSprite* found = SureSprite::create("pic.png");
  ASSERT_NE(found->getTexture(), nullptr);
  EXPECT_EQ(found->getContentSize(), Size(40, 20));
  EXPECT_EQ(found->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

}  // namespace
