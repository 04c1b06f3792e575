// The score and time store: sums that replace a question's old score, counts from the course
// database, grades, times, and the two resets.

#include <gtest/gtest.h>

#include "CourseTestSupport.h"
#include "engine/base/Clock.h"
#include "engine/io/UserDefault.h"
#include "source/course/KivoResultsCounter.h"
#include "source/shell/Application.h"
#include "source/timer/Home.h"
#include "source/widgets/KivoLabelNode.h"

using namespace engine;
using namespace coursetest;
using K = KivoResultsCounter;

namespace {

// Drives the static score and time functions against a four-chapter database and a hand-set clock,
// then reads the results back both through the getters and straight from the stored keys. A score
// goes in through setScore and comes out in the chapter, group and section sums; a time goes in as
// a start value that the caller hands back to stopTimerFor. Database, clock and settings are
// globals, so the fixture puts its own in place for each test.
class ResultsCounterTest : public CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    // Chapters 1 (5 questions) and 3 (4) in group 2, chapter 2 (3) in group 7, chapter 4 in none.
    RefPtr<PlistDictionary> db = database({5, 3, 4, 2});
    PlistDictionary* index = PlistDictionary::create();
    PlistArray* two = PlistArray::create();
    two->addObject(chapterEntry(1));
    two->addObject(chapterEntry(3));
    index->setObject(two, "2");
    PlistArray* seven = PlistArray::create();
    seven->addObject(chapterEntry(2));
    index->setObject(seven, "7");
    db->setObject(index, "index");
    Application::db = db;
    clock.set(1766397600);
    Clock::setCurrent(&clock);
  }
  void TearDown() override {
    // The global holds a pointer to a member of this fixture, so it is cleared while that member
    // still exists.
    Clock::setCurrent(nullptr);
    CourseTest::TearDown();
  }
  // -999 stands for a missing key, so a stored 0 and a value never written give different answers.
  int stored(const std::string& key) { return UserDefault::instance().getIntegerForKey(key, -999); }

  ManualClock clock{0};
};

// The question's former score is taken out before the new one is added: three scores of 1 bring
// group 2 to 3, and setting question 3 of chapter 1 to 0 gives 3 - 1 + 0 = 2. ScoreCount_ follows
// the question index, not the number of answers, so index 3 makes it 4 though two questions were
// answered.
TEST_F(ResultsCounterTest, AScoreReplacesWhatTheQuestionHeldInEverySum) {
  K::setScore(1, 0, 1);
  EXPECT_EQ(K::getQuestionScore(1, 0), 1);
  EXPECT_EQ(K::getChapterScore(1), 1);
  EXPECT_EQ(K::getChapterGroupScore(2), 1);
  EXPECT_EQ(K::getSectionScore(2), 1);
  EXPECT_EQ(stored("ScoreCount_1"), 1);
  K::setScore(1, 3, 1);
  K::setScore(3, 0, 1);
  EXPECT_EQ(K::getChapterScore(1), 2);
  EXPECT_EQ(K::getChapterGroupScore(2), 3);
  EXPECT_EQ(stored("ScoreCount_1"), 4) << "the last answered index + 1";
  K::setScore(1, 3, 0);
  EXPECT_EQ(K::getChapterScore(1), 1) << "1 then 0 gives the sum back";
  EXPECT_EQ(K::getChapterGroupScore(2), 2);
  // A chapter of no group files its group and section values under -1.
  K::setScore(4, 1, 5);
  EXPECT_EQ(stored("ChapterGroupScore_-1"), 5);
  EXPECT_EQ(stored("SectionScore_-1"), 5);
  EXPECT_EQ(K::getQuestionScore(9, 9, 42), 42);
  EXPECT_EQ(K::getQuestionScore(9, 9), 0);
}

// The general rule is sum - old + value, as in 5 - 1 + 0 = 4. At a sum of exactly 0 the old score
// is not subtracted: (0, 1, 1) gives 1 rather than 0, and (0, 3, 0) gives 0 rather than -3. The
// last row shows a negative sum back under the general rule: -2 - 1 + 1 = -2.
TEST_F(ResultsCounterTest, AStoredSumOfZeroTakesTheNewValueAlone) {
  const struct {
    int sum, old, value, after;
  } cases[] = {{0, 1, 1, 1}, {0, 3, 0, 0}, {5, 1, 0, 4}, {5, 0, 2, 7}, {-2, 1, 1, -2}};
  for (const auto& c : cases) {
    UserDefault::instance().setIntegerForKey("ChapterScore_8", c.sum);
    K::setChapterScore(8, c.old, c.value);
    EXPECT_EQ(K::getChapterScore(8), c.after) << c.sum << " " << c.old << " " << c.value;
  }
}

