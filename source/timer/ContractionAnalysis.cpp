/*
 * Walks back over the newest readings, gathers the shortest and longest duration and interval, and
 * turns them into the Polish texts and the verdict. analyseContractions chains the two steps:
 * collectContractions fills a ContractionStats, and judgeContractions works from that alone.
 * Nothing is kept between calls and the current time is an argument, so equal input gives equal
 * output.
 */
#include "source/timer/ContractionAnalysis.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kMostExamined = 10;
constexpr double kWindowSeconds = 3600;

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatText(const char* format, ...) {
  char text[128];  // the longest text is two ints and a dozen letters
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return n < 0 ? std::string() : std::string(text, std::size_t(std::min<int>(n, sizeof text - 1)));
}

// (int) of a float, saturated: a damaged file can hold times whose differences do not fit.
int truncated(float value) {
  if (std::isnan(value)) return 0;
  if (!(value > -2147483648.0f)) return INT_MIN;
  if (!(value < 2147483648.0f)) return INT_MAX;
  return int(value);
}

// Gives an empty text when no reading counted or every counted duration was 0 s; otherwise 45 and
// 70 give "45-70 sek.", and equal ends give one number.
std::string durationLine(const ContractionStats& s) {
  if (s.minDuration == ContractionStats::kNone || s.maxDuration == 0) return {};
  const int a = truncated(s.minDuration), b = truncated(s.maxDuration);
  if (a == b) return formatText("czas trwania:\n%d sek.", a);
  return formatText("czas trwania:\n%d-%d sek.", a, b);
}

// The shortest interval picks the unit: 45 and 400 give "45-400 sek.", while 330 and 599 drop to
// whole minutes and give "5-9 min.".
std::string intervalLine(const ContractionStats& s) {
  const int m = truncated(s.minInterval), top = truncated(s.maxInterval);
  if (m == int(ContractionStats::kNone) && top == 0) return {};
  if (m < 60) {
    if (s.minInterval == s.maxInterval) return formatText("skurcze co:\n%d sek.", m);
    return formatText("skurcze co:\n%d-%d sek.", m, top);
  }
  const int a = m / 60, b = top / 60;
  if (a == b) return formatText("skurcze co:\n%d min.", a);
  return formatText("skurcze co:\n%d-%d min.", a, b);
}

}  // namespace

bool ContractionVerdict::operator==(const ContractionVerdict& other) const {
  return durationLine == other.durationLine && intervalLine == other.intervalLine &&
         headline == other.headline && detail == other.detail && pulsing == other.pulsing;
}

ContractionStats collectContractions(const std::vector<Reading>& readings, int currentReading,
                                     int64_t now) {
  ContractionStats s;
  // In double precision: at today's epoch values a float is 128 s coarse.
  const double windowStart = double(now) - kWindowSeconds;
  const int newest = std::min<long long>(currentReading, (long long)readings.size()) - 1;
  double previousStart = -1;
  // A skipped reading uses up one of the ten looks too, which bounds the walk even when the newest
  // entries are damaged or old.
  for (int i = newest; i >= 0 && s.examined < kMostExamined; --i) {
    ++s.examined;
    const Reading& r = readings[std::size_t(i)];
    if (!r.isSound() || r.start < windowStart) continue;
    const float duration = float(r.end - r.start);
    s.minDuration = std::min(s.minDuration, duration);
    s.maxDuration = std::max(s.maxDuration, duration);
    if (previousStart > 0) {
      const float interval = float(previousStart - r.start);
      s.minInterval = std::min(s.minInterval, interval);
      s.maxInterval = std::max(s.maxInterval, interval);
    }
    // Set for counting readings only, so an interval bridges a skipped one: starts 1600, 1300
    // (unsound) and 1000 give one interval of 600 s.
    previousStart = r.start;
    ++s.count;
  }
  return s;
}

ContractionVerdict judgeContractions(const ContractionStats& s) {
  ContractionVerdict v;
  v.stats = s;
  v.durationLine = durationLine(s);
  v.intervalLine = intervalLine(s);

  // Without an interval the spread is 0 - 99999, which would pass as below five minutes, so both
  // tests below need this guard.
  const bool hasInterval = s.minInterval != ContractionStats::kNone;
  const float spread = s.maxInterval - s.minInterval;
  v.headline = "Jeszcze nie czas.";
  v.detail = "skurcze są nieregularne.";
  if (hasInterval && spread / 60.0f < 5) {
    v.detail = s.count >= 4 ? "skurcze są regularne." : "możliwe, że skurcze są regularne";
  }
  // Overrides the detail chosen above. Intervals of 300, 320 and 280 s come from four readings:
  // the minimum 280 is under 8 minutes and the spread 40 under 5, so the headline pulses.
  if (hasInterval && s.minInterval / 60.0f < 8 && spread / 60.0f < 5) {
    if (s.count < 4) {
      v.headline = "Mam za mało danych";
      v.detail = "czekam na więcej!";
    } else {
      v.headline = "Możliwe, że to już!";
      v.pulsing = true;
      v.detail = spread < 30 ? "testujesz mnie?" : "skurcze są regularne i częste.";
    }
  }
  return v;
}

ContractionVerdict analyseContractions(const std::vector<Reading>& readings, int currentReading,
                                       int64_t now) {
  return judgeContractions(collectContractions(readings, currentReading, now));
}

std::string clockText(int64_t curr, int64_t now) {
  long long e = 0;
  if (curr == 0 || __builtin_sub_overflow(now, curr, &e) || e < 0) return "00:00:00";
  return formatText("%02lld:%02lld:%02lld", e / 3600, (e / 60) % 60, e % 60);
}
