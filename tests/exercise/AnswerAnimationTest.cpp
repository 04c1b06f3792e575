// The two ready-made feedback layers, built from the shipped content: what they hold and where,
// the show that animate() runs from a prepared layer, the hide each kind runs by itself, a
// prepare that interrupts them, stopAllActions, and layers whose pictures are missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "source/exercise/AnswerAnimation.h"
#include "source/exercise/AnswerAnimationBad.h"
#include "source/exercise/AnswerAnimationGood.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "widgets/WidgetTestSupport.h"

using namespace engine;

namespace {

struct Preset {
  const char* name;
  float w, h;
  int dpi;
};
void PrintTo(const Preset& p, std::ostream* os) { *os << p.name; }
constexpr Preset kTablet{"tablet", 1024, 768, 160};
// The host's device presets.
constexpr Preset kPresets[] = {{"tablet", 1024, 768, 160},    {"tabletWide", 1024, 600, 160},
                               {"tabletHd", 1920, 1200, 320}, {"phone", 960, 640, 240},
                               {"phoneHd", 1920, 1080, 440},  {"phoneSmall", 800, 480, 240}};

struct Kind {
  const char* name;
  AnswerAnimation* (*create)();
  float hideDelay;
  int smallPictures;
  const char* caption;  // the caption's element
  bool captionStops;    // whether stopAllActions stops the caption too
  bool falls;           // whether the hide lets the pictures fall (else they shrink and fade)
};
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }
const Kind kGood{"good", [] { return static_cast<AnswerAnimation*>(AnswerAnimationGood::create()); }, 1.6f, 11, "good", false, true};
const Kind kBad{"bad", [] { return static_cast<AnswerAnimation*>(AnswerAnimationBad::create()); }, 1.4f, 4, "bad", true, false};
const Kind kKinds[] = {kGood, kBad};

// The build's content, beside the folder of the test programs (<build>/tests/ and <build>/content/).
std::string shippedContent() {
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) return "";
  return (program.parent_path().parent_path() / "content").string() + "/";
}

uint8_t spriteOpacity(const KivoSpriteNode* picture) { return picture->sprite()->getOpacity(); }

// Whether `inner` lies in `outer`, give or take a hundredth of a point.
bool contains(const Rect& outer, const Rect& inner) {
  constexpr float e = 0.01f;
  return inner.minX() >= outer.minX() - e && inner.minY() >= outer.minY() - e && inner.maxX() <= outer.maxX() + e &&
         inner.maxY() <= outer.maxY() + e;
}

class AnswerAnimationTest : public widgettest::WidgetTest {
 protected:
  void TearDown() override {
    layer = nullptr;
    scene = nullptr;
    WidgetTest::TearDown();
  }

  // The shipped content on a window of the preset, and a running scene.
  void bootShipped(const Preset& p) {
    const std::string shipped = shippedContent();
    ASSERT_TRUE(std::filesystem::exists(shipped + "universal/Scenes2.plist")) << shipped;
    FileUtils::instance().setResourceRoot(shipped);
    Device::setDPI(p.dpi);
    const Size frame(p.w, p.h);
    Director::instance().setFrameSize(frame);
    Application::classifyDevice(frame, p.dpi);
    Application::applySearchPaths();
    KivoDesigner::create(frame, Application::designSize, Application::designPositioningSize);
    scene = running();
  }

  // A layer of `kind` in the running scene.
  AnswerAnimation* make(const Kind& kind) {
    layer = kind.create();
    if (layer) scene->addChild(layer.get());
    return layer.get();
  }

  // Every picture the layer animates: the main one, the second one and the small ones.
  std::vector<KivoSpriteNode*> pictures() const {
    std::vector<KivoSpriteNode*> out{layer->getMainPicture(), layer->getSecondPicture()};
    for (int i = 0; KivoSpriteNode* small = layer->smallPicture(i); ++i) out.push_back(small);
    return out;
  }

  // prepare() and animate(), then the frame that starts the actions (it counts no time).
  void show() {
    layer->prepare();
    layer->animate();
    settle();
  }

  // Every picture and caption is needed to look at the show.
  void expectAllPictures() const {
    for (KivoSpriteNode* p : pictures()) ASSERT_NE(p->sprite(), nullptr) << p->layoutElementName();
    ASSERT_NE(layer->getCaption()->textLabel(), nullptr);
  }

