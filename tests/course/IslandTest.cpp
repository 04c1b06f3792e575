// The island map and its islands: the map's four islands (ribbons, no marks, touches passing
// through, the button home), where the ribbon and the score marks stand, the bobbing and the
// slow turn, what setOpacity, fadeTo and stopActions reach, the won flash, the stored total
// score, the big state and the touchable island.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "CourseTestSupport.h"
#include "engine/actions/Actions.h"
#include "engine/io/UserDefault.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "source/course/FoliaIsland.h"
#include "source/course/FoliaIslandsPreview.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/KivoDirector.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;
using namespace coursetest;

namespace {

// Islands of 300 x 260 design units; "solo" is an island of a scene of its own.
const char* const kScenes =
    "<key>main:chapters</key><dict><key>Positions</key><dict>"
    "<key>chapter1</key><dict><key>tablet</key><string>{40%,20%}</string>"
    "<key>phone</key><string>{40%,20%}</string></dict>"
    "<key>chapter2</key><dict><key>tablet</key><string>{85%,20%}</string>"
    "<key>phone</key><string>{85%,20%}</string></dict>"
    "<key>chapter3</key><dict><key>tablet</key><string>{40%,65%}</string>"
    "<key>phone</key><string>{40%,65%}</string></dict>"
    "<key>chapter4</key><dict><key>tablet</key><string>{85%,65%}</string>"
    "<key>phone</key><string>{85%,65%}</string></dict>"
    "</dict><key>Sizes</key><dict><key>chapter1</key><string>{300,260}</string><key>chapter2</key>"
    "<string>{300,260}</string><key>chapter3</key><string>{300,260}</string><key>chapter4</key>"
    "<string>{300,260}</string></dict></dict>"
    "<key>test:island</key><dict><key>Positions</key><dict><key>solo</key><dict><key>tablet</key>"
    "<string>{50%,50%}</string><key>phone</key><string>{50%,50%}</string></dict></dict>"
    "<key>Sizes</key><dict><key>solo</key><string>{300,260}</string></dict></dict>"
    "<key>main:bg</key><dict><key>Positions</key><dict><key>bg.png</key><dict><key>tablet</key>"
    "<string>{50%,50%}</string></dict></dict></dict>"
    "<key>navigation:back</key><dict><key>Positions</key><dict><key>backhome</key><dict>"
    "<key>tablet</key><string>{#7%,#10%}</string><key>phone</key><string>{#7%,#10%}</string></dict></dict></dict>";
// The key joins the scene name and the element name of the home button with "::", the two names
// that TheMapsButtonGoesHome reads back from it.
const char* const kSelectors = "<key>navigation:back::backhome</key><string>GoHome</string>";

// The pictures' sizes: a disc wider than high, so that width and height cannot be mixed up.
constexpr float kDiscW = 200, kDiscH = 160, kRibbonW = 100, kRibbonH = 40, kMarkW = 30, kMarkH = 20;
// These have to equal the {300,260} entries under "Sizes" in kScenes. The ribbon, holder and touch
// area tests compute their expected values from them.
constexpr float kIslandW = 300, kIslandH = 260;

// The picture a sprite shows ends in `name` (a path below a resource folder).
bool shows(const Sprite* sprite, const std::string& name) {
  // A missing sprite or one without a texture counts as showing nothing, so a test fails here
  // rather than crashing.
  if (!sprite || !sprite->getTexture()) return false;
  const std::string& full = sprite->getTexture()->name();
  // The leading slash makes the match start at a folder boundary. The name then has to be a whole
  // path below the resource folder, not the end of a longer folder name.
  const std::string tail = "/" + name;
  // The length test has to come first: sizes are unsigned, so for a name shorter than the tail the
  // subtraction would wrap around.
  return full.size() >= tail.size() && full.compare(full.size() - tail.size(), tail.size(), tail) == 0;
}

// Fixture with pictures of known sizes, a layout for four map islands and one lone island, and a
// running root scene. Tests make islands with island() or push the whole map with showMap(), then
// drive time with step() and input with tap().
class IslandTest : public CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    writeContent("universal/Scenes2.plist", plist(kScenes));
    writeContent("universal/Selectors.plist", plist(kSelectors));
    writePicture("vinyl.png", kDiscW, kDiscH);
    // Pictures exist for islands 1 to 4 alone. AMissingPictureLeavesOnlyItsOwnNodeEmpty uses
    // island 7 because it has no ribbon or mark picture.
    for (int n = 1; n <= 4; ++n) {
      writePicture("chapters/rib-chapter" + std::to_string(n) + ".png", kRibbonW, kRibbonH);
      writePicture("islands/Island" + std::to_string(n) + "Score.png", kMarkW, kMarkH);
      writePicture("islands/Island" + std::to_string(n) + "ScoreSel.png", kMarkW, kMarkH);
    }
    for (const char* name : {"bg.png", "soundWon.png", "menu-button.png", "menu-button-on.png"})
      writePicture(name, 64, 48);
    // The design size: the layout scale is 1, and the island's inner units are its pixels.
    useFrame(Size(2048, 1536), 160);
    // The root starts once the frame and the layout are set. It has to be running, so that a child
    // added later enters at once, starts its actions and, if touchable, registers for touches.
    root = runRoot();
  }
  // A frame of `frame` pixels at `dpi` (tablet or phone by the device rules).
  void useFrame(Size frame, int dpi) {
    // The device class comes before the search paths, in the order the base fixture also uses, and
    // the designer is made last from the same frame. A test that wants another screen calls this
    // before it creates its island.
    Director::instance().setFrameSize(frame);
    Application::classifyDevice(frame, dpi);
    Application::applySearchPaths();
    KivoDesigner::create(frame, Application::designSize, Application::designPositioningSize);
  }
  // Takes float sizes so that the constants above can be passed directly. The pixels are a uniform
  // 200 in all four channels, since the tests look at names and sizes, not at colours. A failed
  // ASSERT leaves this helper but not the test that called it.
  void writePicture(const std::string& name, float w, float h) {
    std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4, 200);
    writeContent("universal/" + name, "");
    ASSERT_TRUE(ImageLoader::savePng(int(w), int(h), rgba.data(), content + "universal/" + name));
  }
  // An island of its own scene, added to a running scene.
  FoliaIsland* island(bool withRibbon, bool createdBig = false, bool enabled = true, int scoreCount = -1,
                      int number = 1) {
    // The defaults give an enabled, small island number 1 with no score row, as a negative
    // scoreCount means no marks. The scene name, the element name and the argument 0 are the same
    // for every island made here.
    FoliaIsland* made =
        FoliaIsland::create(root, "test:island", "solo", number, 0, withRibbon, createdBig, enabled, scoreCount);
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    // Callers get null on failure and must check it themselves.
    EXPECT_NE(made, nullptr);
    if (made) root->addChild(made);
    return made;
  }
  FoliaIslandsPreview* showMap() {
    Scene* scene = FoliaIslandsPreview::scene();
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    Director::instance().pushScene(scene);
    // One frame lets the director switch to the pushed scene, so that the map is the running scene
    // when the caller starts to tap.
    frames(1);
    return dynamic_cast<FoliaIslandsPreview*>(scene->getChildByTag(FoliaIslandsPreview::kLayerTag));
  }
  // One touch down and up at the window point `at` (y up).
  static void tap(Vec2 at) {
    // Both phases go to the same point with no frame between them, so a tap takes no animation
    // time.
    Director::instance().dispatchTouch(TouchPhase::Began, at);
    Director::instance().dispatchTouch(TouchPhase::Ended, at);
  }
  // The disc's centre in the window.
  static Vec2 discCentre(const FoliaIsland* island) { return island->convertToWorldSpace(Vec2()); }
  // Runs a single frame of the given length, however long. A test can thus land exactly on the end
  // of an action, even one of 2900 seconds.
  static void step(float seconds) { Director::instance().mainLoop(seconds); }

  Scene* root = nullptr;
};

