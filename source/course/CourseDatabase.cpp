/*
 * Picks the course database for a device class and answers typed questions about it. load chooses
 * the file and hands back a dictionary; the other readers take that dictionary as a plain pointer,
 * keep nothing between calls, and turn null or a value of an unexpected type into null, 0, -1, an
 * empty text or the caller's fallback. Chapter and group numbers become decimal text before a
 * look-up, because the database holds them as keys and texts. The group questions walk the nested
 * "index" dictionaries depth first.
 */
#include "source/course/CourseDatabase.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/TextReading.h"

using namespace engine;

namespace CourseDatabase {
namespace {

std::string chapterKey(int n) {
  char key[32];
  std::snprintf(key, sizeof key, "chapter%d", n);
  return key;
}

std::string decimal(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  return text;
}

// Reads `path` as a database; null when it is not a property-list dictionary.
RefPtr<PlistDictionary> readDatabase(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!FileUtils::readFile(path, bytes)) return nullptr;
  return readPlistDictionary(bytes.data(), bytes.size());
}

// An entry [title, kind, chapter text]: the chapter text, or null for a "Section", a short
// entry or anything else.
const PlistString* entryChapter(const PlistValue* entry) {
  const PlistArray* fields = plistCast<PlistArray>(entry);
  if (!fields || fields->count() < 3) return nullptr;
  return fields->objectAtIndex<PlistString>(2);
}

// Callers pass depth 1 for "index" itself, so levels 1 to 32 are searched and the recursion stays
// bounded however deeply a downloaded file nests. The result is the key the matching list is
// stored under, not the chapter or a position.
int walkGroup(const PlistDictionary* dict, const std::string& chapter, int depth) {
  if (!dict || depth > kMaxIndexDepth) return -1;
  for (const auto& entry : *dict) {
    if (const PlistArray* list = plistCast<PlistArray>(entry.value.get())) {
      for (const auto& item : *list) {
        const PlistString* text = entryChapter(item.get());
        // The match is on exact text: chapter 7 is found by "7" but not by "07".
        if (text && text->value() == chapter) return textToInt(entry.key);
      }
    } else if (const PlistDictionary* nested = plistCast<PlistDictionary>(entry.value.get())) {
      const int found = walkGroup(nested, chapter, depth + 1);
      // -1 from a nested dictionary means no match there, so the walk goes on with the next entry
      // instead of ending.
      if (found >= 0) return found;
    }
  }
  return -1;
}

// Goes in the same order and to the same depth as walkGroup. Only an array can match the key: a
// dictionary stored under that key is searched inside, not returned.
const PlistArray* findList(const PlistDictionary* dict, const std::string& key, int depth) {
  if (!dict || depth > kMaxIndexDepth) return nullptr;
  for (const auto& entry : *dict) {
    if (const PlistArray* list = plistCast<PlistArray>(entry.value.get())) {
      if (entry.key == key) return list;
    } else if (const PlistDictionary* nested = plistCast<PlistDictionary>(entry.value.get())) {
      if (const PlistArray* found = findList(nested, key, depth + 1)) return found;
    }
  }
  return nullptr;
}

}  // namespace

const char* deviceWord(bool tablet) { return tablet ? "tablet" : "phone"; }

std::string fileName(bool tablet) { return std::string("db-") + deviceWord(tablet) + ".plist"; }

Loaded load(bool tablet) { return load(tablet, FileUtils::instance().getWritablePath()); }

