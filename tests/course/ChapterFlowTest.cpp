// Moving through a chapter: the choice of the next scene as a table, then the application
// carrying it out on the director's stack with the player and the chapter results, the progress
// it stores, and chapters that are missing or broken; the player's question, its arrows and the
// keyboard it hands the typing kinds.

#include <gtest/gtest.h>

#include <climits>

#include "CourseTestSupport.h"
#include "engine/actions/Transitions.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/TransitionScene.h"
#include "source/course/CourseScenes.h"
#include "source/course/NextScene.h"
#include "source/course/PreschoolCurrentResults.h"
#include "source/course/PreschoolQuestions.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/PreschoolSound.h"
#include "source/exercise/Question.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/Application.h"
#include "source/shell/KivoDirector.h"
#include "source/widgets/KivoLabelNode.h"

using namespace engine;
using namespace coursetest;
using Show = NextScene::Show;

namespace {

// chooseNextScene is handed everything it decides on, so this table needs no fixture, no director
// and no stored keys. The flow tests below see the same decisions carried out.
TEST(NextSceneChoice, EachMoveLeadsWhereItShould) {
  const struct {
    const char* name;
    bool fresh, backwards;
    int count, q;
    Show show;
    // The index the application keeps afterwards. Inside the chapter it is q itself; at or past
    // the end it becomes q + 1 when opening or going forward (5 gives 6), but q + 3 when going
    // back (5 gives 8).
    int stored;
    // One-based, so index 2 stores 3. Leaving backwards stores -1 however far q lies below zero
    // (-1 and -7 alike), which leaves 0 free to mean that the key is not touched.
    int current;  // "chapter%d-current" stored, 0: none
    bool done;
  } cases[] = {
      {"open at the first", true, false, 5, 0, Show::Question, 0, 1, false},
      {"a middle question", false, false, 5, 2, Show::Question, 2, 3, false},
      {"back to the first", false, true, 5, 0, Show::Question, 0, 1, false},
      {"back before the first", false, true, 5, -1, Show::LeaveChapter, -1, -1, false},
      {"far before the first", false, true, 5, -7, Show::LeaveChapter, -7, -1, false},
      {"next from the last", false, false, 5, 5, Show::Results, 6, 0, true},
      {"next again from there", false, false, 5, 7, Show::Results, 8, 0, true},
      {"back from past the end", false, true, 5, 5, Show::Results, 8, 0, true},
      {"open at the end", true, false, 5, 5, Show::Nothing, 6, 0, true},
      {"open past the end", true, false, 5, 40, Show::Nothing, 41, 0, true},
      {"an empty chapter", true, false, 0, 0, Show::Nothing, 1, 0, true},
      {"no overflow", false, true, 5, INT_MAX - 1, Show::Results, INT_MAX, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row at INT_MAX - 1 goes back from past the end, where 3 is added. That sum would
    // overflow a signed int, which C++ leaves undefined, so the index has to stop at INT_MAX.
    const NextScene n = chooseNextScene(c.fresh, c.backwards, c.count, c.q);
    EXPECT_EQ(n.show, c.show);
    EXPECT_EQ(n.question, c.stored);
    EXPECT_EQ(n.setsCurrent, c.current != 0);
    // The value means something only together with its flag, so it is compared only in the rows
    // that set it.
    if (c.current != 0) {
      EXPECT_EQ(n.current, c.current);
    }
    EXPECT_EQ(n.setsDone, c.done);
  }
}

// Runs the real application on a small course of three chapters, with a plain root scene standing
// below as the menu. The tests move with loadScene, next and back, then read the outcome from the
// scene on top and from the stored keys.
class ChapterFlowTest : public CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    // Chapter 1 has three questions, chapter 2 is empty and chapter 3 has four. loadScene counts
    // from zero while the database and progress keys count from one, so loadScene("Questions", 2,
    // 1) opens question 2 of "chapter3".
    Application::db = database({3, 0, 4});
    root = runRoot();
  }
  // A key that was never written reads as 99, which sets it apart from the -1, the 1 and the
  // question numbers that the flow stores.
  int stored(const std::string& key) { return UserDefault::instance().getIntegerForKey(key, 99); }
  std::size_t scenes() { return KivoDirector::getSceneCount(); }
  // The player of the scene on top (through a transition still running, none).
  PreschoolQuestions* shown() {
    // A running transition is itself the scene on top and has no player under the layer tag, so
    // callers settle first. The cast also gives null for a results screen, which uses the same
    // tag; line() relies on that to tell the two apart.
    Scene* top = KivoDirector::currentScene();
    return top ? dynamic_cast<PreschoolQuestions*>(top->getChildByTag(CourseScenes::kLayerTag)) : nullptr;
  }
  // What the scene on top shows: which question (of which kind) or which chapter's results.
  std::string line() {
    if (PreschoolQuestions* layer = shown()) {
      Question* q = layer->getQuestion();
      return "chapter " + std::to_string(layer->getChapter() + 1) + ", question " +
             std::to_string(layer->getQuestionIndex() + 1) + " of " + std::to_string(layer->getQuestionCount()) +
             ": " + (q ? q->getType() : std::string("-"));
    }
    Scene* top = KivoDirector::currentScene();
    auto* results = top ? dynamic_cast<PreschoolCurrentResults*>(top->getChildByTag(CourseScenes::kLayerTag)) : nullptr;
    return results ? "chapter " + std::to_string(results->getChapterNumber()) + ": results" : "";
  }
  // Runs the command directly and so passes by the arrow's judging: an unanswered question is left
  // at once. Tests of the judging press the arrow through touchFinished instead.
  void next() {
    Application::runCommand("GoNextQuestion", nullptr);
    settle();
  }
  void back() {
    Application::operationGoBack();
    settle();
  }