  // Every picture back where it was laid out, at scale 0, its sprite and the caption transparent.
  void expectPrepared() const {
    for (KivoSpriteNode* p : pictures()) {
      EXPECT_EQ(p->getPosition(), p->getLaidOutPosition()) << p->getTag();
      EXPECT_EQ(p->getScaleX(), 0) << p->getTag();
      EXPECT_EQ(p->getScaleY(), 0) << p->getTag();
      EXPECT_EQ(spriteOpacity(p), 0) << p->getTag();
    }
    EXPECT_EQ(layer->getCaption()->textLabel()->getOpacity(), 0);
  }

  RefPtr<Scene> scene;
  RefPtr<AnswerAnimation> layer;
};

// --- what the layers hold -----------------------------------------------------------------------

class AnswerAnimationKind : public AnswerAnimationTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(AnswerAnimationKind, HoldsTheMainPictureWithItsPlateAndCaptionAndTheSmallPictures) {
  bootShipped(kTablet);
  const Kind& kind = GetParam();
  ASSERT_NE(make(kind), nullptr);
  AnswerAnimation* a = layer.get();
  KivoSpriteNode* main = a->getMainPicture();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(a->getChildByTag(AnswerAnimation::kMainTag), main);
  KivoSpriteNode* second = a->getSecondPicture();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getParent(), main);
  EXPECT_EQ(main->getChildByTag(AnswerAnimation::kSecondTag), second);
  EXPECT_EQ(second->getZOrder(), 11);
  KivoLabelNode* caption = a->getCaption();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->getParent(), main);
  EXPECT_EQ(caption->getZOrder(), 20);
  EXPECT_EQ(caption->getString(), "");
  EXPECT_EQ(caption->layoutSceneName(), "main:resultanswer");
  EXPECT_EQ(caption->layoutElementName(), kind.caption);
  EXPECT_EQ(a->smallPictureCount(), kind.smallPictures);
  EXPECT_EQ(a->getChildByTag(AnswerAnimation::kFirstSmallTag + kind.smallPictures), nullptr);
  for (int i = 0; i < kind.smallPictures; ++i) EXPECT_EQ(a->smallPicture(i)->getParent(), a) << i;
  EXPECT_EQ(a->getPendingHide(), nullptr);
  // Under the plate: x the plate's, y the plate's less its height and half the caption's.
  EXPECT_FLOAT_EQ(caption->getPosition().x, second->getPosition().x);
  EXPECT_FLOAT_EQ(caption->getPosition().y, second->getPosition().y - second->getContentSize().height -
                                                caption->getContentSize().height * 0.5f);
}

TEST_P(AnswerAnimationKind, SetNameShowsTheTextWithOneExclamationMark) {
  bootShipped(kTablet);
  ASSERT_NE(make(GetParam()), nullptr);
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {{"Bravo", "Bravo!"}, {"Très bien", "Très bien!"}, {"", "!"},
                        // Not a format: the text is shown as it is.
                        {"%s %d 100%", "%s %d 100%!"}};
  for (const Case& c : cases) {
    layer->setName(c.text);
    EXPECT_EQ(layer->getLastName(), c.text);
    EXPECT_EQ(layer->getCaption()->getString(), c.shown);
  }
  // A second name replaces the first; the mark is not added twice.
  layer->setName("Bravo");
  layer->setName("Super");
  EXPECT_EQ(layer->getCaption()->getString(), "Super!");
}

