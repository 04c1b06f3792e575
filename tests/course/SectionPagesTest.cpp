// The levels page, the section page and the parents page: which pictures each shows (the
// levels page by the stored progress, again at every enter), what their touches and buttons
// do, what they ask of the menu overlay, and that none stays registered for touches once it
// has left or is gone.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CourseTestSupport.h"
#include "ShippedCourse.h"
#include "engine/audio/RecordingSoundEngine.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "engine/render/ImageLoader.h"
#include "engine/ui/ScrollView.h"
#include "hosts/desktop/HostOptions.h"
#include "source/course/PreschoolLevelsMenu.h"
#include "source/course/SpecialSection.h"
#include "source/course/SpecialSectionParents.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/Question.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoDirector.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/KivoSpriteNode.h"
#include "tools/ToolSession.h"

using namespace engine;
using namespace coursetest;
using Op = RecordingSoundEngine::Op;

namespace {

// Writes the same place for phone and tablet, so a test that changes the device class finds the
// pictures at the same relative spot. What differs between the classes is the scene looked up,
// main:levels or main:levelsphone.
std::string position(const std::string& element, const std::string& at) {
  return "<key>" + element + "</key><dict><key>phone</key><string>" + at + "</string><key>tablet</key><string>" +
         at + "</string></dict>";
}

// The pictures stand apart, so a touch on one lies on no other.
const std::string kScenes =
    "<key>main:levels</key><dict><key>Positions</key><dict>" + position("level1.png", "{25%,50%}") +
    position("level2.png", "{75%,50%}") + position("level-beginner.png", "{25%,50%}") +
    position("level-beginner-on.png", "{25%,50%}") + position("level-intermediate.png", "{75%,50%}") +
    position("level-intermediate-on.png", "{75%,50%}") + position("tutorial.png", "{20%,50%}") +
    position("programm.png", "{50%,50%}") + position("ourapps.png", "{80%,50%}") +
    "</dict></dict>"
    "<key>main:levelsphone</key><dict><key>Positions</key><dict>" + position("level1.png", "{30%,30%}") +
    position("level2.png", "{70%,30%}") + "</dict></dict>"
    "<key>navigation:back</key><dict><key>Positions</key><dict>" + position("back", "{#7%,#10%}") +
    position("qback", "{17%,50%}") + "</dict></dict>";
const char* const kSelectors =
    "<key>question:menubutton::home</key><string>GoHome</string>"
    "<key>navigation:back::back</key><string>GoHome</string>"
    "<key>main:menubutton::catalog</key><string>GoToCatalog</string>";

// Fixture for the three pages over a course with two ordinary chapters and a chapter 177 of one
// question. Questions are not really opened: a factory notes which one was asked for in `opened`
// and hands back an empty scene. The root scene stays at the bottom, so a page shown on it makes
// two scenes.
class SectionPagesTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    writeContent("universal/Scenes2.plist", plist(kScenes));
    writeContent("universal/Selectors.plist", plist(kSelectors));
    for (const char* name : {"level1.png", "level2.png", "level-beginner.png", "level-beginner-on.png",
                             "level-intermediate.png", "level-intermediate-on.png", "tutorial.png",
                             "programm.png", "ourapps.png", "back.png", "back-on.png", "qback.png", "qback-on.png"})
      writePicture(name, 200, 160);
    // Comes after the layout file is written and before any page is built, since the pages take
    // their places from the designer created here.
    loadScenes();
    RefPtr<PlistDictionary> db = database({2, 2});
    // The key carries the chapter number 177, while chapters are opened by an index counting from
    // 0, so the tests expect 176.
    PlistArray* test = PlistArray::create();
    test->addObject(question("WeightQuestions"));
    db->setObject(test, "chapter177");
    Application::db = db;
    // The factory packs chapter index and question index into one number: the first question of
    // chapter 177 is 176 x 1000 + 0 = 176000. It captures `this`, so it may be called only while
    // the fixture lives.
    CourseScenes::setQuestionFactory([this](PlistDictionary*, int chapter, int index, int, bool) {
      opened.push_back(chapter * 1000 + index);
      return Scene::create();
    });
    root = runRoot();
  }
  void loadScenes() {
    // The window size is read afresh on each call, so a test that changes the frame size has to
    // call this again before it builds a page.
    KivoDesigner::create(Director::instance().getWinSize(), Application::designSize,
                         Application::designPositioningSize);
  }
  // Pushes `scene`, runs it and returns the page it holds under `tag`.
  template <class Page>
  Page* show(Scene* scene, int tag) {
    // A null scene is reported and returned as null, for the caller's ASSERT to stop on. The check
    // for one child makes sure that the scene holds the page and nothing beside it.
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    Director::instance().pushScene(scene);
    frames(1);
    EXPECT_EQ(scene->getChildren().size(), 1u);
    return dynamic_cast<Page*>(scene->getChildByTag(tag));
  }
  static void tapAt(Vec2 at) {
    Director::instance().dispatchTouch(TouchPhase::Began, at);
    Director::instance().dispatchTouch(TouchPhase::Ended, at);
  }
  std::size_t clicks() const {
    std::size_t n = 0;
    // Counts the click sound alone, so other effects or music played by the same touch do not
    // disturb the numbers.
    for (const auto& call : sound.calls())
      if (call.op == Op::PlayEffect && call.name == "ClickLink.mp3") ++n;
    return n;
  }
  static void setDone(int n, int value) {
    UserDefault::instance().setIntegerForKey("chapter-done-" + std::to_string(n), value);
  }
  static std::string elementAt(const Node* page, int tag) {
    // Joins scene and element, so one comparison checks both; "none" stands for a missing child or
    // one that is not a picture and keeps the failure message readable.
    auto* picture = dynamic_cast<const KivoSpriteNode*>(page->getChildByTag(tag));
    return picture ? picture->layoutSceneName() + "/" + picture->layoutElementName() : "none";
  }
  static int childrenTagged(const Node* page, int tag) {
    // A lookup by tag stops at one match and would hide a duplicate; this count shows whether an
    // old picture was left beside the new one.
    int n = 0;
    for (const Node* child : page->getChildren()) n += child->getTag() == tag;
    return n;
  }

  std::vector<int> opened;  // chapter index x 1000 + question index of each question shown
};