  // Not owned here; kept to check that leaving a chapter uncovers this very scene and not a new
  // one like it.
  Scene* root = nullptr;
};

TEST_F(ChapterFlowTest, FromTheFirstQuestionToTheResultsAndBackOut) {
  Application::loadScene("Questions", 0, 0);
  // A single frame, so that the slide is caught while it still runs; settle() would have ended it.
  frames(1);
  EXPECT_NE(dynamic_cast<TransitionScene*>(Director::instance().getRunningScene()), nullptr) << "slides in";
  settle();
  EXPECT_EQ(scenes(), 2u) << "pushed over the menu";
  EXPECT_EQ(line(), "chapter 1, question 1 of 3: ConnectItems");
  EXPECT_EQ(stored("chapter"), 1);
  EXPECT_EQ(stored("chapter1-current"), 1);

  next();
  EXPECT_EQ(scenes(), 2u) << "questions replace one another";
  EXPECT_EQ(line(), "chapter 1, question 2 of 3: PutInBox");
  EXPECT_EQ(stored("chapter1-current"), 2);
  // The first of these two steps shows the last question, index 2. The second asks for index 3,
  // which equals the count, so the results come up and 3 + 1 = 4 is kept.
  next();
  next();
  EXPECT_EQ(Application::currentQuestion, 4) << "count + 1";
  EXPECT_EQ(line(), "chapter 1: results");
  EXPECT_EQ(scenes(), 3u) << "the results are pushed";
  EXPECT_EQ(stored("chapter-done-1"), 1);

  // From the last question's scene, a later "next" and a later "qback" both land at count + 3
  // and show the results again.
  next();
  EXPECT_EQ(Application::currentQuestion, 6);
  EXPECT_EQ(line(), "chapter 1: results");
  // Puts the index back to where the first results left it. Going back then asks for 4 - 1 = 3,
  // still past the last question, and keeps 3 + 3 = 6; going forward above asked for 5 and kept 5
  // + 1 = 6.
  Application::currentQuestion = 4;
  back();
  EXPECT_EQ(Application::currentQuestion, 6);
  EXPECT_EQ(line(), "chapter 1: results");
}

TEST_F(ChapterFlowTest, BackFromTheFirstQuestionLeavesTheChapter) {
  Application::loadScene("Questions", 2, 1);
  settle();
  EXPECT_EQ(line(), "chapter 3, question 2 of 4: PutInBox");
  EXPECT_EQ(Application::curentRelativeChapter, 2);
  back();
  EXPECT_EQ(line(), "chapter 3, question 1 of 4: ConnectItems");
  back();
  EXPECT_EQ(scenes(), 1u) << "popped back to the menu";
  EXPECT_EQ(KivoDirector::currentScene(), root);
  // The step back asked for index -1, which leaves the chapter and stores -1 in place of a
  // question number.
  EXPECT_EQ(stored("chapter3-current"), -1);
  // With nothing below, stepping back again changes nothing on screen.
  back();
  EXPECT_EQ(scenes(), 1u);
}