// --- the map -------------------------------------------------------------------------------------

TEST_F(IslandTest, TheMapShowsFourIslandsWithTheirRibbonsAndNoMarks) {
  FoliaIslandsPreview* map = showMap();
  ASSERT_NE(map, nullptr);
  auto* background = dynamic_cast<KivoSpriteNode*>(map->getChildByTag(FoliaIslandsPreview::kBackgroundTag));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->layoutSceneName(), "main:bg");
  EXPECT_EQ(background->layoutElementName(), "bg.png");
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    FoliaIsland* island = map->getIsland(n);
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->layoutSceneName(), "main:chapters");
    EXPECT_EQ(island->layoutElementName(), "chapter" + std::to_string(n));
    EXPECT_EQ(island->getIslandNumber(), n);
    EXPECT_TRUE(island->hasRibbon());
    EXPECT_FALSE(island->isTouchable());
    EXPECT_TRUE(island->isEnabled());
    EXPECT_FALSE(island->isBig());
    // The map passes no score, and -1 is the value that suppresses the row. That is why the five
    // mark slots checked below are null.
    EXPECT_EQ(island->getScoreCount(), -1);
    EXPECT_TRUE(shows(island->getRibbon(), "chapters/rib-chapter" + std::to_string(n) + ".png"));
    EXPECT_EQ(island->sprite()->getChildByTag(FoliaIsland::kRibbonTag), island->getRibbon());
    EXPECT_EQ(island->getRibbon()->getZOrder(), FoliaIsland::kRibbonZ);
    EXPECT_TRUE(shows(island->getDisc(), "vinyl.png"));
    for (int k = 0; k < FoliaIsland::kMarkCount; ++k) EXPECT_EQ(island->getMark(k), nullptr) << k;
  }
}