// --- the levels page -----------------------------------------------------------------------------

TEST_F(SectionPagesTest, TheLevelsPageShowsTheStoredStateOfItsTwoChapters) {
  // Page p shows the state of chapters p + 1 and p + 5: page 2 reads chapters 3 and 7. Chapter 7
  // holds 2 there, which is not 1, so its picture stays plain. For page INT_MAX - 4 the second
  // number would be one past the largest int, so it stays at INT_MAX.
  const struct {
    int page;
    std::vector<std::pair<int, int>> done;  // chapter number, stored value
    int beginnerRead, intermediateRead;     // the chapter numbers whose state shows
    const char *beginner, *intermediate;
  } cases[] = {
      {0, {}, 1, 5, "level-beginner.png", "level-intermediate.png"},
      {0, {{1, 1}, {5, 1}}, 1, 5, "level-beginner-on.png", "level-intermediate-on.png"},
      {2, {{3, 1}, {7, 2}}, 3, 7, "level-beginner-on.png", "level-intermediate.png"},
      {3, {{4, 0}, {8, 1}}, 4, 8, "level-beginner.png", "level-intermediate-on.png"},
      // Only exactly 1 is done; the neighbours' states do not count.
      {1, {{2, -1}, {6, 11}, {1, 1}, {5, 1}, {3, 1}, {7, 1}}, 2, 6, "level-beginner.png", "level-intermediate.png"},
      {-1, {{0, 1}, {4, 1}}, 0, 4, "level-beginner-on.png", "level-intermediate-on.png"},
      // Past the ints the numbers stay at INT_MAX, whose state both pictures then show.
      {INT_MAX - 4, {{INT_MAX - 3, 1}, {INT_MAX, 0}}, INT_MAX - 3, INT_MAX, "level-beginner-on.png",
       "level-intermediate.png"},
      {INT_MAX, {{INT_MAX, 1}}, INT_MAX, INT_MAX, "level-beginner-on.png", "level-intermediate-on.png"},
  };
  for (const auto& c : cases) {
    UserDefault::instance().removeAll();
    for (const auto& [n, value] : c.done) setDone(n, value);
    // 99 is no page of the table, so the checks below fail unless building the page sets both
    // variables itself.
    Application::currentChapter = 99;
    Application::curentRelativeChapter = 99;
    auto* page = show<PreschoolLevelsMenu>(PreschoolLevelsMenu::scene(c.page), PreschoolLevelsMenu::kLayerTag);
    ASSERT_NE(page, nullptr) << c.page;
    EXPECT_EQ(PreschoolLevelsMenu::_chapter, c.page);
    EXPECT_EQ(Application::currentChapter, c.page);
    EXPECT_EQ(Application::curentRelativeChapter, c.page);
    EXPECT_EQ(PreschoolLevelsMenu::beginnerChapter(c.page), c.beginnerRead) << c.page;
    EXPECT_EQ(PreschoolLevelsMenu::intermediateChapter(c.page), c.intermediateRead) << c.page;
    EXPECT_EQ(elementAt(page, PreschoolLevelsMenu::kBeginnerTag), std::string("main:levels/") + c.beginner)
        << c.page;
    EXPECT_EQ(elementAt(page, PreschoolLevelsMenu::kIntermediateTag), std::string("main:levels/") + c.intermediate)
        << c.page;
    EXPECT_NE(page->getBeginnerPicture()->sprite(), nullptr);
    Application::operationGoHome();
    settle();
  }
}