TEST_F(ChapterFlowTest, TheArrowJudgesFirstAndMovesOnOnlyOnceTheWayIsOpen) {
  // A chapter of its own, because the test needs a kind that passes unjudged between two that have
  // to be answered.
  PlistArray* mixed = PlistArray::create();
  for (const char* type : {"ConnectItems", "Review", "PutInBox"}) mixed->addObject(question(type));
  Application::db->setObject(mixed, "chapter6");
  Application::loadScene("Questions", 5, 1);
  settle();
  ASSERT_EQ(line(), "chapter 6, question 2 of 3: Review");
  // Without a selector file binding "navigation:next::next" the way on leads nowhere.
  shown()->touchFinished("nextBIG", nullptr, nullptr);
  settle();
  EXPECT_EQ(line(), "chapter 6, question 2 of 3: Review");

  RefPtr<PlistDictionary> selectors = PlistDictionary::create();
  selectors->setString("navigation:next::next", "GoNextQuestion");
  // Set while the question is already on screen: the next press finds the new binding without the
  // scene being loaded again. The scene dictionary is passed back in as it was, since the call
  // sets both.
  KivoDesigner::setDictionaries(KivoDesigner::scene(), selectors.get());
  shown()->touchFinished("next", nullptr, nullptr);
  settle();
  EXPECT_EQ(line(), "chapter 6, question 3 of 3: PutInBox") << "a review is open to move on at once";

  // A question to answer is judged by the arrow, and stays.
  shown()->touchFinished("qback", nullptr, nullptr);
  settle();
  shown()->touchFinished("qback", nullptr, nullptr);
  settle();
  ASSERT_EQ(line(), "chapter 6, question 1 of 3: ConnectItems");
  // Held across the press and read after it, which works because the arrow judges this question in
  // place and does not replace its scene.
  Question* q = shown()->getQuestion();
  ASSERT_FALSE(q->isAnswered());
  shown()->touchFinished("nextBIG", nullptr, nullptr);
  settle();
  EXPECT_EQ(line(), "chapter 6, question 1 of 3: ConnectItems");
  EXPECT_TRUE(q->isAnswered());
  EXPECT_FALSE(q->isSuccessful()) << "nothing connected";
}

TEST_F(ChapterFlowTest, TheQuestionIsTheLayersChildWithTheSharedSoundArea) {
  Application::loadScene("Questions", 2, 2);
  settle();
  PreschoolQuestions* layer = shown();
  ASSERT_NE(layer, nullptr);
  Question* q = layer->getQuestion();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->getTag(), 102) << "index + 100";
  EXPECT_EQ(q->getParent(), layer);
  EXPECT_EQ(q->getButtonDelegate(), static_cast<KivoButtonDelegate*>(layer));
  ASSERT_NE(layer->getSound(), nullptr);
  EXPECT_EQ(q->getSound(), layer->getSound());
  EXPECT_FALSE(layer->getSound()->isVisible());
  EXPECT_EQ(q->getMascot(), nullptr);
  // The question keeps a copy: the course's own dictionary is not the one it holds.
  EXPECT_NE(q->getDictionary(), Application::questions->objectAtIndex<PlistDictionary>(2));
  EXPECT_EQ(q->getDictionary()->valueForKey("type"), "ConnectItems");
  EXPECT_NE(layer->getChildByTag(Question::kBackgroundTag), nullptr) << "the page the question's results lie on";
}

// The typing kinds get the overlay's keyboard set up for their answer; the keyboard the question
// shows on its enter stays up after the player's own enter.
class PlayerKeyboardTest : public ChapterFlowTest {
 protected:
  void SetUp() override {
    ChapterFlowTest::SetUp();
    menu = CollegeMenu::create();
    Director::instance().setNotificationNode(menu.get());
  }
  // Undoes SetUp in reverse: the overlay comes off the director before the test lets go of the
  // menu, and both happen before the base fixture takes the rest down.
  void TearDown() override {
    Director::instance().setNotificationNode(nullptr);
    menu = nullptr;
    ChapterFlowTest::TearDown();
  }
  PreschoolKeyboard* keyboard() { return menu->getKeyboard(); }
  RefPtr<CollegeMenu> menu;
};

