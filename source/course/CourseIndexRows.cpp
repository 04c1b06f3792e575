/*
 * Turns one list of the course index into the rows a menu shows. read finds the raw list by group
 * key, filtered drops the malformed entries, and the loop then builds one row from each entry
 * left. isKept is the gate for all of this: read dereferences titles and values without checking
 * them because isKept has already done so. No state is kept between calls.
 */
#include "source/course/CourseIndexRows.h"

#include <climits>
#include <cstdint>
#include <cstdio>

using namespace engine;

namespace CourseIndexRows {
namespace {

bool isSection(const PlistArray& entry) {
  const PlistString* kind = entry.objectAtIndex<PlistString>(1);
  return kind && kind->value() == kSectionKind;
}

// The chapter number of a text is an int (textToInt clamps); one less must stay an int too.
int chapterIndex(const PlistString& value) {
  // The text "12" gives index 11 and "0" gives -1.
  const int64_t n = value.intValue();
  return n > INT_MIN ? int(n - 1) : INT_MIN;
}

}  // namespace

// Group 2147483647 gives "2147483648", which an int could not hold.
std::string groupKey(int group) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(group) + 1);
  return text;
}

// ["Intro", "Section", anything] is kept, while ["Quiz", "Test", array] is dropped because its
// value is not a text. Loosening a check here means adding null checks in read.
bool isKept(const PlistValue* value) {
  const PlistArray* entry = plistCast<PlistArray>(value);
  if (!entry || entry->count() < 3 || !entry->objectAtIndex<PlistString>(0)) return false;
  return isSection(*entry) || entry->objectAtIndex<PlistString>(2) != nullptr;
}

RefPtr<PlistArray> filtered(const PlistArray* list) {
  RefPtr<PlistArray> out = PlistArray::create();
  if (!list) return out;
  for (const auto& item : *list)
    if (isKept(item.get())) out->addObject(item.get());
  return out;
}

Rows read(const PlistDictionary* index, int chapter, Path path) {
  Rows out;
  const bool top = path.entry < 0;
  const PlistArray* groupList = index ? index->arrayForKey(groupKey(top ? chapter : path.group)) : nullptr;
  if (top) {
    out.entries = filtered(groupList);
  } else {
    if (!groupList) {
      out.entries = PlistArray::create();
      return out;
    }
    // Filtered before indexing, because path.entry counts kept entries: with one malformed entry
    // in front, position 0 is the raw list's second element.
    const RefPtr<PlistArray> topList = filtered(groupList);
    const PlistArray* entry = topList->objectAtIndex<PlistArray>(std::size_t(path.entry));
    const PlistArray* subList = entry ? entry->objectAtIndex<PlistArray>(2) : nullptr;
    if (!subList) {
      out.entries = PlistArray::create();
      return out;
    }
    out.entries = filtered(subList);
  }
  // Reached only when the list to show was settled; the early returns above leave shown false but
  // still set entries.
  out.shown = true;
  out.rows.reserve(out.entries->count());
  for (std::size_t i = 0; i < out.entries->count(); ++i) {
    const PlistArray& entry = *out.entries->objectAtIndex<PlistArray>(i);
    Row row;
    row.title = entry.objectAtIndex<PlistString>(0)->value();
    if (const PlistString* kind = entry.objectAtIndex<PlistString>(1)) row.kind = kind->value();
    row.section = isSection(entry);
    // A section at position 2 shown for chapter 4 gets the path {4, 2}. Passing that path back to
    // read looks up key "5" and opens the third kept entry's sub-list.
    if (row.section) {
      // Rows are tagged from 100 up as ints; a list that long cannot be read into memory.
      row.subList = {chapter, i < std::size_t(INT_MAX) ? int(i) : INT_MAX};
    } else {
      row.chapter = chapterIndex(*entry.objectAtIndex<PlistString>(2));
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace CourseIndexRows
