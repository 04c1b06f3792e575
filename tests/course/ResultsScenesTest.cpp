// The three results screens over a small course: a chapter's results (the numbers, or a weight
// chapter's level text by the sum of its scores), the section overview with its four panels,
// its reset and its way back, and the fixed results page; where each sits, what each button
// runs, what the overview does to the menu overlay and the touches on enter and exit, and the
// navigation that opens the overview.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "CourseTestSupport.h"
#include "engine/actions/Transitions.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "engine/render/ImageLoader.h"
#include "engine/scene/TransitionScene.h"
#include "engine/ui/ScrollView.h"
#include "source/course/KivoResultsCounter.h"
#include "source/course/PreschoolCurrentResults.h"
#include "source/course/PreschoolResults.h"
#include "source/course/Results.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoDirector.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;
using namespace coursetest;
using K = KivoResultsCounter;

namespace {

// The buttons' places (pictures are written by the fixture, so they can be pressed) and the
// commands the screens run.
const char* const kScenes =
    "<key>navigation:back</key><dict><key>Positions</key><dict><key>qbackscroll</key><dict>"
    "<key>tablet</key><string>{#7%,#10%}</string></dict></dict></dict>"
    "<key>main:menubutton</key><dict><key>Positions</key><dict><key>reset</key><dict>"
    "<key>tablet</key><string>{94%#,#11%}</string></dict></dict></dict>";
// Commands are keyed by scene and element joined with "::". Three keys lead to GoHome, so the
// tests tell them apart by the scene and element in the log and not by where they end up. An
// element missing here, such as glossary, has no command.
const char* const kSelectors =
    "<key>question:menubutton::home</key><string>GoHome</string>"
    "<key>navigation:back::back</key><string>GoHome</string>"
    "<key>navigation:back::backhome</key><string>GoHome</string>"
    "<key>main:menubutton::reset</key><string>GoResetQuestions</string>"
    "<key>menu::GoToResults</key><string>GoToResults</string>";

// Texts of the labels bound to (scene, element) below `node`, depth-first.
void collectTexts(const Node* node, const std::string& scene, const std::string& element,
                  std::vector<std::string>& out) {
  // The null check turns a failed lookup into an empty list. A label is added before its children
  // are visited, so the texts come out in tree order and the comparisons pin order and number as
  // well.
  if (!node) return;
  if (auto* label = dynamic_cast<const KivoLabelNode*>(node);
      label && label->layoutSceneName() == scene && label->layoutElementName() == element)
    out.push_back(label->getString());
  for (const Node* child : node->getChildren()) collectTexts(child, scene, element, out);
}
std::vector<std::string> texts(const Node* node, const std::string& scene, const std::string& element) {
  std::vector<std::string> out;
  collectTexts(node, scene, element, out);
  return out;
}
// The elements of the laid-out nodes of `scene` below `node`, depth-first.
void collectElements(const Node* node, const std::string& scene, std::vector<std::string>& out) {
  // Matching on KivoNode makes the search depend on the layout names alone: a node whose picture
  // did not load still counts.
  if (!node) return;
  if (auto* laidOut = dynamic_cast<const KivoNode*>(node); laidOut && laidOut->layoutSceneName() == scene)
    out.push_back(laidOut->layoutElementName());
  for (const Node* child : node->getChildren()) collectElements(child, scene, out);
}
std::vector<std::string> elements(const Node* node, const std::string& scene) {
  std::vector<std::string> out;
  collectElements(node, scene, out);
  return out;
}

// Fixture for the three screens: a course of five chapters in four groups, the commands, and a
// root scene that stays beneath whatever a test shows, so going home leaves one scene. Scores, the
// index and chapterTypes use chapter numbers from 1, while the chapter results are created from an
// index counting from 0: create(4, ...) is chapter 5.
class ResultsScenesTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    writeContent("universal/Scenes2.plist", plist(kScenes));
    writeContent("universal/Selectors.plist", plist(kSelectors));
    for (const char* name : {"qback.png", "qback-on.png", "menu-button.png", "menu-button-on.png"})
      writePicture(name, 80, 80);
    KivoDesigner::create(Size(1024, 768), Application::designSize, Application::designPositioningSize);

