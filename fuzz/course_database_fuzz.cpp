// The course database over arbitrary file bytes. Whatever a downloaded "db-<device>.plist"
// holds, Application::initiateDatabase leaves a database (the file's own when it reads as a
// dictionary, else the shipped one with the file moved aside), and every lookup the course
// makes in it — chapters, the group walk over "index", chapter types, animations, the counts
// and grades — finishes quickly with a consistent answer.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "engine/io/UserDefault.h"
#include "source/course/CourseDatabase.h"
#include "source/course/CourseKeys.h"
#include "source/course/KivoResultsCounter.h"
#include "source/shell/Application.h"
#include "tools/CourseCheck.h"

using namespace engine;

namespace {

// Beyond this the input is no course anyone ships; the per-number walks stay bounded by it.
constexpr size_t kMaxInput = 256 * 1024;
// Chapter and group numbers asked about: the usual ones and a few beyond, plus those the file
// names itself (at most kNamedChapters of them).
constexpr int kLowest = -2, kHighest = 40;
constexpr size_t kNamedChapters = 48;
// Answered counts stored for the first chapters, so that the section counts have something to sum.
constexpr int kAnsweredChapters = 12;

std::string scratch;

void removeScratch() {
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
}

void writeFile(const std::string& path, const void* bytes, size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) __builtin_trap();
  const auto* data = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) __builtin_trap();
    data += n;
    size -= size_t(n);
  }
  ::close(fd);
}

// The shipped course the load falls back to: small, and recognisable by its "shipped" key.
RefPtr<PlistDictionary> shippedDatabase() {
  RefPtr<PlistDictionary> db(PlistDictionary::create());
  db->setString("shipped", "1");
  db->setString("answerstowin", "4");
  RefPtr<PlistArray> questions(PlistArray::create());
  questions->addObject(PlistDictionary::create());
  db->setObject(questions.get(), "chapter1");
  return db;
}

struct Folders {
  std::string writable;  // ends with "/"
  RefPtr<PlistDictionary> shipped;
};

const Folders& setUp() {
  static const Folders folders = [] {
    setLogSink([](const std::string&) {});
    char name[] = "/tmp/lumaret-course-fuzz-XXXXXX";
    if (!::mkdtemp(name)) __builtin_trap();
    scratch = name;
    std::atexit(removeScratch);
    Folders f;
    f.writable = scratch + "/writable/";
    const std::string shippedDir = scratch + "/shipped/";
    if (!FileUtils::createDirectories(f.writable) || !FileUtils::createDirectories(shippedDir)) __builtin_trap();
    FileUtils::instance().setWritablePath(f.writable);
    FileUtils::instance().setSearchPaths({shippedDir});
    f.shipped = shippedDatabase();
    const std::string xml = writePlistXml(f.shipped.get());
    for (bool tablet : {true, false}) writeFile(shippedDir + CourseDatabase::fileName(tablet), xml.data(), xml.size());
    // The counters read settings; kept in memory only, so that no input costs a disk write.
    UserDefault::reset();
    UserDefault& settings = UserDefault::instance();
    settings.setAutoFlush(false);
    for (int n = 1; n <= kAnsweredChapters; ++n) settings.setIntegerForKey(CourseKeys::scoreCount(n), n);
    settings.setIntegerForKey(CourseKeys::chapterGroupScore(1), 3);
    AutoreleasePool::current().drain();
    return f;
  }();
  return folders;
}

// Removes what the load moved aside, and tells whether there was any.
bool clearMovedAside(const std::string& name) {
  bool found = false;
  for (const auto& e : std::filesystem::directory_iterator(scratch + "/writable")) {
    if (e.path().filename().string().rfind(name + ".unreadable-", 0) == 0) {
      std::filesystem::remove(e.path());
      found = true;
    }
  }
  return found;
}

int answered(int n) { return n >= 1 && n <= kAnsweredChapters ? n : 0; }