TEST_F(PlayerKeyboardTest, TypingKindsGetTheKeysTheirAnswerNeeds) {
  const struct {
    const char* type;
    const char* answer;
    bool typing, numeric;
    // Counted in characters, not bytes: "éléphant" takes 10 bytes in UTF-8 but needs 8 places. In
    // the numeric column, a comma and a full stop still count as digits' company ("3,5."), while a
    // space does not ("1 2").
    unsigned length;
  } cases[] = {
      {"TypeOnKeyboard", "[\"chat\",4,[\"c\",\"h\",\"a\",\"t\"]]", true, false, 4},
      {"TypeOnKeyboard", "[\"12\",2,[\"1\",\"2\"]]", true, true, 2},
      {"TypeOnKeyboard", "[\"éléphant\",8,[\"é\",\"l\",\"é\",\"p\",\"h\",\"a\",\"n\",\"t\"]]", true, false, 8},
      {"FillEmptyPlaces", "[\"3,5.\",4]", true, true, 4},
      {"FillEmptyPlaces", "[\"1 2\",3]", true, false, 3},
      {"FillEmptyPlaces", "[\"àa\",2]", true, false, 2},
      {"MarkCorrectAnswers", "[1]", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.answer);
    // Set apart from the last case: the other set and no slots.
    keyboard()->setType(!c.numeric);
    keyboard()->setLength(0);
    PlistArray* one = PlistArray::create();
    PlistDictionary* q = question(c.type);
    q->setString("answer", c.answer);
    q->setString("questions", "[[\"word\",\"x\"],[\"keysholder\",\"1\"]]");
    one->addObject(q);
    // Replaces the chapter of the case before under the same key, so each round opens index 8
    // afresh.
    Application::db->setObject(one, "chapter9");
    Application::loadScene("Questions", 8, 0);
    settle();
    Question* shownQuestion = shown() ? shown()->getQuestion() : nullptr;
    ASSERT_NE(shownQuestion, nullptr);
    // The last row follows a typing one, so it also shows that a keyboard raised for an earlier
    // question does not stay up over a kind that needs none.
    EXPECT_EQ(keyboard()->isKeyboardVisible(), c.typing);
    if (c.typing) {
      EXPECT_EQ(keyboard()->isNumeric(), c.numeric);
      EXPECT_EQ(keyboard()->getLength(), c.length);
      // The cast takes the question's delegate base, the type in which the keyboard holds whoever
      // receives its keys.
      EXPECT_EQ(keyboard()->getDelegate(), static_cast<PreschoolKeyboardDelegate*>(shownQuestion));
      EXPECT_EQ(shownQuestion->getKeyboard(), keyboard());
    }
    Application::operationGoHome();
    settle();
  }
}

TEST_F(PlayerKeyboardTest, WithoutAnOverlayATypingQuestionStillShows) {
  // Takes away the overlay that SetUp installed, and with it the way to a keyboard. The question
  // must then hold a null keyboard and still be built.
  Director::instance().setNotificationNode(nullptr);
  PlistArray* one = PlistArray::create();
  PlistDictionary* q = question("TypeOnKeyboard");
  q->setString("answer", "[\"chat\",4,[\"c\",\"h\",\"a\",\"t\"]]");
  one->addObject(q);
  Application::db->setObject(one, "chapter9");
  Application::loadScene("Questions", 8, 0);
  settle();
  ASSERT_NE(shown(), nullptr);
  ASSERT_NE(shown()->getQuestion(), nullptr);
  EXPECT_EQ(shown()->getQuestion()->getKeyboard(), nullptr);
}