    // Chapters 1 (3 questions) and 2 (4) in group 1, 3 (5) in group 2, 4 (2) in group 3, the
    // weight chapter 5 (4) in group 4.
    RefPtr<PlistDictionary> db = database({3, 4, 5, 2, 4});
    PlistDictionary* index = PlistDictionary::create();
    const std::vector<std::vector<int>> groups = {{1, 2}, {3}, {4}, {5}};
    // Group keys are numbers from 1 as strings: g = 0 stores chapters 1 and 2 under "1", g = 3
    // stores chapter 5 under "4". From chapter 2 on, chapter and group numbers differ, which lets
    // a test see which of the two a screen looked up.
    for (std::size_t g = 0; g < groups.size(); ++g) {
      PlistArray* list = PlistArray::create();
      for (int n : groups[g]) list->addObject(chapterEntry(n));
      index->setObject(list, std::to_string(g + 1));
    }
    db->setObject(index, "index");
    Application::db = db;
    // Must follow the assignment of Application::db, because setChapterMode writes into that
    // dictionary.
    setChapterMode("Weight");
    root = runRoot();
  }
  // Chapter 5's entry in "chapterTypes"; empty: no entry.
  void setChapterMode(const std::string& mode) {
    // A new dictionary replaces the old one, so a mode set earlier in the same test cannot linger:
    // an empty mode really leaves chapter 5 without an entry.
    PlistDictionary* types = PlistDictionary::create();
    if (!mode.empty()) types->setString("5", mode);
    Application::db->setObject(types, "chapterTypes");
  }
  // Pushes `scene`, runs it and returns the layer it holds (tag 1).
  template <class Layer>
  Layer* show(Scene* scene) {
    // EXPECT is used because the ASSERT macros need a function that returns void; the caller's
    // ASSERT on the returned pointer ends the test. The one frame lets the pushed scene enter. The
    // result is also null when the child tagged 1 is of another type than Layer.
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    Director::instance().pushScene(scene);
    frames(1);
    return dynamic_cast<Layer*>(scene->getChildByTag(1));
  }
  // A finger down and up at `node`'s centre (y-up window pixels).
  static void press(const Node* node) {
    // A node's position is in its parent's space, so the parent converts it. The button's command
    // has run by the time this returns, but the scene change it asks for still needs settle().
    const Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
    Director::instance().dispatchTouch(TouchPhase::Began, at);
    Director::instance().dispatchTouch(TouchPhase::Ended, at);
  }
  // The default of -999 stands for a key that is not stored, so an erased score can be told from a
  // stored 0.
  int stored(const std::string& key) { return UserDefault::instance().getIntegerForKey(key, -999); }
};

// --- a chapter's results -------------------------------------------------------------------------

TEST_F(ResultsScenesTest, TheLevelTextsBeginAsQuoted) {
  // rfind with start position 0 can match at the very beginning alone, so a result of 0 means the
  // text starts with the quoted words. The sums 40, 41 and 71 must give three different
  // beginnings.
  EXPECT_EQ(PreschoolCurrentResults::levelText(40).rfind(
                "RÉSULTATS:\nFélicitations !  Vous avez passé la version courte du KAPRIS avec succès ! ", 0),
            0u);
  EXPECT_EQ(PreschoolCurrentResults::levelText(41).rfind(
                "RÉSULTATS:\nFélicitations ! Vous avez passé la version courte de l'KAPRIS avec succès ! ", 0),
            0u);
  EXPECT_EQ(PreschoolCurrentResults::levelText(71).rfind(
                "RÉSULTATS:\nVous avez passé le test la version courte KAPRIS avec succès ! ", 0),
            0u);
  // The second one's advice comes after a line break of its own.
  EXPECT_NE(PreschoolCurrentResults::levelText(55).find(".\nPour parler couramment"), std::string::npos);
}

