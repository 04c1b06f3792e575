#pragma once
// The analysis of the recent contractions and the texts the timer shows for it.
//
// Only the last ten complete readings are looked at (newest first; a reading in progress never
// is), and of those only the ones that started within the last hour count. From those: the
// range of durations, the range of intervals between consecutive starts, and a verdict in two
// lines on whether they look regular and frequent enough to go. The cost does not depend on
// the length of the log.

#include <cstdint>
#include <string>
#include <vector>

#include "source/timer/ContractionLog.h"

// What the walk over the recent readings found. 99999 marks a minimum that has no value.
struct ContractionStats {
  static constexpr float kNone = 99999;

  int examined = 0;  // readings looked at, counting or not
  int count = 0;     // readings that count
  float minDuration = kNone, maxDuration = 0;
  float minInterval = kNone, maxInterval = 0;
};

// The four texts of the verdict, named after the scene file's elements that show them.
struct ContractionVerdict {
  std::string durationLine;  // "timeLong": "czas trwania:\n..."; empty without a duration
  std::string intervalLine;  // "timeDiff": "skurcze co:\n..."; empty without an interval
  std::string headline;      // "label"
  std::string detail;        // "label2"
  bool pulsing = false;      // the headline pulses ("Możliwe, że to już!")
  ContractionStats stats;

  bool operator==(const ContractionVerdict& other) const;
};

// Walks `readings` back from index `currentReading` - 1, looking at ten at most. A reading
// counts when it is sound (Reading::isSound) and started no earlier than `now` - 3600,
// compared in double precision.
ContractionStats collectContractions(const std::vector<Reading>& readings, int currentReading,
                                     int64_t now);
// The texts and the verdict for those statistics.
ContractionVerdict judgeContractions(const ContractionStats& stats);
// Both steps in one.
ContractionVerdict analyseContractions(const std::vector<Reading>& readings, int currentReading,
                                       int64_t now);

// The running clock: "%02d:%02d:%02d" of the hours (not wrapped), minutes and seconds since
// `curr`; "00:00:00" when `curr` is 0 (never) or lies in the future.
std::string clockText(int64_t curr, int64_t now);
