// The tools' screens over the home screen: each question of the course as the course opens it;
// each field sample in the field test scene, idle, with what a tap selects selected, and judged
// as the "right" button judges; the companions sample in the companions test scene in each state
// its taps reach.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/io/Plist.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "hosts/desktop/HostOptions.h"
#include "source/exercise/CompanionsTestScene.h"
#include "source/exercise/FieldTestScene.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/FoliaImageBox.h"
#include "source/exercise/FoliaMascot.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolMascot.h"
#include "source/exercise/Question.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/JACModalAlert.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/shell/Application.h"
#include "source/timer/Home.h"
#include "tools/ToolSession.h"

namespace {

// The kinds a tap selects in the field test scene. The others are dragged (connect items,
// draggable labels, puzzle pieces), are places (boxes, holes, puzzle places) or only show
// (words, pictures of words, line breaks).
bool tapSelects(const std::string& kind) {
  // Built once, on the first call. The strings must match what a field's getType() returns letter
  // for letter; a kind not in the set counts as not selectable, so a new selectable kind has to be
  // added here or the idle-or-selected check below fails for it.
  static const std::set<std::string> kinds = {"label",  "imglabel", "longlabel", "wordselectable",    "empty",
                                              "letter", "keysholder", "keysholderbig", "domino", "dominoplaceholder",
                                              "image",  "imagesound"};
  return kinds.count(kind) > 0;
}

// Walks the field screens on two devices and works out, from each screen's state and each field's
// kind, which fields should be checked and judged, then compares that with the built scene.
TEST(ToolSessionFields, EachStateShowsWhatTapsAndTheRightButtonWould) {
  tools::Session session(LUMARET_CONTENT_DIR, false);
  // ASSERT leaves the test at once, while EXPECT records the failure and goes on. ASSERT is used
  // wherever later lines could not run without the result, as with a session that failed to start
  // or a pointer about to be dereferenced.
  ASSERT_TRUE(session.ok()) << session.error();
  // Counted because the loop skips every screen of another kind: without the total at the end, a
  // list with no field screens would pass without checking anything.
  int fieldScreens = 0;
  for (const char* device : {"tablet", "phone-small"}) {
    const host::DevicePreset* preset = host::findDevicePreset(device);
    ASSERT_NE(preset, nullptr);
    for (const tools::Screen& screen : tools::bootableScreens()) {
      if (screen.kind != tools::Screen::Kind::Fields) continue;
      ++fieldScreens;
      const std::string where = screen.name + " at " + device;
      // Each screen gets a launch of its own, so what it shows does not build on the taps of the
      // screen before it.
      session.launch(*preset, "en");
      std::string error;
      ASSERT_TRUE(session.show(screen, error)) << where << ": " << error;
      // Opened over the home screen, whose overlay holds the keyboard the slots type on.
      EXPECT_NE(Application::getMenu(), nullptr) << where;
      FieldTestScene* scene = tools::Session::runningFieldTestScene();
      ASSERT_NE(scene, nullptr) << where;
      const FieldTestFile& file = scene->getFile();
      // Every entry of our samples is built (a puzzle adds its six places).
      EXPECT_EQ(scene->getFields().size(), file.definitions.size() + (file.puzzle ? 6u : 0u)) << where;
      // Selected means any state but Idle, so a judged screen counts as selected too: idle gives
      // false and false, judged gives true and true, and a state between them true and false.
      const bool selected = screen.fieldState != tools::Screen::FieldState::Idle;
      const bool judged = screen.fieldState == tools::Screen::FieldState::Judged;
      int chosen = 0;
      for (const auto& field : scene->getFields()) {
        const std::string what = where + ": field " + std::to_string(field->getTag()) + " " + field->getType();
        const bool expected = selected && tapSelects(field->getType());
        // The bool adds 0 or 1. This counts the fields expected to be checked; the next line ties
        // that expectation to the real field, so the two together give the number actually
        // selected.
        chosen += expected;
        EXPECT_EQ(field->getCheck(), expected) << what;
        EXPECT_EQ(field->isJudged(), expected && judged) << what;
        // Correctness is asked only of judged fields; for the others the test makes no claim about
        // getCorrect().
        if (field->isJudged()) {
          EXPECT_TRUE(field->getCorrect()) << what;
        }
      }
      // The list sample has fields of every selectable kind; a puzzle has none.
      if (file.puzzle) {
        // Holds in all states: even on a selected or judged puzzle screen no field is expected to
        // be checked, since none of its kinds is in tapSelects.
        EXPECT_EQ(chosen, 0) << where;
      } else if (selected) {
        // Twelve is the number of kinds in tapSelects, so a sample with at least one field of each
        // kind reaches it. Keep the two in step when a kind is added.
        EXPECT_GE(chosen, 12) << where;
      }
    }
  }
  // Two devices times six field screens each, 12 in all. Adding a sample or a state to the
  // bootable screens changes the six.
  EXPECT_EQ(fieldScreens, 2 * 6);
}

// Needs no session: the screens are derived from a small course parsed from text, whose entries
// each try one rule of the listing.
TEST(ToolSessionQuestions, AreTheCoursesQuestionDictionariesInChapterOrder) {
  // Chapter 10 stands before chapter 2 to show that chapters are ordered as numbers; ordered as
  // text, "chapter10" would come first. In chapter 2 the string at index 1 is skipped but still
  // takes its index, so the questions are 2-0 and 2-2, not 2-0 and 2-1. The keys chapter01,
  // chapter0, chapterx and the chapter3 that is no array yield no screens.
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
      "<key>chapter10</key><array><dict/></array>"
      "<key>chapter2</key><array><dict/><string>not a question</string><dict/></array>"
      "<key>chapter01</key><array><dict/></array>"  // never read by the course
      "<key>chapter0</key><array><dict/></array>"
      "<key>chapterx</key><array><dict/></array>"
      "<key>chapter3</key><string>not a list</string>"
      "</dict></plist>";
  const engine::RefPtr<engine::PlistDictionary> course = engine::readPlistDictionary(xml);
  ASSERT_NE(course, nullptr);
  std::vector<std::string> names;
  for (const tools::Screen& screen : tools::questionScreens(course.get())) {
    EXPECT_EQ(screen.kind, tools::Screen::Kind::Question);
    // A question can also be listed with a right or a wrong answer given; the suffix tells these
    // screens from the unanswered one, which has none.
    const char* suffix = screen.verdict == tools::Screen::Verdict::Right   ? "-good"
                         : screen.verdict == tools::Screen::Verdict::Wrong ? "-bad"
                                                                           : "";
    EXPECT_EQ(screen.name,
              "question-" + std::to_string(screen.chapter) + "-" + std::to_string(screen.question) + suffix);
    // Only the unanswered screens are collected, so the expected list below holds one name for
    // each question whatever answered variants stand beside it.
    if (screen.verdict == tools::Screen::Verdict::None) names.push_back(screen.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"question-2-0", "question-2-2", "question-10-0"}));
  // A null course is allowed and gives an empty list.
  EXPECT_TRUE(tools::questionScreens(nullptr).empty());
}