// A negative score counts as nothing instead of lowering the sum: {41, -30, 0, 0} gives 41 and not
// 11. Two scores of INT_MAX stay at INT_MAX instead of overflowing. Chapter 5 has four questions,
// so the 100 stored for a fifth is left out, giving 40 and not 140.
TEST_F(ResultsScenesTest, AWeightChapterShowsTheLevelOfTheSumOfItsScoresLeavingNegativeOnesOut) {
  const struct {
    std::vector<int> scores;  // questions 0 to 3 of chapter 5; a fifth one lies past its end
    int sum;
  } cases[] = {
      {{10, 10, 10, 10}, 40},       {{10, 10, 10, 11}, 41},  {{20, 20, 20, 10}, 70}, {{20, 20, 20, 11}, 71},
      {{41, -30, 0, 0}, 41},        {{71, -1, 0, 0}, 71},    {{0, 0, 0, 0}, 0},      {{-5, -5, -5, -5}, 0},
      {{10, 10, 10, 10, 100}, 40},  {{INT_MAX, INT_MAX, 0, 0}, INT_MAX},
  };
  for (const auto& c : cases) {
    // The scores live in a global store; without this the fifth score of one case would still be
    // there in the next.
    UserDefault::instance().removeAll();
    for (std::size_t q = 0; q < c.scores.size(); ++q) K::setScore(5, int(q), c.scores[q]);
    EXPECT_EQ(PreschoolCurrentResults::questionScoreSum(5), c.sum) << c.sum;
    // The scores are stored under chapter number 5, while create takes index 4 for the same
    // chapter. The text is built on creation, so the scores have to be stored before this line.
    PreschoolCurrentResults* layer = PreschoolCurrentResults::create(4, 3);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isWeightMode());
    EXPECT_EQ(texts(layer, "resultBox:label", "resultlabel"),
              std::vector<std::string>{PreschoolCurrentResults::levelText(c.sum)})
        << c.sum;
    EXPECT_TRUE(elements(layer, "result-good").empty()) << "no numbers beside the text";
    EXPECT_TRUE(elements(layer, "results:logo").empty());
  }
}

// The mode is compared exactly, case included: "weight" is an ordinary mode, and so is a chapter
// without an entry. The two label counts must be 1 and 0 or 0 and 1, so a page showing both the
// text and the numbers fails, as does one showing neither.
TEST_F(ResultsScenesTest, OnlyTheThreeWeightModesHideTheNumbers) {
  const struct {
    const char* mode;
    bool weight;
  } cases[] = {{"Weight", true},   {"TagaMemo", true}, {"WeightQuestions", true},
               {"weight", false},  {"Review", false},  {"", false}};
  for (const auto& c : cases) {
    setChapterMode(c.mode);
    PreschoolCurrentResults* layer = PreschoolCurrentResults::create(4, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->isWeightMode(), c.weight) << c.mode;
    EXPECT_EQ(texts(layer, "resultBox:label", "resultlabel").size(), c.weight ? 1u : 0u) << c.mode;
    EXPECT_EQ(texts(layer, "result-good", "label").size(), c.weight ? 0u : 1u) << c.mode;
  }
}

TEST_F(ResultsScenesTest, AnOrdinaryChapterShowsTheSectionOfItsOwnNumber) {
  // Chapter 2 lies in group 1; its results read section 2, the group of chapter 3.
  K::setScore(2, 0, 1);
  K::setScore(2, 1, 1);
  K::setScore(3, 0, 1);
  // Section 1 gets different values as a decoy: read from there, the page would show "2H 00min"
  // and a score of 2. Section 2's 3725 seconds are 1 x 3600 + 2 x 60 + 5, shown as "1H 02min" with
  // the seconds dropped.
  UserDefault::instance().setIntegerForKey("TimeSection_1", 7200);
  UserDefault::instance().setIntegerForKey("TimeSection_2", 3725);
  PreschoolCurrentResults* layer = PreschoolCurrentResults::create(1, 0);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getChapterNumber(), 2);
  EXPECT_FALSE(layer->isWeightMode());
  EXPECT_EQ(texts(layer, "result-good", "label"), std::vector<std::string>{"TEMPS"});
  EXPECT_EQ(texts(layer, "result", "label-result"), std::vector<std::string>{"1H 02min"});
  EXPECT_EQ(texts(layer, "result-good", "labelgood"), std::vector<std::string>{"RÉPONSES"});
  // The 4 tells the chapter from the section: chapter 3, which makes up section 2, has 5
  // questions.
  EXPECT_EQ(texts(layer, "result", "labelgood-result"), std::vector<std::string>{"1/4"})
      << "section 2's score over chapter 2's questions";
  EXPECT_EQ(elements(layer, "results:logo"), std::vector<std::string>{"chapter-2.png"});
  EXPECT_TRUE(texts(layer, "resultBox:label", "resultlabel").empty());
  EXPECT_TRUE(texts(layer, "result-good", "labelgray").empty()) << "no total on a chapter's results";
}