INSTANTIATE_TEST_SUITE_P(Kinds, AnswerAnimationKind, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// --- where the pictures stand --------------------------------------------------------------------

class AnswerAnimationPlaces : public AnswerAnimationTest, public ::testing::WithParamInterface<Preset> {};

TEST_P(AnswerAnimationPlaces, TheStarsStandTurnedAndScaledAtTheirPlacesInPercentOfTheWindow) {
  const Preset& p = GetParam();
  bootShipped(p);
  ASSERT_NE(make(kGood), nullptr);
  struct Star {
    float x, y;  // percent of the window, y from the top
    float rotation;
    float scale;
  };
  const Star stars[] = {{26, 8, 75, 1},    {16, 8, 65, 0.5f},  {8, 60, 70, 0.7f},  {17, 65, -55, 0.5f},
                        {9, 80, -25, 1},   {76, 8, 85, 1},     {86, 8, 55, 0.5f},  {90, 72, -72, 1},
                        {85, 86, 72, 0.7f}, {95, 85, 40, 0.5f}, {95, 62, 60, 0.7f}};
  ASSERT_EQ(layer->smallPictureCount(), int(std::size(stars)));
  for (int i = 0; i < int(std::size(stars)); ++i) {
    const Star& s = stars[i];
    KivoSpriteNode* star = layer->smallPicture(i);
    SCOPED_TRACE("star " + std::to_string(100 + i));
    EXPECT_EQ(star->layoutElementName(), "star.png");
    EXPECT_NEAR(star->getPosition().x, s.x / 100 * p.w, 0.01f);
    EXPECT_NEAR(star->getPosition().y, p.h - s.y / 100 * p.h, 0.01f);
    EXPECT_EQ(star->getLaidOutPosition(), star->getPosition());
    EXPECT_FLOAT_EQ(star->getScale(), s.scale);
    EXPECT_FLOAT_EQ(star->getRememberedScale(), s.scale);
    // The picture turns, the node does not.
    EXPECT_EQ(star->getRotation(), 0);
    ASSERT_NE(star->sprite(), nullptr);
    EXPECT_FLOAT_EQ(star->sprite()->getRotation(), s.rotation);
  }
}

TEST_P(AnswerAnimationPlaces, TheSmallCloudsStandOnTheCornersUnturned) {
  const Preset& p = GetParam();
  bootShipped(p);
  ASSERT_NE(make(kBad), nullptr);
  const Vec2 corners[] = {{0, p.h}, {p.w, p.h}, {p.w, 0}, {0, 0}};
  ASSERT_EQ(layer->smallPictureCount(), 4);
  for (int i = 0; i < 4; ++i) {
    KivoSpriteNode* cloud = layer->smallPicture(i);
    SCOPED_TRACE("cloud " + std::to_string(100 + i));
    EXPECT_EQ(cloud->layoutElementName(), "cloud.png");
    EXPECT_NEAR(cloud->getPosition().x, corners[i].x, 0.01f);
    EXPECT_NEAR(cloud->getPosition().y, corners[i].y, 0.01f);
    EXPECT_EQ(cloud->getScale(), 1);
    ASSERT_NE(cloud->sprite(), nullptr);
    EXPECT_EQ(cloud->sprite()->getRotation(), 0);
  }
}

// The plate and the caption under it lie on the burst, which stands inside the window.
TEST_P(AnswerAnimationPlaces, ThePlateAndTheCaptionLieOnTheBurstInsideTheWindow) {
  const Preset& p = GetParam();
  bootShipped(p);
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    ASSERT_NE(make(kind), nullptr);
    KivoSpriteNode* main = layer->getMainPicture();
    ASSERT_NE(main->sprite(), nullptr);
    ASSERT_NE(layer->getSecondPicture()->sprite(), nullptr);
    const Rect window(0, 0, p.w, p.h);
    const Rect burst = main->boundingBox();
    EXPECT_TRUE(contains(window, burst)) << burst.minX() << " " << burst.minY() << " " << burst.maxX() << " " << burst.maxY();
    // In the burst's own space.
    const Rect inside(0, 0, main->getContentSize().width, main->getContentSize().height);
    for (const Node* part : {static_cast<const Node*>(layer->getSecondPicture()),
                             static_cast<const Node*>(layer->getCaption())}) {
      const Rect box = part->boundingBox();
      EXPECT_TRUE(contains(inside, box)) << part->layoutElementName() << ": " << box.minX() << " " << box.minY()
                                            << " " << box.maxX() << " " << box.maxY() << " in "
                                            << inside.maxX() << " x " << inside.maxY();
    }
    EXPECT_LT(layer->getCaption()->boundingBox().maxY(), layer->getSecondPicture()->boundingBox().minY() + 0.01f);
    scene->removeChild(layer.get());
  }
}

INSTANTIATE_TEST_SUITE_P(Presets, AnswerAnimationPlaces, ::testing::ValuesIn(kPresets),
                         [](const auto& info) { return std::string(info.param.name); });

// --- showing and hiding --------------------------------------------------------------------------