// Group 2 owns chapters 1 and 3, hence 5 + 4 = 9. An unknown chapter or group counts 0, while a
// chapter in no group answers -1.
TEST_F(ResultsCounterTest, CountsComeFromTheDatabase) {
  EXPECT_EQ(K::getChapterCount(1), 5);
  EXPECT_EQ(K::getChapterCount(99), 0);
  EXPECT_EQ(K::getChapterGroupCount(2), 9);
  EXPECT_EQ(K::getSectionAll(2), 9);
  EXPECT_EQ(K::getChapterGroupCount(5), 0);
  EXPECT_EQ(K::getChapterGroup(3), 2);
  EXPECT_EQ(K::getSection(2), 7);
  EXPECT_EQ(K::getChapterGroup(4), -1);
  // A score of 0 still counts as an answer, and so do the skipped questions before it: index 1
  // gives 2 and index 2 gives 3, so two calls make 5.
  K::setScore(1, 1, 1);
  K::setScore(3, 2, 0);
  EXPECT_EQ(K::getSectionCount(2), 5) << "2 answered in chapter 1, 3 in chapter 3";
}

// 4 of 5 and 12 of 15 are both 0.8 and stay at B, while 13 of 15, about 0.87, is an A; exactly a
// half is still a C. A count of 0 gives C whatever the score.
TEST_F(ResultsCounterTest, GradesAreStrictAtTheirLimits) {
  const struct {
    int score, count;
    const char* grade;
  } cases[] = {{4, 5, "B"}, {5, 5, "A"}, {3, 5, "B"}, {2, 4, "C"}, {12, 15, "B"}, {13, 15, "A"},
               {0, 0, "C"}, {7, 0, "C"}, {9, 10, "A"}, {-3, 5, "C"}, {6, 5, "A"}, {1, 2, "C"}};
  for (const auto& c : cases) EXPECT_EQ(K::computeGrade(c.score, c.count), c.grade) << c.score << "/" << c.count;
  // The same five right answers grade differently by divisor: the group divides by its 9
  // questions, the section by the 5 answered so far.
  for (int q = 0; q < 5; ++q) K::setScore(1, q, 1);
  EXPECT_EQ(K::getChapterGrade(1), "A");
  EXPECT_EQ(K::getChapterGroupGrade(2), "B") << "5 of 9, above a half";
  EXPECT_EQ(K::getSectionGrade(2), "A") << "5 right of 5 answered";
  EXPECT_EQ(K::getChapterGrade(99), "C");
  EXPECT_EQ(K::getSectionScoreGood(2) + K::getSectionScoreBad(2) + K::getChapterGroupScoreGood(2) +
                K::getChapterGroupScoreBad(2),
            0);
}

TEST_F(ResultsCounterTest, TimeIsAddedOnStopAndShownInHoursAndMinutes) {
  const int64_t start = K::startTimerFor(1);
  EXPECT_EQ(start, 1766397600);
  clock.advance(90);
  K::stopTimerFor(1, start);
  EXPECT_EQ(stored("Time_1"), 90);
  EXPECT_EQ(stored("TimeGroup_2"), 90);
  EXPECT_EQ(stored("TimeSection_2"), 90);
  // A clock set back adds nothing; a start of 0 or less neither; a negative stored time counts 0.
  clock.set(1766397000);
  K::stopTimerFor(1, start);
  // Taken as a real start, 0 would add the whole clock value, some 1.77 billion seconds.
  K::stopTimerFor(1, 0);
  K::stopTimers();
  EXPECT_EQ(stored("Time_1"), 90);
  UserDefault::instance().setIntegerForKey("Time_2", -50);
  // 10 seconds have passed since this start; added to the stored -50 as it stands they would give
  // -40.
  K::stopTimerFor(2, 1766396990);
  EXPECT_EQ(stored("Time_2"), 10);

  // The order of the two times does not matter, seconds are cut off rather than rounded, and hours
  // do not wrap at 24. 7200 and 60 lie 7140 seconds apart, which is 119 whole minutes, so 1H
  // 59min.
  const struct {
    int64_t a, b;
    const char* text;
  } cases[] = {{3725, 0, "1H 02min"}, {0, 59, "0H 00min"}, {0, 3725, "1H 02min"}, {7200, 60, "1H 59min"},
               {90000, 0, "25H 00min"}};
  for (const auto& c : cases) EXPECT_EQ(K::getTime(c.a, c.b), c.text) << c.a << " " << c.b;
  // Only the section's value changes here, so the group still shows its own 90 seconds as 0H
  // 01min.
  UserDefault::instance().setIntegerForKey("TimeSection_2", 3725);
  EXPECT_EQ(K::getSectionTime(2), "1H 02min");
  EXPECT_EQ(K::getChapterGroupTime(2), "0H 01min");
}

