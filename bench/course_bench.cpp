// The workbook course. Loading a course database of 200 chapters and 4,000 questions
// (Application::initiateDatabase from the writable folder) against libplist's own read and
// parse of the same file (the load is that read and parse plus the conversion to our tree;
// target <= 1.3). Recording one answer (KivoResultsCounter::setScore: five settings, the
// group walk over "index" twice, one write) against one bare setting and flush of the same
// settings store, so that the atomic write costs the same on both sides (target <= 1.5).

#include <plist/plist.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRatio.h"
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

using namespace engine;

namespace {

constexpr int kChapters = 200;
constexpr int kQuestionsPerChapter = 20;
constexpr int kChaptersPerGroup = 4;
// The chapter answered: the last one, so that the group walk goes through the whole index.
constexpr int kAnsweredChapter = kChapters;
// Other settings a learner's store holds beside the scores.
constexpr int kOtherSettings = 40;

const char* const kKinds[] = {"ConnectItems", "Review", "Domino", "DragLabel", "MultipleChoice"};

PlistDictionary* question(int n, int q) {
  const std::string id = std::to_string(n) + "-" + std::to_string(q);
  PlistDictionary* d = PlistDictionary::create();
  d->setString("type", kKinds[(n + q) % 5]);
  d->setString("title", "Relie chaque mot à son image (" + id + ").");
  d->setString("image", q % 3 == 0 ? "pictures/ch" + id + ".png" : "");
  d->setString("questions", R"([[["labelLeft","un"],["labelLeft","deux"],["labelLeft","trois"]],)"
                            R"([["labelRight","2"],["labelRight","3"],["labelRight","1"]]])");
  d->setString("answer", "[2,0,1]");
  d->setString("clue", "Compte sur tes doigts : un, deux, trois.");
  d->setString("explanation", "Un s'écrit 1, deux s'écrit 2 et trois s'écrit 3.");
  d->setString("sound", R"(["voix","ch)" + id + R"(.mp3",2.2])");
  d->setString("originalId", "c" + id);
  d->setString("orderPlace", std::to_string(q + 1));
  return d;
}

PlistArray* entry(const std::string& title, const std::string& kind, PlistValue* third) {
  PlistArray* e = PlistArray::create();
  e->addObject(PlistString::create(title));
  e->addObject(PlistString::create(kind));
  e->addObject(third);
  return e;
}

// Groups of four chapters, each closing with a "Section" entry repeating them, as shipped.
PlistDictionary* courseIndex() {
  PlistDictionary* index = PlistDictionary::create();
  for (int group = 1; (group - 1) * kChaptersPerGroup < kChapters; ++group) {
    PlistArray* list = PlistArray::create();
    PlistArray* section = PlistArray::create();
    for (int i = 1; i <= kChaptersPerGroup; ++i) {
      const std::string n = std::to_string((group - 1) * kChaptersPerGroup + i);
      list->addObject(entry("Cahier " + n, "Questions", PlistString::create(n)));
      section->addObject(entry("Cahier " + n, "Questions", PlistString::create(n)));
    }
    list->addObject(entry("Révisions", "Section", section));
    index->setObject(list, std::to_string(group));
  }
  return index;
}

std::string courseXml() {
  RefPtr<PlistDictionary> db(PlistDictionary::create());
  db->setString("answerstowin", "5");
  db->setString("totaltowin", "20");
  for (const char* key : {"ani-correct", "ani-bad"}) {
    PlistArray* list = PlistArray::create();
    for (int i = 0; i < 2; ++i) {
      PlistArray* a = PlistArray::create();
      for (const char* v : {"12", "24", i ? "0" : "1"}) a->addObject(PlistString::create(v));
      list->addObject(a);
    }
    db->setObject(list, key);
  }
  PlistDictionary* types = PlistDictionary::create();
  for (int n = 10; n <= kChapters; n += 10) types->setString(std::to_string(n), "Weight");
  db->setObject(types, "chapterTypes");
  db->setObject(courseIndex(), "index");
  for (int n = 1; n <= kChapters; ++n) {
    PlistArray* questions = PlistArray::create();
    for (int q = 0; q < kQuestionsPerChapter; ++q) questions->addObject(question(n, q));
    db->setObject(questions, "chapter" + std::to_string(n));
  }
  std::string xml = writePlistXml(db.get());
  db = nullptr;
  AutoreleasePool::current().drain();
  return xml;
}

// A scratch writable folder holding the course as the downloaded tablet database, and a
// settings store with the answered chapter's keys and other settings already in it.
struct CourseFolder {
  CourseFolder() {
    char name[] = "/tmp/lumaret-course-bench-XXXXXX";
    dir = ::mkdtemp(name) ? std::string(name) + "/" : std::string("/tmp/");
    FileUtils::instance().setWritablePath(dir);
    FileUtils::instance().setSearchPaths({dir});
    path = dir + CourseDatabase::fileName(true);
    const std::string xml = courseXml();
    bytes = xml.size();
    FileUtils::writeFileAtomically(path, xml);
    Application::resetCourseState();
    Application::kivoEngineIsTablet = 1;
    Application::initiateDatabase();

    UserDefault::reset();
    UserDefault& ud = UserDefault::instance();
    ud.setAutoFlush(false);
    for (int i = 0; i < kOtherSettings; ++i) ud.setStringForKey("setting" + std::to_string(i), "value " + std::to_string(i));
    ud.setIntegerForKey("counter", 0);
    for (int q = 0; q < kQuestionsPerChapter; ++q) KivoResultsCounter::setScore(kAnsweredChapter, q, 1);
    ud.setAutoFlush(true);
    keys = countKeys();
  }
  ~CourseFolder() {
    Application::resetCourseState();
    UserDefault::reset();
    FileUtils::reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The store's keys, read back from its file.
  std::size_t countKeys() const {
    UserDefault::instance().flush();
    std::vector<uint8_t> data;
    FileUtils::readFile(UserDefault::instance().getFilePath(), data);
    RefPtr<PlistValue> root = parsePlist(data.data(), data.size());
    const PlistDictionary* d = plistCast<PlistDictionary>(root.get());
    return d ? d->count() : 0;
  }
  std::string dir, path;
  std::size_t bytes = 0, keys = 0;
};

CourseFolder& folder() {
  static CourseFolder f;
  return f;
}

void BM_LibplistReadCourse(benchmark::State& state) {
  const std::string& path = folder().path;
  for (auto _ : state) {
    std::vector<uint8_t> bytes;  // a new buffer per read, as the load has
    FileUtils::readFile(path, bytes);
    plist_t tree = nullptr;
    plist_from_xml(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), &tree);
    benchmark::DoNotOptimize(tree);
    plist_free(tree);
  }
  state.counters["bytes"] = double(folder().bytes);
}
BENCHMARK(BM_LibplistReadCourse)->Unit(benchmark::kMillisecond);

void BM_InitiateDatabase(benchmark::State& state) {
  folder();
  for (auto _ : state) {
    Application::initiateDatabase();
    benchmark::DoNotOptimize(Application::db.get());
  }
  if (CourseDatabase::chapterCount(Application::db.get(), kChapters) != kQuestionsPerChapter)
    state.SkipWithError("the course did not load");
}
BENCHMARK(BM_InitiateDatabase)->Unit(benchmark::kMillisecond);

// One setting and one flush of the same store, as setScore's single write does it.
void BM_SettingAndFlush(benchmark::State& state) {
  folder();
  UserDefault& ud = UserDefault::instance();
  const std::size_t writes = ud.fileWrites();
  for (auto _ : state) {
    ud.setAutoFlush(false);
    ud.setIntegerForKey("counter", 1 - ud.getIntegerForKey("counter"));  // a change: one write each
    ud.flush();
    ud.setAutoFlush(true);
  }
  if (ud.fileWrites() - writes != std::size_t(state.iterations())) state.SkipWithError("not one write per setting");
  state.counters["keys"] = double(folder().keys);
}
BENCHMARK(BM_SettingAndFlush)->Unit(benchmark::kMicrosecond);

void BM_SetScore(benchmark::State& state) {
  folder();
  if (KivoResultsCounter::getChapterGroup(kAnsweredChapter) != kChapters / kChaptersPerGroup) {
    state.SkipWithError("the chapter is in no group");
    return;
  }
  UserDefault& ud = UserDefault::instance();
  const std::size_t writes = ud.fileWrites();
  for (auto _ : state) {
    // Right, then wrong: every score changes, the store keeps its keys.
    KivoResultsCounter::setScore(kAnsweredChapter, 0, 1 - KivoResultsCounter::getQuestionScore(kAnsweredChapter, 0));
  }
  if (ud.fileWrites() - writes != std::size_t(state.iterations())) state.SkipWithError("not one write per answer");
  state.counters["keys"] = double(folder().keys);
}
BENCHMARK(BM_SetScore)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setLogSink([](const std::string&) {});
  std::printf("course: %d chapters, %d questions, %zu bytes of XML; settings: %zu keys\n", kChapters,
              kChapters * kQuestionsPerChapter, folder().bytes, folder().keys);
  int result = lumaret_bench::runWithRatios(argc, argv,
                                            {{"BM_InitiateDatabase", "BM_LibplistReadCourse", 1.3},
                                             {"BM_SetScore", "BM_SettingAndFlush", 1.5}});
  setLogSink({});
  return result;
}
