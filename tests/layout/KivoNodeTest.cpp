/*
 * These tests follow a layout text from parsing to a placed node. KivoPointFloat reads one
 * coordinate with its markers, splitWithKivo cuts a brace text into parts, and KivoNode combines
 * them with the scene's sizes, the device and the parent's size into a position, a content size
 * and layout scales. Texts measure from the top left with y downwards, while node positions have y
 * upwards, so expected heights are subtracted from the parent's height. The animation tests then
 * step the director by hand and check that movements end at the laid-out state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/JsonWriter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/layout/KivoDesigner.h"
#include "source/layout/KivoNode.h"
#include "source/layout/KivoPointFloat.h"
#include "source/shell/Application.h"
#include "support/AppFixture.h"

using namespace engine;

namespace {

struct PointCase {
  const char* text;
  float value;
  // Markers count by their side of the number: "@" or "#" before it sets atBefore or clampLow,
  // after it atAfter or clampHigh. "%" sets percent on either side.
  bool atBefore, atAfter, percent, clampLow, clampHigh;
};

// Unknown characters before the number are skipped and the number ends at the first character that
// cannot belong to it: "x%-3" gives -3 with percent set, and "5#9" gives 5 with clampHigh. Text
// without a number gives 0.
TEST(KivoPointFloat, ReadsTheNumberAndItsMarkers) {
  const PointCase cases[] = {
      {"#50%", 50, false, false, true, true, false},
      {"120#", 120, false, false, false, false, true},
      {"@-30", -30, true, false, false, false, false},
      {"25%", 25, false, false, true, false, false},
      {"", 0, false, false, false, false, false},
      {"abc", 0, false, false, false, false, false},
      {" 12.5", 12.5f, false, false, false, false, false},
      {"#@7@#", 7, true, true, false, true, true},
      {"x%-3", -3, false, false, true, false, false},
      {"5#9", 5, false, false, false, false, true},
  };
  for (const PointCase& c : cases) {
    KivoPointFloat p(c.text);
    EXPECT_FLOAT_EQ(p.value, c.value) << c.text;
    EXPECT_EQ(p.atBefore, c.atBefore) << c.text;
    EXPECT_EQ(p.atAfter, c.atAfter) << c.text;
    EXPECT_EQ(p.percent, c.percent) << c.text;
    EXPECT_EQ(p.clampLow, c.clampLow) << c.text;
    EXPECT_EQ(p.clampHigh, c.clampHigh) << c.text;
  }
}

// Text outside the braces is dropped, while blanks and empty parts inside are kept, so " x{1, 2
// ,}y" gives "1", " 2 " and "". The number of parts is not checked here; empty braces, a second
// opening brace or a closing one that comes first make the split fail.
TEST(SplitWithKivo, SplitsOneBraceTextIntoItsRawParts) {
  const struct {
    const char* text;
    bool ok;
    std::vector<std::string> parts;
  } cases[] = {
      {"{50%,#10%}", true, {"50%", "#10%"}},
      {" x{1, 2 ,}y", true, {"1", " 2 ", ""}},
      {"{1,2,3}", true, {"1", "2", "3"}},
      {"{7}", true, {"7"}},
      {"{}", false, {}},
      {"}{1,2}", false, {}},
      {"{1,{2}", false, {}},
      {"1,2", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    // A fresh vector for each case shows that a failed split leaves nothing in the output.
    std::vector<std::string> parts;
    EXPECT_EQ(KivoNode::splitWithKivo(c.text, parts), c.ok) << c.text;
    EXPECT_EQ(parts, c.parts) << c.text;
  }
}

class KivoNodeTest : public testsupport::AppTest {
 protected:
  void boot(float w, float h, int dpi, const std::string& scenes) {
    // The scene file has to be written before create() at the end of this method, which reads it.
    writeContent("universal/Scenes2.plist", plist(scenes));
    Director::instance().setFrameSize(Size(w, h));
    Application::classifyDevice(Size(w, h), dpi);
    Application::applySearchPaths();
    KivoDesigner::create(Size(w, h), Application::designSize, Application::designPositioningSize);
  }
  static std::string str(const char* key, const std::string& value) {
    return std::string("<key>") + key + "</key><string>" + value + "</string>";
  }
  static std::string dict(const std::string& key, const std::string& body) {
    return "<key>" + key + "</key><dict>" + body + "</dict>";
  }
  // A scene "s" whose element "e" has the given position entry and size.
  static std::string scene(const std::string& entry, const std::string& size,
                           const std::string& extra = "") {
    std::string body = dict("Positions", dict("e", entry)) + extra;
    // An empty size leaves the "Sizes" entry out; such an element takes the size of its parent.
    if (!size.empty()) body += dict("Sizes", str("e", size));
    return dict("s", body);
  }
};

struct LayoutCase {
  const char* name;
  float w, h;
  int dpi;
  std::string entry, size, extra;
  // Passed to positionElement(): with it the larger axis factor is used for scaling instead of the
  // smaller one.
  bool fill;
  Vec2 position;
  Size size_;
  float scaleX, scaleY;
};

class KivoLayout : public KivoNodeTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(KivoLayout, PlacesTheCentreFromTheTopLeftOfTheParent) {
  const LayoutCase& c = GetParam();
  boot(c.w, c.h, c.dpi, scene(c.entry, c.size, c.extra));
  // Without a parent the node is laid out in the whole frame. The false leaves the layout to the
  // explicit positionElement() call, which can then pass the fill flag.
  KivoNode* n = KivoNode::create(nullptr, "s", "e", false);
  n->positionElement(c.fill);
  EXPECT_NEAR(n->getPosition().x, c.position.x, 1e-3);
  EXPECT_NEAR(n->getPosition().y, c.position.y, 1e-3);
  EXPECT_NEAR(n->getContentSize().width, c.size_.width, 1e-3);
  EXPECT_NEAR(n->getContentSize().height, c.size_.height, 1e-3);
  EXPECT_FLOAT_EQ(n->getLayoutScaleX(), c.scaleX);
  EXPECT_FLOAT_EQ(n->getLayoutScaleY(), c.scaleY);
  EXPECT_EQ(n->getLaidOutPosition(), n->getPosition());
}

// The two texts differ on both axes, so the resulting position tells which of them was chosen.
const std::string kBoth = "<key>tablet</key><string>{50%,10%}</string><key>phone</key><string>{25%,50%}</string>";

// Scales come from a 2048 x 1536 design canvas unless the scene names its own. At 960 x 640 the
// fit is min(0.46875, 0.41667), so 200 becomes 83.33. Positions are not scaled: {10,20} on a 768
// high screen lands at (10, 748). A clamp keeps the element inside the edge: "1000#" with a
// laid-out width of 200 stops at 1024 - 100 = 924. On a 1920 x 1080 phone the axes give 0.9375 and
// 0.703125, which separates fill, overscaley and Stretch.
INSTANTIATE_TEST_SUITE_P(
    Cases, KivoLayout,
    ::testing::Values(
        // 1024 x 768 tablet: fit = min(0.5, 0.5)
        LayoutCase{"percentOnTablet", 1024, 768, 160, kBoth, "{200,100}", "", false, {512, 691.2f}, {100, 50}, 0.5f, 0.5f},
        LayoutCase{"phoneTextOnPhone", 960, 640, 240, kBoth, "{200,100}", "", false, {240, 320}, {83.3333f, 41.6667f}, 0.4166667f, 0.4166667f},
        LayoutCase{"tabletFallsBackToPhone", 1024, 768, 160, "<key>phone</key><string>{10,20}</string>", "{200,100}", "", false, {10, 748}, {100, 50}, 0.5f, 0.5f},
        LayoutCase{"phoneWithOnlyTablet", 960, 640, 240, "<key>tablet</key><string>{10,20}</string>", "{200,100}", "", false, {0, 640}, {83.3333f, 41.6667f}, 0.4166667f, 0.4166667f},
        LayoutCase{"clampLowBothEdges", 2048, 1536, 160, "<key>tablet</key><string>{#0,#0}</string>", "{200,100}", "", false, {100, 1486}, {200, 100}, 1, 1},
        LayoutCase{"clampHighRightEdge", 1024, 768, 160, "<key>tablet</key><string>{1000#,0}</string>", "{400,100}", "", false, {924, 768}, {200, 50}, 0.5f, 0.5f},
        LayoutCase{"noSizeFillsTheParent", 1024, 768, 160, "<key>tablet</key><string>{0,0}</string>", "", "", false, {0, 768}, {1024, 768}, 0.5f, 0.5f},
        LayoutCase{"threePartsGoToTheCorner", 1024, 768, 160, "<key>tablet</key><string>{1,2,3}</string>", "{200,100}", "", false, {0, 768}, {100, 50}, 0.5f, 0.5f},
        LayoutCase{"fillWithOverscaley", 1920, 1080, 440, "<key>phone</key><string>{0,0}</string><key>overscaley</key><string></string>", "{100,100}", "", true, {0, 1080}, {93.75f, 70.3125f}, 0.9375f, 0.703125f},
        LayoutCase{"fillWithoutOverscaley", 1920, 1080, 440, "<key>phone</key><string>{0,0}</string>", "{100,100}", "", true, {0, 1080}, {93.75f, 93.75f}, 0.9375f, 0.9375f},
        LayoutCase{"stretchedSceneGrowsPerAxis", 1920, 1080, 440, "<key>phone</key><string>{0,0}</string>", "{100,100}", "<key>Stretch</key><string>1</string>", false, {0, 1080}, {93.75f, 70.3125f}, 0.703125f, 0.703125f},
        LayoutCase{"wideTabletCanvas", 1024, 600, 160, "<key>tablet</key><string>{50%,50%}</string>", "{200,100}", "<key>ScaleSize</key><string>{1024,600}</string>", false, {512, 300}, {200, 100}, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KivoNodeTest, LaysOutInItsParentsSizeAndFindsTheStarEntryAndStyle) {
  boot(1024, 768, 160,
       dict("s", dict("Positions", dict("*", "<key>tablet</key><string>{50%,50%}</string>")) +
                     dict("Style", dict("*", str("font", "a.ttf")) + dict("title", str("font", "b.ttf")))));
  Node* parent = Node::create();
  // The parent needs its size before the child is created, because create() with true lays the
  // node out at once: 50% of 200 x 100 is (100, 50).
  parent->setContentSize(Size(200, 100));
  KivoNode* n = KivoNode::create(parent, "s", "anything", true);
  EXPECT_EQ(n->getPosition(), Vec2(100, 50));
  EXPECT_EQ(n->getNodeStyle()->valueForKey("font"), "a.ttf");
  // An entry under the element's own name wins over "*"; the star serves names without one.
  EXPECT_EQ(KivoNode::create(parent, "s", "title", false)->getNodeStyle()->valueForKey("font"), "b.ttf");
  EXPECT_EQ(KivoNode::create(parent, "nosuch", "title", false)->getNodeStyle(), nullptr);
}

TEST_F(KivoNodeTest, SetKivoPositionLaysOutOnceAndLeavesTheSceneFileAsItWas) {
  boot(1024, 768, 160, scene("<key>tablet</key><string>{0,0}</string>", "{200,100}") +
                           dict("bare", dict("Sizes", str("e", "{200,100}"))));
  KivoNode* n = KivoNode::create(nullptr, "s", "e", true);
  n->setKivoPosition("{100,100}");
  EXPECT_EQ(n->getPosition(), Vec2(100, 668));
  PlistDictionary* entry = KivoDesigner::sceneDictionary("s")->dictionaryForKey("Positions")->dictionaryForKey("e");
  // The new text is used for this layout alone. Writing it into the shared dictionary would move
  // other nodes that are laid out from the same entry.
  EXPECT_EQ(entry->valueForKey("tablet"), "{0,0}");

  KivoNode* bare = KivoNode::create(nullptr, "bare", "e", false);
  bare->setKivoPosition("{10,10}");
  EXPECT_EQ(bare->getPosition(), Vec2(10, 758));
  EXPECT_EQ(KivoDesigner::sceneDictionary("bare")->dictionaryForKey("Positions"), nullptr)
      << "an element without a position entry leaves none behind";
  // Even a scene the store does not know can be positioned by text: 768 - 10 = 758.
  KivoNode* orphan = KivoNode::create(nullptr, "nosuch", "e", false);
  orphan->setKivoPosition("{10,10}");
  EXPECT_EQ(orphan->getPosition(), Vec2(10, 758));
}

TEST_F(KivoNodeTest, NamesAreCopiedAndShowInTheInspection) {
  boot(1024, 768, 160, scene("<key>tablet</key><string>{0,0}</string>", "{20,20}"));
  std::string sceneName = "s", element = "e";
  KivoNode* n = KivoNode::create(nullptr, sceneName, element, true);
  // Both strings are changed after the node was created, so a node that had kept references to
  // them would now report the wrong names.
  sceneName.assign("overwritten");
  element.clear();
  EXPECT_EQ(n->layoutSceneName(), "s");
  EXPECT_EQ(n->layoutElementName(), "e");
  JsonWriter w;
  // describe() adds members to an object that is already open, so the caller has to begin and end
  // it.
  w.beginObject();
  n->describe(w, 768);
  w.endObject();
  EXPECT_NE(w.str().find("\"scene\":\"s\",\"element\":\"e\""), std::string::npos) << w.str();
}

class KivoAnimationTest : public KivoNodeTest {
 protected:
  void SetUp() override {
    KivoNodeTest::SetUp();
    boot(1024, 768, 160, scene("<key>tablet</key><string>{512,384}</string>", "{200,100}"));
    Scene* s = Scene::create();
    Director::instance().runWithScene(s);
    // A frame of no length lets the director take up the scene before the node joins it, without
    // moving any action forward.
    Director::instance().mainLoop(0);
    node = KivoNode::create(nullptr, "s", "e", true);
    s->addChild(node);
    // A fixed seed makes values drawn from drand48() and its relatives the same on each run.
    srand48(7);
  }
  void seconds(float t) {
    // Time passes in whole frames of 1/60 s. Adding 0.5 rounds to the nearest count, so 1.02 s is
    // 61 frames, and a product just under a whole number does not lose one.
    for (int i = 0; i < int(t * 60 + 0.5f); ++i) Director::instance().mainLoop(1.0f / 60);
  }
  KivoNode* node = nullptr;
};

TEST_F(KivoAnimationTest, WobbleSwingsAndStopWobbleReturnsToTheSavedRotationTwiceSafely) {
  node->setRotation(10);
  node->wobble(false);
  seconds(1.2f);
  EXPECT_LT(node->getRotation(), 10) << "first swing goes negative";
  EXPECT_GT(node->getRotation(), 10 - 2.9f);
  node->stopWobble();
  // The second call comes while the return to 10 may still be under way. It must not take a
  // rotation from the middle of the swing as the one to restore.
  node->stopWobble();
  seconds(0.6f);
  EXPECT_NEAR(node->getRotation(), 10, 1e-3);
  EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(KivoAnimationTest, SlidesOutAndMoveBackLandsOnTheLaidOutPosition) {
  const Vec2 home = node->getLaidOutPosition();
  EXPECT_EQ(home, Vec2(512, 384));
  // The node measures 100 x 50 after scaling. Each slide puts its centre one full width or height
  // past the edge, here at x = -100 and above at y = 768 + 50, so the node is wholly out of sight.
  node->positionLeft();
  EXPECT_EQ(node->getPosition().x, -100);
  node->positionAbove();
  EXPECT_EQ(node->getPosition().y, 768 + 50);
  node->moveBack(0.4f);
  seconds(0.2f);
  // Half way through the 0.4 s the node is still travelling; after 0.5 s it must equal the
  // laid-out position exactly, without a tolerance.
  EXPECT_NE(node->getPosition(), home);
  seconds(0.3f);
  EXPECT_EQ(node->getPosition(), home);
  node->positionRight();
  EXPECT_EQ(node->getPosition().x, 1024 + 100);
  node->positionBelow();
  EXPECT_EQ(node->getPosition().y, -50);
}

TEST_F(KivoAnimationTest, HoverPulseAndCompressShapes) {
  node->hover();
  ASSERT_NE(node->getLoopingAction(), nullptr);
  seconds(2);
  EXPECT_NEAR(node->getPosition().x, 512, 1e-3);
  // The expected swing is 1.5% of the height, 50 * 0.015 = 0.75. The absolute value leaves the
  // direction open.
  EXPECT_NEAR(std::abs(node->getPosition().y - 384), 50 * 0.015f, 0.5f);
  node->stopAllActions();

  node->scaleTo(true, false);
  seconds(1.02f);
  EXPECT_NEAR(node->getScale(), 0.7f, 1e-2);
  // The action is stopped and the scale reset by hand, so that the compress check starts from 1.
  node->stopAllActions();
  node->setScale(1);

  node->compressY(0.5f, 0.05f, 0.5f);  // a way back shorter than 0 takes no time
  // These 32 frames, about 0.533 s, end while the node is still compressed; three more bring it to
  // about 0.583 s and back to full height.
  seconds(0.54f);
  EXPECT_LT(node->getScaleY(), 1.0f);
  EXPECT_GT(node->getScaleY(), 0.5f);
  seconds(0.05f);
  EXPECT_NEAR(node->getScaleY(), 1.0f, 1e-3);
  EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
}

TEST_F(KivoAnimationTest, DebugBoxIsAddedOnceAndRenewedWithTheContentSize) {
  node->setDebugBox(Color4B(255, 0, 0, 128));
  Node* box = node->getChildByTag(KivoNode::kDebugBoxTag);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getContentSize(), Size(100, 50));
  // Moving the box makes the next setDebugBox() visible: it must put the same box back at the
  // origin and not add a second child.
  box->setPosition(30, 0);
  node->setDebugBox(Color4B(0, 255, 0, 128));
  EXPECT_EQ(node->getChildrenCount(), 1u);
  EXPECT_EQ(box->getPosition(), Vec2());
  node->setContentSize(Size(10, 10));
  node->updateDebugBox(Color4B(0, 0, 255, 128));
  ASSERT_EQ(node->getChildrenCount(), 1u);
  // The box is looked up by its tag again instead of through the earlier pointer, which need not
  // be the current box after updateDebugBox().
  EXPECT_EQ(node->getChildByTag(KivoNode::kDebugBoxTag)->getContentSize(), Size(10, 10));
}

TEST_F(KivoNodeTest, BoxesAndPointsFromTexts) {
  boot(1024, 768, 160, scene("<key>tablet</key><string>{100,100}</string>", "{200,100}"));
  KivoNode* n = KivoNode::create(nullptr, "s", "e", true);
  // The centre lies at (100, 768 - 100) and the size is 100 x 50, so the corner is (100 - 50, 668
  // - 25) = (50, 643). A factor enlarges the size and leaves that corner where it is.
  EXPECT_EQ(n->kivoBoundingBox(), Rect(50, 643, 100, 50));
  EXPECT_EQ(n->kivoBoundingBox(2), Rect(50, 643, 200, 100));
  n->setScaleX(2);
  EXPECT_EQ(n->getScaledSize(), Size(200, 50));
  EXPECT_EQ(n->pointFromKivoString("{3.5,-2}"), Vec2(3.5f, -2));
  // A point text without braces cannot be split and gives the zero point.
  EXPECT_EQ(n->pointFromKivoString("3,4"), Vec2());
  EXPECT_EQ(KivoDesigner::getScale(), Vec2(0.5f, 0.5f)) << "the fit factor of the design canvas";
}

}  // namespace