TEST_F(ResultsCounterTest, ResettingAChapterDropsItsScoresFromTheSumsInOneWrite) {
  // Alternating 0 and 1 gives chapter 1 a sum of 2; with chapter 3's 1 the group holds 3, and the
  // reset must leave 1.
  for (int q = 0; q < 5; ++q) K::setScore(1, q, q % 2);
  K::setScore(3, 0, 1);
  EXPECT_EQ(K::getChapterGroupScore(2), 3);
  const std::size_t writes = UserDefault::instance().fileWrites();
  K::resetChapterScore(1);
  EXPECT_EQ(UserDefault::instance().fileWrites(), writes + 1);
  EXPECT_TRUE(UserDefault::instance().isAutoFlush()) << "as it was";
  EXPECT_EQ(K::getChapterScore(1), 0);
  EXPECT_EQ(K::getChapterGroupScore(2), 1) << "chapter 3's answer stays";
  EXPECT_EQ(stored("ScoreCount_1"), 0);
  // The default of -1 would show through if the reset removed the keys; it stores zeros instead.
  for (int q = 0; q < 5; ++q) EXPECT_EQ(K::getQuestionScore(1, q, -1), 0);

  // Every score is written once as well.
  const std::size_t before = UserDefault::instance().fileWrites();
  K::setScore(2, 0, 1);
  EXPECT_EQ(UserDefault::instance().fileWrites(), before + 1);
}

TEST_F(ResultsCounterTest, ErasingAllProgressKeepsWhatOtherPartsOwn) {
  UserDefault& settings = UserDefault::instance();
  settings.setIntegerForKey("isRegistered", 1);
  settings.setIntegerForKey("curr", 1766397500);
  settings.setStringForKey("current-version-code", "12");
  settings.setStringForKey("downloaded-version-code", "13");
  settings.setIntegerForKey("soundOn", 0);
  Application::loadScene("Questions", 0, 2);
  K::setScore(1, 0, 1);
  // This start lies 600 seconds before the fixture's clock, so the time keys hold something to
  // erase.
  K::stopTimerFor(1, 1766397000);
  const std::size_t writes = settings.fileWrites();
  K::removeAll();
  EXPECT_EQ(settings.fileWrites(), writes + 1);
  EXPECT_EQ(settings.getIntegerForKey("isRegistered"), 1);
  EXPECT_EQ(settings.getIntegerForKey("curr"), 1766397500);
  EXPECT_EQ(settings.getStringForKey("current-version-code"), "12");
  EXPECT_EQ(settings.getStringForKey("downloaded-version-code"), "13");
  // The keys are asked for by presence, because a stored 0 such as soundOn's could not be told
  // from a missing key by its value.
  for (const char* gone : {"chapter", "chapter1-current", "Score_1_0", "ScoreCount_1", "ChapterScore_1",
                           "ChapterGroupScore_2", "SectionScore_2", "Time_1", "TimeGroup_2", "TimeSection_2", "soundOn"})
    EXPECT_FALSE(settings.hasKey(gone)) << gone;
}

// Home's state is static, so it is cleared before and after. The time shown follows the manual
// clock, 42 + 3 = 45 seconds; a start lost in the erase could not give that sum.
TEST_F(ResultsCounterTest, TheTimersClockRunsOnThroughAnErase) {
  Home::resetState();
  Director::instance().runWithScene(Home::scene());
  frames(2);
  Home* home = dynamic_cast<Home*>(Director::instance().getRunningScene()->getChildByTag(Home::kTag));
  ASSERT_NE(home, nullptr);
  home->tapBigButton();  // a contraction starts now
  clock.advance(42);
  frames(40);
  K::removeAll();
  clock.advance(3);
  frames(40);
  EXPECT_EQ(home->clockText(), "00:00:45") << "the contraction's clock keeps its start";
  Home::resetState();
}

}  // namespace