// Two outcomes are told apart by the depth of the stack: a chapter or entry that cannot be read
// pops back to the menu, while one opened at or past its end leaves the present scene where it is.
TEST_F(ChapterFlowTest, MissingAndBrokenChaptersGoHome) {
  Application::db->setString("chapter4", "a text, not a list");
  PlistArray* mixed = PlistArray::create();
  mixed->addObject(question("Domino"));
  mixed->addObject(PlistString::create("not a question"));
  Application::db->setObject(mixed, "chapter5");

  const struct {
    const char* name;
    int chapter, question;
    std::size_t scenes;  // of the two before
  } cases[] = {{"a missing chapter goes home", 8, 0, 1},
               {"so does a text chapter", 3, 0, 1},
               {"an empty chapter opens at its end: nothing changes", 1, 0, 2},
               {"so does one opened past its end", 0, 3, 2},
               {"a broken question goes home", 4, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an open question, so that going home (1 scene) and changing nothing (2
    // scenes) give different counts. From the bare menu both would leave 1.
    Application::loadScene("Questions", 2, 0);
    settle();
    ASSERT_EQ(scenes(), 2u);
    Application::loadScene("Questions", c.chapter, c.question);
    settle();
    EXPECT_EQ(scenes(), c.scenes);
    Application::operationGoHome();
    settle();
  }
  // Opening at the end shows nothing new but still records the chapter as done: for chapter 2,
  // index 0 already equals its count of 0.
  EXPECT_EQ(stored("chapter-done-2"), 1) << "the empty chapter is done";
  EXPECT_EQ(stored("chapter-done-1"), 1) << "opened past its end";

  // Reaching a broken entry from the question before it goes home too.
  Application::loadScene("Questions", 4, 0);
  settle();
  EXPECT_EQ(line(), "chapter 5, question 1 of 2: Domino");
  next();
  EXPECT_EQ(scenes(), 1u);
}

TEST_F(ChapterFlowTest, TheRelativeChapterKeepsTheSignOfTheChapter) {
  Application::db = database({});
  for (int n : {100, 177}) {
    PlistArray* one = PlistArray::create();
    one->addObject(question("Review"));
    Application::db->setObject(one, "chapter" + std::to_string(n));
  }
  // The figures fit a remainder by 4, which in C++ takes the sign of the dividend: 99 gives 3, 176
  // gives 0 and -5 gives -1, not 3.
  const struct {
    int chapter, relative;
  } cases[] = {{99, 3}, {176, 0}, {-5, -1}};
  for (const auto& c : cases) {
    // The state is filled in by hand and startQuestion is called directly, so that -5, for which
    // the database has no list, can be tried like the others.
    Application::currentChapter = c.chapter;
    Application::questions = PlistArray::create();
    Application::questions->addObject(question("Review"));
    Application::currentQuestion = 0;
    Application::startQuestion(false, false, false);
    EXPECT_EQ(Application::curentRelativeChapter, c.relative) << c.chapter;
  }
}

TEST_F(ChapterFlowTest, FactoriesReplaceTheShippedScreens) {
  int made = 0;
  // The factory gets a zero-based chapter and index, with the count of the whole chapter. The bare
  // scene it returns has no player under the layer tag, so shown() finding none proves that the
  // shipped screen was not built.
  CourseScenes::setQuestionFactory([&](PlistDictionary* q, int chapter, int index, int count, bool fresh) {
    ++made;
    EXPECT_EQ(q->valueForKey("type"), "ConnectItems");
    EXPECT_EQ(chapter, 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(fresh);
    return Scene::create();
  });
  Application::loadScene("Questions", 0, 0);
  settle();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(shown(), nullptr);
}

TEST_F(ChapterFlowTest, ReloadingGivesAnOpenChapterItsNewQuestions) {
  // The shipped course gives chapter 1 one question and the download gives it six, so the count
  // alone tells which course the open chapter is reading.
  writeContent("universal/db-tablet.plist", xmlOf(database({1, 1}).get()));
  Application::initiateDatabase();
  Application::loadScene("Questions", 0, 0);
  settle();
  ASSERT_EQ(Application::questions->count(), 1u);
  writeWritable("db-tablet.plist", xmlOf(database({6}).get()));
  // Must also refresh the list the open chapter is played from, not just the database: without
  // that, Application::questions would still count 1 here.
  Application::reloadDatabase();
  ASSERT_TRUE(Application::questions);
  EXPECT_EQ(Application::questions->count(), 6u) << "the downloaded course now";
}

}  // namespace