TEST_F(SectionPagesTest, AChapterFinishedWhileTheLevelsPageLayUnderneathShowsDoneAtItsNextEnter) {
  // Page 1 reads chapters 2 and 6. Its scene stays on the stack while another covers it, so the
  // pointer remains usable after the return.
  auto* page = show<PreschoolLevelsMenu>(PreschoolLevelsMenu::scene(1), PreschoolLevelsMenu::kLayerTag);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(elementAt(page, PreschoolLevelsMenu::kBeginnerTag), "main:levels/level-beginner.png");

  // Chapter 2 is played to its end over the page, then the learner steps back to it.
  Director::instance().pushScene(Scene::create());
  frames(1);
  setDone(2, 1);
  EXPECT_EQ(elementAt(page, PreschoolLevelsMenu::kBeginnerTag), "main:levels/level-beginner.png")
      << "nothing changes while the page lies underneath";
  Director::instance().popScene();
  // The pictures are replaced when the page enters again, which takes a frame after the pop.
  // Chapter 6 was not finished, so the intermediate picture has to stay plain.
  frames(1);
  EXPECT_EQ(elementAt(page, PreschoolLevelsMenu::kBeginnerTag), "main:levels/level-beginner-on.png");
  EXPECT_EQ(elementAt(page, PreschoolLevelsMenu::kIntermediateTag), "main:levels/level-intermediate.png");
  EXPECT_EQ(childrenTagged(page, PreschoolLevelsMenu::kBeginnerTag), 1) << "the old pictures are gone";
  EXPECT_EQ(childrenTagged(page, PreschoolLevelsMenu::kIntermediateTag), 1);
  EXPECT_EQ(page->getBeginnerDone(), 1);
  // The default of -7 comes back if nothing is stored, so this tells an untouched key from one
  // written as 0.
  EXPECT_EQ(UserDefault::instance().getIntegerForKey("chapter-done-6", -7), -7) << "the page writes nothing";
}

TEST_F(SectionPagesTest, TheLevelsPageTakesNoTouchAndEveryPressGoesHome) {
  auto* page = show<PreschoolLevelsMenu>(PreschoolLevelsMenu::scene(0), PreschoolLevelsMenu::kLayerTag);
  ASSERT_NE(page, nullptr);
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  EXPECT_TRUE(touches.isRegistered(page));
  Probe probe;
  // The page is registered for touches but claims none. The probe counts those that get past it:
  // two on the pictures and one on empty ground make 3, and the scene count shows that nothing was
  // opened.
  touches.addTargetedDelegate(&probe, 0, true);
  tapAt(centreOf(page->getBeginnerPicture()));
  tapAt(centreOf(page->getIntermediatePicture()));
  tapAt(Vec2(512, 700));
  EXPECT_EQ(probe.began, 3) << "the pictures only show the state";
  EXPECT_EQ(scenes(), 2u);
  touches.removeDelegate(&probe);

  KivoButton* back = page->getBackButton();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->layoutSceneName(), "navigation:back");
  EXPECT_EQ(back->layoutElementName(), "back");
  EXPECT_EQ(back->getDelegate(), static_cast<KivoButtonDelegate*>(page));
  tapAt(centreOf(back));
  settle();
  EXPECT_TRUE(logged("button pressed question:menubutton home"));
  EXPECT_EQ(scenes(), 1u);
  EXPECT_FALSE(touches.isRegistered(page)) << "released on exit";

  // The name passed in makes no difference, the empty one included. Each pass shows a new page,
  // because the one before was popped on the way home.
  for (const char* name : {"back", "qback", ""}) {
    page = show<PreschoolLevelsMenu>(PreschoolLevelsMenu::scene(0), PreschoolLevelsMenu::kLayerTag);
    ASSERT_NE(page, nullptr);
    logLines.clear();
    page->touchFinished(name, nullptr, nullptr);
    settle();
    EXPECT_TRUE(logged("button pressed question:menubutton home")) << name;
    EXPECT_EQ(scenes(), 1u) << name;
  }
}