TEST_F(IslandTest, TouchesOnTheMapsIslandsReachWhatLiesBelow) {
  FoliaIslandsPreview* map = showMap();
  ASSERT_NE(map, nullptr);
  Probe probe;
  // The probe claims the touches that get to it, so its counter rises by one for a tap that no
  // island has taken.
  Director::instance().touchDispatcher().addTargetedDelegate(&probe, 0, true);
  for (int n = 1; n <= 4; ++n) {
    FoliaIsland* island = map->getIsland(n);
    ASSERT_NE(island, nullptr);
    EXPECT_FALSE(Director::instance().touchDispatcher().isRegistered(island)) << n;
    const int before = probe.began;
    tap(discCentre(island));
    EXPECT_EQ(probe.began, before + 1) << n;
    EXPECT_FALSE(island->isBig()) << n;
    EXPECT_EQ(Director::instance().getRunningScene(), map->getParent()) << "the islands open nothing";
  }
  Director::instance().touchDispatcher().removeDelegate(&probe);
}

TEST_F(IslandTest, TheMapsButtonGoesHome) {
  FoliaIslandsPreview* map = showMap();
  ASSERT_NE(map, nullptr);
  auto* home = dynamic_cast<KivoMenuButton*>(map->getChildByTag(FoliaIslandsPreview::kHomeTag));
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->layoutSceneName(), "navigation:back");
  EXPECT_EQ(home->getName(), "backhome");
  EXPECT_EQ(home->getDelegate(), nullptr);
  // The root and the pushed map. After the button the count must be back to 1, with the very root
  // scene the fixture started and not a new one.
  ASSERT_EQ(KivoDirector::getSceneCount(), 2u);
  tap(home->getParent()->convertToWorldSpace(home->getPosition()));
  // 40 frames of 1/60 s are about 0.67 s, enough for the transition home to finish before the
  // scenes are counted.
  settle();
  EXPECT_EQ(KivoDirector::getSceneCount(), 1u);
  EXPECT_EQ(Director::instance().getRunningScene(), root);
}

// --- where things stand -----------------------------------------------------------------------------

TEST_F(IslandTest, TheRibbonStandsAboveTheBottomEdgeByItsHeightTimesK) {
  // The same frame is a tablet at 160 dpi and a phone at 400 dpi, so k alone differs between the
  // rows. On the tablet the ribbon's centre is at -130 + 40 * 0.7 = -102, on the phone at -130 +
  // 40 * 0.4 = -114.
  const struct {
    int dpi;
    bool tablet;
    double k;
  } cases[] = {{160, true, 0.7}, {400, false, 0.4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    useFrame(Size(2048, 1536), c.dpi);
    // Guards the row itself: if the device rules changed, the ribbon would be measured against the
    // wrong k.
    ASSERT_EQ(bool(Application::kivoEngineIsTablet), c.tablet);
    FoliaIsland* made = island(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getKivoSize(), Size(kIslandW, kIslandH));
    Node* holder = made->sprite();
    EXPECT_EQ(holder->getPosition(), Vec2(kIslandW / 2, kIslandH / 2));
    EXPECT_EQ(holder->getContentSize(), Size(kIslandW, kIslandH));
    EXPECT_EQ(holder->getParent(), made);
    EXPECT_EQ(made->getDiscHolder()->getParent(), holder);
    EXPECT_EQ(made->getDisc()->getParent(), made->getDiscHolder());
    EXPECT_EQ(made->getDisc()->getPosition(), Vec2());
    EXPECT_FLOAT_EQ(made->getRibbon()->getPosition().x, 0);
    EXPECT_FLOAT_EQ(made->getRibbon()->getPosition().y, float(-kIslandH * 0.5 + kRibbonH * c.k));
    // The disc's centre is the island's lower left corner.
    EXPECT_EQ(discCentre(made), made->convertToWorldSpace(Vec2()));
    made->removeFromParent();
  }
}

TEST_F(IslandTest, OnASmallerScreenTheHolderShrinksWhatItHoldsByTheLayoutScale) {
  // 1024 x 600: the fit factor is 600 / 1536, the fill factor 0.5.
  useFrame(Size(1024, 600), 160);
  FoliaIsland* made = island(true);
  ASSERT_NE(made, nullptr);
  // The fit factor is the smaller of 1024 / 2048 and 600 / 1536, here 0.390625. The island becomes
  // 117.1875 x 101.5625 pixels.
  const float fit = 600.0f / 1536;
  EXPECT_FLOAT_EQ(made->getLayoutScaleX(), fit);
  EXPECT_FLOAT_EQ(made->getKivoSize().width, kIslandW * fit);
  Node* holder = made->sprite();
  EXPECT_FLOAT_EQ(holder->getScale(), fit);
  // The holder keeps its design size of 260 and shrinks through its scale alone. Code placing
  // things inside it must work in design units; multiplying by the fit factor there would apply it
  // twice.
  EXPECT_FLOAT_EQ(holder->getContentSize().height, kIslandH);
  // Inside, the ribbon stands where it stands on the design screen; the holder's box is the island's.
  EXPECT_FLOAT_EQ(made->getRibbon()->getPosition().y, float(-kIslandH * 0.5 + kRibbonH * 0.7));
  const Rect box = holder->boundingBox();
  EXPECT_NEAR(box.minX(), 0, 1e-3);
  EXPECT_NEAR(box.minY(), 0, 1e-3);
  EXPECT_NEAR(box.size.width, kIslandW * fit, 1e-3);
  EXPECT_NEAR(box.size.height, kIslandH * fit, 1e-3);
  // The disc is drawn at the fit factor, its centre still at the island's corner.
  const Vec2 corner = made->convertToWorldSpace(Vec2());
  // The middle of the disc's right edge. Its distance from the corner is half the drawn width, 100
  // * 0.390625 = 39.0625 pixels, and its height is the same as the corner's, which places the
  // centre on the corner.
  const Vec2 edge = made->getDisc()->convertToWorldSpace(Vec2(kDiscW, kDiscH * 0.5f));
  EXPECT_NEAR(edge.x - corner.x, kDiscW * 0.5f * fit, 1e-3);
  EXPECT_NEAR(edge.y - corner.y, 0, 1e-3);

  // The won picture covers the screen by the larger factor, 0.5, unlike the island that holds it,
  // so its scale has to be looked up separately.
  made->iterate();
  KivoSpriteNode* won = nullptr;
  for (Node* child : made->getChildren())
    if (auto* picture = dynamic_cast<KivoSpriteNode*>(child)) won = picture;
  ASSERT_NE(won, nullptr);
  EXPECT_FLOAT_EQ(won->getLayoutScaleX(), 0.5f) << "the won picture takes the fill factor";
}

TEST_F(IslandTest, BobbingGoesDownAndUpByTheDiscHeightTimesItsFactors) {
  // With a disc 160 high, a ribboned island swings between -3.2 and +2.24, a touchable one between
  // -0.8 and +0.64. The swing follows the disc picture's height, not the island's.
  const struct {
    bool withRibbon;  // a ribbon: not touchable
    double down, up;
  } cases[] = {{true, 0.02, 0.014}, {false, 0.005, 0.004}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withRibbon);
    FoliaIsland* made = island(c.withRibbon);
    ASSERT_NE(made, nullptr);
    Node* bobbing = made->getDiscHolder();
    // Without this empty frame the first real step would be swallowed as the start of the action
    // and each later reading would lag one phase behind.
    step(0);  // the actions' first update counts no time
    step(FoliaIsland::kDownSeconds);
    EXPECT_FLOAT_EQ(bobbing->getPosition().y, float(-kDiscH * c.down));
    EXPECT_FLOAT_EQ(bobbing->getPosition().x, 0);
    step(FoliaIsland::kUpSeconds);
    EXPECT_FLOAT_EQ(bobbing->getPosition().y, float(kDiscH * c.up));
    // And again, from the original place, not from where the last loop ended.
    step(FoliaIsland::kDownSeconds);
    EXPECT_FLOAT_EQ(bobbing->getPosition().y, float(-kDiscH * c.down));
    made->removeFromParent();
  }
}

