#pragma once
// The log of contractions and the form of its store file, with no screen and no file I/O.
//
// A reading is one contraction: the start tap and, once it has ended, the end tap, both whole
// seconds since the epoch held as doubles. Readings are kept oldest first; every reading but
// the last is complete, and the last may be in progress.
//
// The store is a property list whose root dictionary maps "reading0", "reading1", ... (oldest
// first, no gaps) to "{start,end}", each time printed as "%f" prints it in the C locale. Only
// complete readings are stored. Histories written by earlier versions read unchanged.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"

struct Reading {
  double start = 0;
  double end = 0;
  bool ended = false;

  // Ended, both times finite and the end not before the start. A damaged file can give
  // readings that are not: they load and are kept, but the analysis skips them.
  bool isSound() const;
  bool operator==(const Reading&) const = default;
};

class ContractionLog {
 public:
  const std::vector<Reading>& readings() const { return readings_; }
  // The number of complete readings, which is also the index of the reading in progress.
  int currentReading() const { return completed_; }
  bool inProgress() const { return readings_.size() > std::size_t(completed_); }

  // Appends a reading started at `now`. A reading already in progress starts again at `now`,
  // so that at most one is ever open.
  void start(double now);
  // Ends the reading in progress at `now`; false, and nothing changes, when none is open.
  bool end(double now);
  // Appends a complete reading (after any reading in progress is dropped).
  void append(double start, double end);
  // Forgets every reading, the one in progress too.
  void clear();

  // Replaces the readings by those of a store dictionary: for i from 0 to its entry count - 1
  // the text under "reading<i>" is split at its braces and commas and its first two parts read
  // as decimal numbers (strtod in the C locale). Entries that are missing, not texts, or of
  // fewer than two parts are skipped; as the count stops at the number of entries, a gap in
  // the keys leaves the last readings out. Null gives an empty log.
  void loadDictionary(const engine::PlistDictionary* store);
  // The fast road for a store in exactly the form toXml writes (keys "reading0", "reading1", ...
  // in order, texts of printable characters that XML does not escape): sets `store` to its
  // dictionary and the readings to what loadDictionary would load from it, and gives true.
  // Anything else gives false and changes nothing: the property-list reader must read it.
  bool loadCanonicalXml(std::string_view bytes, engine::RefPtr<engine::PlistDictionary>& store);
  // A new store dictionary holding the complete readings.
  engine::RefPtr<engine::PlistDictionary> toDictionary() const;

  // "{%f,%f}" of the two times, whatever locale the host has set.
  static std::string formatReading(double start, double end);
  // Start and end of a "{start,end,...}" text, split as KivoNode::splitWithKivo splits it;
  // false when it has no two parts in braces.
  static bool parseReading(std::string_view text, double& start, double& end);
  // The leading number of `part` exactly as strtod reads it in the C locale (0 when none).
  // Plain decimals, all the store holds, take a faster road to the same double.
  static double readDecimal(std::string_view part);
  // The store's XML text for toDictionary(), byte for byte what libplist writes for it. The
  // keys and texts hold nothing that XML escapes, so it is built directly.
  std::string toXml() const;

 private:
  std::vector<Reading> readings_;
  int completed_ = 0;
};