TEST_P(AnswerAnimationKind, AnimateAfterPrepareGrowsEveryPictureFromNothing) {
  bootShipped(kTablet);
  ASSERT_NE(make(GetParam()), nullptr);
  expectAllPictures();
  layer->setName("Bravo");
  show();
  expectPrepared();
  ASSERT_NE(layer->getPendingHide(), nullptr);
  Label* caption = layer->getCaption()->textLabel();

  // A tenth of a second in: everything on its way, nothing there yet.
  seconds(0.1f);
  KivoSpriteNode* main = layer->getMainPicture();
  KivoSpriteNode* second = layer->getSecondPicture();
  for (KivoSpriteNode* p : {main, second}) {
    EXPECT_GT(p->getScale(), 0) << p->getTag();
    EXPECT_LT(p->getScale(), 1) << p->getTag();
  }
  EXPECT_GT(spriteOpacity(main), 0);
  EXPECT_LT(spriteOpacity(main), 200);
  EXPECT_GT(spriteOpacity(second), 0);
  EXPECT_LT(spriteOpacity(second), 255);
  EXPECT_GT(caption->getOpacity(), 0);
  EXPECT_LT(caption->getOpacity(), 255);
  for (int i = 0; KivoSpriteNode* small = layer->smallPicture(i); ++i) {
    SCOPED_TRACE(small->getTag());
    EXPECT_GT(small->getScale(), 0);
    EXPECT_LT(small->getScale(), small->getRememberedScale());
    EXPECT_GT(spriteOpacity(small), 0);
    EXPECT_LT(spriteOpacity(small), 150);
    EXPECT_NE(small->getLoopingAction(), nullptr) << "wobbling";
  }
  EXPECT_NE(main->getLoopingAction(), nullptr) << "wobbling";

  // Just before the earlier hide (the bad one's, at 1.4 s): everything has arrived.
  seconds(1.25f);
  EXPECT_NE(layer->getPendingHide(), nullptr);
  EXPECT_EQ(main->getScale(), 1);
  EXPECT_GE(spriteOpacity(main), 200);
  EXPECT_LT(spriteOpacity(main), 245);
  EXPECT_EQ(second->getScale(), 1);
  EXPECT_EQ(spriteOpacity(second), 255);
  EXPECT_GE(caption->getOpacity(), 250);
  EXPECT_EQ(main->getPosition(), main->getLaidOutPosition());
  for (int i = 0; KivoSpriteNode* small = layer->smallPicture(i); ++i) {
    SCOPED_TRACE(small->getTag());
    EXPECT_FLOAT_EQ(small->getScale(), small->getRememberedScale());
    EXPECT_GE(spriteOpacity(small), 150);
    EXPECT_LT(spriteOpacity(small), 220);
    // Drifting down 20 points in 4.5 s.
    EXPECT_EQ(small->getPosition().x, small->getLaidOutPosition().x);
    EXPECT_NEAR(small->getPosition().y, small->getLaidOutPosition().y - 20 * 1.35f / 4.5f, 0.05f);
  }
}

TEST_P(AnswerAnimationKind, TheHideRunsByItselfAfterTheKindsDelay) {
  bootShipped(kTablet);
  const Kind& kind = GetParam();
  ASSERT_NE(make(kind), nullptr);
  expectAllPictures();
  show();
  KivoSpriteNode* main = layer->getMainPicture();
  seconds(kind.hideDelay - 2.0f / 60);
  EXPECT_NE(layer->getPendingHide(), nullptr);
  EXPECT_EQ(main->getScale(), 1);
  EXPECT_EQ(main->getPosition(), main->getLaidOutPosition());
  seconds(4.0f / 60);
  EXPECT_EQ(layer->getPendingHide(), nullptr);
  // Once the hide has run through, the drift is over too.
  seconds(4.5f - kind.hideDelay);
  if (kind.falls) {
    // The burst fell by its height, each star by ten times its own, and they stay there.
    EXPECT_NEAR(main->getPosition().y, main->getLaidOutPosition().y - main->getContentSize().height, 0.01f);
    EXPECT_EQ(main->getScale(), 1);
    std::vector<float> fallen;
    for (int i = 0; KivoSpriteNode* star = layer->smallPicture(i); ++i) {
      SCOPED_TRACE(star->getTag());
      const float drift = 20 * kind.hideDelay / 4.5f;
      EXPECT_NEAR(star->getPosition().y,
                  star->getLaidOutPosition().y - drift - 10 * star->getContentSize().height, 0.5f);
      EXPECT_GT(spriteOpacity(star), 0) << "falling, not fading";
      fallen.push_back(star->getPosition().y);
    }
    seconds(1);
    for (int i = 0; KivoSpriteNode* star = layer->smallPicture(i); ++i)
      EXPECT_EQ(star->getPosition().y, fallen[std::size_t(i)]) << star->getTag();
  } else {
    // The burst and the small clouds shrank to nothing and faded out, and the caption with them.
    EXPECT_EQ(main->getScale(), 0);
    EXPECT_EQ(spriteOpacity(main), 0);
    EXPECT_EQ(layer->getCaption()->textLabel()->getOpacity(), 0);
    for (int i = 0; KivoSpriteNode* cloud = layer->smallPicture(i); ++i) {
      SCOPED_TRACE(cloud->getTag());
      EXPECT_EQ(cloud->getScale(), 0);
      EXPECT_EQ(spriteOpacity(cloud), 0);
    }
  }
}