TEST_F(IslandTest, TheDiscTurnsTo36000DegreesIn2900SecondsAndThenStandsStill) {
  FoliaIsland* made = island(true);
  ASSERT_NE(made, nullptr);
  Sprite* disc = made->getDisc();
  // The rows add up to 0, 1, 1450, 2900, 3000 and 5900 seconds. One second gives about 12.41
  // degrees and half the time gives 18000. Repeats head for the same absolute angle, so from 2900
  // seconds on the disc has nothing left to turn while the action goes on running.
  const struct {
    float seconds;  // stepped since the last row
    float degrees;
  } rows[] = {{0, 0}, {1, 36000.0f / 2900}, {1449, 18000}, {1450, 36000}, {100, 36000}, {2900, 36000}};
  for (const auto& r : rows) {
    step(r.seconds);
    EXPECT_NEAR(disc->getRotation(), r.degrees, 0.01) << r.seconds;
  }
  EXPECT_EQ(disc->numberOfRunningActions(), 1u) << "still repeating";
}

TEST_F(IslandTest, AMissingPictureLeavesOnlyItsOwnNodeEmpty) {
  // Island 7 has neither ribbon nor marks; then the disc goes too.
  FoliaIsland* noRibbon = island(true, false, true, 2, 7);
  ASSERT_NE(noRibbon, nullptr);
  ASSERT_NE(noRibbon->getRibbon(), nullptr);
  EXPECT_EQ(noRibbon->getRibbon()->getContentSize(), Size());
  EXPECT_EQ(noRibbon->getDisc()->getContentSize(), Size(kDiscW, kDiscH));
  ASSERT_NE(noRibbon->getMark(4), nullptr);
  EXPECT_EQ(noRibbon->getMark(4)->getContentSize(), Size());

  ASSERT_EQ(std::remove((content + "universal/vinyl.png").c_str()), 0);
  // The disc picture was already loaded for the first island. Unless the cache is emptied, the
  // next island would get the cached texture and the deleted file would go unnoticed.
  TextureCache::instance().removeAll();
  FoliaIsland* noDisc = island(true, false, true, 2, 1);
  ASSERT_NE(noDisc, nullptr);
  EXPECT_EQ(noDisc->getDisc()->getContentSize(), Size());
  EXPECT_EQ(noDisc->getRibbon()->getContentSize(), Size(kRibbonW, kRibbonH));
  ASSERT_NE(noDisc->getMark(0), nullptr);
  // A mark's scale is the disc's width divided by 480, so an empty disc gives 0 / 480 = 0 although
  // the mark's own picture has loaded.
  EXPECT_EQ(noDisc->getMark(0)->getScale(), 0) << "a disc 0 wide draws its marks 0 wide";
  step(0);
  step(10);
  EXPECT_EQ(noDisc->getDiscHolder()->getPosition(), Vec2()) << "bobbing by nothing";
}

