// The press commands, the navigation operations, the scene-stack helpers and the redirection a
// notification payload asks for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Transitions.h"
#include "engine/audio/RecordingSoundEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoDirector.h"
#include "source/shell/KivoLayer.h"
#include "source/signup/PreschoolInfoCat.h"
#include "source/timer/Home.h"
#include "source/widgets/JACModalAlert.h"
#include "support/AppFixture.h"

using namespace engine;
using namespace std::string_literals;
using Op = RecordingSoundEngine::Op;
using Lines = std::vector<std::string>;

namespace {

// Every command of the dispatcher, as the selector file spells it.
const char* const kAllCommands[] = {
    "GoBack",         "GoHome",         "ShareApp",        "ShareFacebook",    "ShareTwitter",
    "ShareMail",      "GoToInfo",       "GoToInfoExpressions", "GoToInfoVerbes", "GoToAgenda",
    "GoToIntro",      "GoToCatalog",    "ToogleSound",     "GoNextQuestion",   "GoNextQuestionR",
    "GoResetQuestions", "GoToGlossary", "GoToResults",     "GoToEssentials",   "GoToParents",
    "GoToIslands",    "GoCloseExplanation"};

// Fixes the window at 1024 by 768 and collects each log line, so a test can compare exactly what
// an operation wrote. The helpers build scene stacks and selector files, advance frames and drain
// the collected lines.
class NavigationTest : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Director::instance().setFrameSize(Size(1024, 768));
    // The sink captures this fixture by pointer and appends to logLines, which is why TearDown has
    // to remove it.
    setLogSink([this](const std::string& line) { logLines.push_back(line); });
  }
  void TearDown() override {
    // Comes before the base teardown, so that nothing logged from here on reaches a fixture that
    // is about to be destroyed.
    setLogSink({});
    AppTest::TearDown();
  }
  // A selector file with "menu::<command>" for every command, plus the pairs given.
  void writeSelectors(const std::string& extra = "") {
    std::string body;
    // Each command maps to itself: pressing ("menu", "GoBack") looks up "menu::GoBack" and yields
    // "GoBack". The pairs in extra are appended after these, inside the same plist body.
    for (const char* c : kAllCommands) body += "<key>menu::" + std::string(c) + "</key><string>" + c + "</string>";
    writeContent("universal/Selectors.plist", plist(body + extra));
    Application::classifyDevice(Size(1024, 768), 160);
    Application::applySearchPaths();
    // Created last, once the file exists and the device class and search paths are set. Tests that
    // skip this helper run with no selector entries at all.
    KivoDesigner::create(Size(1024, 768), Application::designSize, Application::designPositioningSize);
  }
  // `count` plain scenes on the stack, the first at the bottom, all switched to.
  std::vector<RefPtr<Scene>> stack(int count) {
    // The returned references keep every scene alive after it is popped, so tests can still ask a
    // popped scene whether it is running or which children it has.
    std::vector<RefPtr<Scene>> scenes;
    for (int i = 0; i < count; ++i) {
      scenes.emplace_back(Scene::create());
      Director::instance().pushScene(scenes.back().get());
    }
    // A push changes the stack at once, but the running scene switches in the next frame. Without
    // this step the tests would start with the switch still pending.
    frames(1);
    return scenes;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().mainLoop(1.0f / 60);
  }
  // The lines written since the last call, and only those.
  Lines takeLines() {
    Lines l;
    // Swapping with an empty list hands over the lines and clears the log in one go, so each call
    // starts a new span of output.
    l.swap(logLines);
    return l;
  }
  // Lines that tell of navigation (not the parser's notes on a payload it ignored).
  Lines navigationLines() {
    Lines out;
    // Drains the whole log through takeLines, so the lines filtered out here are gone as well and
    // a later takeLines will not return them.
    for (const std::string& l : takeLines())
      if (l.rfind("navigation:", 0) == 0 || l == "share app") out.push_back(l);
    return out;
  }
  static std::size_t sceneCount() { return Director::instance().getSceneCount(); }

  Lines logLines;
};

// --- the dispatcher -------------------------------------------------------------------------