TEST_P(AnswerAnimationKind, APrepareDuringTheShowCancelsThePendingHide) {
  bootShipped(kTablet);
  const Kind& kind = GetParam();
  ASSERT_NE(make(kind), nullptr);
  expectAllPictures();
  show();
  seconds(1.0f);
  layer->prepare();
  EXPECT_EQ(layer->getPendingHide(), nullptr);
  expectPrepared();
  for (KivoSpriteNode* p : pictures()) {
    EXPECT_EQ(p->numberOfRunningActions(), 0u) << p->getTag();
    EXPECT_EQ(p->sprite()->numberOfRunningActions(), 0u) << p->getTag();
  }
  // Past the time the first hide would have run: nothing has moved or started.
  seconds(kind.hideDelay);
  expectPrepared();
  for (KivoSpriteNode* p : pictures()) EXPECT_EQ(p->numberOfRunningActions(), 0u) << p->getTag();

  // Shown again, it grows from nothing once more and hides after the full delay from now.
  layer->animate();
  settle();
  for (KivoSpriteNode* p : pictures()) EXPECT_EQ(p->getScale(), 0) << p->getTag();
  seconds(kind.hideDelay - 2.0f / 60);
  EXPECT_NE(layer->getPendingHide(), nullptr);
  EXPECT_EQ(layer->getMainPicture()->getScale(), 1);
  seconds(4.0f / 60);
  EXPECT_EQ(layer->getPendingHide(), nullptr);
}

TEST_P(AnswerAnimationKind, StopAllActionsFreezesThePicturesButNotThePendingHide) {
  bootShipped(kTablet);
  const Kind& kind = GetParam();
  ASSERT_NE(make(kind), nullptr);
  expectAllPictures();
  show();
  seconds(0.1f);
  layer->stopAllActions();
  std::vector<float> scales;
  for (KivoSpriteNode* p : pictures()) {
    EXPECT_EQ(p->numberOfRunningActions(), 0u) << p->getTag();
    EXPECT_EQ(p->sprite()->numberOfRunningActions(), 0u) << p->getTag();
    scales.push_back(p->getScale());
  }
  Label* caption = layer->getCaption()->textLabel();
  const uint8_t captionOpacity = caption->getOpacity();
  seconds(0.2f);
  for (std::size_t i = 0; i < scales.size(); ++i) EXPECT_EQ(pictures()[i]->getScale(), scales[i]) << i;
  if (kind.captionStops) {
    EXPECT_EQ(caption->getOpacity(), captionOpacity);
  } else {
    EXPECT_GT(caption->getOpacity(), captionOpacity) << "the caption goes on fading in";
  }
  EXPECT_NE(layer->getPendingHide(), nullptr);
  seconds(kind.hideDelay);
  EXPECT_EQ(layer->getPendingHide(), nullptr);
  EXPECT_GT(layer->getMainPicture()->numberOfRunningActions(), 0u) << "the hide ran";
}

