// Reading the course database: which file wins, the defaults, broken files, values of the
// wrong kind, and the walk of "index" that finds a chapter's group.

#include <gtest/gtest.h>

#include <filesystem>

#include "CourseTestSupport.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "source/course/CourseDatabase.h"
#include "source/shell/Application.h"

using namespace engine;
using namespace coursetest;

namespace {

// The tests put property lists into the content and writable folders, load, and read back which
// file was used through the score settings taken from it.
class CourseLoadTest : public CourseTest {
 protected:
  // A database whose "answerstowin" names where it came from.
  static std::string marked(const std::string& mark, const std::string& extra = "") {
    return plist("<key>answerstowin</key><string>" + mark + "</string>" + extra);
  }
  void load(bool tablet) {
    // The device flag has to be set before the load, which picks the file name by it.
    Application::kivoEngineIsTablet = tablet;
    Application::initiateDatabase();
  }
};

TEST_F(CourseLoadTest, TheWritableCopyWinsAndTheDeviceWordPicksTheFile) {
  const struct {
    const char* name;
    bool tablet, shipped, shippedPhone, downloaded;
    int expected;  // the "answerstowin" read
  } cases[] = {
      {"shipped tablet", true, true, true, false, 1},
      {"shipped phone", false, true, true, false, 2},
      {"downloaded wins", true, true, true, true, 3},
      {"downloaded alone", true, false, false, true, 3},
      {"downloaded is for tablets only", false, true, true, true, 2},
      {"nothing at all", true, false, false, false, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Files left by the case before would decide this one: with the old download still in place,
    // "nothing at all" would read 3 and not the default 5.
    std::filesystem::remove_all(content + "universal");
    std::filesystem::remove(writable + "db-tablet.plist");
    if (c.shipped) writeContent("universal/db-tablet.plist", marked("1"));
    if (c.shippedPhone) writeContent("universal/db-phone.plist", marked("2"));
    if (c.downloaded) writeWritable("db-tablet.plist", marked("3"));
    load(c.tablet);
    // A database exists even when no file was found, so code that reads it gets missing keys and
    // not a null pointer.
    ASSERT_TRUE(Application::db);
    EXPECT_EQ(Application::kivoAppScorePerItem, c.expected);
  }
}

// The defaults are 5 and 15, and giving one key leaves the other at its own. A value of the wrong
// kind falls back to the default, but a text without digits does not: it is present and reads as
// 0.
TEST_F(CourseLoadTest, EachDefaultDependsOnlyOnItsOwnKey) {
  const struct {
    const char* body;
    int perItem, total;
  } cases[] = {
      {"", 5, 15},
      {"<key>answerstowin</key><string>7</string>", 7, 15},
      {"<key>totaltowin</key><string>30</string>", 5, 30},
      {"<key>answerstowin</key><string>2</string><key>totaltowin</key><string>9</string>", 2, 9},
      {"<key>answerstowin</key><array/>", 5, 15},  // of the wrong kind: missing
      {"<key>answerstowin</key><integer>4</integer>", 4, 15},
      {"<key>answerstowin</key><string>abc</string>", 0, 15},  // a text reads as its integer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    writeContent("universal/db-tablet.plist", plist(c.body));
    load(true);
    EXPECT_EQ(Application::kivoAppScorePerItem, c.perItem);
    EXPECT_EQ(Application::kivoAppTotalToWin, c.total);
  }
}

TEST_F(CourseLoadTest, ABrokenDownloadIsMovedAsideAndTheShippedCourseLoads) {
  writeContent("universal/db-tablet.plist", marked("1"));
  writeWritable("db-tablet.plist", "this is not a property list");
  std::vector<std::string> lines;
  // The sink writes into the local vector, so it is taken off again right after the load, before
  // the vector can go out of scope.
  setLogSink([&](const std::string& l) { lines.push_back(l); });
  load(true);
  setLogSink(nullptr);
  EXPECT_EQ(Application::kivoAppScorePerItem, 1);
  EXPECT_FALSE(FileUtils::instance().isFileExist(writable + "db-tablet.plist"));
  bool movedAside = false;
  // The name ends in a part the test does not know, so the folder is searched for the fixed
  // beginning. Comparing the content shows that the file was moved and not written anew.
  for (const auto& entry : std::filesystem::directory_iterator(writable)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("db-tablet.plist.unreadable-", 0) == 0) {
      movedAside = true;
      EXPECT_EQ(FileUtils::instance().getStringFromFile(entry.path().string()), "this is not a property list");
    }
  }
  EXPECT_TRUE(movedAside) << "kept for a look, never overwritten";

  // Nothing readable anywhere: an empty course, and the log names what was tried.
  writeContent("universal/db-tablet.plist", "<plist><array/></plist>");
  // The shipped file is now well-formed but has an array at its root where a dictionary is needed,
  // and the download is already moved aside. The old lines are cleared so that the last line must
  // come from this second load.
  lines.clear();
  setLogSink([&](const std::string& l) { lines.push_back(l); });
  load(true);
  setLogSink(nullptr);
  ASSERT_TRUE(Application::db);
  EXPECT_EQ(Application::db->count(), 0u);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("none readable"), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find("db-tablet.plist"), std::string::npos);
}

