/*
 * Turns one reading, and the start of the one before it, into the three texts of a history row.
 * historyRowTexts puts them together from the helpers, which absorb damaged numbers: a date falls
 * back to an empty text, and a difference is clamped into int before it is printed.
 */
#include "source/timer/HistoryRow.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

int wholeSeconds(double seconds) {
  if (std::isnan(seconds)) return 0;
  if (seconds >= double(INT_MAX)) return INT_MAX;
  if (seconds <= double(INT_MIN)) return INT_MIN;
  return int(seconds);
}

std::string historyDate(double start) {
  // Beyond about 292 billion years time_t itself overflows; long before that localtime's year
  // (an int) does. Ten thousand years either way is far past anything a real tap can give.
  constexpr double kLimit = 315537897600.0;
  if (!std::isfinite(start) || std::fabs(start) > kLimit) return {};
  const std::time_t t = std::time_t(start);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  char text[80];
  const std::size_t n = std::strftime(text, sizeof text, "%d-%m-%Y %H:%M", &local);
  return std::string(text, n);
}

// 150 gives "2 min. 30 sek.", 180 still gives "3 min. 0 sek.", and 200 drops the seconds: "3
// min.".
std::string historyInterval(int seconds) {
  char text[48];
  if (seconds <= 60) {
    std::snprintf(text, sizeof text, "%d sek.", seconds);
  } else if (seconds <= 180) {
    std::snprintf(text, sizeof text, "%d min. %d sek.", seconds / 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%d min.", seconds / 60);
  }
  return text;
}

HistoryRowTexts historyRowTexts(const std::vector<Reading>& readings, std::size_t r) {
  HistoryRowTexts row;
  const Reading& reading = readings[r];
  row.date = historyDate(reading.start);
  char text[32];
  std::snprintf(text, sizeof text, "%d sek.", wholeSeconds(reading.end - reading.start));
  row.duration = text;
  // Runs from start to start, not from the end of the reading before.
  if (r > 0) row.interval = historyInterval(wholeSeconds(reading.start - readings[r - 1].start));
  return row;
}