// --- the section page ----------------------------------------------------------------------------

TEST_F(SectionPagesTest, TheSectionPageLaysItsLevelsOutForTheDeviceClass) {
  // One tablet and one phone: 1024 x 768 at 160 dpi uses main:levels, 960 x 640 at 240 dpi uses
  // main:levelsphone. The page must fill either frame.
  const struct {
    Size frame;
    int dpi;
    const char* scene;
  } cases[] = {{Size(1024, 768), 160, "main:levels"}, {Size(960, 640), 240, "main:levelsphone"}};
  for (const auto& c : cases) {
    // The order matters: loadScenes() takes the window size from the Director, and the page then
    // picks its scene by the device class, so all three calls come before the page is built.
    Director::instance().setFrameSize(c.frame);
    Application::classifyDevice(c.frame, c.dpi);
    loadScenes();
    EXPECT_EQ(SpecialSection::levelScene(), std::string(c.scene));
    Scene* scene = SpecialSection::scene("essentials");
    auto* page = show<SpecialSection>(scene, SpecialSection::kLayerTag);
    ASSERT_NE(page, nullptr) << c.scene;
    EXPECT_EQ(page->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(page->getOpacity(), 255);
    EXPECT_EQ(page->getContentSize(), c.frame);
    EXPECT_EQ(elementAt(page, SpecialSection::kFirstLevelTag), std::string(c.scene) + "/level1.png");
    EXPECT_EQ(elementAt(page, SpecialSection::kSecondLevelTag), std::string(c.scene) + "/level2.png");
    // The background is searched for by its layout names among the children, since it is not
    // looked up by a tag here.
    bool background = false;
    for (const Node* child : page->getChildren())
      if (auto* picture = dynamic_cast<const KivoSpriteNode*>(child))
        background |= picture->layoutSceneName() == "main:bg" && picture->layoutElementName() == "bg.png";
    EXPECT_TRUE(background) << c.scene;
    KivoButton* back = page->getBackButton();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->layoutElementName(), "qback");
    EXPECT_EQ(back->getDelegate(), static_cast<KivoButtonDelegate*>(page));
    // The arrow belongs to an open list, so it starts hidden, and no list exists before a level is
    // chosen.
    EXPECT_FALSE(back->isVisible());
    EXPECT_EQ(page->getChildByTag(SpecialSection::kListTag), nullptr);
    Application::operationGoHome();
    settle();
  }
}

TEST_F(SectionPagesTest, TheSectionAndParentsPagesTurnTheOverlayOnAndLetGoOfTouchesOnExit) {
  for (bool parents : {false, true}) {
    RefPtr<RecordingMenu> menu = createAutoreleased<RecordingMenu>();
    // The menu has to be in place before show(), because the page calls it while entering. A new
    // one in each pass starts without recorded calls, so the comparison covers this page alone.
    Director::instance().setNotificationNode(menu.get());
    Scene* scene = parents ? SpecialSectionParents::scene("parents") : SpecialSection::scene("essentials");
    // The tag 100 serves both pages; if either used another one, show would return null and the
    // next line would stop the test.
    Layer* page = show<Layer>(scene, 100);
    ASSERT_NE(page, nullptr) << parents;
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"switchView:on", "showBackButton:off"})) << parents;
    TouchDispatcher& touches = Director::instance().touchDispatcher();
    EXPECT_TRUE(touches.isRegistered(page));
    Application::operationGoHome();
    settle();
    EXPECT_FALSE(touches.isRegistered(page)) << parents;
  }
}

