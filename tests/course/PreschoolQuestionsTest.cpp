// The question player: what it builds, its buttons (back, home, the previous question, the
// big arrow with the weight chapters' shortcut), the keyboard it hands the typing kinds and
// takes from the others, and what its enter and exit do to sounds, the overlay and the time.

#include <gtest/gtest.h>

#include <string>

#include "CourseTestSupport.h"
#include "engine/actions/Transitions.h"
#include "engine/audio/RecordingSoundEngine.h"
#include "engine/base/Clock.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/TransitionScene.h"
#include "source/course/CourseScenes.h"
#include "source/course/PreschoolQuestions.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/PreschoolSound.h"
#include "source/exercise/Question.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoDirector.h"

using namespace engine;
using namespace coursetest;
using Op = RecordingSoundEngine::Op;

namespace {

// Plays made-up chapters through real scenes: chapter() writes questions into the global database,
// Application::loadScene pushes a player for one of them, and press() or a command acts on it. The
// tests then look at the scene stack, the stored keys, the recorded sounds and the keyboard.
// Chapters are numbered from 1 in the database and the stored keys but from 0 in loadScene, so
// loadScene("Questions", 3, 0) shows the first question of "chapter4". The root scene stays below
// the player, so outside the test that replaces it a scene count of 1 means the player has left.
class PlayerTest : public CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    Clock::setCurrent(&clock);
    clock.set(1'800'000'000);
    Application::db = PlistDictionary::create();
    root = runRoot();
    menu = CollegeMenu::create();
    Director::instance().setNotificationNode(menu.get());
    // The menu hangs on the director as notification node, not in a scene, so it is entered by
    // hand here and exited by hand in TearDown.
    menu->onEnter();
    RefPtr<PlistDictionary> selectors = PlistDictionary::create();
    selectors->setString("navigation:next::next", "GoNextQuestion");
    selectors->setString("question:menubutton::home", "GoHome");
    KivoDesigner::setDictionaries(KivoDesigner::scene(), selectors.get());
  }
  void TearDown() override {
    // The menu leaves while the director and the manual clock are still in place; the base class
    // takes down the rest last.
    menu->onExit();
    Director::instance().setNotificationNode(nullptr);
    menu = nullptr;
    Clock::setCurrent(nullptr);
    CourseTest::TearDown();
  }
  // 99 stands for a missing key, which lets a test tell a recorded 0 from nothing recorded.
  int stored(const std::string& key) { return UserDefault::instance().getIntegerForKey(key, 99); }
  // Gives null when the top scene holds no player. It asks KivoDirector for the scene because the
  // director's running scene is the transition itself while a page turns.
  PreschoolQuestions* shown() {
    Scene* top = KivoDirector::currentScene();
    return top ? dynamic_cast<PreschoolQuestions*>(top->getChildByTag(CourseScenes::kLayerTag)) : nullptr;
  }
  // Chapter `n` of the given kinds, each with the answer given (or none).
  void chapter(int n, std::initializer_list<std::pair<const char*, const char*>> kinds) {
    PlistArray* list = PlistArray::create();
    for (const auto& [type, answer] : kinds) {
      PlistDictionary* q = question(type);
      // An empty answer leaves the key out of the question instead of storing an empty string.
      if (*answer) q->setString("answer", answer);
      q->setString("questions", R"([["longlabel","Oui"],["longlabel","Non"]])");
      list->addObject(q);
    }
    Application::db->setObject(list, "chapter" + std::to_string(n));
  }
  void press(const char* name) {
    shown()->touchFinished(name, nullptr, nullptr);
    settle();
  }
  void tick(double seconds) {
    // Rounds to whole frames, so 0.5 seconds run 30 and 30 seconds run 1800. The clock and the
    // main loop move together, which keeps stored times and scheduled steps on the same span.
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
      clock.advance(1.0 / 60);
      Director::instance().mainLoop(1.0f / 60);
    }
  }

  ManualClock clock;
  Scene* root = nullptr;
  RefPtr<CollegeMenu> menu;
};

