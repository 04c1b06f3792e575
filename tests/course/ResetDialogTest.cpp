// The reset dialog on the shipped content: "Valider." clears exactly the course progress it
// should, "Annuler." nothing; it opens over the home screen from anywhere, and while it is open
// a tap on the timer's button starts no contraction.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ShippedCourse.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/ui/ControlButton.h"
#include "hosts/desktop/HostOptions.h"
#include "source/course/CourseKeys.h"
#include "source/exercise/PreschoolMascot.h"
#include "source/layout/KivoNode.h"
#include "source/shell/Application.h"
#include "source/timer/Home.h"
#include "source/widgets/JACModalAlert.h"
#include "source/widgets/KivoHandleReset.h"
#include "support/Touches.h"
#include "tools/ToolSession.h"

using engine::ControlButton;
using engine::Director;
using engine::Node;
using engine::TouchPhase;
using engine::UserDefault;
using engine::Vec2;

namespace {

// Runs the reset dialog in a tablet session on the shipped course, opened by its command and
// answered by taps at screen positions. The tests find the dialog from the top down: the running
// scene's main layer, the modal cover on it, the box on the cover, then a button by its title. A
// null cover therefore means that no dialog is open, and the tests use it that way after a tap.
// Input needs session->advance before its effect is looked for.
class ResetDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    session = coursetest::shippedAtHome(*host::findDevicePreset("tablet"), error);
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // the session without checking it.
    ASSERT_NE(session, nullptr) << error;
  }
  void TearDown() override { session.reset(); }

  static Node* mainLayer() {
    engine::Scene* running = Director::instance().getRunningScene();
    return running ? running->getChildByTag(Home::kTag) : nullptr;
  }
  static JACModalCover* cover() {
    Node* main = mainLayer();
    return main ? dynamic_cast<JACModalCover*>(main->getChildByTag(JACModalAlert::kCoverTag)) : nullptr;
  }
  // The dialog's button titled `title`, or null.
  static ControlButton* button(const std::string& title) {
    Node* box = cover() ? cover()->getChildByTag(JACModalAlert::kBoxTag) : nullptr;
    // Without a box the loop runs over an empty list, so asking for a button while no dialog is
    // open gives null.
    for (Node* child : box ? box->getChildren() : std::vector<Node*>{})
      if (auto* b = dynamic_cast<ControlButton*>(child); b && b->getTitleLabel()->getString() == title) return b;
    return nullptr;
  }
  static void tap(Vec2 at) { testsupport::tapAt(at); }
  static Vec2 centre(const Node* node) { return testsupport::centreOf(node); }
  // A failed assertion here returns from open() only, not from the test that called it.
  void open() {
    ASSERT_TRUE(Application::runCommand("GoResetQuestions", nullptr));
    session->advance(1);
    ASSERT_NE(cover(), nullptr);
  }

  std::unique_ptr<tools::Session> session;
};

// Every key the reset may touch, and a few it must not, set to non-zero values.
void seed() {
  // The batch stays open until the function returns and spans 4346 values: 101 chapters of 43
  // keys, and three single ones.
  UserDefault::Batch batch;
  UserDefault& store = UserDefault::instance();
  store.setIntegerForKey(CourseKeys::chapter(), 7);
  // Chapter 101 lies one past the range the reset covers, and 40 questions are filed whatever a
  // chapter really has, so clearing too much shows up as well as clearing too little.
  for (int n = 1; n <= 101; ++n) {
    store.setIntegerForKey(CourseKeys::chapterCurrent(n), 3);
    store.setIntegerForKey(CourseKeys::chapterScore(n), 4);
    store.setIntegerForKey(CourseKeys::chapterDone(n), 1);
    for (int q = 0; q < 40; ++q) store.setIntegerForKey(CourseKeys::question(n, q), 1);
  }
  store.setIntegerForKey(CourseKeys::score(1, 0), 5);
  store.setIntegerForKey(PreschoolMascot::kGenderKey, 1);
}