TEST_F(SectionPagesTest, APageDestroyedWhileRegisteredLeavesNoDelegateBehind) {
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  const std::size_t before = touches.delegateCount();
  for (int kind = 0; kind < 3; ++kind) {
    RefPtr<Layer> page;
    if (kind == 0) page = PreschoolLevelsMenu::create();
    if (kind == 1) page = SpecialSection::create();
    if (kind == 2) page = SpecialSectionParents::create();
    ASSERT_TRUE(page) << kind;
    // onEnter is called by hand and onExit not at all, so the page is still registered when it
    // dies and its destructor has to remove it.
    page->onEnter();
    EXPECT_TRUE(touches.isRegistered(page.get())) << kind;
    // Dropping the RefPtr is not enough: the autorelease pool still holds a reference from
    // create(), so the pool is drained to destroy the page before the delegates are counted.
    page = nullptr;
    AutoreleasePool::current().drain();
    EXPECT_EQ(touches.delegateCount(), before) << kind;
  }
}

TEST_F(SectionPagesTest, QbackWhileTheArrowIsHiddenDoesNothing) {
  auto* page = show<SpecialSection>(SpecialSection::scene("essentials"), SpecialSection::kLayerTag);
  ASSERT_NE(page, nullptr);
  sound.clearCalls();
  // The hidden arrow is tried by touch and by a direct call. The 40 frames that follow are longer
  // than a fade takes, so one started by mistake would show in the opacities; the number of
  // children would give away a new list.
  const std::size_t children = page->getChildren().size();
  tapAt(centreOf(page->getBackButton()));
  page->touchFinished("qback", nullptr, nullptr);
  frames(40);
  EXPECT_EQ(clicks(), 0u);
  EXPECT_EQ(page->getChildren().size(), children);
  EXPECT_FALSE(page->getBackButton()->isVisible());
  EXPECT_EQ(page->getFirstLevel()->sprite()->getOpacity(), 255);
  EXPECT_EQ(page->getSecondLevel()->sprite()->getOpacity(), 255);
  EXPECT_EQ(scenes(), 2u);
}

TEST_F(SectionPagesTest, ALevelOpensTheEmptyListAndQbackRestoresThePictures) {
  // Either level opens the same list and fades both pictures, so the two passes expect the same
  // results.
  for (int level = 0; level < 2; ++level) {
    auto* page = show<SpecialSection>(SpecialSection::scene("essentials"), SpecialSection::kLayerTag);
    ASSERT_NE(page, nullptr);
    KivoSpriteNode* chosen = level ? page->getSecondLevel() : page->getFirstLevel();
    TouchDispatcher& touches = Director::instance().touchDispatcher();
    Probe probe;
    touches.addTargetedDelegate(&probe, 0, true);
    tapAt(centreOf(chosen));
    EXPECT_EQ(probe.began, 0) << "the page claims a touch on a level";
    touches.removeDelegate(&probe);
    frames(15);  // a quarter of a second: half-way
    EXPECT_GT(page->getFirstLevel()->sprite()->getOpacity(), 0);
    EXPECT_LT(page->getFirstLevel()->sprite()->getOpacity(), 255);
    // The fade lasts half a second, 30 frames; with the 15 above this makes 35, so both pictures
    // must have reached 0 and not merely be close to it.
    frames(20);
    EXPECT_EQ(page->getFirstLevel()->sprite()->getOpacity(), 0) << level;
    EXPECT_EQ(page->getSecondLevel()->sprite()->getOpacity(), 0) << level;
    EXPECT_TRUE(page->getBackButton()->isVisible());

    // scaleRatio 0.5: a list 750 x 10 in a view 750 wide and as high as the page, centred.
    auto* scroll = dynamic_cast<ScrollView*>(page->getChildByTag(SpecialSection::kListTag));
    ASSERT_NE(scroll, nullptr) << level;
    EXPECT_EQ(scroll->getDirection(), ScrollView::Direction::Vertical);
    EXPECT_EQ(scroll->getViewSize(), Size(750, 768));
    // Centred means (1024 - 750) / 2 = 137 from the left. The list is 10 high in a view of 768, so
    // an offset of 768 - 10 = 758 puts its top at the top of the view.
    EXPECT_EQ(scroll->getPosition(), Vec2(137, 0));
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 758)) << "scrolled to the top";
    Node* list = scroll->getContainer();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getContentSize(), Size(750, 10));
    ASSERT_EQ(list->getChildren().size(), 1u);
    EXPECT_TRUE(list->getChildren().front()->getChildren().empty()) << "the list holds one empty node";

    // Cleared after the level was opened, so the one click counted below is the arrow's own.
    sound.clearCalls();
    tapAt(centreOf(page->getBackButton()));
    EXPECT_EQ(page->getChildByTag(SpecialSection::kListTag), nullptr);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_FALSE(page->getBackButton()->isVisible());
    frames(35);
    EXPECT_EQ(page->getFirstLevel()->sprite()->getOpacity(), 255) << level;
    EXPECT_EQ(page->getSecondLevel()->sprite()->getOpacity(), 255) << level;
    EXPECT_EQ(scenes(), 2u) << "the arrow closes the list, not the page";

    sound.clearCalls();
    page->touchFinished("qback", nullptr, nullptr);
    EXPECT_EQ(clicks(), 0u) << "hidden again, the arrow does nothing";
    Application::operationGoHome();
    settle();
  }
}