// An index outside the course still gives a page. The picture's number is the index plus 1, so 39
// gives 40 and -1 gives 0; for INT_MAX, where adding 1 would overflow, it stays at 2147483647.
TEST_F(ResultsScenesTest, ChaptersTheCourseLacksShowZeros) {
  const struct {
    int index;
    const char* picture;
  } cases[] = {{39, "chapter-40.png"}, {-1, "chapter-0.png"}, {INT_MAX, "chapter-2147483647.png"}};
  for (const auto& c : cases) {
    PreschoolCurrentResults* layer = PreschoolCurrentResults::create(c.index, 0);
    ASSERT_NE(layer, nullptr) << c.index;
    EXPECT_EQ(texts(layer, "result", "labelgood-result"), std::vector<std::string>{"0/0"}) << c.index;
    EXPECT_EQ(texts(layer, "result", "label-result"), std::vector<std::string>{"0H 00min"}) << c.index;
    EXPECT_EQ(elements(layer, "results:logo"), std::vector<std::string>{c.picture});
  }
}

TEST_F(ResultsScenesTest, TheChapterPanelSitsAtTheTopOfAScrollViewAlongTheRightEdge) {
  auto* layer = show<PreschoolCurrentResults>(PreschoolCurrentResults::scene(0, 2));
  ASSERT_NE(layer, nullptr);
  auto* background = dynamic_cast<KivoSpriteNode*>(layer->getChildByTag(PreschoolCurrentResults::kBackgroundTag));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->layoutSceneName(), "main:bg");
  EXPECT_EQ(background->layoutElementName(), "bg.jpg");

  // scaleRatio 0.5: the panel is 750 wide, 768 / 2.5 high.
  auto* scroll = dynamic_cast<ScrollView*>(layer->getChildByTag(PreschoolCurrentResults::kScrollTag));
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->getDirection(), ScrollView::Direction::Vertical);
  // The view ends at the right edge of the window: 1024 - 750 = 274.
  EXPECT_EQ(scroll->getPosition(), Vec2(274, 0));
  EXPECT_EQ(scroll->getViewSize(), Size(750, 768));
  Node* container = scroll->getContainer();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->getTag(), PreschoolCurrentResults::kContainerTag);
  EXPECT_FLOAT_EQ(container->getContentSize().width, 750);
  EXPECT_FLOAT_EQ(container->getContentSize().height, 768 / 2.5f * 1.2f);
  // The container is 1.2 x 307.2 = 368.64 high, so its top meets the top of the 768 view at an
  // offset of 399.36. The panel sits at the container's bottom and covers y from 399.36 to 706.56
  // on the screen.
  EXPECT_FLOAT_EQ(scroll->getContentOffset().y, 768 - 768 / 2.5f * 1.2f) << "the container's top at the top";
  ASSERT_EQ(container->getChildren().size(), 1u);
  auto* panel = dynamic_cast<LayerColor*>(container->getChildren().front());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getPosition(), Vec2());
  EXPECT_FLOAT_EQ(panel->getContentSize().width, 750);
  EXPECT_FLOAT_EQ(panel->getContentSize().height, 768 / 2.5f);
  EXPECT_EQ(panel->getColor(), Color3B(25, 21, 59));
  EXPECT_EQ(panel->getOpacity(), 100);

  // The container is shorter than the view: a tap or a drag on it leaves it at the top (the
  // engine's view would put it back at the bottom).
  const Vec2 offset = scroll->getContentOffset();
  // Both gestures begin on the panel, at (600, 550), and the drag moves down in ten steps of 12
  // pixels to y = 430, still on it. settle() lets any movement after the finger lifts finish
  // before the offset is compared.
  Director& d = Director::instance();
  d.dispatchTouch(TouchPhase::Began, Vec2(600, 550));
  d.dispatchTouch(TouchPhase::Ended, Vec2(600, 550));
  settle();
  EXPECT_EQ(scroll->getContentOffset(), offset);
  d.dispatchTouch(TouchPhase::Began, Vec2(600, 550));
  for (int i = 1; i <= 10; ++i) d.dispatchTouch(TouchPhase::Moved, Vec2(600, 550 - 12.0f * float(i)));
  d.dispatchTouch(TouchPhase::Ended, Vec2(600, 430));
  settle();
  EXPECT_EQ(scroll->getContentOffset(), offset);
}