TEST_F(CourseLoadTest, ValuesOfTheWrongKindCountAsMissing) {
  RefPtr<PlistDictionary> db = database({2});
  db->setString("chapter2", "not an array");
  // Two entries, the first a text and the second a usable list of frames, so that an entry of the
  // wrong kind can be told from an index out of range.
  PlistArray* correct = PlistArray::create();
  correct->addObject(PlistString::create("not an entry"));
  PlistArray* frames = PlistArray::create();
  for (const char* v : {"12", "24", "1"}) frames->addObject(PlistString::create(v));
  correct->addObject(frames);
  db->setObject(correct, "ani-correct");
  db->setString("ani-bad", "text");

  EXPECT_EQ(CourseDatabase::chapterCount(db.get(), 1), 2);
  EXPECT_EQ(CourseDatabase::chapterQuestions(db.get(), 2), nullptr);
  EXPECT_EQ(CourseDatabase::chapterCount(db.get(), 2), 0);
  EXPECT_EQ(CourseDatabase::chapterCount(db.get(), 99), 0);
  Application::db = db;
  // The count includes the unusable entry, so an index below it may still give null, and a caller
  // has to check the entry it gets. Leaving the entry out would shift the indexes of those after
  // it.
  EXPECT_EQ(Application::numberOfAnimations(true), 2);
  EXPECT_EQ(Application::animationAtIndex(true, 0), nullptr) << "not an array";
  ASSERT_NE(Application::animationAtIndex(true, 1), nullptr);
  EXPECT_EQ(Application::animationAtIndex(true, 2), nullptr) << "out of range";
  EXPECT_EQ(Application::animationAtIndex(true, -1), nullptr);
  EXPECT_EQ(Application::numberOfAnimations(false), 0);
  EXPECT_EQ(Application::animationAtIndex(false, 0), nullptr);
}

// Built on the base fixture, as the sound lists come from the designer's scene dictionary and no
// course file has to be loaded.
TEST_F(CourseTest, SoundListsComeFromTheSceneFile) {
  RefPtr<PlistDictionary> scene = PlistDictionary::create();
  PlistArray* good = PlistArray::create();
  good->addObject(PlistString::create("correct-1.mp3"));
  good->addObject(PlistInteger::create(3));
  scene->setObject(good, "sounds-correct");
  scene->setString("sounds-bad", "not a list");
  KivoDesigner::setDictionaries(scene.get(), nullptr);
  // As with the animations, the integer entry counts but reads as an empty name. A list of the
  // wrong kind counts 0.
  EXPECT_EQ(Application::numberOfSounds(true), 2);
  EXPECT_EQ(Application::soundAtIndex(true, 0), "correct-1.mp3");
  EXPECT_EQ(Application::soundAtIndex(true, 1), "") << "not a text";
  EXPECT_EQ(Application::soundAtIndex(true, 2), "");
  EXPECT_EQ(Application::numberOfSounds(false), 0);
  EXPECT_EQ(Application::soundAtIndex(false, 0), "");
}

// --- the walk of "index" ------------------------------------------------------------------------

RefPtr<PlistDictionary> withIndex(PlistDictionary* index) {
  RefPtr<PlistDictionary> db = PlistDictionary::create();
  db->setObject(index, "index");
  return db;
}

PlistArray* list(std::initializer_list<PlistValue*> entries) {
  PlistArray* a = PlistArray::create();
  for (PlistValue* e : entries) a->addObject(e);
  return a;
}