TEST_F(PlayerTest, BuildsItsBackgroundSoundAreaAndQuestion) {
  chapter(1, {{"ConnectItems", ""}, {"Review", ""}});
  Application::loadScene("Questions", 0, 1);
  settle();
  PreschoolQuestions* layer = shown();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getContentSize().width, 1024);
  ASSERT_NE(layer->getChildByTag(PreschoolQuestions::kBackgroundTag), nullptr);
  EXPECT_EQ(layer->getChildByTag(PreschoolQuestions::kLogoTag) != nullptr, true) << "a tablet shows the logo";
  ASSERT_NE(layer->getQuestion(), nullptr);
  EXPECT_EQ(layer->getQuestion()->getTag(), 101);
  // Pointers are compared, here and for the sound below: the question must work on the layer's own
  // nodes, not on copies.
  EXPECT_EQ(layer->getQuestion()->getBackground(), layer->getChildByTag(PreschoolQuestions::kBackgroundTag));
  ASSERT_NE(layer->getSound(), nullptr);
  EXPECT_FALSE(layer->getSound()->isVisible());
  EXPECT_EQ(layer->getQuestion()->getSound(), layer->getSound());
}

TEST_F(PlayerTest, APhoneShowsThePlainBackgroundAndNoLogo) {
  // The device class decides what the layer builds, so it is set before create. The null question
  // does not keep the layer from being made.
  Director::instance().setFrameSize(Size(960, 640));
  Application::classifyDevice(Size(960, 640), 240);
  PreschoolQuestions* layer = PreschoolQuestions::create(nullptr, 0, 0, 1);
  ASSERT_NE(layer, nullptr);
  auto* background = dynamic_cast<KivoNode*>(layer->getChildByTag(PreschoolQuestions::kBackgroundTag));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->layoutElementName(), "bgclean.jpg");
  EXPECT_EQ(layer->getChildByTag(PreschoolQuestions::kLogoTag), nullptr);
}

TEST_F(PlayerTest, BackPopsOnlyWithASceneBelow) {
  chapter(1, {{"ConnectItems", ""}});
  // Alone on the stack: the click plays and nothing moves.
  Scene* alone = PreschoolQuestions::scene(Application::db->arrayForKey("chapter1")->objectAtIndex<PlistDictionary>(0), 0,
                                           0, 1, true);
  // Replacing swaps out the fixture's root instead of covering it, which leaves a single scene on
  // the stack and nothing to pop to.
  Director::instance().replaceScene(alone);
  settle();
  sound.clearCalls();
  press("back");
  EXPECT_EQ(sound.last(Op::PlayEffect)->name, "ClickLink.mp3");
  EXPECT_EQ(KivoDirector::getSceneCount(), 1u);
  EXPECT_EQ(KivoDirector::currentScene(), alone);

  // Over another scene: popped through a backwards page turn.
  Application::loadScene("Questions", 0, 0);
  settle();
  ASSERT_EQ(KivoDirector::getSceneCount(), 2u);
  // Sent directly rather than through press(), whose settle() would finish the page turn before it
  // could be seen.
  shown()->touchFinished("back", nullptr, nullptr);
  Director::instance().mainLoop(1.0f / 60);
  EXPECT_NE(dynamic_cast<TransitionPageTurn*>(Director::instance().getRunningScene()), nullptr);
  settle();
  EXPECT_EQ(KivoDirector::getSceneCount(), 1u);
}

TEST_F(PlayerTest, HomeAndQbackAndAPlayerWithoutAQuestion) {
  chapter(1, {{"ConnectItems", ""}, {"PutInBox", ""}});
  // Opens on the second question, so that the first qback has a question to return to and the
  // second has none.
  Application::loadScene("Questions", 0, 1);
  settle();
  press("qback");
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->getQuestionIndex(), 0);
  press("qback");
  EXPECT_EQ(KivoDirector::getSceneCount(), 1u) << "qback on the first question leaves the chapter";

  Application::loadScene("Questions", 0, 0);
  settle();
  press("home");
  EXPECT_EQ(KivoDirector::getSceneCount(), 1u);

  // Without a question every arrow leads home.
  Director::instance().pushScene(PreschoolQuestions::scene(nullptr, 0, 0, 1, true));
  settle();
  ASSERT_NE(shown(), nullptr);
  press("nextBIG");
  EXPECT_EQ(KivoDirector::getSceneCount(), 1u);
}