TEST_F(ResultsScenesTest, TheChapterResultsBackArrowGoesHome) {
  auto* layer = show<PreschoolCurrentResults>(PreschoolCurrentResults::scene(0, 0));
  ASSERT_NE(layer, nullptr);
  auto* back = dynamic_cast<KivoButton*>(layer->getChildByTag(PreschoolCurrentResults::kBackTag));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->layoutSceneName(), "navigation:back");
  EXPECT_EQ(back->layoutElementName(), "qbackscroll");
  EXPECT_EQ(back->getDelegate(), static_cast<KivoButtonDelegate*>(layer));
  ASSERT_EQ(scenes(), 2u);
  // The arrow is laid out as navigation:back / qbackscroll, yet the press must be reported as
  // question:menubutton / home, the pair bound to GoHome.
  press(back);
  settle();
  EXPECT_TRUE(logged("button pressed question:menubutton home"));
  EXPECT_EQ(scenes(), 1u);
  EXPECT_EQ(Director::instance().getRunningScene(), root);
}

// touchFinished is called directly so that names other than the arrow's can be tried, the empty
// one included. The log is cleared in each pass, or a line from the pass before would count for
// this one.
TEST_F(ResultsScenesTest, EveryNameTheChapterResultsGetGoesHome) {
  for (const char* name : {"qbackscroll", "home", "reset", ""}) {
    auto* layer = show<PreschoolCurrentResults>(PreschoolCurrentResults::scene(2, 0));
    ASSERT_NE(layer, nullptr);
    logLines.clear();
    layer->touchFinished(name, nullptr, nullptr);
    settle();
    EXPECT_TRUE(logged("button pressed question:menubutton home")) << name;
    EXPECT_EQ(scenes(), 1u) << name;
  }
}

// --- the section overview ------------------------------------------------------------------------

TEST_F(ResultsScenesTest, TheOverviewStacksFourPanelsFromTheTopOfItsList) {
  auto* layer = show<Results>(Results::scene());
  ASSERT_NE(layer, nullptr);
  auto* background = dynamic_cast<KivoSpriteNode*>(layer->getChildByTag(Results::kBackgroundTag));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->layoutElementName(), "bg.jpg");

  // scaleRatio 0.5: panels 550 wide, 307.2 high; the list 4 x 1.2 panels + 100 high.
  const float w = 550, h = 768 / 2.5f, list = 4 * 1.2f * h + 100;
  ScrollView* scroll = layer->getScrollView();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->getTag(), Results::kScrollTag);
  EXPECT_EQ(scroll->getDirection(), ScrollView::Direction::Vertical);
  // The view starts 0.3 of its width left of the window's middle: 512 - 165 = 347. It covers x
  // from 347 to 897, which matters for the touch points chosen further down.
  EXPECT_FLOAT_EQ(scroll->getPosition().x, 512 - 0.3f * w);
  EXPECT_FLOAT_EQ(scroll->getPosition().y, 0);
  EXPECT_EQ(scroll->getViewSize(), Size(w, 768));
  // The list is 4 x 1.2 x 307.2 + 100 = 1574.56 high, taller than the view, so the offset that
  // shows its top is negative: 768 - 1574.56 = -806.56.
  EXPECT_FLOAT_EQ(scroll->getContentOffset().y, 768 - list) << "scrolled to the top";
  Node* panels = layer->getList();
  ASSERT_NE(panels, nullptr);
  EXPECT_FLOAT_EQ(panels->getContentSize().width, w);
  EXPECT_FLOAT_EQ(panels->getContentSize().height, list);
  ASSERT_EQ(panels->getChildren().size(), 4u);
  for (int i = 0; i < 4; ++i) {
    auto* panel = dynamic_cast<LayerColor*>(panels->getChildByTag(Results::kFirstPanelTag + i));
    ASSERT_NE(panel, nullptr) << i;
    EXPECT_FLOAT_EQ(panel->getContentSize().width, w);
    EXPECT_FLOAT_EQ(panel->getContentSize().height, h);
    EXPECT_EQ(panel->getColor(), Color3B(25, 21, 59));
    EXPECT_EQ(panel->getOpacity(), 100);
    EXPECT_FLOAT_EQ(panel->getPosition().x, 0);
    // The position is the panel's lower edge, so half its height is added to get the centre. The
    // first centre is at 1574.56 - 122.88 = 1451.68 and each further one is 368.64 lower, the
    // fourth at 345.76. The tolerance takes up float rounding.
    EXPECT_NEAR(panel->getPosition().y + h / 2, list - 0.4f * h - 1.2f * h * float(i), 1e-3) << "centre of " << i;
    EXPECT_EQ(elements(panel, "results:logo"), std::vector<std::string>{"chapter-" + std::to_string(i + 1) + ".png"});
    EXPECT_EQ(texts(panel, "result-good", "label"), std::vector<std::string>{"TEMPS"});
    EXPECT_EQ(texts(panel, "result-good", "labelgood"), std::vector<std::string>{"RÉPONSES CORRECTES"});
    EXPECT_EQ(texts(panel, "result-good", "labelgray"), std::vector<std::string>{"TOTAL"});
  }
}