// Taken out of the scene mid-show, the layer drops its pending hide, and with it the hold the
// running hide had on it: nothing keeps it alive after the scene lets it go.
TEST_P(AnswerAnimationKind, ALayerTakenOutOfTheSceneNeverHidesAndIsLetGo) {
  bootShipped(kTablet);
  ASSERT_NE(make(GetParam()), nullptr);
  show();
  seconds(0.5f);
  layer->removeFromParent(true);
  AutoreleasePool::current().drain();
  EXPECT_EQ(layer->getPendingHide(), nullptr);
  EXPECT_EQ(layer->numberOfRunningActions(), 0u);
  EXPECT_EQ(layer->referenceCount(), 1u) << "held by the test alone";
  seconds(2);
  EXPECT_EQ(layer->getMainPicture()->numberOfRunningActions(), 0u);
}

// --- missing pictures ----------------------------------------------------------------------------

// A scene file with the layers' entries and only some of their pictures: the burst and the
// stars of the good one; nothing of the bad one.
class AnswerAnimationMissing : public AnswerAnimationTest {
 protected:
  void SetUp() override {
    AnswerAnimationTest::SetUp();
    const std::string style = str("font", "DejaVuSans.ttf") + colour("color", {"0", "0", "0"}) +
                              dict("size", str("tablet", "40") + str("phone", "40"));
    boot(1024, 768, 160,
         dict("question:goodanswer", dict("Positions", at("bravostar.png", "{50%,50%}") +
                                                           at("bravo.png", "{15%,74%}") + at("star.png", "{0,0}"))) +
             dict("question:badanswer",
                  dict("Positions", at("cloud.png", "{50%,50%}") + at("buu.png", "{13%,78%}"))) +
             dict("main:resultanswer",
                  dict("Positions", at("good", "{0,0}") + at("bad", "{0,0}")) +
                      dict("Sizes", str("good", "{520,130}") + str("bad", "{460,130}")) +
                      dict("Style", dict("good", style) + dict("bad", style))));
    writePicture("bravostar.png", 700, 700, Color4B(250, 200, 0, 255));
    writePicture("star.png", 90, 90, Color4B(250, 220, 0, 255));
    scene = running();
  }
};

TEST_F(AnswerAnimationMissing, AMissingPictureLeavesOnlyItsOwnNodeEmpty) {
  ASSERT_NE(make(kGood), nullptr);
  KivoSpriteNode* main = layer->getMainPicture();
  ASSERT_NE(main->sprite(), nullptr);
  EXPECT_EQ(layer->getSecondPicture()->sprite(), nullptr);
  EXPECT_EQ(logsContaining("sprite doesnt exist: bravo.png"), 1u);
  layer->setName("Bravo");
  show();
  seconds(1.3f);
  EXPECT_EQ(main->getScale(), 1);
  EXPECT_GE(spriteOpacity(main), 200);
  EXPECT_EQ(layer->getSecondPicture()->getScale(), 1);
  EXPECT_GE(layer->getCaption()->textLabel()->getOpacity(), 250);
  EXPECT_EQ(layer->getCaption()->getString(), "Bravo!");
  for (int i = 0; KivoSpriteNode* star = layer->smallPicture(i); ++i)
    EXPECT_FLOAT_EQ(star->getScale(), star->getRememberedScale()) << star->getTag();
  seconds(2);
  EXPECT_EQ(layer->getPendingHide(), nullptr);
  EXPECT_LT(main->getPosition().y, main->getLaidOutPosition().y);
}

TEST_F(AnswerAnimationMissing, ALayerWithoutAnyPictureStillShowsAndHidesItsCaption) {
  ASSERT_NE(make(kBad), nullptr);
  for (KivoSpriteNode* p : pictures()) EXPECT_EQ(p->sprite(), nullptr) << p->getTag();
  EXPECT_EQ(layer->smallPictureCount(), 4);
  Label* caption = layer->getCaption()->textLabel();
  show();
  EXPECT_EQ(caption->getOpacity(), 0);
  seconds(1.3f);
  EXPECT_GE(caption->getOpacity(), 250);
  layer->stopAllActions();
  seconds(0.2f);
  layer->prepare();
  layer->animate();
  seconds(1.4f + 1.4f);
  EXPECT_EQ(layer->getPendingHide(), nullptr);
  EXPECT_EQ(caption->getOpacity(), 0);
  EXPECT_EQ(layer->getMainPicture()->getScale(), 0);
}

}  // namespace