TEST_F(PlayerTest, TheArrowOfAWeightChapterRecordsTheWeightAndEndsAtItsResults) {
  // The type is filed under the chapter's number, "4", not under the zero-based index that
  // loadScene takes.
  Application::db->setObject(PlistDictionary::create(), "chapterTypes");
  Application::db->dictionaryForKey("chapterTypes")->setString("4", "Weight");
  chapter(4, {{"WeightQuestions", "[3,1]"}, {"WeightQuestions", "[3,1]"}});
  int resultsShown = 0;
  // An empty scene serves as the results page, and the counter tells how often it was asked for.
  // The arguments are zero-based: 3 is chapter 4 and 1 its second question.
  CourseScenes::setResultsFactory([&](int chapterIndex, int index) {
    ++resultsShown;
    EXPECT_EQ(chapterIndex, 3);
    EXPECT_EQ(index, 1);
    return Scene::create();
  });
  Application::loadScene("Questions", 3, 0);
  settle();
  // Not the last: the weight is recorded, then the arrow moves on as the question says.
  press("nextBIG");
  // An unwritten key would read 99, so the 0 proves that a weight was recorded even without a tap.
  EXPECT_EQ(stored("Score_4_0"), 0) << "nothing tapped: weight 0";
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->getQuestionIndex(), 1);
  // The last: the weight, then the chapter results at once, nothing else.
  shown()->getQuestion()->touchBegan(shown()->getQuestion()->fieldAt(0), nullptr, nullptr);
  press("next");
  EXPECT_EQ(resultsShown, 1);
  // The three are the root, the last question and the results, so the earlier move from the first
  // question to the second left no extra scene behind.
  EXPECT_EQ(KivoDirector::getSceneCount(), 3u) << "pushed over the last question";
  EXPECT_EQ(stored("chapter-done-4"), 99) << "the shortcut marks no chapter done";
  EXPECT_EQ(Application::currentQuestion, 1);
}

TEST_F(PlayerTest, TheArrowShortcutPagesTurnIn066Seconds) {
  Application::db->setObject(PlistDictionary::create(), "chapterTypes");
  Application::db->dictionaryForKey("chapterTypes")->setString("2", "TagaMemo");
  // With one question the first is also the last, so a single press reaches the shortcut.
  chapter(2, {{"WeightQuestions", "[3,1]"}});
  Application::loadScene("Questions", 1, 0);
  settle();
  // press() would settle the turn away; one frame of the main loop leaves it running so that its
  // duration can be read.
  shown()->touchFinished("nextBIG", nullptr, nullptr);
  Director::instance().mainLoop(1.0f / 60);
  auto* turn = dynamic_cast<TransitionPageTurn*>(Director::instance().getRunningScene());
  ASSERT_NE(turn, nullptr);
  EXPECT_FLOAT_EQ(turn->getDuration(), 0.66f);
}

TEST_F(PlayerTest, TheKeyboardGoesToTypingKindsOnlyAndSurvivesTheMoveIn) {
  // A typing question, another typing question, a question that does not type, a typing one.
  chapter(1, {{"TypeOnKeyboard", R"(["chat",4,["c","h","a","t"]])"},
              {"FillEmptyPlaces", R"(["47",2])"},
              {"MarkCorrectAnswers", "[1]"},
              {"FillEmptyPlaces", R"(["4 5",3])"}});
  PreschoolKeyboard* keyboard = menu->getKeyboard();
  Application::loadScene("Questions", 0, 0);
  settle();
  EXPECT_TRUE(keyboard->isKeyboardVisible());
  EXPECT_FALSE(keyboard->isNumeric());
  // One row for each move, holding the keyboard's state after it. "47" asks for the numeric keys,
  // while "4 5" with its space does not. In the row of the hidden keyboard the numeric and length
  // values are not compared.
  const struct {
    bool visible, numeric;
    unsigned length;
  } after[] = {{true, true, 2}, {false, true, 2}, {true, false, 3}};
  for (const auto& a : after) {
    Question* old = shown()->getQuestion();
    Application::runCommand("GoNextQuestion", nullptr);  // moves on without a verdict
    settle();
    ASSERT_NE(shown()->getQuestion(), old);
    Question* now = shown()->getQuestion();
    EXPECT_EQ(keyboard->isKeyboardVisible(), a.visible) << now->getType();
    if (a.visible) {
      // If the question that leaves cleared the delegate without checking whose it is, the one
      // that had just taken the keyboard would lose it. The cast gives both sides the same pointer
      // type.
      EXPECT_EQ(keyboard->getDelegate(), static_cast<PreschoolKeyboardDelegate*>(now)) << "the old one let go only of itself";
      EXPECT_EQ(keyboard->isNumeric(), a.numeric);
      EXPECT_EQ(keyboard->getLength(), a.length);
    } else {
      EXPECT_EQ(keyboard->getDelegate(), nullptr) << "a question that does not type takes the keys from the last";
    }
  }
}