// A score for question q makes q + 1 questions count as answered, so question 3 of chapter 2
// counts for 4. The expected TOTAL is one above the answered number where there are answers (5
// gives 6, 3 gives 4, 1 gives 2) and 0 for section 4, which has none.
TEST_F(ResultsScenesTest, EachPanelShowsItsSectionsTimeScoreAndTotal) {
  K::setScore(3, 2, 1);  // section 2: three answered, one right
  K::setScore(4, 0, 0);  // section 3: one answered, none right
  K::setScore(1, 0, 1);
  K::setScore(2, 3, 1);  // section 1: 1 + 4 answered, two right
  UserDefault::instance().setIntegerForKey("TimeSection_2", 3725);
  UserDefault::instance().setIntegerForKey("TimeSection_4", 59);
  // The panels are filled on creation, so the page need not be shown, but scores and times must be
  // stored first. Section 4's 59 seconds show as "0H 00min", since minutes are cut off and not
  // rounded.
  Results* layer = Results::create();
  ASSERT_NE(layer, nullptr);
  const struct {
    const char *time, *score, *total;
  } sections[] = {{"0H 00min", "2", "6"}, {"1H 02min", "1", "4"}, {"0H 00min", "0", "2"}, {"0H 00min", "0", "0"}};
  for (int i = 0; i < 4; ++i) {
    const Node* panel = layer->getList()->getChildByTag(Results::kFirstPanelTag + i);
    EXPECT_EQ(texts(panel, "result", "label-result"), std::vector<std::string>{sections[i].time}) << i + 1;
    EXPECT_EQ(texts(panel, "result", "labelgood-result"), std::vector<std::string>{sections[i].score}) << i + 1;
    EXPECT_EQ(texts(panel, "result", "labelgray-result"), std::vector<std::string>{sections[i].total}) << i + 1;
  }
}

TEST_F(ResultsScenesTest, ResetErasesEveryResultThenGoesBack) {
  K::setScore(1, 0, 1);
  K::setScore(3, 4, 1);
  UserDefault::instance().setIntegerForKey("TimeSection_2", 90);
  UserDefault::instance().setIntegerForKey("isRegistered", 1);
  auto* layer = show<Results>(Results::scene());
  ASSERT_NE(layer, nullptr);
  auto* reset = dynamic_cast<KivoMenuButton*>(layer->getChildByTag(Results::kResetTag));
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->layoutSceneName(), "main:menubutton");
  EXPECT_EQ(reset->getName(), "reset");
  EXPECT_EQ(reset->getDelegate(), static_cast<KivoButtonDelegate*>(layer));
  press(reset);
  // Erasing and reporting both happen during the press, so they are checked before settle().
  // Chapter 3 lies in group 2, hence SectionScore_2. isRegistered sits in the same store and must
  // survive, so emptying the whole store would fail here.
  for (const char* key : {"Score_1_0", "Score_3_4", "ScoreCount_3", "SectionScore_2", "TimeSection_2"})
    EXPECT_EQ(stored(key), -999) << key;
  EXPECT_EQ(stored("isRegistered"), 1) << "the sign-up state stays";
  EXPECT_TRUE(logged("button pressed navigation:back back"));
  // kSelectors binds this pair to GoResetQuestions; the overview erases by itself instead and
  // reports the way back alone.
  EXPECT_FALSE(logged("button pressed main:menubutton reset")) << "the overview asks nothing";
  settle();
  EXPECT_EQ(scenes(), 1u);
  EXPECT_EQ(Director::instance().getRunningScene(), root);
}