struct CommandCase {
  const char* element;  // pressed as ("menu", element)
  Lines lines;          // written after "button pressed menu <element>"
  std::size_t scenesAfter;  // of two on the stack
  int soundOnAfter;     // the stored "soundOn", -1 when left absent
};

class CommandTable : public NavigationTest, public ::testing::WithParamInterface<CommandCase> {};

// Each row presses one element and checks the sound calls, the log, the scene count and the stored
// sound setting together, so a side effect in the wrong command shows up too. For "GoBack" the log
// must be exactly "button pressed menu GoBack" and one scene must remain.
TEST_P(CommandTable, ClicksStopsTheSpokenSoundThenRunsTheNamedOperation) {
  const CommandCase& c = GetParam();
  // "Bogus" and the lower-case name are commands no table entry matches.
  writeSelectors("<key>menu::Bogus</key><string>Bogus</string><key>menu::gohome</key><string>gohome</string>");
  auto scenes = stack(2);
  // Gives the press a spoken sound to stop. The recorded calls are then cleared so that index 0
  // below is the click and not this playback.
  Application::playSound("a.mp3");
  sound.clearCalls();
  // Drops whatever the setup logged, because the comparison below is for the exact list of lines.
  takeLines();

  Application::buttonPressed("menu", c.element, nullptr, nullptr);

  // An assert and not an expect, since the next lines index the first two calls. More than two are
  // allowed because a command may add sound calls of its own.
  ASSERT_GE(sound.calls().size(), 2u);
  EXPECT_EQ(sound.calls()[0].op, Op::PlayEffect);
  EXPECT_EQ(sound.calls()[0].name, "ClickLink.mp3");
  EXPECT_EQ(sound.calls()[1].op, Op::StopMusic) << "the spoken sound stops for every press";
  EXPECT_FALSE(Application::currentMp3);
  EXPECT_EQ(sound.count(Op::StopMusic), 1u);

  Lines expected{"button pressed menu "s + c.element};
  expected.insert(expected.end(), c.lines.begin(), c.lines.end());
  EXPECT_EQ(takeLines(), expected);
  EXPECT_EQ(sceneCount(), c.scenesAfter);
  // Holds for every row: commands that pop stop at the bottom scene, and commands that push leave
  // it in place.
  EXPECT_EQ(Director::instance().rootScene(), scenes[0].get());
  // The default of -1 tells an absent setting apart from a stored 0, which is what the sound
  // toggle leaves.
  EXPECT_EQ(UserDefault::instance().getIntegerForKey("soundOn", -1), c.soundOnAfter);
  EXPECT_FALSE(Director::instance().isEnded());
}

const char* const kNoShareFile = "share: no Share.plist to share from; nothing shared";

// The scene count shows what a command did to the two scenes: 1 means it went back or home, 2
// means it left the stack alone, 3 means it pushed a page. "GoResetQuestions" ends at 1 with a log
// line because it goes home first and then finds no layer with tag 100 on the plain bottom scene.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTable,
    ::testing::Values(
        // With no chapter open, a move through one goes home.
        CommandCase{"GoBack", {}, 1, -1},
        CommandCase{"GoHome", {}, 1, -1},
        // The share page and the shares themselves: tests/share/ShareMeTest.cpp.
        CommandCase{"ShareApp", {"share app"}, 3, -1},
        CommandCase{"ShareFacebook", {kNoShareFile}, 2, -1},
        CommandCase{"ShareTwitter", {kNoShareFile}, 2, -1},
        CommandCase{"ShareMail", {kNoShareFile}, 2, -1},
        // The information pages (tests/signup/InfoPageFlowTest.cpp) push without a line.
        CommandCase{"GoToInfo", {}, 3, -1},
        CommandCase{"GoToInfoExpressions", {}, 3, -1},
        CommandCase{"GoToInfoVerbes", {}, 3, -1},
        CommandCase{"GoToAgenda", {}, 3, -1},
        CommandCase{"GoToIntro", {}, 3, -1},
        CommandCase{"GoToCatalog", {}, 3, -1},
        CommandCase{"ToogleSound", {}, 2, 0},
        CommandCase{"GoNextQuestion", {}, 1, -1},
        CommandCase{"GoNextQuestionR", {}, 1, -1},
        CommandCase{"GoResetQuestions", {"KivoHandleReset: no main layer (tag 100) to open the reset dialog on"}, 1, -1},
        CommandCase{"GoToGlossary", {}, 3, -1},
        // "GoToResults" pushes the section overview: tests/course/ResultsScenesTest.cpp.
        // "GoToEssentials", "GoToParents" and "GoToIslands" push their pages:
        // tests/course/MenuCommandsTest.cpp.
        CommandCase{"GoCloseExplanation", {"navigation: no explanation panel to close"}, 2, -1},
        // No command runs for these, but the click and the stop still happen.
        CommandCase{"Bogus", {}, 2, -1},
        CommandCase{"gohome", {}, 2, -1},
        CommandCase{"noEntry", {}, 2, -1}),
    [](const auto& info) { return std::string(info.param.element); });