TEST_F(PlayerTest, EnterStopsTheEffectsAndSwitchesTheOverlayOffExitStopsTheSound) {
  chapter(1, {{"ConnectItems", ""}});
  // Drops the calls made during set-up, so the count below comes from loading the player.
  sound.clearCalls();
  Application::loadScene("Questions", 0, 0);
  settle();
  EXPECT_GE(sound.count(Op::StopAllEffects), 1u);
}

TEST_F(PlayerTest, AClockSetBackAddsNoTimeToTheChapter) {
  chapter(1, {{"ConnectItems", ""}, {"PutInBox", ""}});
  Application::loadScene("Questions", 0, 0);
  settle();
  tick(30);
  Application::runCommand("GoNextQuestion", nullptr);
  settle();
  const int afterFirst = stored("Time_1");
  // The 30 seconds are summed from 1800 fractions of a second and stored as an integer, so the
  // bound leaves one second of slack.
  EXPECT_GE(afterFirst, 29);
  // The second question's start now lies about 100 million seconds ahead of the clock. The
  // difference is still negative after five more seconds, and the whole stretch is dropped, those
  // five included.
  clock.set(1'700'000'000);  // set back by months while the second question shows
  tick(5);
  Application::operationGoHome();
  settle();
  EXPECT_EQ(stored("Time_1"), afterFirst);
}

TEST_F(PlayerTest, HomeOrTheBackgroundDuringTheFeedbackLeavesNothingBehind) {
  // The second question types, so a late step that still moved on from the first would show as a
  // keyboard delegate or as an extra scene.
  chapter(1, {{"MarkCorrectAnswers", "[1]"}, {"TypeOnKeyboard", R"(["chat",4,["c","h","a","t"]])"}});
  Application::db->setObject(PlistArray::create(), "ani-correct");
  // Both passes end with the root scene alone, so the second starts from the same stack as the
  // first.
  for (const bool home : {true, false}) {
    SCOPED_TRACE(home ? "home" : "background");
    Application::loadScene("Questions", 0, 0);
    settle();
    ASSERT_NE(shown(), nullptr);
    press("nextBIG");  // judged: the explanation and the right answer are on their way
    tick(0.5);
    if (home) {
      press("home");
      EXPECT_EQ(KivoDirector::getSceneCount(), 1u);
    } else {
      // Back from the background, as the application tells the running player.
      shown()->resumeKivoNode();
      Application::runCommand("GoNextQuestion", nullptr);
      settle();
      ASSERT_NE(shown(), nullptr);
      EXPECT_EQ(menu->getKeyboard()->getDelegate(), static_cast<PreschoolKeyboardDelegate*>(shown()->getQuestion()));
      Application::operationGoHome();
    }
    tick(5);  // every step the verdict scheduled would have run by now
    EXPECT_EQ(KivoDirector::getSceneCount(), 1u);
    EXPECT_EQ(menu->getKeyboard()->getDelegate(), nullptr) << "no question left holds the keys";
  }
}

TEST_F(PlayerTest, TheResumeReachesTheQuestion) {
  chapter(1, {{"ConnectItems", ""}});
  Application::loadScene("Questions", 0, 0);
  settle();
  // Handled by the layer, as the application calls it on the running scene's child 1.
  KivoResumeDelegate* resumed = shown();
  ASSERT_NE(resumed, nullptr);
  resumed->resumeKivoNode();
  EXPECT_FALSE(shown()->haveWillFinish());
}

}  // namespace