TEST_F(ResultsScenesTest, TheOverviewsBackArrowGoesBackAndOtherNamesDoNothing) {
  K::setScore(1, 0, 1);
  auto* layer = show<Results>(Results::scene());
  ASSERT_NE(layer, nullptr);
  // "backhome" leaves the fixed results page and "home" leaves a chapter's results, but the
  // overview must ignore both: its scene stays on the stack and no log line starts with "button
  // pressed".
  layer->touchFinished("backhome", nullptr, nullptr);
  layer->touchFinished("home", nullptr, nullptr);
  settle();
  EXPECT_EQ(scenes(), 2u);
  for (const std::string& line : logLines) EXPECT_NE(line.rfind("button pressed", 0), 0u) << line;

  auto* back = dynamic_cast<KivoButton*>(layer->getChildByTag(Results::kBackTag));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->layoutSceneName(), "navigation:back");
  EXPECT_EQ(back->layoutElementName(), "qbackscroll");
  EXPECT_EQ(back->getDelegate(), static_cast<KivoButtonDelegate*>(layer));
  press(back);
  settle();
  EXPECT_TRUE(logged("button pressed navigation:back back"));
  EXPECT_EQ(scenes(), 1u);
  EXPECT_EQ(stored("Score_1_0"), 1) << "going back erases nothing";
}

TEST_F(ResultsScenesTest, TheOverviewTurnsTheOverlayOffAndTakesTouchesUnswallowedWhileShown) {
  RefPtr<RecordingMenu> menu = createAutoreleased<RecordingMenu>();
  Director::instance().setNotificationNode(menu.get());
  // The RefPtr keeps the page alive after its scene is popped, because its address is still needed
  // for the check at the end. The menu is installed before, since the page calls it while
  // entering, within show().
  RefPtr<Results> layer = show<Results>(Results::scene());
  ASSERT_TRUE(layer);
  EXPECT_EQ(menu->calls, (std::vector<std::string>{"switchView:off", "showBackButton:off"}));
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  EXPECT_TRUE(touches.isRegistered(layer.get()));

  Probe probe;
  // The probe counts the touches that get past the overview; a swallowed one would leave the count
  // below 2. The list starts at x = 347, so 150 is beside it and 600 on it.
  touches.addTargetedDelegate(&probe, 0, true);
  Director::instance().dispatchTouch(TouchPhase::Began, Vec2(150, 300));  // beside the list
  Director::instance().dispatchTouch(TouchPhase::Ended, Vec2(150, 300));
  Director::instance().dispatchTouch(TouchPhase::Began, Vec2(600, 300));  // on a panel
  Director::instance().dispatchTouch(TouchPhase::Ended, Vec2(600, 300));
  EXPECT_EQ(probe.began, 2) << "the overview lets every touch on";
  EXPECT_EQ(scenes(), 2u) << "a touch on the list selects nothing";

  // Leaving must take the page off the dispatcher. The probe is a local object registered by
  // address, so it is removed by hand before it goes out of scope.
  Application::operationGoHome();
  settle();
  EXPECT_FALSE(touches.isRegistered(layer.get())) << "released on exit";
  touches.removeDelegate(&probe);
}

TEST_F(ResultsScenesTest, TheResultsCommandPushesTheOverviewMovingInFromTheRight) {
  Application::operationGoToResults();
  frames(1);
  EXPECT_NE(dynamic_cast<TransitionMoveIn*>(Director::instance().getRunningScene()), nullptr);
  settle();
  ASSERT_EQ(scenes(), 2u);
  EXPECT_NE(dynamic_cast<Results*>(KivoDirector::currentScene()->getChildByTag(Results::kLayerTag)), nullptr);

  // The same through a button bound to the command: the click, the stopped sound, the push.
  Application::playSound("a.mp3");
  // A sound was started so that there is one to stop; clearing the record then makes call 0 the
  // click and not that playback. The second overview lies on the first, which makes three scenes
  // with the root.
  sound.clearCalls();
  Application::buttonPressed("menu", "GoToResults", nullptr, nullptr);
  ASSERT_GE(sound.calls().size(), 2u);
  EXPECT_EQ(sound.calls()[0].name, "ClickLink.mp3");
  EXPECT_EQ(sound.calls()[1].op, RecordingSoundEngine::Op::StopMusic);
  settle();
  ASSERT_EQ(scenes(), 3u);
  EXPECT_NE(dynamic_cast<Results*>(KivoDirector::currentScene()->getChildByTag(Results::kLayerTag)), nullptr);
}