TEST(ToolSessionQuestions, EachIsOpenedOverTheHomeScreenAsTheCourseOpensIt) {
  tools::Session session(LUMARET_CONTENT_DIR, false);
  ASSERT_TRUE(session.ok()) << session.error();
  for (const char* device : {"tablet-wide", "phone-small"}) {
    const host::DevicePreset* preset = host::findDevicePreset(device);
    ASSERT_NE(preset, nullptr);
    // The session's full list is used here, not bootableScreens(), because the questions come from
    // the course.
    const std::vector<tools::Screen> screens = session.screens(*preset, "en");
    int questions = 0;
    for (const tools::Screen& screen : screens) {
      if (screen.kind != tools::Screen::Kind::Question) continue;
      ++questions;
      const std::string where = screen.name + " at " + device;
      session.launch(*preset, "en");
      std::string error;
      ASSERT_TRUE(session.show(screen, error)) << where << ": " << error;
      // A screen's chapter counts from 1 and the application's from 0, while questions count from
      // 0 in both: question-2-0 must leave currentChapter at 1 and currentQuestion at 0.
      EXPECT_EQ(Application::currentChapter, screen.chapter - 1) << where;
      EXPECT_EQ(Application::currentQuestion, screen.question) << where;
      Question* question = tools::Session::runningQuestion();
      ASSERT_NE(question, nullptr) << where;
      // The course's own question, not the one before it.
      const engine::PlistArray* list = Application::questions.get();
      ASSERT_NE(list, nullptr) << where;
      const engine::PlistDictionary* expected =
          list->objectAtIndex<engine::PlistDictionary>(std::size_t(screen.question));
      ASSERT_NE(expected, nullptr) << where;
      // Compared by originalId and not by pointer, so the test does not depend on both sides
      // holding the same dictionary object.
      EXPECT_EQ(question->getDictionary()->valueForKey("originalId"), expected->valueForKey("originalId")) << where;
      // Over the home screen, whose overlay's keyboard the typing kinds type on.
      engine::Scene* root = engine::Director::instance().rootScene();
      ASSERT_NE(root, nullptr) << where;
      EXPECT_NE(root->getChildByTag(Home::kTag), nullptr) << where;
      ASSERT_NE(Application::getMenu(), nullptr) << where;
      // On an answered screen the verdict must be the one asked for, and the keyboard check below
      // is skipped; that check therefore covers only unanswered questions.
      if (screen.verdict != tools::Screen::Verdict::None) {
        EXPECT_TRUE(question->isAnswered()) << where;
        EXPECT_EQ(question->isSuccessful(), screen.verdict == tools::Screen::Verdict::Right) << where;
        continue;
      }
      const QuestionKind kind = question->getKind();
      if (kind == QuestionKind::TypeOnKeyboard || kind == QuestionKind::FillEmptyPlaces) {
        // A pointer comparison: the question must use the very keyboard of the overlay, not
        // another one like it.
        EXPECT_EQ(question->getKeyboard(), Application::getMenu()->getKeyboard()) << where;
      }
    }
    // The home screens come first, the questions after them.
    ASSERT_GT(questions, 20) << device;
    // The list must be made up of exactly three groups, the bootable screens, the questions just
    // counted and the menus. Application::db is read after the loop has shown screens; the menus
    // test, which needs it earlier, calls initiateDatabase() itself.
    EXPECT_EQ(screens.size(),
              tools::bootableScreens().size() + std::size_t(questions) + tools::menuScreens(Application::db.get()).size())
        << device;
    // The first screen after the leading home screens ("share", opened from home, comes later).
    const auto afterHomes = std::find_if(screens.begin(), screens.end(), [](const tools::Screen& s) {
      // Skips the leading run of home and splash screens and stops at the first screen of another
      // kind, which must be the first question of chapter 1.
      return s.kind != tools::Screen::Kind::Home && s.kind != tools::Screen::Kind::Splash;
    });
    ASSERT_NE(afterHomes, screens.end()) << device;
    EXPECT_EQ(afterHomes->name, "question-1-0") << device;
  }

  // A pair the course lacks shows nothing.
  tools::Screen missing;
  // The question number is left at its default, which the error text below shows as 0.
  missing.name = "question-99-0";
  missing.kind = tools::Screen::Kind::Question;
  missing.chapter = 99;
  // Launched anew so that the question left running by the loop cannot be the one found by the
  // last check.
  session.launch(*host::findDevicePreset("tablet"), "en");
  std::string error;
  // On failure show() returns false and puts the reason in error.
  EXPECT_FALSE(session.show(missing, error));
  EXPECT_EQ(error, "the course has no question 99:0");
  EXPECT_EQ(tools::Session::runningQuestion(), nullptr);
}