// --- the score row -----------------------------------------------------------------------------------

TEST_F(IslandTest, TheMarksNameTheirIslandAndSelectionAndStandInARow) {
  // The marks' scale is 200 / 480; 30 wide, a mark takes 12.5 and the next one 13.75 further.
  const int xs[FoliaIsland::kMarkCount] = {-28, -14, 0, 13, 26};  // truncated toward zero
  // The scaled mark is 20 * 200 / 480 = 8.33 high, so half of it is 4.17. Without a ribbon y is
  // -80 + 4.17 = -75.83, cut to -75. With one, the ribbon's bottom is -102 - 20 = -122, and
  // -117.83 is cut to -117.
  const struct {
    int number, count;
    bool withRibbon;
    int y;  // base -122 (the ribbon's bottom) or -80 (the disc's), plus half a mark, truncated
  } cases[] = {{1, 2, false, -75}, {3, 2, true, -117}, {2, 0, false, -75}, {4, 5, false, -75}, {1, 9, true, -117}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " " << c.count << " " << c.withRibbon);
    FoliaIsland* made = island(c.withRibbon, false, true, c.count, c.number);
    ASSERT_NE(made, nullptr);
    for (int k = 0; k < FoliaIsland::kMarkCount; ++k) {
      Sprite* mark = made->getMark(k);
      ASSERT_NE(mark, nullptr) << k;
      // A mark whose index is below the count gets the "Sel" picture. A count of 0 selects none,
      // and 9 selects all five.
      const std::string name =
          "islands/Island" + std::to_string(c.number) + "Score" + (k < c.count ? "Sel" : "") + ".png";
      EXPECT_TRUE(shows(mark, name)) << k << " " << name;
      EXPECT_EQ(mark->getParent(), made->getDiscHolder());
      EXPECT_EQ(mark->getZOrder(), 0);
      EXPECT_FLOAT_EQ(mark->getScale(), kDiscW / 480);
      EXPECT_EQ(mark->getPosition(), Vec2(float(xs[k]), float(c.y))) << k;
      EXPECT_EQ(mark->getOpacity(), 255);
    }
    // The tag just past the last mark stays free, so the count of 9 does not make a sixth mark.
    EXPECT_EQ(made->getDiscHolder()->getChildByTag(FoliaIsland::kFirstMarkTag + FoliaIsland::kMarkCount), nullptr);
    made->removeFromParent();
  }
}

TEST_F(IslandTest, ANegativeScoreCountShowsNoRowWhateverTheTotal) {
  FoliaIsland* made = island(false, false, true, -1);
  ASSERT_NE(made, nullptr);
  for (int total : {0, 3, 99}) {
    made->setScore(total);
    EXPECT_EQ(made->getTotalScore(), total);
    for (int k = 0; k < FoliaIsland::kMarkCount; ++k) EXPECT_EQ(made->getMark(k), nullptr);
  }
}

// The number of selected marks comes from the scoreCount given at creation. setScore stores its
// argument as the total and rebuilds the row, carrying opacity over by index, so a row that is
// partly faded does not jump back to full.
TEST_F(IslandTest, SetScoreRebuildsTheMarksKeepingEachOnesOpacityAndIgnoresTheTotal) {
  FoliaIsland* made = island(false, false, true, 2);
  ASSERT_NE(made, nullptr);
  made->getMark(1)->setOpacity(100);
  made->getMark(3)->setOpacity(0);
  Sprite* before = made->getMark(1);
  for (int total : {7, 0}) {
    made->setScore(total);
    EXPECT_EQ(made->getTotalScore(), total);
    const uint8_t opacities[] = {255, 100, 255, 0, 255};
    for (int k = 0; k < FoliaIsland::kMarkCount; ++k) {
      ASSERT_NE(made->getMark(k), nullptr);
      EXPECT_EQ(made->getMark(k)->getOpacity(), opacities[k]) << k;
      EXPECT_TRUE(shows(made->getMark(k), k < 2 ? "islands/Island1ScoreSel.png" : "islands/Island1Score.png"));
    }
    EXPECT_NE(made->getMark(1), before) << "a new mark";
    std::size_t marks = 0;
    // Marks have the tags from kFirstMarkTag upwards, and the disc, which shares this parent, lies
    // below them. Exactly five means the rebuild removed the old marks before or after adding the
    // new ones.
    for (Node* child : made->getDiscHolder()->getChildren()) marks += child->getTag() >= FoliaIsland::kFirstMarkTag;
    EXPECT_EQ(marks, 5u) << "the old ones are gone";
  }
}

// --- opacity and actions of the tags 99 to 149 ---------------------------------------------------------