// The click and the stop do not depend on the selector lookup. With no entry for the element the
// press makes exactly those two sound calls, and both scenes stay although "GoHome" would
// otherwise pop one.
TEST_F(NavigationTest, WithoutASelectorFileAPressOnlyClicksAndStopsTheSound) {
  auto scenes = stack(2);
  Application::playSound("a.mp3");
  sound.clearCalls();
  Application::buttonPressed("menu", "GoHome", nullptr, nullptr);
  ASSERT_EQ(sound.calls().size(), 2u);
  EXPECT_EQ(sound.calls()[0].name, "ClickLink.mp3");
  EXPECT_EQ(sound.calls()[1].op, Op::StopMusic);
  EXPECT_EQ(sceneCount(), 2u);
}

// The toggle works with a plain node or with null as the pressed node. An absent setting counts as
// on, so the first press stores 0 and the second stores 1 and brings the effects volume back to
// 0.3.
TEST_F(NavigationTest, TheSoundToggleTakesAnyPressedNode) {
  writeSelectors();
  RefPtr<Node> plain = Node::create();
  Application::buttonPressed("menu", "ToogleSound", nullptr, plain.get());
  EXPECT_EQ(UserDefault::instance().getIntegerForKey("soundOn", -1), 0);
  Application::buttonPressed("menu", "ToogleSound", nullptr, nullptr);
  EXPECT_EQ(UserDefault::instance().getIntegerForKey("soundOn", -1), 1) << "twice is back on";
  EXPECT_FLOAT_EQ(sound.getEffectsVolume(), 0.3f);
}

// --- home, back and the reset dialog ---------------------------------------------------------

TEST_F(NavigationTest, GoHomeOnTheHomeSceneChangesNothingNotEvenTheSound) {
  auto scenes = stack(1);
  Application::playSound("a.mp3");
  sound.clearCalls();
  // The return value is the scene the caller ends up on, here the one already showing. With a
  // single scene there is nothing to pop, so the call returns before it touches the sound.
  EXPECT_EQ(Application::operationGoHome(), scenes[0].get());
  EXPECT_EQ(sceneCount(), 1u);
  EXPECT_TRUE(sound.calls().empty()) << "the spoken sound plays on";
  // Lets any switch or end that was queued take effect, so the checks after it would catch a
  // change that was merely postponed.
  frames(1);
  EXPECT_EQ(Director::instance().getRunningScene(), scenes[0].get());
  EXPECT_FALSE(Director::instance().isEnded());
}

TEST_F(NavigationTest, GoHomeFromThreeScenesStopsTheSoundAndLandsOnTheBottomScene) {
  auto scenes = stack(3);
  Application::playSound("a.mp3");
  sound.clearCalls();
  // Callers may add to the returned scene straight away, before the frame that makes it the
  // running one. Returning the running scene would hand them scenes[2], which is about to go.
  EXPECT_EQ(Application::operationGoHome(), scenes[0].get()) << "the bottom, not the still running top";
  EXPECT_EQ(sound.count(Op::StopMusic), 1u);
  EXPECT_EQ(sceneCount(), 1u);
  EXPECT_EQ(Director::instance().getRunningScene(), scenes[2].get()) << "the switch waits for the frame";
  frames(1);
  EXPECT_EQ(Director::instance().getRunningScene(), scenes[0].get());
  EXPECT_FALSE(scenes[1]->isRunning());
  EXPECT_FALSE(scenes[2]->isRunning());
}