// Tries the writable copy, then the search paths, and returns at the first file that reads as a
// dictionary.
Loaded load(bool tablet, const std::string& writablePath) {
  Loaded out;
  const std::string name = fileName(tablet);
  const std::string writable = writablePath + name;
  if (FileUtils::instance().isFileExist(writable)) {
    if (RefPtr<PlistDictionary> db = readDatabase(writable)) {
      log("course database: %s", writable.c_str());
      return {db, writable};
    }
    // A downloaded course that cannot be read: keep it for a look, and play the shipped one.
    log("course database: %s is not a property-list dictionary", writable.c_str());
    FileUtils::moveAside(writable);
  }
  const std::string shipped = FileUtils::instance().fullPathForFilename(name);
  // The search paths can resolve to the writable copy itself, which has been tried above; the
  // comparison keeps it from being read a second time.
  if (!shipped.empty() && shipped != writable) {
    if (RefPtr<PlistDictionary> db = readDatabase(shipped)) {
      log("course database: %s", shipped.c_str());
      return {db, shipped};
    }
    log("course database: %s is not a property-list dictionary", shipped.c_str());
  }
  log("course database: none readable (%s, %s through the search paths); the course is empty", writable.c_str(),
      name.c_str());
  // path stays empty here, which tells this case from a file that was read but held an empty
  // dictionary.
  out.db = PlistDictionary::create();
  return out;
}

int integerFor(const PlistDictionary* db, const char* key, int fallback) {
  const PlistValue* v = db ? db->objectForKey(key) : nullptr;
  // Containers, data and dates have no sensible number and count as missing; every other kind goes
  // through intValue.
  if (!v || v->is<PlistArray>() || v->is<PlistDictionary>() || v->is<PlistData>() || v->is<PlistDate>())
    return fallback;
  const int64_t n = v->intValue();
  // Clamped before narrowing: 3000000000 gives 2147483647 instead of wrapping to a negative
  // number.
  return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : int(n);
}

PlistArray* chapterQuestions(const PlistDictionary* db, int n) {
  return db ? db->arrayForKey(chapterKey(n)) : nullptr;
}

int chapterCount(const PlistDictionary* db, int n) {
  const PlistArray* questions = chapterQuestions(db, n);
  return questions ? int(questions->count()) : 0;
}

// The keys of "chapterTypes" are bare numbers: chapter 7 is looked up as "7", not as "chapter7".
std::string chapterMode(const PlistDictionary* db, int n) {
  const PlistDictionary* types = db ? db->dictionaryForKey("chapterTypes") : nullptr;
  const PlistString* mode = types ? types->objectForKey<PlistString>(decimal(n)) : nullptr;
  return mode ? mode->value() : std::string();
}

bool isWeightChapter(const PlistDictionary* db, int n) {
  const std::string mode = chapterMode(db, n);
  return mode == "Weight" || mode == "TagaMemo" || mode == "WeightQuestions";
}

int chapterGroup(const PlistDictionary* db, int n) {
  return walkGroup(db ? db->dictionaryForKey("index") : nullptr, decimal(n), 1);
}

// The group is the number in the key itself, as chapterGroup returns it: group 3 is key "3".
// CourseIndexRows::groupKey counts from 0 instead and turns 3 into "4", so the two numberings must
// not be mixed.
const PlistArray* groupEntries(const PlistDictionary* db, int group) {
  return findList(db ? db->dictionaryForKey("index") : nullptr, decimal(group), 1);
}

// Keeps the list's order and any repeats; an unknown group gives an empty vector.
std::vector<int> groupChapters(const PlistDictionary* db, int group) {
  std::vector<int> chapters;
  if (const PlistArray* list = groupEntries(db, group)) {
    for (const auto& item : *list)
      if (const PlistString* text = entryChapter(item.get())) chapters.push_back(int(text->intValue()));
  }
  return chapters;
}

// An index below animationCount can still give null, since the count includes elements that are
// not arrays. Callers have to check the result.
PlistArray* animation(const PlistDictionary* db, bool correct, int index) {
  const PlistArray* list = db ? db->arrayForKey(correct ? "ani-correct" : "ani-bad") : nullptr;
  if (!list || index < 0 || std::size_t(index) >= list->count()) return nullptr;
  return list->objectAtIndex<PlistArray>(std::size_t(index));
}

int animationCount(const PlistDictionary* db, bool correct) {
  const PlistArray* list = db ? db->arrayForKey(correct ? "ani-correct" : "ani-bad") : nullptr;
  return list ? int(list->count()) : 0;
}

}  // namespace CourseDatabase
