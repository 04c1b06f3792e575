/*
 * Exercises a key-value store that lives in a plist file, looking both at what it answers and at
 * what reaches the disk. The fixture points the writable path at a temporary folder before the
 * store is first asked for. Tests then change values and either start the store anew with
 * reopen(), or parse the file themselves with onDisk(), which tells a written change from a
 * pending one. Several tests delete or replace the file behind the store's back to see when and
 * how it writes again.
 */
#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "engine/base/Clock.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/UserDefault.h"

using namespace engine;
using iotest::LogCapture;

namespace {

// Each test gets its own writable folder and a store that has not read anything yet.
class UserDefaultTest : public ::testing::Test {
 protected:
  // The order matters: the store takes its file path from the writable path, so that path has to
  // be set before a test first calls UserDefault::instance().
  void SetUp() override {
    UserDefault::reset();
    FileUtils::reset();
    FileUtils::instance().setWritablePath(tmp / "data");
    file = tmp / "data/UserDefault.plist";
  }
  void TearDown() override {
    // Resetting the store writes what is pending, so it comes before FileUtils forgets this test's
    // folder.
    UserDefault::reset();
    FileUtils::reset();
    AutoreleasePool::current().drain();
  }
  // The store as a fresh start of the application would see it.
  UserDefault& reopen() {
    // References taken from instance() before this call belong to the old store; the tests go on
    // with the returned one or ask instance() again.
    UserDefault::reset();
    return UserDefault::instance();
  }
  // Reads past the store, straight from the file. The result can be null when the content is no
  // dictionary, so a test that is unsure of the file checks it first.
  RefPtr<PlistDictionary> onDisk() {
    std::vector<uint8_t> bytes;
    FileUtils::readFile(file, bytes);
    return readPlistDictionary(bytes.data(), bytes.size());
  }

