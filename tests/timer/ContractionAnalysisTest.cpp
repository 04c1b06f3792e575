// The verdict over the recent readings and the running clock, as tables of (log, now) to the
// texts the timer shows.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TimerTestSupport.h"
#include "source/timer/ContractionAnalysis.h"

namespace {

using timertest::ago;

// A whole multiple of 128 plus one hour: single precision rounds the start of a reading made
// 61 minutes before it up to exactly one hour before it.
constexpr int64_t kNow = 1766400000 + 3600;

// Written out here rather than taken from the code under test, so a changed wording fails the
// table. In the rows kNotYet, kTooFew and kMaybeNow stand as headlines, the others as details.
const std::string kNotYet = "Jeszcze nie czas.";
const std::string kIrregular = "skurcze są nieregularne.";
const std::string kRegular = "skurcze są regularne.";
const std::string kMaybeRegular = "możliwe, że skurcze są regularne";
const std::string kTooFew = "Mam za mało danych";
const std::string kWaiting = "czekam na więcej!";
const std::string kMaybeNow = "Możliwe, że to już!";
const std::string kTesting = "testujesz mnie?";
const std::string kRegularAndFrequent = "skurcze są regularne i częste.";

// Readings that started `firstAgo` seconds before now and then after each of `intervals`,
// lasting `durations` (the last duration repeats).
std::vector<Reading> series(double firstAgo, std::vector<double> intervals,
                            std::vector<double> durations) {
  // `at` counts seconds before now, so subtracting an interval moves the next start later and the
  // result runs oldest first. N intervals give N + 1 readings: series(1000, {280, 300, 330}, ...)
  // starts them 1000, 720, 420 and 90 s ago. `durations` must hold at least one value, because
  // size() - 1 wraps round for an empty vector and the index then runs past its end.
  std::vector<Reading> out;
  double at = firstAgo;
  for (std::size_t i = 0; i <= intervals.size(); ++i) {
    out.push_back(ago(kNow, at, durations[std::min(i, durations.size() - 1)]));
    if (i < intervals.size()) at -= intervals[i];
  }
  return out;
}

// The readings of `b` have to be the newer ones, since the table keeps its logs oldest first.
std::vector<Reading> join(std::vector<Reading> a, const std::vector<Reading>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// `name` becomes part of a test's name, so it must be unique and made of letters and digits,
// without spaces or dashes.
struct VerdictCase {
  const char* name;
  std::vector<Reading> readings;  // oldest first
  bool lastOpen;                  // the last reading is in progress
  std::string durationLine, intervalLine, headline, detail;
  bool pulsing;
};
// GoogleTest finds this by argument lookup; without it a failure would dump the struct's raw
// bytes.
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

// The string constants must stay above this table: both are built at start-up in the order they
// are written. Intervals of 280 to 330 s read as 4-5 min. because 280 / 60 = 4 and 330 / 60 = 5,
// while 420 and 450 s both give 7, hence a single number. A shortest interval under a minute keeps
// both ends in seconds, as 40 and 70 s show. In the row with eleven readings the oldest lasts 99
// s, so a duration line of 30-99 sek. would betray it.
const VerdictCase kCases[] = {
    {"EmptyLog", {}, false, "", "", kNotYet, kIrregular, false},
    {"OneReadingOf45s", {ago(kNow, 600, 45)}, false, "czas trwania:\n45 sek.", "", kNotYet,
     kIrregular, false},
    {"FourEvery300sLasting50To70", series(1200, {300, 300, 300}, {50, 60, 70, 65}), false,
     "czas trwania:\n50-70 sek.", "skurcze co:\n5 min.", kMaybeNow, kTesting, true},
    {"Intervals280To330", series(1000, {280, 300, 330}, {50, 55, 60, 70}), false,
     "czas trwania:\n50-70 sek.", "skurcze co:\n4-5 min.", kMaybeNow, kRegularAndFrequent, true},
    {"ThreeReadingsAreTooFewThoughFrequent", series(900, {420, 450}, {60}), false,
     "czas trwania:\n60 sek.", "skurcze co:\n7 min.", kTooFew, kWaiting, false},
    {"FiveReadingsNineToTenMinutesApart", series(2400, {540, 540, 600, 600}, {40}), false,
     "czas trwania:\n40 sek.", "skurcze co:\n9-10 min.", kNotYet, kRegular, false},
    {"TwoReadingsTenMinutesApart", series(1200, {600}, {60}), false, "czas trwania:\n60 sek.",
     "skurcze co:\n10 min.", kNotYet, kMaybeRegular, false},
    {"ASpreadOfFiveMinutesIsIrregular", series(1500, {300, 600}, {60}), false,
     "czas trwania:\n60 sek.", "skurcze co:\n5-10 min.", kNotYet, kIrregular, false},
    {"EightMinutesApartIsNotYetTime", series(1500, {480, 480, 480}, {60}), false,
     "czas trwania:\n60 sek.", "skurcze co:\n8 min.", kNotYet, kRegular, false},
    {"ASpreadOfThirtySecondsIsNoTest", series(1000, {300, 330, 300}, {60}), false,
     "czas trwania:\n60 sek.", "skurcze co:\n5 min.", kMaybeNow, kRegularAndFrequent, true},
    {"IntervalsOf40And50Seconds", series(200, {40, 50}, {30}), false, "czas trwania:\n30 sek.",
     "skurcze co:\n40-50 sek.", kTooFew, kWaiting, false},
    {"IntervalsOf40And70SecondsStayInSeconds", series(220, {40, 70}, {30}), false,
     "czas trwania:\n30 sek.", "skurcze co:\n40-70 sek.", kTooFew, kWaiting, false},
    {"OneIntervalInSecondsGivesOneNumber", series(100, {45}, {30}), false,
     "czas trwania:\n30 sek.", "skurcze co:\n45 sek.", kTooFew, kWaiting, false},
    {"MinutesAreWholeByIntegerDivision", series(300, {61, 119}, {30}), false,
     "czas trwania:\n30 sek.", "skurcze co:\n1 min.", kTooFew, kWaiting, false},
    {"StartedSixtyOneMinutesAgoDoesNotCount", {ago(kNow, 3660, 45)}, false, "", "", kNotYet,
     kIrregular, false},
    {"StartedExactlyAnHourAgoCounts", {ago(kNow, 3600, 45)}, false, "czas trwania:\n45 sek.", "",
     kNotYet, kIrregular, false},
    {"OnlyTheTenNewestAreLookedAt",
     join({ago(kNow, 3300, 99)}, series(3000, {300, 300, 300, 300, 300, 300, 300, 300, 300}, {30})),
     false, "czas trwania:\n30 sek.", "skurcze co:\n5 min.", kMaybeNow, kTesting, true},
    {"AReadingInProgressIsNeverExamined", {ago(kNow, 600, 45), Reading{double(kNow - 100), 0, false}},
     true, "czas trwania:\n45 sek.", "", kNotYet, kIrregular, false},
    {"AZeroDurationGivesNoDurationLine", {ago(kNow, 600, 0)}, false, "", "", kNotYet, kIrregular,
     false},
    {"DamagedReadingsAreSkipped",
     {Reading{kNaN, kNaN, true}, ago(kNow, 500, -100), Reading{double(kNow - 400), kInf, true},
      Reading{-kInf, double(kNow), true}, ago(kNow, 300, 45)},
     false, "czas trwania:\n45 sek.", "", kNotYet, kIrregular, false},
    // The nine damaged readings use up the ten looked at: the one at 3000 s is never reached.
    {"SkippedReadingsStillCountAsExamined",
     join(series(3000, {300}, {45, 50}),
          std::vector<Reading>(9, ago(kNow, 100, -10))),
     false, "czas trwania:\n50 sek.", "", kNotYet, kIrregular, false},
};

class VerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictTest, GivesTheLinesAndTheVerdict) {
  const VerdictCase& c = GetParam();
  // The open reading is the last in the log, so a count one lower leaves it out: two readings with
  // lastOpen give 1.
  const int current = int(c.readings.size()) - (c.lastOpen ? 1 : 0);
  const ContractionVerdict v = analyseContractions(c.readings, current, kNow);
  EXPECT_EQ(v.durationLine, c.durationLine);
  EXPECT_EQ(v.intervalLine, c.intervalLine);
  EXPECT_EQ(v.headline, c.headline);
  EXPECT_EQ(v.detail, c.detail);
  EXPECT_EQ(v.pulsing, c.pulsing);
}

INSTANTIATE_TEST_SUITE_P(Timer, VerdictTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContractionStatsTest, LooksAtTenReadingsWhateverTheLengthOfTheLog) {
  std::vector<Reading> log;
  // The ages run from 30,000,000 s down to 300 s. Twelve of these readings started within the last
  // hour, so the count of 10 below comes from the limit on readings looked at, not from the age
  // rule.
  for (int i = 0; i < 100000; ++i) log.push_back(ago(kNow, 100000.0 * 300 - i * 300.0, 60));
  ContractionStats s = collectContractions(log, int(log.size()), kNow);
  EXPECT_EQ(s.examined, 10);
  EXPECT_EQ(s.count, 10) << "the newest ten started within the hour";
  EXPECT_EQ(s.minInterval, 300);
  EXPECT_EQ(s.maxInterval, 300);

  // Examined and counted differ here: the three oldest are looked at, fail the age rule and leave
  // the minimum at kNone.
  s = collectContractions(log, 3, kNow);  // only the three oldest are complete
  EXPECT_EQ(s.examined, 3);
  EXPECT_EQ(s.count, 0) << "they are months old";
  EXPECT_EQ(s.minDuration, ContractionStats::kNone);

  EXPECT_EQ(collectContractions(log, -1, kNow).examined, 0);
  EXPECT_EQ(collectContractions({}, 5, kNow).examined, 0) << "a count beyond the log is clamped";
}

TEST(ContractionStatsTest, HugeTimesFromADamagedFileGiveTextsNotUndefinedBehaviour) {
  // Sound readings (finite, end after start) whose differences overflow a float or an int.
  const std::vector<Reading> log = {Reading{double(kNow - 10), 1e300, true},
                                    Reading{1e300, 1e300, true}};
  // The first duration and the interval are both about 1e300, far beyond the largest float (about
  // 3.4e38) and int. Converting such a value unchecked is undefined, so the test asks that the
  // lines exist, not which digits they show.
  const ContractionVerdict v = analyseContractions(log, 2, kNow);
  EXPECT_FALSE(v.durationLine.empty());
  EXPECT_FALSE(v.intervalLine.empty());
  EXPECT_EQ(v.headline, kNotYet);
}

struct ClockCase {
  int64_t curr, now;
  const char* text;
};

TEST(ClockTextTest, CountsHoursMinutesAndSecondsSinceTheLastTap) {
  // Hours run on past a day: 3 * 86400 + 3661 = 262861 s is 73 h, 1 min and 1 s. A curr of 0 means
  // no tap yet, but 1 is a real time and gives 490667 h with 2399 s left over, so 39:59. In the
  // last row now - curr would pass the largest int64_t by 5.
  const ClockCase cases[] = {
      {0, kNow, "00:00:00"},                 // never
      {kNow, kNow, "00:00:00"},              // just tapped
      {kNow - 61, kNow, "00:01:01"},         // one contraction of 61 s
      {kNow - 3599, kNow, "00:59:59"},
      {kNow - 3600 * 100, kNow, "100:00:00"},  // hours are not wrapped
      {kNow - 3 * 86400 - 3661, kNow, "73:01:01"},
      {1, kNow, "490667:39:59"},
      {kNow + 5, kNow, "00:00:00"},          // "curr" in the future
      {-5, std::numeric_limits<int64_t>::max(), "00:00:00"},  // the difference overflows
  };
  for (const ClockCase& c : cases) {
    EXPECT_EQ(clockText(c.curr, c.now), c.text) << "curr " << c.curr << " now " << c.now;
  }
}

}  // namespace
