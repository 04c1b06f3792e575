#pragma once
// The texts of one row of the contraction history: when it started, how long it lasted and how
// long after the one before it began. Readings come straight from the store file, so any of
// their numbers may be damaged; a damaged time never crashes and never prints garbage.

#include <cstddef>
#include <string>
#include <vector>

#include "source/timer/ContractionLog.h"

struct HistoryRowTexts {
  std::string date;      // "%d-%m-%Y %H:%M" in local time; empty when the start is no time
  std::string duration;  // "%d sek."
  std::string interval;  // empty for the oldest reading
};

// The texts of reading `r` of `readings` (r must be in range).
HistoryRowTexts historyRowTexts(const std::vector<Reading>& readings, std::size_t r);
// `start` as "%d-%m-%Y %H:%M" in local time (24-hour clock); empty when it is
// not finite, outside what the local-time conversion takes, or the conversion fails.
std::string historyDate(double start);
// The interval text for `seconds` between two starts: up to 60 s "%d sek.", up to 180 s
// "%d min. %d sek.", beyond that "%d min.".
std::string historyInterval(int seconds);
// Whole seconds of a difference, clamped into int (NaN gives 0), so a damaged store cannot
// make the conversion undefined.
int wholeSeconds(double seconds);
