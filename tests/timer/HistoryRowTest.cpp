// The texts of a history row, damaged times included.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "source/timer/HistoryRow.h"

namespace {

// Sets TZ for the scope of a test.
struct Zone {
  // TZ belongs to the whole process, and localtime_r need not look at it again by itself, hence
  // tzset().
  explicit Zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  // Unsets TZ instead of restoring an earlier value: after an inner Zone ends, the system's own
  // zone applies even while an outer Zone is in scope.
  ~Zone() {
    unsetenv("TZ");
    tzset();
  }
};

TEST(HistoryRow, IntervalFormsChangeAfterOneAndAfterThreeMinutes) {
  // Up to 60 s the text is in seconds, up to 180 s in minutes and seconds, and beyond that in
  // whole minutes: 181 / 60 = 3 and 599 / 60 = 9.
  const struct {
    int seconds;
    const char* text;
  } cases[] = {{0, "0 sek."},          {59, "59 sek."},        {60, "60 sek."},  {61, "1 min. 1 sek."},
               {120, "2 min. 0 sek."}, {180, "3 min. 0 sek."}, {181, "3 min."}, {599, "9 min."},
               {-5, "-5 sek."},        {INT_MAX, "35791394 min."}};
  for (const auto& c : cases) EXPECT_EQ(historyInterval(c.seconds), c.text) << c.seconds;
}

TEST(HistoryRow, DatesAreLocalTwentyFourHourTimesAndDamagedOnesAreEmpty) {
  Zone zone("UTC");
  // 2025-12-22 00:00 UTC; the hours where a 12-hour clock would lie.
  const double midnight = 1766361600;
  const struct {
    double offset;
    const char* text;
  } cases[] = {{5 * 60, "22-12-2025 00:05"},
               {10 * 3600, "22-12-2025 10:00"},
               {12 * 3600 + 5 * 60, "22-12-2025 12:05"},
               {14 * 3600 + 5 * 60, "22-12-2025 14:05"},
               {23 * 3600 + 59 * 60 + 59, "22-12-2025 23:59"}};
  for (const auto& c : cases) EXPECT_EQ(historyDate(midnight + c.offset), c.text) << c.offset;
  EXPECT_EQ(historyDate(0), "01-01-1970 00:00");
  {
    // Warsaw is an hour ahead of UTC in December, so 13:05 UTC is 14:05 there, and 23:05 UTC on
    // the 21st is already the 22nd.
    Zone warsaw("Europe/Warsaw");
    EXPECT_EQ(historyDate(midnight + 13 * 3600 + 5 * 60), "22-12-2025 14:05") << "local time";
    EXPECT_EQ(historyDate(midnight - 3600 + 5 * 60), "22-12-2025 00:05") << "local midnight";
  }
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // These must be empty in whatever zone applies by now. 9.3e18 exceeds int64_t; 1e15 fits but
  // lies some 31.7 million years ahead, and is refused too.
  for (double bad : {nan, inf, -inf, 1e300, -1e300, 9.3e18, 1e15})
    EXPECT_EQ(historyDate(bad), "") << bad;
}

TEST(HistoryRow, RowTextsTakeWholeSecondsAndTheOldestHasNoInterval) {
  Zone zone("UTC");
  // Differences are cut, not rounded: 61.9 gives 61, 19.5 gives 19, and 180.5 gives 180, where 181
  // would change the form to 3 min.
  const std::vector<Reading> readings = {{1766397600, 1766397661.9, true}, {1766397780.5, 1766397800, true}};
  HistoryRowTexts oldest = historyRowTexts(readings, 0);
  EXPECT_EQ(oldest.date, "22-12-2025 10:00");
  EXPECT_EQ(oldest.duration, "61 sek.");
  EXPECT_EQ(oldest.interval, "");
  HistoryRowTexts newest = historyRowTexts(readings, 1);
  EXPECT_EQ(newest.duration, "19 sek.");
  EXPECT_EQ(newest.interval, "3 min. 0 sek.") << "180.5 s is 180 whole seconds";

  // Numbers from a damaged store: no undefined conversion, no crash.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The first duration, -2e300, is clamped to INT_MIN; a difference with NaN in it counts as 0.
  const std::vector<Reading> damaged = {{1e300, -1e300, true}, {nan, 1e308, true}};
  EXPECT_EQ(historyRowTexts(damaged, 0).duration, std::to_string(INT_MIN) + " sek.");
  HistoryRowTexts r = historyRowTexts(damaged, 1);
  EXPECT_EQ(r.date, "");
  EXPECT_EQ(r.duration, "0 sek.");
  EXPECT_EQ(r.interval, "0 sek.");
  EXPECT_EQ(wholeSeconds(1e12), INT_MAX);
  // Cut towards zero; rounding down would give -1.
  EXPECT_EQ(wholeSeconds(-0.9), 0);
}

}  // namespace
