// The list menu's row reader over arbitrary property lists and paths. The input is a chapter, a
// group and an entry index (three little-endian 32-bit integers), then a property list whose
// "index" dictionary (or, without one, the root dictionary itself) is read. Whatever it holds,
// the rows are the kept entries of the list the path names, in the order of that list, each with
// the title, kind and target its entry gives; a sub-list is found exactly when the top list's
// kept entry at that position holds an array; and each section row's own path reads too.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "source/course/CourseIndexRows.h"

using namespace engine;
namespace Rows = CourseIndexRows;

namespace {

constexpr size_t kMaxInput = 256 * 1024;
constexpr size_t kHeader = 12;
// Section rows whose own path is read again: each reading walks the top list once, and a
// binary list can repeat one entry tens of thousands of times.
constexpr size_t kSectionsFollowed = 16;

int32_t readInt(const uint8_t* p) {
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  int32_t out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}

bool isSection(const PlistArray& entry) {
  const PlistString* kind = entry.objectAtIndex<PlistString>(1);
  return kind && kind->value() == "Section";
}

// The entry kept or not, told again from the entry itself.
bool kept(const PlistValue* value) {
  const PlistArray* entry = plistCast<PlistArray>(value);
  if (!entry || entry->count() < 3 || !entry->objectAtIndex<PlistString>(0)) return false;
  return isSection(*entry) || entry->objectAtIndex<PlistString>(2);
}

// `rows` are the kept entries of `source`, in its order, each row telling its entry.
void checkRows(const Rows::Rows& rows, const PlistArray* source, int chapter) {
  if (!rows.entries || rows.rows.size() != rows.entries->count()) __builtin_trap();
  size_t at = 0;
  if (source) {
    for (const auto& item : *source) {
      if (!kept(item.get())) continue;
      if (at >= rows.entries->count() || rows.entries->objectAtIndex(at) != item.get()) __builtin_trap();
      ++at;
    }
  }
  if (at != rows.entries->count()) __builtin_trap();
  for (size_t i = 0; i < rows.rows.size(); ++i) {
    const Rows::Row& row = rows.rows[i];
    const PlistArray& entry = *rows.entries->objectAtIndex<PlistArray>(i);
    if (row.title != entry.objectAtIndex<PlistString>(0)->value()) __builtin_trap();
    const PlistString* kind = entry.objectAtIndex<PlistString>(1);
    if (row.kind != (kind ? kind->value() : std::string())) __builtin_trap();
    if (row.section != isSection(entry)) __builtin_trap();
    if (row.section) {
      if (row.subList.group != chapter || row.subList.entry != int(i)) __builtin_trap();
    } else {
      const int64_t n = entry.objectAtIndex<PlistString>(2)->intValue();
      if (int64_t(row.chapter) != (n > INT_MIN ? n - 1 : n)) __builtin_trap();
    }
  }
}

bool sameRows(const Rows::Rows& a, const Rows::Rows& b) {
  if (a.shown != b.shown || a.rows.size() != b.rows.size() || !a.entries->equals(b.entries.get())) return false;
  for (size_t i = 0; i < a.rows.size(); ++i) {
    const Rows::Row &x = a.rows[i], &y = b.rows[i];
    if (x.title != y.title || x.kind != y.kind || x.section != y.section || x.chapter != y.chapter ||
        x.subList.group != y.subList.group || x.subList.entry != y.subList.entry)
      return false;
  }
  return true;
}

// Reads the path and checks the answer against the dictionary.
Rows::Rows check(const PlistDictionary* index, int chapter, Rows::Path path) {
  Rows::Rows rows = Rows::read(index, chapter, path);
  const bool top = path.entry < 0;
  const PlistArray* group = index ? index->arrayForKey(Rows::groupKey(top ? chapter : path.group)) : nullptr;
  if (top) {
    if (!rows.shown) __builtin_trap();
    checkRows(rows, group, chapter);
    return rows;
  }
  const RefPtr<PlistArray> topList = Rows::filtered(group);
  const PlistArray* entry = topList->objectAtIndex<PlistArray>(size_t(path.entry));
  const PlistArray* subList = group && entry ? entry->objectAtIndex<PlistArray>(2) : nullptr;
  if (rows.shown != (subList != nullptr)) __builtin_trap();
  if (!rows.shown && !rows.rows.empty()) __builtin_trap();
  checkRows(rows, subList, chapter);
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  if (size < kHeader || size > kMaxInput) return 0;
  const int chapter = readInt(data);
  const Rows::Path path{readInt(data + 4), readInt(data + 8)};

  RefPtr<PlistValue> root = parsePlist(data + kHeader, size - kHeader);
  const PlistDictionary* dict = plistCast<PlistDictionary>(root.get());
  const PlistDictionary* index = dict && dict->dictionaryForKey("index") ? dict->dictionaryForKey("index") : dict;

  const Rows::Rows rows = check(index, chapter, path);
  if (!sameRows(rows, Rows::read(index, chapter, path))) __builtin_trap();
  // What each section row opens reads too, as the next menu would.
  size_t followed = 0;
  for (const Rows::Row& row : rows.rows) {
    if (!row.section) continue;
    if (followed++ == kSectionsFollowed) break;
    check(index, row.subList.group, row.subList);
  }
  // The top list of the path's group, and no index at all.
  check(index, path.group, {path.group, -1});
  if (Rows::read(nullptr, chapter, path).rows.size() != 0) __builtin_trap();

  AutoreleasePool::current().drain();
  return 0;
}