// What each companions screen shows, one row a state.
struct CompanionsExpectation {
  // The key of the row: the test looks up its expectations by this state.
  tools::Screen::CompanionsState state;
  bool zoomed;
  const char* panel;  // the name it is open under; "" closed
  bool picture;       // the panel shows a picture (else its text, when open)
  // 0 shows the boy, 1 the girl; the same number is what is stored under
  // PreschoolMascot::kGenderKey.
  int gender;
};

TEST(ToolSessionCompanions, EachStateShowsWhatItsTapReachesAndNoneLeaksIntoTheNext) {
  using State = tools::Screen::CompanionsState;
  // Text and Picture open the panel under the same name and differ only in what it shows, so the
  // picture column is needed to tell them apart. Zoomed and Girl leave the panel closed.
  const CompanionsExpectation rows[] = {
      {State::Idle, false, "", false, 0},           {State::Zoomed, true, "", false, 0},
      {State::Text, false, "explanation", false, 0}, {State::Picture, false, "explanation", true, 0},
      {State::Girl, false, "", false, 1},
  };
  tools::Session session(LUMARET_CONTENT_DIR, false);
  ASSERT_TRUE(session.ok()) << session.error();
  int companionsScreens = 0;
  // Every preset: the panel and the zoom must reach their state at every size, and each
  // preset's idle screen comes after the previous preset's girl.
  for (const host::DevicePreset& preset : host::devicePresets()) {
    for (const tools::Screen& screen : tools::bootableScreens()) {
      if (screen.kind != tools::Screen::Kind::Companions) continue;
      ++companionsScreens;
      const std::string where = screen.name + " at " + preset.name;
      // Stays null when a screen's state has no row, and the assertion below then fails: a new
      // companions state needs a row here.
      const CompanionsExpectation* row = nullptr;
      for (const auto& r : rows)
        if (r.state == screen.companionsState) row = &r;
      ASSERT_NE(row, nullptr) << where;
      session.launch(preset, "en");
      std::string error;
      ASSERT_TRUE(session.show(screen, error)) << where << ": " << error;
      CompanionsTestScene* scene = tools::Session::runningCompanionsTestScene();
      ASSERT_NE(scene, nullptr) << where;
      EXPECT_EQ(scene->getImageBox()->isZoomed(), row->zoomed) << where;
      FoliaExplanation* panel = scene->getPanel();
      // Tests the first character of the name, since an empty name stands for a closed panel. The
      // open name must then be empty as well, as the next check compares it with the same string.
      EXPECT_EQ(panel->isOpen(), *row->panel != '\0') << where;
      EXPECT_EQ(panel->getOpenName(), row->panel) << where;
      EXPECT_EQ(panel->getPicture() != nullptr, row->picture) << where;
      if (panel->isOpen() && !row->picture) {
        EXPECT_TRUE(panel->getTextLabel()->isVisible()) << where;
        EXPECT_EQ(panel->getTextLabel()->getString(), scene->getFile().explanation) << where;
        // Without this, an empty label and an empty explanation would match each other and the
        // comparison above would prove nothing.
        EXPECT_FALSE(scene->getFile().explanation.empty()) << where;
      }
      const PreschoolMascot* mascot = scene->getMascot();
      EXPECT_EQ(mascot->getGender(), row->gender) << where;
      // Together with the next line this requires exactly one of the two figures to be shown, as
      // gender is 0 or 1 in the rows.
      EXPECT_EQ(mascot->getGirl()->isShown(), row->gender == 1) << where;
      EXPECT_EQ(mascot->getBoy()->isShown(), row->gender == 0) << where;
      // The girl is the stored choice, as a learner's tap leaves it.
      EXPECT_EQ(engine::UserDefault::instance().getIntegerForKey(PreschoolMascot::kGenderKey, 0), row->gender)
          << where;
      // The overlay holds the scene's panel, as a question's.
      ASSERT_NE(Application::getMenu(), nullptr) << where;
      EXPECT_EQ(Application::getMenu()->getExplanationPanel(), panel) << where;
    }
  }
  // Five states at each device preset. The preset count is taken from the list, so a new preset
  // needs no change here, but a new state does.
  EXPECT_EQ(companionsScreens, 5 * int(host::devicePresets().size()));
}

}  // namespace

