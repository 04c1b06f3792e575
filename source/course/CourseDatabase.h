#pragma once
// Reading the course database, one property list per device class ("db-tablet.plist",
// "db-phone.plist"), with every value's type checked before it is used: a value of the wrong
// kind counts as missing, never as a crash.
//
// The copy in the writable directory (a downloaded course) wins over the one found through the
// search paths. A writable copy that does not read as a property-list dictionary is moved
// aside (the shipped course loads instead); with no readable database the course is empty.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"

namespace CourseDatabase {

// "tablet" or "phone".
const char* deviceWord(bool tablet);
// "db-tablet.plist" or "db-phone.plist".
std::string fileName(bool tablet);

struct Loaded {
  engine::RefPtr<engine::PlistDictionary> db;  // never null: empty when nothing could be read
  std::string path;                            // the file read; empty when none
};
// Loads the database for the device class; one log line names the file read, or the files
// tried when none could be.
Loaded load(bool tablet);
// The same from `writablePath` (ending with "/") and the search paths.
Loaded load(bool tablet, const std::string& writablePath);

// The integer value of a text (or number) under `key`; `fallback` when the key is missing.
int integerFor(const engine::PlistDictionary* db, const char* key, int fallback);
// Chapter N's question list ("chapter%d"), or null when it is missing or not an array.
engine::PlistArray* chapterQuestions(const engine::PlistDictionary* db, int n);
// The number of questions of chapter N (0 when missing).
int chapterCount(const engine::PlistDictionary* db, int n);
// Chapter N's mode text from "chapterTypes" ("" when none).
std::string chapterMode(const engine::PlistDictionary* db, int n);
// "Weight", "TagaMemo" and "WeightQuestions" chapters are played in weight mode.
bool isWeightChapter(const engine::PlistDictionary* db, int n);

// The entry lists of "index" are walked this deep at most (deeper dictionaries are passed over).
constexpr int kMaxIndexDepth = 32;
// The group of chapter N: the key (as an integer) of the first entry list, in the dictionary's
// order and depth first, holding an entry whose third value is the text of N; -1 when none.
int chapterGroup(const engine::PlistDictionary* db, int n);
// The entry list the walk finds under the group's key, or null.
const engine::PlistArray* groupEntries(const engine::PlistDictionary* db, int group);
// The chapter numbers of a group's entries, in order ("Section" entries and short ones skipped).
std::vector<int> groupChapters(const engine::PlistDictionary* db, int group);

// Entry `index` of "ani-correct" (correct) or "ani-bad" when it is an array; null otherwise.
engine::PlistArray* animation(const engine::PlistDictionary* db, bool correct, int index);
int animationCount(const engine::PlistDictionary* db, bool correct);

}  // namespace CourseDatabase