// Both operations accept an empty stack and return null. The single expected line comes from
// resetQuestions, as operationGoHome says nothing when there is no scene.
TEST_F(NavigationTest, GoHomeOnAnEmptyStackGivesNull) {
  EXPECT_EQ(Application::operationGoHome(), nullptr);
  EXPECT_EQ(Application::resetQuestions(), nullptr);
  EXPECT_EQ(takeLines(), Lines{"navigation: no scene to put the reset dialog on"});
}

TEST_F(NavigationTest, TheResetDialogGoesOnTheBottomSceneNotOnTheOneBeingPopped) {
  auto scenes = stack(3);
  // Every scene gets a layer with tag 100, so the dialog could open on any of them. That makes the
  // last two checks meaningful: the cover must be on scenes[0] and absent from scenes[2].
  for (const RefPtr<Scene>& scene : scenes) scene->addChild(engine::Layer::create(), 0, 100);
  EXPECT_EQ(Application::resetQuestions(), scenes[0].get());
  takeLines();  // this fixture has no content: the dialog's pictures and styles are missing
  frames(1);
  EXPECT_EQ(Director::instance().getRunningScene(), scenes[0].get());
  EXPECT_NE(scenes[0]->getChildByTag(100)->getChildByTag(JACModalAlert::kCoverTag), nullptr);
  EXPECT_EQ(scenes[2]->getChildByTag(100)->getChildByTag(JACModalAlert::kCoverTag), nullptr);
}

TEST_F(NavigationTest, TheResetDialogLooksThroughAHomeSceneStillFadingIn) {
  auto scenes = stack(1);
  RefPtr<Scene> home = Scene::create();
  Director::instance().replaceScene(TransitionFade::create(0.5f, home.get()));
  // Two frames are about 0.03 of the 0.5 second fade, so the entry on the stack is still the
  // transition and not home itself. The assert confirms that before the reset is tried.
  frames(2);
  ASSERT_NE(dynamic_cast<TransitionScene*>(Director::instance().currentScene()), nullptr);
  // The dialog's scene has to be the incoming one, because the transition wrapper is dropped when
  // the fade ends and a dialog placed on it would go too.
  EXPECT_EQ(Application::resetQuestions(), home.get()) << "the scene the fade brings in";
}

// Three calls take the count from 3 to 2 to 1 and then leave it at 1. The third is refused with a
// log line that gives the current count.
TEST_F(NavigationTest, GoPrevPopsTheTopButNeverTheLastScene) {
  auto scenes = stack(3);
  Application::operationGoPrev();
  EXPECT_EQ(sceneCount(), 2u);
  Application::operationGoPrev();
  EXPECT_EQ(sceneCount(), 1u);
  takeLines();
  Application::operationGoPrev();
  EXPECT_EQ(sceneCount(), 1u);
  EXPECT_FALSE(Director::instance().isEnded()) << "the engine's pop would have ended the director";
  EXPECT_EQ(takeLines(), Lines{"navigation: no scene below the top to go back to (1 on the stack)"});
  frames(1);
  EXPECT_EQ(Director::instance().getRunningScene(), scenes[0].get());
}

TEST_F(NavigationTest, TheMenuIsTheNotificationNodeWhenItIsACollegeMenu) {
  EXPECT_EQ(Application::getMenu(), nullptr);
  // A node of another class in the notification slot must give null and not a wrongly typed
  // pointer, so the lookup depends on the node's type as well as its presence.
  Director::instance().setNotificationNode(Node::create());
  EXPECT_EQ(Application::getMenu(), nullptr);
  CollegeMenu* menu = CollegeMenu::create();
  Director::instance().setNotificationNode(menu);
  EXPECT_EQ(Application::getMenu(), menu);
  takeLines();
  Application::operationGoCloseExplanation();
  EXPECT_EQ(takeLines(), Lines{"navigation: no explanation panel to close"}) << "this overlay holds none";
}