namespace {

TEST(ToolSessionMenus, AreEveryListAndSubListThenTheFixedPages) {
  // Key 2 stands before key 1 to show that lists are put in number order. The second entry of list
  // 1 is a section, which gets a screen of its own, list-1-2. The keys 01 and x give no screen.
  // Nothing here describes levels, section, parents or islands, yet those pages are still expected
  // at the end.
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>index</key><dict>"
      "<key>2</key><array><array><string>A</string><string>Questions</string><string>3</string></array></array>"
      "<key>1</key><array><array><string>A</string><string>Questions</string><string>1</string></array>"
      "<array><string>R</string><string>Section</string><array/></array></array>"
      "<key>01</key><array/><key>x</key><array/>"
      "</dict></dict></plist>";
  const engine::RefPtr<engine::PlistDictionary> course = engine::readPlistDictionary(xml);
  ASSERT_NE(course, nullptr);
  std::vector<std::string> names;
  for (const tools::Screen& screen : tools::menuScreens(course.get())) names.push_back(screen.name);
  EXPECT_EQ(names, (std::vector<std::string>{"list-1", "list-1-2", "list-2", "levels-1", "levels-1-done", "levels-2",
                                             "levels-2-done", "levels-3", "levels-3-done", "levels-4",
                                             "levels-4-done", "section", "section-open", "parents", "islands"}));
}

TEST(ToolSessionMenus, EachShowsItsPageOverTheHomeScreen) {
  tools::Session session(LUMARET_CONTENT_DIR, false);
  ASSERT_TRUE(session.ok()) << session.error();
  const host::DevicePreset* preset = host::findDevicePreset("tablet");
  ASSERT_NE(preset, nullptr);
  session.launch(*preset, "en");
  // Loads the course so that Application::db can be listed before any screen has been shown.
  Application::initiateDatabase();
  const std::vector<tools::Screen> menus = tools::menuScreens(Application::db.get());
  ASSERT_GT(menus.size(), 10u);
  for (const tools::Screen& screen : menus) {
    session.launch(*preset, "en");
    std::string error;
    ASSERT_TRUE(session.show(screen, error)) << screen.name << ": " << error;
    engine::Scene* root = engine::Director::instance().rootScene();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->getChildByTag(Home::kTag), nullptr) << screen.name;
    // The root scene must still hold the home screen while a different scene runs; a page that
    // replaced the root would fail one of these two checks.
    EXPECT_NE(engine::Director::instance().getRunningScene(), root) << screen.name << " is pushed over it";
  }
}

