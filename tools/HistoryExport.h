#pragma once
// The history export: the contractions of a store "dbc.plist" as CSV or JSON, for the history's
// owner. The store is only read: a file that cannot be read as a history is reported and left
// exactly as it was (never moved aside, never written).
//
// CSV: the header line, then one line a contraction, oldest first:
//   start,end,duration_seconds,interval_seconds
//   2023-11-14T23:00:00+01:00,2023-11-14T23:01:01+01:00,61,
// Times are local (the TZ of the process) ISO 8601 with their offset; the interval is from the
// previous start to this one, empty for the first. A time that is not a finite number of
// seconds a calendar can hold gives an empty field, and so do the spans that need it.
// JSON: an array of objects with the same four fields, "interval" null for the first.

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "source/timer/ContractionLog.h"
#include "tools/HistoryChart.h"

namespace tools {

struct ExportOptions {
  ExportOptions() = default;
  ExportOptions(std::string in, std::string out = {}, bool asJson = false)
      : input(std::move(in)), output(std::move(out)), json(asJson) {}

  std::string input;   // the writable directory holding "dbc.plist", or the store file itself
  std::string output;  // empty: standard output (unless a chart is asked for); else written atomically
  bool json = false;
  // A chart of the history as PNG (see HistoryChart.h), written atomically; with it the table
  // is written only to `output`.
  std::string chart;
  ChartOptions chartOptions;
  std::string contentRoot;  // where the chart's font is found
};

// `t` seconds since the epoch as local time, "YYYY-MM-DDThh:mm:ss+hh:mm"; empty when `t` is not
// finite or out of the calendar's range. Fractions of a second are dropped.
std::string localIsoTime(double t);
std::string historyCsv(const std::vector<Reading>& readings);
std::string historyJson(const std::vector<Reading>& readings);

// Reads the store at `path` into `log`. False with the reason, and the file untouched, when it
// is missing, unreadable, or not a property-list dictionary.
bool loadHistory(const std::string& path, ContractionLog& log, std::string& error);

// Exit status: 0 written, 1 the store could not be read or the output written, 2 bad options.
int runExport(const ExportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tools
