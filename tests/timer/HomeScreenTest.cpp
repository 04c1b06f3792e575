// The home screen as a person uses it: built from the shipped scene file, touched where its
// pictures are, on a tablet and a phone profile.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "engine/input/Touch.h"
#include "engine/platform/RecordingPlatformBridge.h"
#include "engine/render/ImageLoader.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/Localization.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"
#include "timer/TimerTestSupport.h"

using namespace engine;
using timertest::kTenOClock;

namespace {

// The window and density a test runs with. `name` ends up in the test's name, so it must be made
// of letters and digits.
struct Profile {
  const char* name;
  float width, height, dpi;
};

std::string shippedFile(const std::string& name) {
  // Finds the project from this source file's own path by cutting it at the last /tests/, so
  // __FILE__ must contain that; otherwise erase() throws. A file that cannot be opened gives an
  // empty string, not an error, so callers have to check the content.
  std::string here = __FILE__;
  here.erase(here.rfind("/tests/"));
  std::ifstream in(here + "/content/universal/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HomeContent, EveryStringsFileNamesTheMenuInPolish) {
  for (const char* file : {"Localized_en", "Localized_fr"}) {
    std::map<std::string, std::string> texts;
    // A key that occurs twice keeps its first text, because emplace does not overwrite.
    for (auto& [key, value] : parseStringsFile(shippedFile(file))) texts.emplace(key, value);
    const std::pair<const char*, const char*> captions[] = {
        {"list.png", "historia"}, {"info.png", "o aplikacji"}, {"reset.png", "usuń"},
        {"yes.png", "tak"},       {"no.png", "nie"},           {"delete_history", "Usuń historię"}};
    // operator[] gives an empty string for a missing key, so that shows as a failed comparison.
    for (auto [key, polish] : captions) EXPECT_EQ(texts[key], polish) << file << ": " << key;
  }
}

class HomeScreenTest : public timertest::HomeTest, public ::testing::WithParamInterface<Profile> {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    const Profile p = GetParam();
    const std::string scenes = shippedFile("Scenes2.plist");
    // Catches a missing or empty scene file here, before a screen is built from it.
    ASSERT_NE(scenes.find("<key>baby</key>"), std::string::npos);
    writeContent("universal/Scenes2.plist", scenes);
    // Stand-ins for the pictures: their sizes are all the layout reads of them.
    for (const char* name : {"logo.png", "button.png", "list.png", "info.png", "reset.png", "yes.png", "no.png",
                             "winbg.png", "check.png"}) {
      const std::string file = name;
      const int width = file == "button.png" ? 760 : file == "winbg.png" ? 1800 : 160;
      const int height = file == "button.png" ? 760 : file == "winbg.png" ? 1200 : 160;
      std::vector<uint8_t> rgba(std::size_t(width) * height * 4, 200);
      ASSERT_TRUE(ImageLoader::savePng(width, height, rgba.data(), content + "universal/" + name));
    }
    const Size frame(p.width, p.height);
    Director::instance().setFrameSize(frame);
    Application::classifyDevice(frame, p.dpi);
    Application::applySearchPaths();
    // Comes last because it is handed Application's design sizes, which are to be read after the
    // device has been classified.
    KivoDesigner::create(frame, Application::designSize, Application::designPositioningSize);
  }

  // A touch down and up at the centre of `node`.
  void tap(Node* node) {
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getParent(), nullptr);
    Touch touch(1);
    // The position is in the parent's space and is taken at the moment of the tap, so a test has
    // to advance past a slide before it taps a moving item. No frame runs in here, so isRunning()
    // right after a tap shows what the handlers did during the two dispatches.
    touch.begin(node->getParent()->convertToWorldSpace(node->getPosition()));
    TouchDispatcher& d = Director::instance().touchDispatcher();
    d.dispatch(TouchPhase::Began, &touch);
    d.dispatch(TouchPhase::Ended, &touch);
  }
  // A touch down and up at a window point.
  static void tapAt(Vec2 world) {
    Touch touch(1);
    touch.begin(world);
    TouchDispatcher& d = Director::instance().touchDispatcher();
    d.dispatch(TouchPhase::Began, &touch);
    d.dispatch(TouchPhase::Ended, &touch);
  }
  // Uses the position as the centre, which holds for nodes anchored in their middle. A hidden node
  // still has one, which lets a test press where it would be.
  static Vec2 centreOf(const Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
  // The three texts of the row shown for index `i`, or "?" when the row is not in view.
  static std::vector<std::string> row(Home* home, std::size_t i) {
    // A single ? cannot equal three texts, so a row out of view fails a comparison rather than
    // crashing it.
    TableViewCell* cell = home->historyTable()->cellAtIndex(i);
    if (!cell) return {"?"};
    std::vector<std::string> texts;
    for (int tag : {Home::kDateTag, Home::kDurationTag, Home::kIntervalTag})
      texts.push_back(text(dynamic_cast<KivoLabelNode*>(cell->getChildByTag(tag))));
    return texts;
  }
  // Accepts null, so a failed dynamic_cast or a node without a label reads as ? and fails by
  // comparison.
  static std::string text(const KivoLabelNode* node) { return node && node->textLabel() ? node->getString() : "?"; }
  // -1 lies outside the range of opacities, so a missing label cannot pass for one faded out to 0.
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
  // Menu items from 3 on are left out, because they wait to the right until the question slides
  // in.
  std::vector<Node*> onScreen = {home->bigButton(), home->clockLabel(), home->headlineLabel(),
                                 home->detailLabel(), home->intervalsLabel(), home->durationsLabel()};
  for (int i = 0; i < 3; ++i) onScreen.push_back(home->menuItem(i));
  for (Node* n : onScreen) {
    ASSERT_NE(n, nullptr);
    // boundingBox() is in the parent's space, so the origin is converted. The size is taken as it
    // is, which is right as long as no ancestor is scaled. The half-unit margins below allow for
    // rounding.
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
  // The screen opens at 1766397600, so this second puts the start at 1766397601, and the 61 s
  // after it put the end at 1766397662: the two numbers expected in the store.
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
  // Up from the 100 of an empty history, since one complete reading now exists.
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
  // A round takes 60 + 240 = 300 s, so four rounds give three intervals of exactly 5 min. At the
  // end the first start is 1200 s old and the last 300 s, well within the hour the verdict looks
  // back.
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
  // Menu item 2 asks the question, 3 answers yes and 4 answers no.
  tap(home->menuItem(2));
  // Lets the slide finish: tap() aims at an item's present place, and the answers are off screen
  // until then.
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

TEST_P(HomeScreenTest, TheHistoryListsCompleteReadingsNewestFirstWithTheIntervalForms) {
  // Starts 60, 61, 180 and 181 s apart, each lasting 30 s; the last one is still running.
  const int64_t t0 = kTenOClock - 3600;
  // The gaps add up to starts at 09:00:00, 09:01:00, 09:02:01, 09:05:01 and 09:08:02. They sit on
  // both sides of the points where the interval's form changes, 60 to 61 s and 180 to 181 s. The
  // gap of 0 just places the oldest reading, whose row shows no interval.
  int64_t start = t0;
  for (int gap : {0, 60, 61, 180, 181}) {
    start += gap;
    Home::contractionLog().append(double(start), double(start + 30));
  }
  ASSERT_TRUE(Home::saveDb());
  Home* home = showHome();
  ASSERT_NE(home, nullptr);
  ASSERT_NE(home->window(), nullptr);
  tap(home->bigButton());  // a contraction in progress is not a row
  ASSERT_TRUE(home->isRunning());
  EXPECT_LT(home->window()->getPosition().y + home->window()->getContentSize().height * 0.5f, 0)
      << "the window waits below the screen";

  tap(home->menuItem(0));
  advance(1.5);
  EXPECT_EQ(home->window()->getPosition(), home->window()->getLaidOutPosition()) << "slid back in";
  EXPECT_TRUE(home->historyTable()->isVisible());
  EXPECT_FALSE(home->aboutLabel()->isVisible());
  EXPECT_EQ(text(home->titleLabel()), "Historia skurczy");
  ASSERT_EQ(home->numberOfCellsInTableView(home->historyTable()), 5u);
  EXPECT_STREQ(home->historyTable()->cellAtIndex(0)->className(), "CustomTableViewCell");

  // Rows filled before this may show another zone's times, so the reload below is needed. Use
  // EXPECT, not ASSERT, until TZ is unset again: a failed ASSERT would leave the test with the
  // zone still set.
  setenv("TZ", "UTC", 1);
  tzset();
  home->historyTable()->reloadData();
  const std::vector<std::vector<std::string>> expected = {
      {"22-12-2025 09:08", "30 sek.", "3 min."},
      {"22-12-2025 09:05", "30 sek.", "3 min. 0 sek."},
      {"22-12-2025 09:02", "30 sek.", "1 min. 1 sek."},
      {"22-12-2025 09:01", "30 sek.", "60 sek."},
      {"22-12-2025 09:00", "30 sek.", ""},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (!home->historyTable()->cellAtIndex(i)) continue;  // below the view on a short window
    EXPECT_EQ(row(home, i), expected[i]) << "row " << i;
  }
  // Row 0 is checked again without the skip, so the loop cannot pass by skipping every row.
  EXPECT_EQ(row(home, 0), expected[0]);

  // Reloading hands the same cells back with new texts.
  TableViewCell* first = home->historyTable()->cellAtIndex(0);
  Home::contractionLog().append(double(start + 600), double(start + 645));  // ends the running one
  home->historyTable()->reloadData();
  EXPECT_EQ(home->historyTable()->cellAtIndex(0)->getParent(), first->getParent());
  EXPECT_EQ(row(home, 0), (std::vector<std::string>{"22-12-2025 09:18", "45 sek.", "10 min."}));
  unsetenv("TZ");
  tzset();

  // The close button sends the window back below the screen.
  tap(home->closeButton());
  advance(1.5);
  EXPECT_FLOAT_EQ(home->window()->getPosition().y, -home->window()->getContentSize().height);
}

TEST_P(HomeScreenTest, ATouchInsideTheWindowReachesNoMenuItemAndTheAboutTextOpensTheTerms) {
  RecordingPlatformBridge bridge;
  // The bridge is a local, so the shared pointer must be cleared before the test ends. The terms
  // address outlives the test too, hence it is kept in buildAddress and put back.
  PlatformBridge::setShared(&bridge);
  const std::string buildAddress = Home::termsAddress();
  // rfind from position 0 can match at the start alone, so 0 means that the text begins with the
  // prefix.
  EXPECT_EQ(buildAddress.rfind("https://", 0), 0u) << "the build's address is a web address";
  Home::setTermsAddress("https://terms.test/regulamin");
  Home* home = showHome();
  ASSERT_NE(home, nullptr);
  tap(home->menuItem(1));
  advance(1.5);
  EXPECT_EQ(text(home->titleLabel()), "O aplikacji");
  ASSERT_TRUE(home->aboutLabel()->isVisible());
  EXPECT_FALSE(home->historyTable()->isVisible());
  EXPECT_EQ(home->aboutLabel()->getString(), Home::aboutText());

  // The reset item lies under the open window: touching it there changes nothing.
  const Vec2 reset = centreOf(home->menuItem(2));
  const Rect window = home->window()->boundingBox();
  ASSERT_TRUE(window.containsPoint(reset)) << "the fixture needs an item under the window";
  tapAt(reset);
  // The reset test gives the question the same two seconds to slide in, so a position still at 0
  // means that the slide never started.
  advance(2);
  EXPECT_FLOAT_EQ(home->menuContainer()->getPosition().x, 0) << "no reset question";
  EXPECT_EQ(bridge.count(RecordingPlatformBridge::Op::OpenUrl), 0u);

  tap(home->aboutLabel());
  ASSERT_EQ(bridge.count(RecordingPlatformBridge::Op::OpenUrl), 1u);
  EXPECT_EQ(bridge.last(RecordingPlatformBridge::Op::OpenUrl)->address, "https://terms.test/regulamin");
  advance(1.5);
  EXPECT_EQ(home->window()->getPosition(), home->window()->getLaidOutPosition()) << "the window stays open";

  // With the history shown instead, the same place opens nothing.
  tap(home->closeButton());
  advance(1.5);
  tap(home->menuItem(0));
  advance(1.5);
  ASSERT_FALSE(home->aboutLabel()->isVisible());
  // Drops the opening recorded above, so the count below starts from 0.
  bridge.clearCalls();
  tapAt(centreOf(home->aboutLabel()));
  EXPECT_EQ(bridge.count(RecordingPlatformBridge::Op::OpenUrl), 0u);
  PlatformBridge::setShared(nullptr);
  Home::setTermsAddress(buildAddress);
}

TEST_P(HomeScreenTest, LeavingAndComingBackDuringAContractionKeepsItAndTapsOnce) {
  Home* home = showHome();
  ASSERT_NE(home, nullptr);
  tap(home->bigButton());
  advance(10);
  Director& d = Director::instance();
  d.pushScene(Scene::create());
  // A frame of 0 s carries out the scene change without moving the clock, so the contraction lasts
  // exactly 10 + 20 = 30 s.
  d.mainLoop(0);
  EXPECT_FALSE(home->isRunning() && home->bigButton()->getParent() == nullptr);
  tap(home->bigButton());  // the home screen is not running: no tap reaches it
  EXPECT_TRUE(home->isRunning());
  advance(20);
  d.popScene();
  d.mainLoop(0);
  ASSERT_EQ(d.getRunningScene(), home->getParent());
  EXPECT_TRUE(home->isRunning()) << "the contraction goes on";
  // If coming back had registered the button a second time, this tap would end the contraction and
  // start another, and isRunning() would be true.
  tap(home->bigButton());  // one end tap, delivered once
  EXPECT_FALSE(home->isRunning());
  ASSERT_EQ(Home::readings().size(), 1u);
  EXPECT_EQ(Home::readings()[0].end - Home::readings()[0].start, 30);
  RefPtr<PlistDictionary> saved = onDisk();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->allKeys().size(), 1u);
}

TEST_P(HomeScreenTest, TheLoaderVeilsTheLayerAndStopsItsTouchesUntilTurnedOff) {
  Home* home = showHome();
  ASSERT_NE(home, nullptr);
  Node* veil = home->getChildByTag(Home::kLoaderTag);
  ASSERT_NE(veil, nullptr);
  EXPECT_EQ(veil->getZOrder(), Home::kLoaderZ);
  // The veil belongs to the screen from the start and is invisible at 0; turning the loader on
  // fades this same node in rather than adding one.
  EXPECT_EQ(veil->getOpacity(), 0);
  Home::turnOnLoader(home);
  advance(0.6);
  EXPECT_EQ(veil->getOpacity(), 255);
  tap(home->bigButton());
  EXPECT_FALSE(home->isRunning()) << "no touches while loading";
  Home::turnOffLoader(home);
  Home::turnOffLoader(home);  // twice still registers once
  advance(0.6);
  EXPECT_EQ(veil->getOpacity(), 0);
  tap(home->bigButton());
  EXPECT_TRUE(home->isRunning()) << "one start tap, not a start and an end";
}

// At these densities the windows measure 8 and about 4.8 inches across the diagonal: 1280 / 160
// and 1154 / 240.
INSTANTIATE_TEST_SUITE_P(Timer, HomeScreenTest,
                         ::testing::Values(Profile{"tablet", 1024, 768, 160}, Profile{"phone", 960, 640, 240}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