TEST_F(ResetDialog, ValiderClearsTheProgressOfTheCourseAndNothingElse) {
  seed();
  open();
  UserDefault& store = UserDefault::instance();
  // Counted after the dialog is open, so that only the writes caused by the tap are compared.
  const std::size_t writes = store.fileWrites();
  ASSERT_NE(button(KivoHandleReset::kConfirm), nullptr);
  tap(centre(button(KivoHandleReset::kConfirm)));
  session->advance(1);
  EXPECT_EQ(cover(), nullptr);
  EXPECT_EQ(store.fileWrites(), writes + 1) << "one write for the whole reset";

  // The default of -5 tells a key set to 0 from a key removed; the reset must store zeros.
  EXPECT_EQ(store.getIntegerForKey(CourseKeys::chapter(), -5), 0);
  const engine::PlistDictionary* db = Application::db.get();
  ASSERT_NE(db, nullptr);
  int zeroedQuestions = 0;
  for (int n = 1; n <= 100; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(store.getIntegerForKey(CourseKeys::chapterCurrent(n), -5), 0);
    EXPECT_EQ(store.getIntegerForKey(CourseKeys::chapterScore(n), -5), 0);
    // The done mark keeps its seeded 1, although the current question and the score of the same
    // chapter go to 0.
    EXPECT_EQ(store.getIntegerForKey(CourseKeys::chapterDone(n), -5), 1);
    const engine::PlistArray* list = db->arrayForKey("chapter" + std::to_string(n));
    // A chapter number without a list counts 0 questions, so its 40 seeded values must stay at 1.
    const int count = list ? int(list->count()) : 0;
    for (int q = 0; q < 40; ++q) {
      EXPECT_EQ(store.getIntegerForKey(CourseKeys::question(n, q), -5), q < count ? 0 : 1) << "question " << q;
      zeroedQuestions += q < count;
    }
  }
  // Guards the loop above, which would also pass if the course had no questions to clear.
  EXPECT_GT(zeroedQuestions, 20);
  EXPECT_EQ(store.getIntegerForKey(CourseKeys::chapterCurrent(101), -5), 3);
  EXPECT_EQ(store.getIntegerForKey(CourseKeys::chapterScore(101), -5), 4);
  EXPECT_EQ(store.getIntegerForKey(CourseKeys::score(1, 0), -5), 5);
  EXPECT_EQ(store.getIntegerForKey(PreschoolMascot::kGenderKey, -5), -1);
}

TEST_F(ResetDialog, AnnulerClosesAndChangesNothing) {
  seed();
  open();
  // The whole file is compared, so a change to a key that seed() does not set would be noticed
  // too.
  const std::string before = engine::FileUtils::instance().getStringFromFile(UserDefault::instance().getFilePath());
  tap(centre(button(KivoHandleReset::kCancel)));
  session->advance(1);
  EXPECT_EQ(cover(), nullptr);
  EXPECT_EQ(engine::FileUtils::instance().getStringFromFile(UserDefault::instance().getFilePath()), before);
}

TEST_F(ResetDialog, FromAChapterItOpensOverTheHomeScreen) {
  tools::Screen question;
  question.kind = tools::Screen::Kind::Question;
  question.chapter = 1;
  question.question = 0;
  std::string error;
  ASSERT_TRUE(session->show(question, error)) << error;
  // Makes sure the home screen is not already showing; otherwise finding it after open() would
  // prove nothing.
  ASSERT_EQ(dynamic_cast<Home*>(mainLayer()), nullptr);
  open();
  EXPECT_NE(dynamic_cast<Home*>(mainLayer()), nullptr);
  EXPECT_NE(button(KivoHandleReset::kConfirm), nullptr);
  EXPECT_NE(button(KivoHandleReset::kCancel), nullptr);
}

TEST_F(ResetDialog, ATapOnTheTimerUnderTheDialogStartsNoContraction) {
  Node* start = nullptr;
  tools::Session::forEachNode([&](Node* node) {
    if (auto* k = dynamic_cast<KivoNode*>(node); k && !start && k->layoutElementName() == "start") start = node;
  });
  ASSERT_NE(start, nullptr);
  // On the button's left, beside the box (which covers its middle).
  const engine::Rect startBox = start->worldBoundingBox();
  const Vec2 at(startBox.minX() + startBox.size.width * 0.2f, startBox.midY());
  // Both states are taken before the dialog opens, so a contraction started by opening it would be
  // noticed as well.
  const std::size_t readings = Home::readings().size();
  const bool inProgress = Home::contractionLog().inProgress();
  open();
  // The point must miss the box, or the tap would test the box instead of the cover around it.
  ASSERT_FALSE(cover()->getChildByTag(JACModalAlert::kBoxTag)->worldBoundingBox().containsPoint(at));
  tap(at);
  session->advance(1);
  EXPECT_EQ(Home::contractionLog().inProgress(), inProgress);
  EXPECT_EQ(Home::readings().size(), readings);
  ASSERT_NE(cover(), nullptr) << "a tap beside the box leaves it open";

  // Once the dialog is gone the same tap starts one.
  tap(centre(button(KivoHandleReset::kCancel)));
  session->advance(1);
  tap(at);
  session->advance(1);
  // Shows that the point does hit the button, so the earlier tap was held back by the dialog and
  // not by a bad position.
  EXPECT_NE(Home::contractionLog().inProgress(), inProgress);
}

}  // namespace