// The index maps group numbers to lists of chapters or to further dictionaries. A chapter gets the
// key directly above its list, so chapter 7, under "9" and then "12", belongs to 12.
TEST(CourseIndex, AChaptersGroupIsTheFirstListHoldingItInFileOrder) {
  PlistDictionary* nested = PlistDictionary::create();
  nested->setObject(list({chapterEntry(7)}), "12");
  PlistDictionary* index = PlistDictionary::create();
  // File order, not key order: "3" comes before "1".
  index->setObject(list({chapterEntry(2), chapterEntry(5)}), "3");
  index->setObject(list({chapterEntry(1), chapterEntry(5),
                         entry("Révisions", "Section", list({chapterEntry(9)}))}),
                   "1");
  index->setObject(nested, "9");
  index->setObject(list({PlistString::create("short entry"), list({PlistString::create("a")}), chapterEntry(8)}),
                   "4");
  const RefPtr<PlistDictionary> db = withIndex(index);
  const struct {
    int chapter, group;
  } cases[] = {{2, 3}, {5, 3}, {1, 1}, {7, 12}, {9, -1}, {8, 4}, {99, -1}};
  // Chapter 5 is in both "3" and "1" and gets 3, the one put in first. Chapter 9 sits inside a
  // Section, which is not searched, so it has no group. Chapter 8 is found although the two
  // entries before it are malformed.
  for (const auto& c : cases) EXPECT_EQ(CourseDatabase::chapterGroup(db.get(), c.chapter), c.group) << c.chapter;
  // Chapter 5 is listed here too, although chapterGroup answers 3 for it: a group gives its whole
  // list, whichever group comes first for a chapter.
  EXPECT_EQ(CourseDatabase::groupChapters(db.get(), 1), (std::vector<int>{1, 5})) << "the Section is passed over";
  EXPECT_EQ(CourseDatabase::groupChapters(db.get(), 12), (std::vector<int>{7}));
  EXPECT_EQ(CourseDatabase::groupChapters(db.get(), 4), (std::vector<int>{8}));
  // 5 is a chapter in this index but not a group key, and the two kinds of number are not mixed
  // up.
  EXPECT_TRUE(CourseDatabase::groupChapters(db.get(), 5).empty());
  EXPECT_EQ(CourseDatabase::chapterGroup(nullptr, 1), -1);
  RefPtr<PlistDictionary> textIndex = PlistDictionary::create();
  textIndex->setString("index", "not a dictionary");
  EXPECT_EQ(CourseDatabase::chapterGroup(textIndex.get(), 1), -1);
}

TEST(CourseIndex, TheWalkStopsAtItsDepthEvenTenThousandDeep) {
  // index -> "1" -> "1" -> ... 10,000 deep, chapter 3 at the bottom; chapter 4 at depth 32.
  RefPtr<PlistDictionary> bottom = PlistDictionary::create();
  bottom->setObject(list({chapterEntry(3)}), "77");
  RefPtr<PlistDictionary> current = bottom;
  RefPtr<PlistDictionary> at32;
  // Builds from the bottom up. The last pass, at depth 2, makes the index itself, so the
  // dictionary made at depth d lies d - 2 steps of "1" below it.
  for (int depth = 10000; depth > 1; --depth) {
    RefPtr<PlistDictionary> up = PlistDictionary::create();
    up->setObject(current.get(), "1");
    if (depth == CourseDatabase::kMaxIndexDepth) at32 = up;
    current = up;
  }
  // Added beside the "1" that leads on down. The walk meets that branch first, gives up on it at
  // the limit, and must then come back and go on with "32"; a limit that ended the whole search
  // would miss chapter 4.
  at32->setObject(list({chapterEntry(4)}), "32");
  const RefPtr<PlistDictionary> db = withIndex(current.get());
  EXPECT_EQ(CourseDatabase::chapterGroup(db.get(), 3), -1) << "too deep to be found";
  EXPECT_EQ(CourseDatabase::chapterGroup(db.get(), 4), 32);
  EXPECT_TRUE(CourseDatabase::groupChapters(db.get(), 77).empty());
  // Taken apart from the top, so that no destructor recurses 10,000 deep.
  RefPtr<PlistDictionary> level = current;
  current = nullptr;
  at32 = nullptr;
  db->removeObjectForKey("index");
  while (level) {
    // The child is held before the link to it is cut, or it could be freed with the removal. Each
    // parent then goes without a child to destroy, and the loop ends at the bottom, which has "77"
    // but no "1".
    RefPtr<PlistDictionary> next = level->dictionaryForKey("1");
    level->removeObjectForKey("1");
    level = next;
  }
}

}  // namespace
