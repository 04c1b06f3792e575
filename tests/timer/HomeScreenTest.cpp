// The home screen as a person uses it: built from the shipped scene file, touched where its
// pictures are, on a tablet and a phone profile.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/input/Touch.h"
#include "engine/render/ImageLoader.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"
#include "timer/TimerTestSupport.h"

using namespace engine;
using timertest::kTenOClock;

namespace {

struct Profile {
  const char* name;
  float width, height, dpi;
};

std::string shippedSceneFile() {
  std::string here = __FILE__;
  here.erase(here.rfind("/tests/"));
  std::ifstream in(here + "/content/universal/Scenes2.plist", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class HomeScreenTest : public timertest::HomeTest, public ::testing::WithParamInterface<Profile> {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    const Profile p = GetParam();
    const std::string scenes = shippedSceneFile();
    ASSERT_NE(scenes.find("<key>baby</key>"), std::string::npos);
    writeContent("universal/Scenes2.plist", scenes);
    // Square stand-ins for the pictures: their sizes are all the layout reads of them.
    for (const char* name : {"logo.png", "button.png", "list.png", "info.png", "reset.png", "yes.png", "no.png",
                             "winbg.png", "check.png"}) {
      const int side = std::string(name) == "button.png" ? 760 : 160;
      std::vector<uint8_t> rgba(std::size_t(side) * side * 4, 200);
      ASSERT_TRUE(ImageLoader::savePng(side, side, rgba.data(), content + "universal/" + name));
    }
    const Size frame(p.width, p.height);
    Director::instance().setFrameSize(frame);
    Application::classifyDevice(frame, p.dpi);
    Application::applySearchPaths();
    KivoDesigner::create(frame, Application::designSize, Application::designPositioningSize);
  }

  // A touch down and up at the centre of `node`.
  void tap(Node* node) {
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getParent(), nullptr);
    Touch touch(1);
    touch.begin(node->getParent()->convertToWorldSpace(node->getPosition()));
    TouchDispatcher& d = Director::instance().touchDispatcher();
    d.dispatch(TouchPhase::Began, &touch);
    d.dispatch(TouchPhase::Ended, &touch);
  }
  static std::string text(const KivoLabelNode* node) { return node && node->textLabel() ? node->getString() : "?"; }
  static int textOpacity(const KivoLabelNode* node) { return node && node->textLabel() ? node->textLabel()->getOpacity() : -1; }
};

TEST_P(HomeScreenTest, TheScreenHoldsItsNodesOnScreenWithTheirTagsAndTexts) {
  Home* home = showHome();
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(home->hasScreen());
  KivoSpriteNode* button = home->bigButton();
  ASSERT_NE(button->sprite(), nullptr);
  auto* start = dynamic_cast<KivoLabelNode*>(button->getChildByTag(Home::kStartCaptionTag));
  auto* end = dynamic_cast<KivoLabelNode*>(button->getChildByTag(Home::kEndCaptionTag));
  EXPECT_EQ(text(start), "mam\nskurcz!");
  EXPECT_EQ(text(end), "już\nkoniec");
  EXPECT_EQ(textOpacity(end), 0) << "the end caption shows only during a contraction";
  ASSERT_NE(home->getChildByTag(Home::kLoaderTag), nullptr);
  EXPECT_EQ(home->getChildByTag(Home::kLoaderTag)->getZOrder(), Home::kLoaderZ);

  const Rect screen(0, 0, GetParam().width, GetParam().height);
  std::vector<Node*> onScreen = {home->bigButton(), home->clockLabel(), home->headlineLabel(),
                                 home->detailLabel(), home->intervalsLabel(), home->durationsLabel()};
  for (int i = 0; i < 3; ++i) onScreen.push_back(home->menuItem(i));
  for (Node* n : onScreen) {
    ASSERT_NE(n, nullptr);
    const Rect box(n->getParent()->convertToWorldSpace(n->boundingBox().origin), n->boundingBox().size);
    EXPECT_GT(box.size.width, 0) << n->layoutElementName();
    EXPECT_GE(box.origin.x, -0.5f) << n->layoutElementName();
    EXPECT_LE(box.origin.x + box.size.width, screen.size.width + 0.5f) << n->layoutElementName();
    EXPECT_GE(box.origin.y, -0.5f) << n->layoutElementName();
    EXPECT_LE(box.origin.y + box.size.height, screen.size.height + 0.5f) << n->layoutElementName();
  }
  for (int i = 0; i < Home::kMenuItemCount; ++i) {
    ASSERT_NE(home->menuItem(i), nullptr);
    EXPECT_EQ(home->menuItem(i)->getTag(), Home::kFirstMenuTag + i);
    EXPECT_EQ(home->menuItem(i)->getParent(), home->menuContainer());
  }
  EXPECT_GE(home->menuItem(3)->getPosition().x, screen.size.width) << "yes waits one screen to the right";
  EXPECT_EQ(home->menuItem(0)->sprite()->getOpacity(), 100) << "an empty history dims its item";
}

TEST_P(HomeScreenTest, OneContractionFromTapToFileToVerdict) {
  Home* home = showHome();
  ASSERT_NE(home, nullptr);
  advance(1);
  tap(home->bigButton());
  EXPECT_TRUE(home->isRunning());
  EXPECT_EQ(textOpacity(dynamic_cast<KivoLabelNode*>(home->bigButton()->getChildByTag(Home::kEndCaptionTag))), 255);
  advance(61);
  home->curr();
  EXPECT_EQ(text(home->clockLabel()), "00:01:01");
  tap(home->bigButton());
  EXPECT_FALSE(home->isRunning());

  RefPtr<PlistDictionary> saved = onDisk();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->allKeys(), std::vector<std::string>{"reading0"});
  EXPECT_EQ(saved->valueForKey("reading0"), "{1766397601.000000,1766397662.000000}");
  EXPECT_EQ(home->menuItem(0)->sprite()->getOpacity(), 255);