TEST_F(SectionPagesTest, TheSectionPageTakesTouchesOnlyOnItsLevelsWhateverTheirOpacity) {
  auto* page = show<SpecialSection>(SpecialSection::scene("essentials"), SpecialSection::kLayerTag);
  ASSERT_NE(page, nullptr);
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  Probe probe;
  touches.addTargetedDelegate(&probe, 0, true);
  // Neither point lies on a level, so both touches go on to the probe, bringing its count to 2,
  // and no list opens.
  tapAt(Vec2(512, 700));
  tapAt(Vec2(5, 5));
  EXPECT_EQ(probe.began, 2);
  EXPECT_EQ(page->getChildByTag(SpecialSection::kListTag), nullptr);

  // Opens the list without a touch and waits until the pictures have faded out. The list is then
  // removed by hand, so that the tap can reach the picture underneath and a list found afterwards
  // can only come from that tap.
  page->initiateChapter(0);
  frames(40);
  ASSERT_EQ(page->getSecondLevel()->sprite()->getOpacity(), 0);
  page->getChildByTag(SpecialSection::kListTag)->removeFromParent();
  tapAt(centreOf(page->getSecondLevel()));
  EXPECT_EQ(probe.began, 2) << "a faded level still takes the touch";
  EXPECT_NE(page->getChildByTag(SpecialSection::kListTag), nullptr);
  touches.removeDelegate(&probe);
}

// --- the parents page ----------------------------------------------------------------------------

TEST_F(SectionPagesTest, TheParentsPageShowsItsThreePicturesWobbling) {
  auto* page = show<SpecialSectionParents>(SpecialSectionParents::scene("parents"), SpecialSectionParents::kLayerTag);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getColor(), Color3B(255, 255, 255));
  const struct {
    int tag;
    const char* element;
  } pictures[] = {{SpecialSectionParents::kTutorialTag, "tutorial.png"},
                  {SpecialSectionParents::kProgramTag, "programm.png"},
                  {SpecialSectionParents::kOurAppsTag, "ourapps.png"}};
  for (const auto& p : pictures) {
    EXPECT_EQ(elementAt(page, p.tag), std::string("main:levels/") + p.element);
    auto* picture = dynamic_cast<KivoSpriteNode*>(page->getChildByTag(p.tag));
    ASSERT_NE(picture, nullptr);
    // The looping action is the wobble; it has to be running once the page has been shown for a
    // single frame.
    EXPECT_NE(picture->getLoopingAction(), nullptr) << p.element << " wobbles";
  }
}

