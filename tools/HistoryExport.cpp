/*
 * Turns a store's contractions into CSV or JSON text, and into a chart picture when one is asked
 * for. runExport works out the store's path, refuses targets that are the store itself, loads the
 * log, then hands its readings to the chart writer and to one of the two text writers. Both text
 * writers go through rowsOf, which alone decides which values stay blank, so the two formats agree
 * on their gaps.
 */
#include "tools/HistoryExport.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string_view>

#include "engine/base/JsonWriter.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "source/timer/Home.h"

namespace tools {

using namespace engine;

namespace {

bool finite(double v) { return std::isfinite(v); }

// The shortest text that reads back as `v` ("61", "1.5"); locale-independent.
std::string number(double v) {
  // to_chars writes no terminating zero, so the string is cut at the pointer it returns.
  char buffer[64];
  auto done = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, done.ptr);
}

struct Row {
  std::string start, end, duration, interval;  // empty: no value
};

std::vector<Row> rowsOf(const std::vector<Reading>& readings) {
  std::vector<Row> rows;
  rows.reserve(readings.size());
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const Reading& r = readings[i];
    Row row{localIsoTime(r.start), r.ended ? localIsoTime(r.end) : std::string(), {}, {}};
    // Spans come from the raw doubles while the printed times drop fractions: a start of 10.25 and
    // an end of 71.75 give 61.5 beside times 61 s apart.
    if (r.ended && !row.start.empty() && !row.end.empty()) row.duration = number(r.end - r.start);
    // Both starts must be printable, so one bad start blanks the interval of its own row and of
    // the next.
    if (i > 0 && !row.start.empty() && !localIsoTime(readings[i - 1].start).empty())
      row.interval = number(r.start - readings[i - 1].start);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::string localIsoTime(double t) {
  // Beyond about 3e16 s the year no longer fits four digits anyway.
  if (!finite(t) || std::fabs(t) > 1e15) return {};
  // The bound is tested before the cast, since converting a double that time_t cannot hold is
  // undefined. floor keeps times before 1970 in order: -0.5 becomes -1, where a plain cast would
  // give 0.
  const std::time_t seconds = std::time_t(std::floor(t));
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return {};
  const int year = local.tm_year + 1900;
  if (year < 0 || year > 9999) return {};
  const long offset = local.tm_gmtoff;
  // The sign is split off before dividing: -12600 s gives 210 minutes and prints as -03:30, and
  // -1800 s keeps its minus as -00:30.
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", year, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return text;
}

std::string historyCsv(const std::vector<Reading>& readings) {
  std::string out = "start,end,duration_seconds,interval_seconds\n";
  for (const Row& row : rowsOf(readings)) {
    // No quoting is needed, as times and numbers hold no commas or quotes. A blank value keeps its
    // comma.
    out += row.start;
    out += ',';
    out += row.end;
    out += ',';
    out += row.duration;
    out += ',';
    out += row.interval;
    out += '\n';
  }
  return out;
}

std::string historyJson(const std::vector<Reading>& readings) {
  JsonWriter w;
  w.beginArray();
  for (const Row& row : rowsOf(readings)) {
    w.beginObject();
    for (const auto& [name, text] : {std::pair{"start", &row.start}, {"end", &row.end}}) {
      w.key(name);
      if (text->empty()) {
        w.null();
      } else {
        w.value(*text);
      }
    }
    // Whole seconds print whole, where the writer's own doubles would round large ones.
    for (const auto& [name, text] : {std::pair{"duration", &row.duration}, {"interval", &row.interval}}) {
      w.key(name);
      if (text->empty()) {
        w.null();
      } else {
        // Written without quotes, so the text must be a JSON number; rowsOf subtracts only times
        // that passed localIsoTime, so no inf or nan arrives here.
        w.raw(*text);
      }
    }
    w.endObject();
  }
  w.endArray();
  return w.str() + "\n";
}

bool loadHistory(const std::string& path, ContractionLog& log, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!FileUtils::readFile(path, bytes)) {
    error = errno == ENOENT ? "no history at " + path : "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  // The store's own reading: the fast road for what the screen writes, else the general reader.
  RefPtr<PlistDictionary> parsed;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (log.loadCanonicalXml(text, parsed)) return true;
  RefPtr<PlistValue> root = parsePlist(bytes.data(), bytes.size());
  // dict points into root, which has to stay alive until loadDictionary is done.
  const PlistDictionary* dict = plistCast<PlistDictionary>(root.get());
  if (!dict) {
    error = path + " is not a history (not a property-list dictionary); it was left as it is";
    return false;
  }
  log.loadDictionary(dict);
  return true;
}

int runExport(const ExportOptions& options, std::ostream& out, std::ostream& err) {
  if (options.input.empty()) {
    err << "lumaret-tools export: which directory (or store file)?\n";
    return 2;
  }
  std::string path = options.input;
  if (FileUtils::isDirectoryExist(path)) {
    if (path.back() != '/') path += '/';
    path += Home::kStoreFileName;
  }
  // The export must never take the place of the history it reads.
  for (const std::string* target : {&options.output, &options.chart}) {
    if (target->empty()) continue;
    std::error_code ec;
    // equivalent sees through links but needs both files to exist; comparing the resolved paths
    // also catches another spelling of a path that does not exist yet.
    if (std::filesystem::equivalent(*target, path, ec) ||
        std::filesystem::weakly_canonical(*target, ec) == std::filesystem::weakly_canonical(path, ec)) {
      err << "lumaret-tools export: the output " << *target << " is the history itself\n";
      return 2;
    }
  }
  ContractionLog log;
  std::string error;
  if (!loadHistory(path, log, error)) {
    err << "lumaret-tools export: " << error << '\n';
    return 1;
  }
  if (!options.chart.empty()) {
    const int status = writeHistoryChart(log.readings(), options.chart, options.chartOptions, options.contentRoot, err);
    // A failed chart ends the run before the table is written.
    if (status != 0 || options.output.empty()) return status;
  }
  const std::string text = options.json ? historyJson(log.readings()) : historyCsv(log.readings());
  if (options.output.empty()) {
    out << text;
    // Flushing first lets a failed write show in the stream's state, which decides the status.
    out.flush();
    return out ? 0 : 1;
  }
  if (!FileUtils::writeFileAtomically(options.output, text)) {
    err << "lumaret-tools export: cannot write " << options.output << '\n';
    return 1;
  }
  return 0;
}

}  // namespace tools