TEST(ToolSessionDialogs, TheResetDialogOpensAndTheShowcasesArePushedOverTheHomeScreen) {
  tools::Session session(LUMARET_CONTENT_DIR, false);
  ASSERT_TRUE(session.ok()) << session.error();
  const host::DevicePreset* preset = host::findDevicePreset("phone");
  ASSERT_NE(preset, nullptr);
  int shown = 0;
  for (const tools::Screen& screen : tools::bootableScreens()) {
    // The dialog is recognised by its command and a showcase by its kind, so the dialog's screens
    // can differ in other ways, such as how long the command has run.
    const bool dialog = screen.command == "GoResetQuestions", showcase = screen.kind == tools::Screen::Kind::Showcase;
    if (!dialog && !showcase) continue;
    ++shown;
    session.launch(*preset, "fr");
    std::string error;
    ASSERT_TRUE(session.show(screen, error)) << screen.name << ": " << error;
    engine::Scene* running = engine::Director::instance().getRunningScene();
    ASSERT_NE(running, nullptr);
    // Looked up in the running scene, not the root: it is the home screen when the dialog is open
    // over it, and null when a showcase runs on top.
    engine::Node* main = running->getChildByTag(Home::kTag);
    if (dialog) {
      // The cast also checks the type, as a tag alone would not prove that the node is the home
      // screen.
      ASSERT_NE(dynamic_cast<Home*>(main), nullptr) << screen.name;
      const engine::Node* cover = main->getChildByTag(JACModalAlert::kCoverTag);
      ASSERT_NE(cover, nullptr) << screen.name;
      const float scale = cover->getChildByTag(JACModalAlert::kBoxTag)->getScale();
      // A positive commandSeconds catches the dialog part way through its opening: the box has
      // begun to grow and the cover has not reached its full opacity. Otherwise the opening must
      // be finished, with the box at scale 1 and the cover at kCoverOpacity.
      if (screen.commandSeconds > 0) {
        EXPECT_GT(scale, 0) << screen.name;
        EXPECT_LT(cover->getOpacity(), JACModalAlert::kCoverOpacity) << screen.name << ": still opening";
      } else {
        EXPECT_FLOAT_EQ(scale, 1) << screen.name;
        EXPECT_EQ(cover->getOpacity(), JACModalAlert::kCoverOpacity) << screen.name;
      }
    } else {
      EXPECT_EQ(main, nullptr) << screen.name << ": the showcase, not the home screen, runs";
      // Two scenes on the stack: the root below and the showcase above it.
      EXPECT_EQ(engine::Director::instance().getSceneCount(), 2u) << screen.name;
    }
  }
  // Counts dialog and showcase screens together, so that a renamed command or a dropped showcase
  // cannot go unnoticed by being skipped.
  EXPECT_EQ(shown, 4);
}

}  // namespace