// --- pushing a scene ------------------------------------------------------------------------

struct PushCase {
  const char* name;
  Application::NavigationTransition transition;
  const char* className;  // of the top of the stack right after the push
};

class PushTable : public NavigationTest, public ::testing::WithParamInterface<PushCase> {};

// Right after the push the top is the transition, or the page itself for None. Once the animation
// is over the page runs, and going back must reach the original scene.
TEST_P(PushTable, PushesTheSceneThroughItsTransitionAndKeepsTheOneBelow) {
  auto scenes = stack(1);
  RefPtr<Scene> page = Scene::create();
  Application::pushNavigationScene(page.get(), GetParam().transition);
  ASSERT_EQ(sceneCount(), 2u);
  Scene* top = Director::instance().currentScene();
  EXPECT_STREQ(top->className(), GetParam().className);
  // For None the top is a plain Scene, the cast gives null and this block is skipped. The other
  // rows must carry the page as their incoming scene and last 0.4 seconds.
  if (auto* t = dynamic_cast<TransitionScene*>(top)) {
    EXPECT_FLOAT_EQ(t->getDuration(), 0.4f);
    EXPECT_EQ(t->inScene(), page.get());
  }
  // Thirty frames are 0.5 seconds, longer than the 0.4 second transition, so by now the page has
  // replaced its wrapper as the running scene.
  frames(30);
  EXPECT_EQ(Director::instance().getRunningScene(), page.get());
  EXPECT_EQ(Director::instance().previousScene(), scenes[0].get());
  Application::operationGoPrev();
  frames(1);
  EXPECT_EQ(Director::instance().getRunningScene(), scenes[0].get()) << "the scene below was kept";
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, PushTable,
    ::testing::Values(PushCase{"none", Application::NavigationTransition::None, "Scene"},
                      PushCase{"pageTurn", Application::NavigationTransition::PageTurnForward, "TransitionPageTurn"},
                      PushCase{"moveInRight", Application::NavigationTransition::MoveInFromRight, "TransitionMoveIn"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, PushingNullChangesNothing) {
  stack(1);
  // A transition is requested on purpose: the null check has to come before a transition is built
  // around the scene.
  Application::pushNavigationScene(nullptr, Application::NavigationTransition::PageTurnForward);
  EXPECT_EQ(sceneCount(), 1u);
}

// --- scene helpers --------------------------------------------------------------------------

TEST_F(NavigationTest, PreviousSceneNeedsTwoScenes) {
  EXPECT_EQ(KivoDirector::previousScene(), nullptr);
  EXPECT_EQ(KivoDirector::currentScene(), nullptr);
  EXPECT_EQ(KivoDirector::rootScene(), nullptr);
  EXPECT_EQ(KivoDirector::getSceneCount(), 0u);
  EXPECT_FALSE(KivoDirector::popScene());
  EXPECT_FALSE(KivoDirector::popToRootScene());

  auto one = stack(1);
  EXPECT_EQ(KivoDirector::previousScene(), nullptr);
  EXPECT_EQ(KivoDirector::currentScene(), one[0].get());
  EXPECT_EQ(KivoDirector::rootScene(), one[0].get());
  EXPECT_FALSE(KivoDirector::popToRootScene());

  RefPtr<Scene> second = Scene::create(), third = Scene::create();
  // No frame runs between these pushes. The helpers read the stack itself, so they report each new
  // scene before it starts running.
  Director::instance().pushScene(second.get());
  EXPECT_EQ(KivoDirector::previousScene(), one[0].get());
  Director::instance().pushScene(third.get());
  EXPECT_EQ(KivoDirector::previousScene(), second.get());
  EXPECT_EQ(KivoDirector::currentScene(), third.get());
  EXPECT_EQ(KivoDirector::getSceneCount(), 3u);
}

TEST_F(NavigationTest, AnAnimatedPopRunsTheTransitionBackToTheSceneBelow) {
  auto scenes = stack(2);
  // The argument is evaluated before the pop, while both scenes are still stacked, so
  // previousScene() is scenes[0], the one the transition has to bring in.
  ASSERT_TRUE(KivoDirector::popScene(transitionMoveInL(0.25f, KivoDirector::previousScene())));
  // The transition stands in for the scene below and adds no entry of its own, which is why the
  // count is already 1 while it has yet to play.
  EXPECT_EQ(KivoDirector::getSceneCount(), 1u);
  frames(1);
  EXPECT_NE(dynamic_cast<TransitionScene*>(Director::instance().getRunningScene()), nullptr);
  // Twenty more frames are about 0.33 seconds, enough for the 0.25 second transition to finish and
  // hand over to scenes[0].
  frames(20);
  EXPECT_EQ(Director::instance().getRunningScene(), scenes[0].get());
  EXPECT_FALSE(scenes[1]->isRunning());

  // The last scene stays, whatever transition is offered.
  EXPECT_FALSE(KivoDirector::popScene(transitionMoveInL(0.25f, scenes[0].get())));
  frames(1);
  EXPECT_EQ(Director::instance().getRunningScene(), scenes[0].get());
  EXPECT_FALSE(Director::instance().isEnded());
}

// Counts calls to the finish hook, to show that an override is reached.
struct FinishingLayer : KivoLayer {
  int finished = 0;
  void willFinish() override { ++finished; }
};

TEST_F(NavigationTest, KivoLayerIsAFullWindowLayerWithAnOverridableFinishHook) {
  KivoLayer* plain = KivoLayer::create();
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->className(), "KivoLayer");
  EXPECT_EQ(plain->getContentSize(), Size(1024, 768));
  plain->willFinish();  // the default does nothing

  auto* custom = createAutoreleased<FinishingLayer>();
  KivoLayer* asBase = custom;
  // Called through the base pointer, so the count rises only if the hook is dispatched virtually.
  asBase->willFinish();
  EXPECT_EQ(custom->finished, 1);
}

// --- notification payloads ------------------------------------------------------------------

struct PayloadCase {
  const char* name;
  std::string payload;
  Lines lines;  // navigation lines written
  std::size_t scenesAfter;  // of two on the stack
};

class PayloadTable : public NavigationTest, public ::testing::WithParamInterface<PayloadCase> {};

// A payload redirects when it parses as a whole, its root is an object and "element" is a string
// naming a known page. Anything else leaves both scenes in place.
TEST_P(PayloadTable, OnlyAKnownStringElementRedirects) {
  const PayloadCase& c = GetParam();
  auto scenes = stack(2);
  // The flag and the payload are set directly, so the redirection is tested apart from
  // receivedNotification, which would store, log and redirect in one call.
  Application::isRanByNotification = true;
  Application::notificationPayload = c.payload;
  takeLines();
  Application::loadNotificationRedirection();
  // Uses the filtered lines because a rejected payload may also log the reason it was ignored,
  // which these rows do not compare.
  EXPECT_EQ(navigationLines(), c.lines);
  EXPECT_EQ(sceneCount(), c.scenesAfter);
  EXPECT_TRUE(Application::isRanByNotification) << "the flag stays set";
  EXPECT_EQ(Application::notificationPayload, c.payload) << "the payload stays";
}

// Wraps the text in the given number of arrays: nested(2, "1") gives [[1]]. The brackets balance,
// so depth is the one thing that can make the result unacceptable.
std::string nested(int depth, const std::string& inside) {
  return std::string(std::size_t(depth), '[') + inside + std::string(std::size_t(depth), ']');
}
// Builds a valid "info" payload that is longer than the count given, as the text around the
// padding adds 27 bytes. So padded(60000) is 60027 bytes, and passing the limit itself overshoots
// it by 27.
std::string padded(std::size_t bytes) {
  return "{\"element\":\"info\",\"pad\":\"" + std::string(bytes, 'x') + "\"}";
}

// The information page opens over the two scenes without a navigation line.
const Lines kInfo{};

// Starting from two scenes, 3 means a page opened, 1 means the payload went home and 2 means it
// was ignored. Names are case-sensitive and the first of two equal keys wins. The rows with a NUL
// use the s suffix, because a plain literal would be cut at that byte. Nesting 300 deep beside the
// element is accepted and 5000 deep is not.
INSTANTIATE_TEST_SUITE_P(
    Payloads, PayloadTable,
    ::testing::Values(
        PayloadCase{"info", R"({"element":"info"})", kInfo, 3},
        PayloadCase{"catalog", R"({"element":"catalog"})", {}, 3},
        PayloadCase{"expressions", R"({"element":"expressions"})", {}, 3},
        PayloadCase{"verbes", R"({"element":"verbes"})", {}, 3},
        PayloadCase{"results", R"({"element":"results"})", {}, 3},
        PayloadCase{"home", R"({"element":"home"})", {}, 1},
        PayloadCase{"share", R"({"element":"share"})", {"share app"}, 3},
        PayloadCase{"withOtherMembers", R"({"id":7,"element":"info","x":[1,{}]})", kInfo, 3},
        PayloadCase{"escapedText", R"({"element":"\u0069nfo"})", kInfo, 3},
        PayloadCase{"whitespaceAround", " \n\t{ \"element\" : \"info\" }\r\n ", kInfo, 3},
        PayloadCase{"firstOfTwoKeys", R"({"element":"info","element":"home"})", kInfo, 3},
        PayloadCase{"capitalInfo", R"({"element":"Info"})", {}, 2},
        PayloadCase{"number5", R"({"element":5})", {}, 2},
        PayloadCase{"numberText5", R"({"element":"5"})", {}, 2},
        PayloadCase{"null", R"({"element":null})", {}, 2},
        PayloadCase{"trueValue", R"({"element":true})", {}, 2},
        PayloadCase{"object", R"({"element":{"info":"info"}})", {}, 2},
        PayloadCase{"arrayOfInfo", R"({"element":["info"]})", {}, 2},
        PayloadCase{"link", R"({"element":"link","link":"https://lumaret.example/x"})", {}, 2},
        PayloadCase{"linkObject", R"({"element":"link","link":{"a":[1,2]}})", {}, 2},
        PayloadCase{"linkWithoutLink", R"({"element":"link"})", {}, 2},
        PayloadCase{"broken", R"({"element":"info")", {}, 2},
        PayloadCase{"trailingBytes", R"({"element":"info"} x)", {}, 2},
        PayloadCase{"twoValues", R"({"element":"info"}{"element":"home"})", {}, 2},
        PayloadCase{"nulInside", "{\"element\":\"info\"}\0{\"x\":1}"s, {}, 2},
        PayloadCase{"nulInString", "{\"element\":\"info\0home\"}"s, {}, 2},
        PayloadCase{"badUtf8", "{\"element\":\"inf\xff\"}", {}, 2},
        PayloadCase{"noElement", R"({"other":"info"})", {}, 2},
        PayloadCase{"keyCase", R"({"Element":"info"})", {}, 2},
        PayloadCase{"arrayRoot", R"([{"element":"info"}])", {}, 2},
        PayloadCase{"stringRoot", R"("info")", {}, 2},
        PayloadCase{"empty", "", {}, 2},
        PayloadCase{"largeUnderTheLimit", padded(60000), kInfo, 3},
        PayloadCase{"overTheLimit", padded(Application::kMaxNotificationPayloadBytes), {}, 2},
        PayloadCase{"hugeMegabytes", padded(8u << 20), {}, 2},
        PayloadCase{"nestedBeside", "{\"element\":\"info\",\"d\":" + nested(300, "1") + "}", kInfo, 3},
        PayloadCase{"tooDeepBeside", "{\"element\":\"info\",\"d\":" + nested(5000, "1") + "}", {}, 2},
        PayloadCase{"deepElement", "{\"element\":" + nested(900, "\"info\"") + "}", {}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, NoRedirectionWithoutTheFlagOrWithoutAPayload) {
  auto scenes = stack(2);
  // Sets the payload without the flag, then below the flag without a payload, so each condition is
  // shown to block the redirection by itself. "home" is a good probe because it would drop the
  // count from 2 to 1.
  Application::notificationPayload = R"({"element":"home"})";
  Application::loadNotificationRedirection();
  EXPECT_EQ(sceneCount(), 2u) << "not started by a notification";
  Application::isRanByNotification = true;
  // Clears the optional, which is a different state from the empty string in the table above. Both
  // leave the stack alone.
  Application::notificationPayload.reset();
  Application::loadNotificationRedirection();
  EXPECT_EQ(sceneCount(), 2u) << "no payload";
  EXPECT_TRUE(navigationLines().empty());
}

TEST_F(NavigationTest, AReceivedNotificationIsStoredLoggedAndRedirected) {
  auto scenes = stack(2);
  Application app;
  takeLines();
  // One call does all the steps: it sets the flag, stores the text, logs it and redirects, so the
  // count is already 1 below without a frame.
  EXPECT_EQ(app.receivedNotification(R"({"element":"home"})"), 0);
  EXPECT_TRUE(Application::isRanByNotification);
  EXPECT_EQ(Application::notificationPayload, R"({"element":"home"})");
  EXPECT_EQ(takeLines(), Lines{R"(with notification:payload: {"element":"home"})"});
  EXPECT_EQ(sceneCount(), 1u);

  // Null clears the payload, so nothing redirects.
  EXPECT_EQ(app.receivedNotification(nullptr), 0);
  EXPECT_TRUE(Application::isRanByNotification);
  EXPECT_FALSE(Application::notificationPayload);
  EXPECT_EQ(takeLines(), Lines{"with notification:payload: NONE"});
}

// Payload text comes from outside the app, so its log line is made printable and kept short, while
// the stored copy stays unchanged.
TEST_F(NavigationTest, APayloadIsLoggedOnOneShortLine) {
  Application app;
  takeLines();
  app.receivedNotification("{\"element\":\"x\"}\nforged line\x1b[2J");
  Lines lines = takeLines();
  ASSERT_FALSE(lines.empty());
  // The newline and the escape byte each become a question mark, so the text cannot start a second
  // log line or send a terminal sequence. The printable "[2J" after the escape stays.
  EXPECT_EQ(lines[0], "with notification:payload: {\"element\":\"x\"}?forged line?[2J");
  const std::string big = padded(100000);
  app.receivedNotification(big.c_str());
  lines = takeLines();
  ASSERT_EQ(lines.size(), 2u) << "the payload line and the over-the-limit note";
  // The log shows the first 256 bytes and three dots. This payload is 100027 bytes, over the size
  // limit, so a second line reports that it was ignored.
  EXPECT_EQ(lines[0], "with notification:payload: " + big.substr(0, 256) + "...");
  EXPECT_EQ(Application::notificationPayload, big) << "stored whole";
}

// On a launch the payload is used when the splash hands over to the home scene, so the page lands
// on top of home and going back from it leads there.
TEST_F(NavigationTest, ALaunchPayloadRedirectsOverTheHomeScene) {
  Application app;
  ASSERT_TRUE(app.applicationDidFinishLaunching(R"({"element":"info"})"));
  EXPECT_EQ(navigationLines(), kInfo) << "the splash redirects as it hands over";
  frames(1);
  // An assert, because the lines after it take the bottom scene and the running scene to be two
  // different ones: home below and the information page above.
  ASSERT_EQ(sceneCount(), 2u);
  EXPECT_NE(KivoDirector::rootScene()->getChildByTag(Home::kTag), nullptr);
  auto* page = dynamic_cast<PreschoolInfoCat*>(Director::instance().getRunningScene()->getChildByTag(1));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getPageName(), "info");
}

// Going home when home is the single scene changes nothing, so a launch with this payload ends
// like a plain one: one scene, tagged as home, and a director that has not ended.
TEST_F(NavigationTest, ALaunchPayloadForHomeLeavesTheHomeSceneAlone) {
  Application app;
  ASSERT_TRUE(app.applicationDidFinishLaunching(R"({"element":"home"})"));
  frames(1);
  EXPECT_EQ(sceneCount(), 1u);
  EXPECT_NE(Director::instance().getRunningScene()->getChildByTag(Home::kTag), nullptr);
  EXPECT_FALSE(Director::instance().isEnded());
}

}  // namespace