// --- the fixed results page ----------------------------------------------------------------------

TEST_F(ResultsScenesTest, TheFixedPageHoldsTwoLevelsWithTheirGradesAPictureMissingLeavesItsNodeEmpty) {
  writePicture("level1.png", 300, 200);
  writePicture("results-c.png", 60, 60);
  PreschoolResults* layer = PreschoolResults::create();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(dynamic_cast<KivoSpriteNode*>(layer->getChildByTag(PreschoolResults::kBackgroundTag))->layoutElementName(),
            "bg.jpg");
  auto* reset = dynamic_cast<KivoMenuButton*>(layer->getChildByTag(PreschoolResults::kResetTag));
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->getName(), "reset");
  EXPECT_EQ(reset->getDelegate(), static_cast<KivoButtonDelegate*>(layer));

  std::vector<KivoSpriteNode*> levels;
  // Both levels carry the same tag and a lookup by tag returns a single node, so the children are
  // walked to collect the two in order.
  for (Node* child : layer->getChildren())
    if (child->getTag() == PreschoolResults::kLevelTag) levels.push_back(dynamic_cast<KivoSpriteNode*>(child));
  ASSERT_EQ(levels.size(), 2u);
  const struct {
    const char* picture;
    bool loaded;
    const char* grade;
  } expected[] = {{"level1.png", true, "C"}, {"level2.png", false, "B"}};
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_NE(levels[i], nullptr);
    EXPECT_EQ(levels[i]->layoutSceneName(), "results:levels");
    EXPECT_EQ(levels[i]->layoutElementName(), expected[i].picture);
    // level2.png was not written: the sprite is null, but the node keeps its layout names and its
    // badge.
    EXPECT_EQ(levels[i]->sprite() != nullptr, expected[i].loaded) << expected[i].picture;
    auto* badge = dynamic_cast<KivoSpriteNode*>(levels[i]->getChildByTag(PreschoolResults::kBadgeTag));
    ASSERT_NE(badge, nullptr) << expected[i].picture;
    EXPECT_EQ(badge->layoutSceneName(), "results:buttons");
    EXPECT_EQ(badge->layoutElementName(), "results-c.png");
    EXPECT_NE(badge->sprite(), nullptr);
    EXPECT_EQ(texts(badge, "results:buttons", "label"), std::vector<std::string>{expected[i].grade});
  }
}

TEST_F(ResultsScenesTest, TheFixedPagesBackhomeGoesBackAndOtherNamesAreMenuButtons) {
  // backhome is reported under navigation:back, the other names under main:menubutton with the
  // name passed on. The commands for backhome and reset end at the root scene; glossary has no
  // command in kSelectors, so its press is logged and the page stays, leaving 2 scenes.
  const struct {
    const char* name;
    const char* pressed;
    std::size_t scenesAfter;
  } cases[] = {{"backhome", "button pressed navigation:back backhome", 1},
               {"reset", "button pressed main:menubutton reset", 1},
               {"glossary", "button pressed main:menubutton glossary", 2}};
  for (const auto& c : cases) {
    RefPtr<RecordingMenu> menu = createAutoreleased<RecordingMenu>();
    Director::instance().setNotificationNode(menu.get());
    auto* layer = show<PreschoolResults>(PreschoolResults::scene());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(menu->calls, std::vector<std::string>{"switchView:off"});
    logLines.clear();
    layer->touchFinished(c.name, nullptr, nullptr);
    settle();
    EXPECT_TRUE(logged(c.pressed)) << c.name;
    EXPECT_EQ(scenes(), c.scenesAfter) << c.name;
    // For a case that left its page open this clears the stack, so that no scene is carried into a
    // following case.
    Application::operationGoHome();
    settle();
  }
}

}  // namespace
