#pragma once
// The rows of a list menu, read from the course database's "index" dictionary. Pure: the same
// dictionary, group and path always give the same rows, and any property list gives some.
//
// A group's list is "index"[decimal text of group + 1], looked up in "index" itself: a group
// whose value is a dictionary (or anything but an array) has no list. An entry is kept when it
// is an array of at least three elements whose title (position 0) is a text and whose value
// (position 2) is a text, except for an entry whose kind (position 1) is the text "Section",
// whose value may be anything. Positions count in this filtered list everywhere, so a skipped
// entry shifts nothing out of step: the row tags, a sub-list's path and its lookup in the top
// list.
//
// A path names the group's top list (entry below 0) or the sub-list of one entry of the
// group's top list. Sub-lists are always taken from the top list: a "Section" row inside a
// sub-list opens the sub-list of the top-list entry at its own position.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"

namespace CourseIndexRows {

constexpr const char* kSectionKind = "Section";

// Group index (from 0) and entry index: -1 (any negative) for the group's top list.
struct Path {
  int group = 0;
  int entry = -1;
};

struct Row {
  std::string title;
  std::string kind;      // empty when the kind is not a text
  bool section = false;  // kind "Section": opens a sub-list
  int chapter = 0;       // not a section: the chapter index it opens (the value's number less one)
  Path subList;          // a section: the group shown, and the row's own position
};

struct Rows {
  // False when a sub-list cannot be found (its group has no list, the entry index lies past
  // the top list, or that entry's value is no array): the menu then shows its background and
  // back button only. A top list that is missing is shown, with no rows.
  bool shown = false;
  // The kept entries, in order (the arrays of the database, not copies); never null.
  engine::RefPtr<engine::PlistArray> entries;
  std::vector<Row> rows;  // one per kept entry
};

// "1" for group 0; computed wide, so that no group index overflows.
std::string groupKey(int group);
// Whether `entry` is kept in a list (see above).
bool isKept(const engine::PlistValue* entry);
// The kept entries of `list` (empty for null).
engine::RefPtr<engine::PlistArray> filtered(const engine::PlistArray* list);
// The list a menu for `chapter` and `path` shows. `index` may be null (no rows); `chapter`
// names the top list when path.entry is negative, and is the group a section row opens.
Rows read(const engine::PlistDictionary* index, int chapter, Path path);

}  // namespace CourseIndexRows