// An island with extra children on both holders, at the edges of the range and past them.
class IslandReachTest : public IslandTest {
 protected:
  // The extra children go in first, because reached() and untouched() find them by tag and would
  // return null otherwise. The starting opacity 7 is not a result of any case below, so a node
  // that was changed by mistake shows.
  void SetUp() override {
    IslandTest::SetUp();
    made = island(true, false, true, 1);
    ASSERT_NE(made, nullptr);
    for (int tag : {101, 149, 150, 99}) made->getDiscHolder()->addChild(Sprite::create(), 0, tag);
    made->sprite()->addChild(Sprite::create(), 0, 100);
    for (Node* n : reached()) n->setOpacity(7);
    for (Node* n : untouched()) n->setOpacity(7);
  }
  // The ribbon, the disc, a mark and the disc holder's 101 and 149.
  std::vector<Node*> reached() const {
    // Which tags are reached depends on the parent: the disc holder's run up to 149, while a child
    // tagged 100 on the outer holder is left alone.
    Node* disc = made->getDiscHolder();
    return {made->getRibbon(), made->getDisc(), made->getMark(0), disc->getChildByTag(101),
            disc->getChildByTag(149)};
  }
  // The disc holder's 150 and 99, the holder's 100, and the holders themselves.
  std::vector<Node*> untouched() const {
    Node* disc = made->getDiscHolder();
    return {disc->getChildByTag(150), disc->getChildByTag(99), made->sprite()->getChildByTag(100), disc,
            made->sprite()};
  }
  FoliaIsland* made = nullptr;
};

TEST_F(IslandReachTest, OpacityValuesTakeTheirLow8Bits) {
  // For example 300 is 256 + 44 and leaves 44, and -1 has all bits set and leaves 255. INT_MIN
  // ends in a zero byte, INT_MAX in a full one. Values are wrapped, not clamped to 0..255.
  const struct {
    int value;
    uint8_t opacity;
  } cases[] = {{300, 44}, {-1, 255}, {128, 128}, {256, 0}, {-256, 0}, {INT_MIN, 0}, {INT_MAX, 255}};
  for (const auto& c : cases) {
    made->setOpacity(c.value);
    for (Node* n : reached()) EXPECT_EQ(n->getOpacity(), c.opacity) << c.value;
    for (Node* n : untouched()) EXPECT_EQ(n->getOpacity(), 7) << c.value;
  }
}

TEST_F(IslandReachTest, FadeToTruncatesTheOpacityIntoAnIntThenTakesItsLow8Bits) {
  // In C++ the conversion of NaN or of a float beyond int's range is undefined, so the outcome is
  // pinned here. The large values behave as INT_MAX (low byte 255) and INT_MIN (low byte 0), and
  // NaN as 0.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    float opacity;
    uint8_t result;
  } cases[] = {{300, 44},  {-1, 255}, {44.9f, 44}, {-0.5f, 0}, {255.99f, 255}, {nan, 0},
               {1e12f, 255}, {-1e12f, 0}, {inf, 255}, {-inf, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opacity);
    made->fadeTo(c.opacity, 2);
    step(0);
    step(1);
    // Half of the two seconds has passed, so the opacity is midway from 7: toward 44 that is 25.5.
    // The tolerance of 1 allows for the whole-number opacity.
    for (Node* n : reached()) EXPECT_NEAR(n->getOpacity(), (7 + c.result) / 2.0, 1);
    step(1);
    for (Node* n : reached()) EXPECT_EQ(n->getOpacity(), c.result);
    for (Node* n : untouched()) EXPECT_EQ(n->getOpacity(), 7);
    // Puts the reached nodes back to 7, the start value that the midway formula assumes for the
    // next row.
    made->setOpacity(7);
  }
}

TEST_F(IslandReachTest, StopActionsStopsTheReachedChildrenAndLeavesTheBobbing) {
  for (Node* n : reached()) n->runAction(DelayTime::create(60));
  for (Node* n : untouched()) n->runAction(DelayTime::create(60));
  // The disc holder is not itself among the reached nodes, so its bobbing survives. The disc is,
  // and loses its turning along with the delay added above.
  made->stopActions();
  for (Node* n : reached()) EXPECT_EQ(n->numberOfRunningActions(), 0u);
  for (Node* n : untouched()) EXPECT_GE(n->numberOfRunningActions(), 1u);
  const float turned = made->getDisc()->getRotation();
  step(0);
  step(10);
  EXPECT_EQ(made->getDisc()->getRotation(), turned) << "the turning has stopped";
  EXPECT_NE(made->getDiscHolder()->getPosition(), Vec2()) << "the bobbing goes on";
}

// --- the won flash -----------------------------------------------------------------------------------