  iotest::TempDir tmp;
  std::string file;
};

TEST_F(UserDefaultTest, AbsentKeysGiveTheDefaults) {
  UserDefault& ud = UserDefault::instance();
  EXPECT_EQ(ud.getFilePath(), file);
  EXPECT_EQ(ud.getIntegerForKey("none"), 0);
  EXPECT_EQ(ud.getIntegerForKey("none", -5), -5);
  EXPECT_FALSE(ud.getBoolForKey("none"));
  EXPECT_TRUE(ud.getBoolForKey("none", true));
  EXPECT_EQ(ud.getFloatForKey("none", 1.5f), 1.5f);
  EXPECT_EQ(ud.getDoubleForKey("none", 2.25), 2.25);
  EXPECT_EQ(ud.getStringForKey("none"), "");
  EXPECT_EQ(ud.getStringForKey("none", "fallback"), "fallback");
  EXPECT_FALSE(ud.hasKey("none"));
  EXPECT_FALSE(std::filesystem::exists(file)) << "reading alone writes nothing";
}

TEST_F(UserDefaultTest, EveryKindPersistsAcrossInstances) {
  UserDefault& ud = UserDefault::instance();
  ud.setIntegerForKey("count", -123456);
  ud.setBoolForKey("sound", true);
  ud.setBoolForKey("music", false);
  ud.setFloatForKey("volume", 0.3f);
  // The sum is 0.30000000000000004, not 0.3, so the exact comparison after reopening fails if the
  // file holds too few digits.
  ud.setDoubleForKey("precise", 0.1 + 0.2);
  ud.setStringForKey("name", "Zoë <&> \"quoted\"");
  ud.setStringForKey("empty", "");

  UserDefault& again = reopen();
  EXPECT_EQ(again.getIntegerForKey("count"), -123456);
  EXPECT_TRUE(again.getBoolForKey("sound"));
  // The default is the opposite of the stored value, so a lost key would show. The empty string
  // below is checked the same way.
  EXPECT_FALSE(again.getBoolForKey("music", true));
  EXPECT_EQ(again.getFloatForKey("volume"), 0.3f);
  EXPECT_EQ(again.getDoubleForKey("precise"), 0.1 + 0.2);
  EXPECT_EQ(again.getStringForKey("name"), "Zoë <&> \"quoted\"");
  EXPECT_EQ(again.getStringForKey("empty", "x"), "");
  // Keys stay in the order they were first set, not sorted.
  EXPECT_EQ(onDisk()->allKeys(), (std::vector<std::string>{"count", "sound", "music", "volume",
                                                            "precise", "name", "empty"}));
  EXPECT_EQ(iotest::modeOf(file), 0600u);
}

TEST_F(UserDefaultTest, ValuesConvertAmongNumbersAndOtherKindsGiveTheDefault) {
  // The text goes through the reader and the writer first, so the store meets a file in the form
  // the writer gives it.
  iotest::writeText(file, writePlistXml(readPlist(
      "<plist><dict><key>text</key><string>12.5</string><key>real</key><real>3.9</real>"
      "<key>flag</key><true/><key>list</key><array/><key>when</key>"
      "<date>2026-01-01T00:00:00Z</date></dict></plist>").get()));
  UserDefault& ud = reopen();
  EXPECT_EQ(ud.getIntegerForKey("text"), 12);
  EXPECT_EQ(ud.getDoubleForKey("text"), 12.5);
  EXPECT_EQ(ud.getIntegerForKey("real"), 3);
  EXPECT_EQ(ud.getIntegerForKey("flag"), 1);
  // Conversion goes from text to number but not back: a real asked for as a string gives the
  // default.
  EXPECT_EQ(ud.getStringForKey("real", "d"), "d");
  // A list has no number in it, so the caller's 7 comes back rather than 0.
  EXPECT_EQ(ud.getIntegerForKey("list", 7), 7);
  EXPECT_EQ(ud.getBoolForKey("when", true), true);
  EXPECT_EQ(ud.getDoubleForKey("list", 1.5), 1.5);
}

TEST_F(UserDefaultTest, EveryChangeIsWrittenAtOnceByDefault) {
  UserDefault& ud = UserDefault::instance();
  EXPECT_TRUE(ud.isAutoFlush());
  ud.setIntegerForKey("a", 1);
  EXPECT_EQ(onDisk()->objectForKey<PlistInteger>("a")->value(), 1);
  // Setting a key to another kind replaces the value together with its type.
  ud.setStringForKey("a", "now text");
  EXPECT_EQ(onDisk()->valueForKey("a"), "now text");
  // The plist stands alone in its folder, so writing leaves no temporary file beside it.
  EXPECT_EQ(iotest::listDir(tmp / "data"), std::vector<std::string>{"UserDefault.plist"});
}

TEST_F(UserDefaultTest, WithBatchingABurstIsWrittenAtTheFlush) {
  UserDefault& ud = UserDefault::instance();
  ud.setIntegerForKey("first", 1);
  ud.setAutoFlush(false);
  for (int i = 0; i < 50; ++i) ud.setIntegerForKey("k" + std::to_string(i), i);
  ud.removeValueForKey("first");
  // The one entry on disk is still "first", although memory has dropped it and gained fifty
  // others. After the flush the count is 1 + 50 - 1 = 50.
  EXPECT_EQ(onDisk()->count(), 1u) << "nothing written before the flush";
  EXPECT_TRUE(ud.flush());
  RefPtr<PlistDictionary> disk = onDisk();
  EXPECT_EQ(disk->count(), 50u);
  EXPECT_EQ(disk->objectForKey("first"), nullptr);

  ud.setIntegerForKey("late", 9);
  ud.setAutoFlush(true);  // writes what is pending
  EXPECT_EQ(onDisk()->objectForKey<PlistInteger>("late")->value(), 9);
}

TEST_F(UserDefaultTest, ResetWritesPendingChanges) {
  UserDefault& ud = UserDefault::instance();
  ud.setAutoFlush(false);
  ud.setBoolForKey("pending", true);
  EXPECT_TRUE(reopen().getBoolForKey("pending"));
}

TEST_F(UserDefaultTest, UnchangedValuesWriteNothing) {
  UserDefault& ud = UserDefault::instance();
  ud.setIntegerForKey("same", 5);
  // With the file gone, its return gives away a write. Setting 5 over 5 and removing an absent key
  // must not bring it back; setting 6 must.
  std::filesystem::remove(file);
  ud.setIntegerForKey("same", 5);
  ud.removeValueForKey("absent");
  EXPECT_FALSE(std::filesystem::exists(file));
  ud.setIntegerForKey("same", 6);
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(UserDefaultTest, RemovingKeysPersists) {
  UserDefault& ud = UserDefault::instance();
  ud.setIntegerForKey("a", 1);
  ud.setIntegerForKey("b", 2);
  ud.setIntegerForKey("c", 3);
  ud.removeValueForKey("b");
  EXPECT_FALSE(ud.hasKey("b"));
  EXPECT_EQ(reopen().getIntegerForKey("b", -1), -1);
  EXPECT_EQ(UserDefault::instance().getIntegerForKey("c"), 3);

  UserDefault::instance().removeAll();
  UserDefault& after = reopen();
  EXPECT_FALSE(after.hasKey("a"));
  EXPECT_FALSE(after.hasKey("c"));
  // Removing everything leaves a file with an empty dictionary, not a missing file.
  EXPECT_EQ(onDisk()->count(), 0u);
}

TEST_F(UserDefaultTest, RemovingAllButSomeKeepsThoseExactly) {
  UserDefault& ud = UserDefault::instance();
  ud.setIntegerForKey("isRegistered", 1);
  ud.setDoubleForKey("curr", 1766397600.5);
  ud.setStringForKey("current-version-code", "12");
  for (int i = 0; i < 5; ++i) ud.setIntegerForKey("Score_1_" + std::to_string(i), 1);
  // The last name was never set. Naming an absent key neither creates it nor counts, hence the
  // three entries below.
  ud.removeAllExcept({"isRegistered", "curr", "current-version-code", "downloaded-version-code"});
  RefPtr<PlistDictionary> disk = onDisk();
  EXPECT_EQ(disk->count(), 3u);
  EXPECT_EQ(disk->objectForKey<PlistInteger>("isRegistered")->value(), 1);
  EXPECT_EQ(disk->objectForKey<PlistReal>("curr")->value(), 1766397600.5) << "kept with its kind";
  EXPECT_EQ(disk->valueForKey("current-version-code"), "12");
  std::filesystem::remove(file);
  ud.removeAllExcept({"isRegistered", "curr", "current-version-code"});
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing removed, nothing written";
}

TEST_F(UserDefaultTest, AnUnreadableFileIsMovedAsideAndACleanOneStarted) {
  // The name of the moved file carries the time of the current clock, so a fixed clock makes it
  // predictable.
  ManualClock clock(1797981300);  // 2026-12-22T23:15:00Z
  Clock::setCurrent(&clock);
  const std::string aside = file + ".unreadable-20261222T231500Z";
  struct Case {
    const char* label;
    std::string content;
  } cases[] = {
      {"garbage", "\x01\x02 not a plist at all"},
      {"truncated", "<?xml version=\"1.0\"?><plist><dict><key>a</key><integer>1"},
      {"array root", "<plist><array><integer>1</integer></array></plist>"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The store left by the previous row goes before the bad content is written, so that it cannot
    // write over it.
    UserDefault::reset();
    // The clock stands still, so the rows share one name for the moved file; a leftover could pass
    // for this row's.
    std::filesystem::remove(aside);
    iotest::writeText(file, c.content);
    // Has to be in place before instance(), since the file is read, and the complaint logged, when
    // the store is created.
    LogCapture log;
    UserDefault& ud = UserDefault::instance();
    EXPECT_EQ(log.lines.size(), 1u);
    // The truncated text does hold a key "a" with a 1, yet nothing is salvaged from it: the
    // default comes back.
    EXPECT_EQ(ud.getIntegerForKey("a", -1), -1);
    EXPECT_EQ(iotest::readText(aside), c.content) << "kept for whoever wants to look";
    // The empty dictionary is written at once, before a value is set.
    RefPtr<PlistDictionary> clean = onDisk();
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->count(), 0u);

    ud.setIntegerForKey("a", 2);
    EXPECT_EQ(reopen().getIntegerForKey("a"), 2);
  }
  Clock::setCurrent(nullptr);
}

TEST_F(UserDefaultTest, AFailedWriteStaysPendingAndIsRetried) {
  UserDefault& ud = UserDefault::instance();
  ud.setIntegerForKey("a", 1);
  // Frees the name, so that a folder can take the file's place.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);  // the rename onto it now fails
  {
    LogCapture log;
    // Auto-flush tries to write here and fails with one log line; the setter itself reports
    // nothing.
    ud.setIntegerForKey("a", 2);
    EXPECT_EQ(log.lines.size(), 1u);
    // A false result shows that the change is still waiting, not dropped after the first failure.
    EXPECT_FALSE(ud.flush());
  }
  // Memory holds the new value even though the disk does not.
  EXPECT_EQ(ud.getIntegerForKey("a"), 2);
  std::filesystem::remove(file);
  EXPECT_TRUE(ud.flush());
  EXPECT_EQ(reopen().getIntegerForKey("a"), 2);
}

}  // namespace