int clamped(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

bool isGrade(const std::string& g) { return g == "A" || g == "B" || g == "C"; }

// The chapter numbers the database names in its "chapter%d" keys.
std::set<int> namedChapters(const PlistDictionary* db) {
  std::set<int> out;
  for (const auto& entry : *db) {
    if (out.size() >= kNamedChapters) break;
    const std::string& key = entry.key;
    if (key.rfind("chapter", 0) != 0 || key.size() == 7 || key.size() > 7 + 10) continue;
    char* end = nullptr;
    const long long n = std::strtoll(key.c_str() + 7, &end, 10);
    if (*end == '\0' && n >= INT_MIN && n <= INT_MAX) out.insert(int(n));
  }
  return out;
}

void checkChapter(const PlistDictionary* db, int n) {
  const PlistArray* questions = CourseDatabase::chapterQuestions(db, n);
  const int count = CourseDatabase::chapterCount(db, n);
  if (count != (questions ? int(questions->count()) : 0) || count < 0) __builtin_trap();
  if (KivoResultsCounter::getChapterCount(n) != count) __builtin_trap();
  if (CourseDatabase::isWeightChapter(db, n)) {
    const std::string mode = CourseDatabase::chapterMode(db, n);
    if (mode != "Weight" && mode != "TagaMemo" && mode != "WeightQuestions") __builtin_trap();
  }
  const int group = CourseDatabase::chapterGroup(db, n);
  if (KivoResultsCounter::getChapterGroup(n) != group || KivoResultsCounter::getSection(n) != group) __builtin_trap();
  if (!isGrade(KivoResultsCounter::getChapterGrade(n))) __builtin_trap();
}

void checkGroup(const PlistDictionary* db, int group) {
  const PlistArray* entries = CourseDatabase::groupEntries(db, group);
  const std::vector<int> chapters = CourseDatabase::groupChapters(db, group);
  if (chapters.size() > (entries ? entries->count() : 0)) __builtin_trap();
  int64_t questions = 0, done = 0;
  for (int n : chapters) {
    questions += CourseDatabase::chapterCount(db, n);
    done += answered(n);
  }
  if (KivoResultsCounter::getChapterGroupCount(group) != clamped(questions)) __builtin_trap();
  if (KivoResultsCounter::getSectionAll(group) != clamped(questions)) __builtin_trap();
  if (KivoResultsCounter::getSectionCount(group) != clamped(done)) __builtin_trap();
  if (!isGrade(KivoResultsCounter::getChapterGroupGrade(group))) __builtin_trap();
  if (!isGrade(KivoResultsCounter::getSectionGrade(group))) __builtin_trap();
}

void checkAnimations(const PlistDictionary* db) {
  for (bool correct : {true, false}) {
    const int count = CourseDatabase::animationCount(db, correct);
    if (count < 0 || Application::numberOfAnimations(correct) != count) __builtin_trap();
    for (int i : {-1, 0, 1, 2, count - 1, count, INT_MAX}) {
      PlistArray* entry = CourseDatabase::animation(db, correct, i);
      if (entry && (i < 0 || i >= count)) __builtin_trap();
      if (Application::animationAtIndex(correct, i) != entry) __builtin_trap();
    }
  }
}

// Loads the bytes as the device's downloaded course and checks what the load made of them.
void load(const Folders& folders, bool tablet, const PlistDictionary* parsed) {
  const std::string name = CourseDatabase::fileName(tablet);
  Application::kivoEngineIsTablet = tablet ? 1 : 0;
  Application::initiateDatabase();
  const PlistDictionary* db = Application::db.get();
  if (!db) __builtin_trap();
  const bool inPlace = std::filesystem::exists(folders.writable + name);
  const bool movedAside = clearMovedAside(name);
  if (parsed) {
    // A readable course is played as it is, and stays where it was.
    if (!inPlace || movedAside || !db->equals(parsed)) __builtin_trap();
  } else {
    // An unreadable one goes aside, and the shipped course plays.
    if (inPlace || !movedAside || !db->equals(folders.shipped.get())) __builtin_trap();
  }
  if (Application::kivoAppScorePerItem != CourseDatabase::integerFor(db, "answerstowin", 5)) __builtin_trap();
  if (Application::kivoAppTotalToWin != CourseDatabase::integerFor(db, "totaltowin", 15)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const Folders& folders = setUp();

  RefPtr<PlistValue> root = parsePlist(data, size);
  const PlistDictionary* parsed = plistCast<PlistDictionary>(root.get());
  for (bool tablet : {false, true}) {
    writeFile(folders.writable + CourseDatabase::fileName(tablet), data, size);
    load(folders, tablet, parsed);
  }

  const PlistDictionary* db = Application::db.get();
  std::set<int> chapters = namedChapters(db);
  for (int n = kLowest; n <= kHighest; ++n) chapters.insert(n);
  chapters.insert({INT_MIN, INT_MAX, 177});
  for (int n : chapters) checkChapter(db, n);
  for (int group = kLowest; group <= kHighest; ++group) checkGroup(db, group);
  checkAnimations(db);

  // The content check takes any value, and stays inside its limits.
  const tools::CourseCheckLimits limits;
  const tools::CourseCheckResult check = tools::checkCourseDatabase(root.get(), "db-tablet.plist", {}, limits);
  if (check.lines.size() > limits.maxLines + 1 || check.chapters < 0 || check.questions < 0) __builtin_trap();
  if (!root && check.lines.empty()) __builtin_trap();

  Application::db = nullptr;
  AutoreleasePool::current().drain();
  return 0;
}