TEST_F(IslandTest, IterateFlashesTheWonPictureOverTheDiscAndLeavesItTransparent) {
  FoliaIsland* made = island(true);
  ASSERT_NE(made, nullptr);
  const std::size_t before = made->getChildrenCount();
  made->iterate();
  ASSERT_EQ(made->getChildrenCount(), before + 1);
  auto* won = dynamic_cast<KivoSpriteNode*>(made->getChildren().back());
  ASSERT_NE(won, nullptr);
  ASSERT_NE(won->sprite(), nullptr);
  EXPECT_EQ(won->layoutSceneName(), "main:bg");
  EXPECT_EQ(won->layoutElementName(), "soundWon.png");
  EXPECT_EQ(won->getZOrder(), FoliaIsland::kWonZ);
  EXPECT_EQ(won->getPosition(), Vec2());
  // The picture fades in over 0.6 s, holds for 1.5 s and fades out over 1.4 s. The rows read it at
  // 0, 0.3, 0.6, 2.1, 2.8, 3.5 and 8.5 seconds, where 128 is the middle of a fade. The last row
  // shows that the flash does not start again.
  const struct {
    float seconds;  // stepped since the last row
    int opacity;
  } rows[] = {{0, 0}, {0.3f, 128}, {0.3f, 255}, {1.5f, 255}, {0.7f, 128}, {0.7f, 0}, {5, 0}};
  for (const auto& r : rows) {
    step(r.seconds);
    // The fade acts on the inner sprite, so the opacity is read there and not on the layout node
    // around it.
    EXPECT_NEAR(won->sprite()->getOpacity(), r.opacity, 1) << r.seconds;
  }
  EXPECT_EQ(won->getParent(), made) << "the picture stays";
}

// --- the stored total score, the big state and setScaled --------------------------------------------------

TEST_F(IslandTest, TheTotalScoreIsReadNeverWrittenAndChangesNothingShown) {
  UserDefault& settings = UserDefault::instance();
  FoliaIsland* fresh = island(false, false, true, 3);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->getTotalScore(), 0) << "no stored value";
  // The unusual default -999 comes back just when the key is absent. A stored 0 would read as 0
  // and reveal that creating the island had written it.
  EXPECT_EQ(settings.getIntegerForKey(FoliaIsland::kTotalScoreKey, -999), -999) << "not written";

  settings.setIntegerForKey(FoliaIsland::kTotalScoreKey, 7);
  FoliaIsland* made = island(false, false, true, 3);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getTotalScore(), 7);
  // A mark with its own opacity shows whether refresh() disturbs the row while it reads the new
  // total.
  made->getMark(4)->setOpacity(60);
  std::vector<std::pair<Vec2, uint8_t>> shown;
  for (int k = 0; k < FoliaIsland::kMarkCount; ++k)
    shown.emplace_back(made->getMark(k)->getPosition(), made->getMark(k)->getOpacity());

  settings.setIntegerForKey(FoliaIsland::kTotalScoreKey, 12);
  made->refresh();
  EXPECT_EQ(made->getTotalScore(), 12);
  for (int k = 0; k < FoliaIsland::kMarkCount; ++k) {
    EXPECT_EQ(made->getMark(k)->getPosition(), shown[k].first) << k;
    EXPECT_EQ(made->getMark(k)->getOpacity(), shown[k].second) << k;
    EXPECT_TRUE(shows(made->getMark(k), k < 3 ? "islands/Island1ScoreSel.png" : "islands/Island1Score.png"));
  }
  settings.setIntegerForKey(FoliaIsland::kTotalScoreKey, -4);
  // setScoreNumber() also reads the stored value again. A negative total is taken as it is, not
  // raised to zero.
  made->setScoreNumber();
  EXPECT_EQ(made->getTotalScore(), -4);
  EXPECT_EQ(settings.getIntegerForKey(FoliaIsland::kTotalScoreKey, 0), -4);
}

TEST_F(IslandTest, GoBigNeedsAnEnabledIslandAndIgnoresItsFlag) {
  // At creation an island is big if it is both enabled and created big. After goBig it is big
  // exactly when it is enabled: goBig(false) makes a small one big, and leaves a big one big.
  const struct {
    bool enabled, createdBig, flag;
    bool bigAtCreation, bigAfter;
  } cases[] = {
      {true, false, true, false, true},   {true, false, false, false, true}, {false, false, true, false, false},
      {false, false, false, false, false}, {true, true, false, true, true},  {false, true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enabled << c.createdBig << c.flag);
    FoliaIsland* made = island(true, c.createdBig, c.enabled);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->isBig(), c.bigAtCreation);
    made->goBig(c.flag);
    EXPECT_EQ(made->isBig(), c.bigAfter);
    made->removeFromParent();
  }
}

TEST_F(IslandTest, SetScaledRemembersThePositionAndMovesNothing) {
  FoliaIsland* made = island(true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getScaled(), 0);
  made->setPosition(Vec2(12, 34));
  made->setScaled(3.5f);
  // getScaled() goes from 0 to 1 whatever factor is passed, so it tells that setScaled was called,
  // not how large the island is.
  EXPECT_EQ(made->getScaled(), 1.0f) << "the factor is not used";
  EXPECT_EQ(made->getSavedPosition(), Vec2(12, 34));
  EXPECT_EQ(made->getPosition(), Vec2(12, 34));
  EXPECT_EQ(made->getScale(), 1.0f);
}

// --- the touchable island (no ribbon) --------------------------------------------------------------------