TEST_F(SectionPagesTest, EachParentsPictureDoesItsOwnThingAndTouchesElsewhereAreNotTaken) {
  // The outcomes a touch can have here. Nothing and PassesOn differ in who gets the touch: the
  // tutorial picture claims it and does nothing, while beside the pictures it goes on to the
  // probe. For the apps picture two clicks are expected, one from the page and one from the
  // command it sends.
  enum class Then { Nothing, Chapter177, Catalog, PassesOn };
  const struct {
    int tag;  // -1: beside the pictures
    std::size_t clicks;
    Then then;
  } cases[] = {{SpecialSectionParents::kTutorialTag, 0, Then::Nothing},
               {SpecialSectionParents::kProgramTag, 1, Then::Chapter177},
               {SpecialSectionParents::kOurAppsTag, 2, Then::Catalog},  // the dispatch clicks again
               {-1, 0, Then::PassesOn}};
  for (const auto& c : cases) {
    auto* page =
        show<SpecialSectionParents>(SpecialSectionParents::scene("parents"), SpecialSectionParents::kLayerTag);
    ASSERT_NE(page, nullptr);
    TouchDispatcher& touches = Director::instance().touchDispatcher();
    Probe probe;
    touches.addTargetedDelegate(&probe, 0, true);
    sound.clearCalls();
    logLines.clear();
    opened.clear();
    // Starting from 0 shows that the programme picture sets the chapter to 176 and that the other
    // touches leave it alone.
    Application::currentChapter = 0;
    const Vec2 at = c.tag < 0 ? Vec2(512, 700) : centreOf(page->getChildByTag(c.tag));
    // The checks stand between finger down and finger up because the pictures act at once on the
    // first touch; waiting for the lift would not show that.
    Director::instance().dispatchTouch(TouchPhase::Began, at);
    EXPECT_EQ(probe.began, c.then == Then::PassesOn ? 1 : 0) << c.tag;
    EXPECT_EQ(clicks(), c.clicks) << c.tag;
    EXPECT_EQ(opened, c.then == Then::Chapter177 ? std::vector<int>{176000} : std::vector<int>{}) << c.tag;
    EXPECT_EQ(Application::currentChapter, c.then == Then::Chapter177 ? 176 : 0) << c.tag;
    EXPECT_EQ(logged("button pressed main:menubutton catalog"), c.then == Then::Catalog) << c.tag;
    Director::instance().dispatchTouch(TouchPhase::Ended, at);
    touches.removeDelegate(&probe);
    settle();
    // What the catalog command shows is its own business.
    if (c.then != Then::Catalog) {
      // The programme lays the question's scene over the page: root, page and question make 3. The
      // other cases stay at 2.
      EXPECT_EQ(scenes(), c.then == Then::Chapter177 ? 3u : 2u) << c.tag;
    }
    Application::operationGoHome();
    settle();
  }
}

// A page without this button would leave the learner with no way to the root scene, so both pages
// are checked for one that is visible and works.
TEST_F(SectionPagesTest, TheSectionAndParentsPagesHaveAWayHome) {
  for (const bool parents : {false, true}) {
    SCOPED_TRACE(parents ? "parents" : "section");
    Scene* scene = parents ? SpecialSectionParents::scene("parents") : SpecialSection::scene("essentials");
    Node* page = show<Node>(scene, parents ? SpecialSectionParents::kLayerTag : SpecialSection::kLayerTag);
    ASSERT_NE(page, nullptr);
    Node* home = page->getChildByTag(parents ? SpecialSectionParents::kHomeTag : SpecialSection::kHomeTag);
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->isVisible());
    ASSERT_EQ(scenes(), 2u);
    if (!parents) {
      // While a level's list is open its own arrow is the way back.
      auto* section = static_cast<SpecialSection*>(page);
      // Opening a level hides the home button and closing the list with qback brings it back, so
      // one way back is offered at a time. The list must be closed again here, or the tap below
      // would meet a hidden button.
      section->initiateChapter(0);
      EXPECT_FALSE(home->isVisible());
      section->touchFinished("qback", nullptr, nullptr);
      EXPECT_TRUE(home->isVisible());
    }
    // The tap goes to the middle of the box the button covers on the screen, which does not depend
    // on where its position point lies within it.
    const Rect box = home->worldBoundingBox();
    tapAt(Vec2(box.midX(), box.midY()));
    settle();
    EXPECT_EQ(scenes(), 1u) << "home";
  }
}

// --- the shipped content -------------------------------------------------------------------------