  advance(1.6);  // the clock ticks every 0.5 s
  EXPECT_EQ(text(home->clockLabel()), "00:00:01") << "the clock restarted at the end tap";
  EXPECT_EQ(text(home->durationsLabel()), "czas trwania:\n61 sek.");
  EXPECT_EQ(text(home->headlineLabel()), home->verdict().headline);
  EXPECT_EQ(textOpacity(home->durationsLabel()), 255) << "the verdict labels came back in";
}

TEST_P(HomeScreenTest, FourRegularContractionsSayItMayBeTime) {
  Home* home = showHome();
  ASSERT_NE(home, nullptr);
  for (int i = 0; i < 4; ++i) {
    tap(home->bigButton());
    advance(60);
    tap(home->bigButton());
    advance(240);
  }
  EXPECT_EQ(text(home->headlineLabel()), "Możliwe, że to już!");
  EXPECT_TRUE(home->verdict().pulsing);
  EXPECT_EQ(text(home->intervalsLabel()), home->verdict().intervalLine);
}

TEST_P(HomeScreenTest, ResetThenNoKeepsTheLogAndYesEmptiesIt) {
  Home::contractionLog().append(double(kTenOClock - 600), double(kTenOClock - 540));
  ASSERT_TRUE(Home::saveDb());  // the new screen reads its log from the store
  Home* home = showHome();
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(Home::readings().size(), 1u);
  EXPECT_EQ(home->menuItem(0)->sprite()->getOpacity(), 255);
  advance(0.5);
  const float width = GetParam().width;
  tap(home->menuItem(2));
  advance(2);
  EXPECT_FLOAT_EQ(home->menuContainer()->getPosition().x, -width) << "the question slides in";
  tap(home->menuItem(4));
  advance(2);
  EXPECT_FLOAT_EQ(home->menuContainer()->getPosition().x, 0);
  EXPECT_EQ(Home::readings().size(), 1u);

  tap(home->menuItem(2));
  advance(2);
  tap(home->menuItem(3));
  advance(2);
  EXPECT_TRUE(Home::readings().empty());
  EXPECT_FLOAT_EQ(home->menuContainer()->getPosition().x, 0);
  EXPECT_EQ(home->menuItem(0)->sprite()->getOpacity(), 100);
  EXPECT_EQ(text(home->clockLabel()), "00:00:02") << "counted from the deletion";
}

INSTANTIATE_TEST_SUITE_P(Timer, HomeScreenTest,
                         ::testing::Values(Profile{"tablet", 1024, 768, 160}, Profile{"phone", 960, 640, 240}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