class TouchableIslandTest : public IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    // The probe stands behind the islands and claims what they let through. A tap an island
    // accepts must be swallowed before it gets here, which is what taken() relies on.
    dispatcher().addTargetedDelegate(&probe, 1, true);  // after the islands
  }
  void TearDown() override {
    dispatcher().removeDelegate(&probe);
    IslandTest::TearDown();
  }
  static TouchDispatcher& dispatcher() { return Director::instance().touchDispatcher(); }
  // Whether the island took a tap at `offset` from its disc's centre (window pixels).
  bool taken(FoliaIsland* made, Vec2 offset) {
    // An unchanged counter means the island swallowed the tap. The offset is in window pixels,
    // which equal design units here because the fixture's layout scale is 1.
    const int before = probe.began;
    tap(discCentre(made) + offset);
    return probe.began == before;
  }
  Probe probe;
};

TEST_F(TouchableIslandTest, AnIslandWithoutRibbonRegistersOnEnterAndLeavesOnExit) {
  FoliaIsland* made = island(false);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->isTouchable());
  EXPECT_EQ(made->getRibbon(), nullptr);
  EXPECT_EQ(made->sprite()->getChildByTag(FoliaIsland::kRibbonTag), nullptr);
  EXPECT_TRUE(dispatcher().isRegistered(made));
  // The count includes the probe, so it is compared with itself later and not with a fixed number.
  const std::size_t count = dispatcher().delegateCount();
  // After one exit, two enters in a row must leave a single registration. A second one would
  // outlast the exit in removeFromParent() below, or deliver a touch twice.
  made->onExit();
  made->onEnter();
  made->onEnter();
  EXPECT_EQ(dispatcher().delegateCount(), count) << "once, however often entered";
  made->removeFromParent();
  EXPECT_FALSE(dispatcher().isRegistered(made));

  FoliaIsland* withRibbon = island(true);
  ASSERT_NE(withRibbon, nullptr);
  EXPECT_FALSE(dispatcher().isRegistered(withRibbon));
}

TEST_F(TouchableIslandTest, ADestroyedIslandIsNoLongerRegistered) {
  const TouchDelegate* registered = nullptr;
  {
    // This island never gets a parent and is entered by hand. No onExit runs before it dies, so
    // its destruction itself has to take it out of the dispatcher.
    RefPtr<FoliaIsland> made = FoliaIsland::create(root, "test:island", "solo", 1, 0, false, false, true, -1);
    ASSERT_NE(made, nullptr);
    made->onEnter();
    registered = made.get();
    EXPECT_TRUE(dispatcher().isRegistered(registered));
    // Drops the reference held by the autorelease pool, which leaves `made` as the last owner.
    // Without this the island would outlive the block and still be registered.
    AutoreleasePool::current().drain();
  }
  // The pointer now serves as an address to look up and must not be dereferenced.
  EXPECT_FALSE(dispatcher().isRegistered(registered));
}

TEST_F(TouchableIslandTest, ATapOnTheDiscsAreaStopsTheIslandAndGoesBigAndTheNextOneEndsIt) {
  FoliaIsland* made = island(false);
  ASSERT_NE(made, nullptr);
  // The area is the holder's box, 300 x 260, centred on the disc.
  const struct {
    Vec2 offset;
    bool taken;
  } places[] = {{{0, 0}, true},      {{149, 129}, true},  {{-149, -129}, true}, {{151, 0}, false},
                {{0, -131}, false},  {{-151, 0}, false},  {{0, 131}, false}};
  for (const auto& p : places) {
    SCOPED_TRACE(testing::Message() << p.offset.x << "," << p.offset.y);
    EXPECT_EQ(taken(made, p.offset), p.taken);
    EXPECT_EQ(made->isBig(), p.taken);
    // A tap that missed left the island small, so there is no big state to end. Each row therefore
    // starts with a small island.
    if (!p.taken) continue;
    EXPECT_EQ(made->getDisc()->numberOfRunningActions(), 0u) << "the turning stopped";
    EXPECT_EQ(made->getDiscHolder()->numberOfRunningActions(), 1u) << "the bobbing goes on";
    // Big: any tap ends it, on the disc or not.
    EXPECT_TRUE(taken(made, Vec2(500, 500)));
    EXPECT_FALSE(made->isBig());
  }
}

TEST_F(TouchableIslandTest, AnIslandCreatedBigOrNotEnabledRefusesTouches) {
  // The island is big when it is both created big and enabled, as in goBig's test. An island
  // created big does not end its big state on a tap, unlike one that a tap made big.
  const struct {
    bool createdBig, enabled;
    bool big;
  } cases[] = {{true, true, true}, {false, false, false}, {true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.createdBig << c.enabled);
    FoliaIsland* made = island(false, c.createdBig, c.enabled);
    ASSERT_NE(made, nullptr);
    // Refusing happens when the touch arrives, not by staying out of the dispatcher. The tap
    // passes on to the probe and the disc keeps its one turning action.
    EXPECT_TRUE(dispatcher().isRegistered(made));
    EXPECT_FALSE(taken(made, Vec2()));
    EXPECT_EQ(made->isBig(), c.big);
    EXPECT_EQ(made->getDisc()->numberOfRunningActions(), 1u);
    made->removeFromParent();
  }
}

}  // namespace