// The pages as the content ships them, at every preset: each picture loaded, on the screen and
// clear of the others (so a tap reaches the one it is on); the programme opens chapter 177.
class ShippedPages : public ::testing::TestWithParam<host::DevicePreset> {
 protected:
  void SetUp() override {
    std::string error;
    // The session is null if the content could not be set up for this preset; the reason then
    // comes back in `error` and is shown with the failure.
    session = coursetest::shippedAtHome(GetParam(), error);
    ASSERT_NE(session, nullptr) << error;
  }
  void TearDown() override { session.reset(); }
  // Pushes the scene and advances one step so that it enters. Nothing is popped, so pages opened
  // one after another pile up, with the latest on top.
  Node* open(Scene* scene, int tag) {
    Director::instance().pushScene(scene);
    session->advance(1);
    return scene->getChildByTag(tag);
  }
  // The pictures of `page` but its background, each checked.
  void expectPicturesApart(const Node* page, std::size_t count, const std::string& what) {
    // Each box is compared with the ones collected before it, so every pair is tested once: three
    // pictures make three comparisons. The background is skipped because it lies under all of
    // them. The final count catches a page that lacks a picture, which the loop alone would pass
    // over.
    const Rect window(Vec2(), Director::instance().getWinSize());
    std::vector<Rect> boxes;
    for (const Node* child : page->getChildren()) {
      auto* picture = dynamic_cast<const KivoSpriteNode*>(child);
      if (!picture || picture->layoutSceneName() == "main:bg") continue;
      EXPECT_NE(picture->sprite(), nullptr) << what << ": " << picture->layoutElementName();
      const Rect box = picture->kivoBoundingBox();
      EXPECT_GT(box.size.width, 0) << what << ": " << picture->layoutElementName();
      // Two opposite corners are enough: if both lie in the window, so does the whole upright box.
      EXPECT_TRUE(window.containsPoint(box.origin) && window.containsPoint(Vec2(box.maxX(), box.maxY())))
          << what << ": " << picture->layoutElementName() << " leaves the screen";
      for (const Rect& other : boxes)
        EXPECT_FALSE(box.intersectsRect(other)) << what << ": " << picture->layoutElementName() << " overlaps";
      boxes.push_back(box);
    }
    EXPECT_EQ(boxes.size(), count) << what;
  }

  std::unique_ptr<tools::Session> session;
};

TEST_P(ShippedPages, EveryPictureLoadsOnTheScreenApartFromTheOthers) {
  // Page 0 reads chapters 1 and 5, so setting both to 0 and then to 1 brings up the plain pictures
  // first and the finished ones after. The state has to be stored before the page is opened, as it
  // is read on entering.
  for (int done : {0, 1}) {
    UserDefault::instance().setIntegerForKey("chapter-done-1", done);
    UserDefault::instance().setIntegerForKey("chapter-done-5", done);
    Node* levels = open(PreschoolLevelsMenu::scene(0), PreschoolLevelsMenu::kLayerTag);
    ASSERT_NE(levels, nullptr);
    expectPicturesApart(levels, 2, done ? "levels page, done" : "levels page");
  }
  Node* section = open(SpecialSection::scene("essentials"), SpecialSection::kLayerTag);
  ASSERT_NE(section, nullptr);
  expectPicturesApart(section, 2, "section page");
  Node* parents = open(SpecialSectionParents::scene("parents"), SpecialSectionParents::kLayerTag);
  ASSERT_NE(parents, nullptr);
  expectPicturesApart(parents, 3, "parents page");
}

TEST_P(ShippedPages, TheProgrammeOpensTheLevelTest) {
  auto* page = dynamic_cast<SpecialSectionParents*>(
      open(SpecialSectionParents::scene("parents"), SpecialSectionParents::kLayerTag));
  ASSERT_NE(page, nullptr);
  // The picture's position is in the page's space and a touch needs window pixels, so the page
  // converts it; this way the tap follows the layout of each preset.
  const Vec2 at = page->convertToWorldSpace(page->getProgram()->getPosition());
  Director::instance().dispatchTouch(TouchPhase::Began, at);
  Director::instance().dispatchTouch(TouchPhase::Ended, at);
  session->advance(1);
  // Index 176 is chapter 177. Unlike the fixture above, this one installs no factory of its own,
  // and a question must really be running at the end.
  EXPECT_EQ(Application::currentChapter, 176);
  EXPECT_EQ(Application::currentQuestion, 0);
  EXPECT_NE(tools::Session::runningQuestion(), nullptr);
}

// Runs both tests for each device preset. Test names may hold letters, digits and underscores but
// no hyphen, so a preset called a-b appears as a_b. Two presets whose names differ in that
// character alone would get the same test name.
INSTANTIATE_TEST_SUITE_P(Presets, ShippedPages, ::testing::ValuesIn(host::devicePresets()),
                         [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c) name += *c == '-' ? '_' : *c;
                           return name;
                         });

}  // namespace
