// The home layer's log end to end: taps to file to verdict, the clock, deletion, leaving the
// screen, and the store files it meets (missing, damaged, unreadable, unwritable).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "TimerTestSupport.h"
#include "engine/io/Plist.h"

using namespace engine;
using timertest::HomeTest;
using timertest::kTenOClock;
using timertest::LogCapture;

namespace {

// The name a store moved aside at ten o'clock gets.
const char* const kAsideSuffix = ".unreadable-20251222T100000Z";

// Directory order is unspecified, so the names are sorted to compare with a fixed list. They are
// bare file names without the folder, and a leftover file of any name shows up.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(HomeTest, FirstLaunchGivesAnEmptyLogAStillClockAndNoFile) {
  Home* home = showHome();
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(Home::readings().empty());
  EXPECT_EQ(Home::currentReading(), 0);
  ASSERT_NE(Home::db(), nullptr);
  EXPECT_EQ(Home::db()->count(), 0u);
  EXPECT_FALSE(home->isRunning());

  // 2.3 s runs as 46 frames of 50 ms, well past the 0.3 s analysis delay, so the texts checked
  // next are settled ones.
  advance(2.3);
  EXPECT_EQ(home->clockText(), "00:00:00") << "no tap yet";
  EXPECT_EQ(home->verdict().headline, "Jeszcze nie czas.");
  EXPECT_EQ(home->verdict().detail, "skurcze są nieregularne.");
  EXPECT_EQ(home->verdict().durationLine, "");
  EXPECT_EQ(home->verdict().intervalLine, "");
  EXPECT_FALSE(std::filesystem::exists(store)) << "reading writes nothing";
}

TEST_F(HomeTest, TheClockReadsTheStoredLastTap) {
  Home* home = showHome();
  UserDefault& settings = UserDefault::instance();
  // The text is the whole seconds from the stored tap to ten o'clock: 61 s gives one minute and
  // one second, and 100 hours stay hours instead of wrapping at 24. An absent, future or absurdly
  // large value reads as zero.
  const struct {
    double stored;  // < 0: absent
    bool asReal;
    const char* text;
  } cases[] = {
      {-1, false, "00:00:00"},
      {double(kTenOClock - 100 * 3600), false, "100:00:00"},
      {double(kTenOClock - 61), false, "00:01:01"},
      {double(kTenOClock + 30), false, "00:00:00"},  // in the future
      {double(kTenOClock - 5), true, "00:00:05"},    // a real, as stored past 2038
      {1e300, true, "00:00:00"},                     // damaged
  };
  for (const auto& c : cases) {
    if (c.stored < 0) {
      settings.removeValueForKey(Home::kCurrKey);
    } else if (c.asReal) {
      settings.setDoubleForKey(Home::kCurrKey, c.stored);
    } else {
      // Ten o'clock is 1766397600, below the 32-bit limit of 2147483647, so these rows fit an int.
      // The 1e300 row would not, which is why it goes in as a real.
      settings.setIntegerForKey(Home::kCurrKey, int(c.stored));
    }
    // Called directly, so the text is refreshed without running a frame and the manual clock stays
    // at exactly ten for every row.
    home->curr();
    EXPECT_EQ(home->clockText(), c.text) << c.stored;
  }
}

TEST_F(HomeTest, AContractionFromStartTapToEndTapIsSavedAndRestartsTheClock) {
  Home* home = showHome();
  home->tapBigButton();  // 10:00:00
  EXPECT_TRUE(home->isRunning());
  EXPECT_TRUE(Home::contractionLog().inProgress());
  EXPECT_EQ(storedCurr(), kTenOClock);
  EXPECT_FALSE(std::filesystem::exists(store)) << "a start tap does not save";

  // A quarter second past 30 shows that the clock drops the fraction. The two steps add up to
  // exactly 61 s, which the saved text below relies on.
  advance(30.25);
  EXPECT_EQ(home->clockText(), "00:00:30") << "the clock counts the contraction";
  advance(30.75);
  home->tapBigButton();  // 10:01:01
  EXPECT_FALSE(home->isRunning());
  EXPECT_EQ(storedCurr(), kTenOClock + 61);
  RefPtr<PlistDictionary> saved = onDisk();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->allKeys(), std::vector<std::string>{"reading0"});
  // The stored form is start and end in seconds with six decimals: 1766397600 + 61 = 1766397661.
  EXPECT_EQ(saved->valueForKey("reading0"), "{1766397600.000000,1766397661.000000}");

  // One frame is enough for the clock to restart but too short for the delayed analysis. The next
  // step brings the total to 0.35 s, past the delay.
  advance(0.05);
  EXPECT_EQ(home->clockText(), "00:00:00") << "restarted at the end tap";
  EXPECT_EQ(home->verdict().durationLine, "") << "the analysis waits 0.3 s";
  advance(0.3);
  EXPECT_EQ(home->verdict().durationLine, "czas trwania:\n61 sek.");
  advance(5);
  EXPECT_EQ(home->clockText(), "00:00:05") << "and counts since the last contraction ended";
}

// Each round lasts 60 + 240 = 300 s, so the starts are 5 minutes apart and each contraction lasts
// 60 s. The last 240 s also give the analysis time to run before the verdict is read.
TEST_F(HomeTest, FourRegularContractionsEndInTheVerdictToGo) {
  Home* home = showHome();
  for (int i = 0; i < 4; ++i) {
    home->tapBigButton();
    advance(60);
    home->tapBigButton();
    advance(240);
  }
  const ContractionVerdict& v = home->verdict();
  EXPECT_EQ(v.durationLine, "czas trwania:\n60 sek.");
  EXPECT_EQ(v.intervalLine, "skurcze co:\n5 min.");
  EXPECT_EQ(v.headline, "Możliwe, że to już!");
  EXPECT_EQ(v.detail, "testujesz mnie?");
  EXPECT_TRUE(v.pulsing);
  ASSERT_NE(onDisk(), nullptr);
  EXPECT_EQ(onDisk()->count(), 4u);
}

TEST_F(HomeTest, LeavingDuringAContractionSavesOnlyCompleteReadingsAndComesBackIdle) {
  Home* home = showHome();
  home->tapBigButton();
  advance(30);
  home->tapBigButton();
  advance(10);
  home->tapBigButton();  // still running when the screen goes
  advance(20);

  // Replacing the scene makes the old layer leave and save. From here on the old pointer is
  // compared but not dereferenced, since its layer may be gone with its scene.
  Home* again = showHome();
  ASSERT_NE(again, home);
  ASSERT_NE(onDisk(), nullptr);
  EXPECT_EQ(onDisk()->allKeys(), std::vector<std::string>{"reading0"});
  EXPECT_FALSE(again->isRunning()) << "a new screen starts idle";
  ASSERT_EQ(Home::readings().size(), 1u) << "the open reading was never written";
  EXPECT_FALSE(Home::contractionLog().inProgress());

  again->tapBigButton();
  EXPECT_TRUE(again->isRunning()) << "so the next tap is a start tap";
  EXPECT_EQ(Home::readings().size(), 2u);
  // The index is that of the open reading: 0 is the one loaded from the store, 1 the one just
  // started. With nothing open it is the place the next reading takes, so it equals the number
  // loaded.
  EXPECT_EQ(Home::currentReading(), 1);
}

TEST_F(HomeTest, DeletingTheHistoryWritesAnEmptyStoreAndRestartsTheClock) {
  Home* home = showHome();
  for (int i = 0; i < 2; ++i) {
    home->tapBigButton();
    advance(50);
    home->tapBigButton();
    advance(300);
  }
  ASSERT_EQ(onDisk()->count(), 2u);
  home->deleteHistory();
  EXPECT_TRUE(Home::readings().empty());
  // A missing or unparsable file gives null here, so this tells a written empty store apart from a
  // deleted file.
  ASSERT_NE(onDisk(), nullptr);
  EXPECT_EQ(onDisk()->count(), 0u) << "an empty dictionary";
  EXPECT_EQ(storedCurr(), now());

  // Longer than the 0.3 s delay, so a verdict left from the two deleted contractions would show
  // here. The clock is at 0.4 s and still reads zero.
  advance(0.4);
  EXPECT_EQ(home->clockText(), "00:00:00");
  EXPECT_EQ(home->verdict().durationLine, "");
  EXPECT_EQ(home->verdict().intervalLine, "");
  advance(5);
  EXPECT_EQ(home->clockText(), "00:00:05") << "counting up from the deletion";
}

TEST_F(HomeTest, DeletingDuringAContractionEndsItSoTheNextTapStartsAnew) {
  Home* home = showHome();
  home->tapBigButton();
  advance(20);
  home->deleteHistory();
  EXPECT_FALSE(home->isRunning());
  EXPECT_TRUE(Home::readings().empty());

  advance(5);
  home->tapBigButton();
  EXPECT_TRUE(home->isRunning());
  EXPECT_TRUE(Home::contractionLog().inProgress());
  advance(40);
  home->tapBigButton();
  ASSERT_EQ(Home::readings().size(), 1u);
  // The start tap comes at 20 + 5 = 25 s and the end tap 40 s later, at 65. Nothing of the
  // contraction begun at 0 is left in the reading.
  EXPECT_EQ(Home::readings()[0], (Reading{double(kTenOClock + 25), double(kTenOClock + 65), true}));
  EXPECT_EQ(onDisk()->count(), 1u);
}

TEST_F(HomeTest, AnEndTapWithNothingOpenJustGoesIdle) {
  Home* home = showHome();
  home->tapBigButton();
  advance(10);
  Home::readDb();  // another home screen reloads the log, dropping the open reading
  // The layer still counts as running although the log has no open reading, so this is handled as
  // an end tap. No reading is made, yet the stored last tap moves on to the present, 10 s after
  // ten.
  home->tapBigButton();
  EXPECT_FALSE(home->isRunning());
  EXPECT_TRUE(Home::readings().empty());
  EXPECT_EQ(storedCurr(), now());
}

TEST_F(HomeTest, ASavedHistoryLoadsBackInTheNextRun) {
  ContractionLog& log = Home::contractionLog();
  log.append(double(kTenOClock), double(kTenOClock + 61));
  log.append(double(kTenOClock + 600), double(kTenOClock + 645));
  log.append(std::numeric_limits<double>::infinity(), 5);  // damaged, kept as it is
  // A copy, because the reset and the reload below change the log it is compared with. The
  // infinite start can be compared too, since infinity equals itself, which a NaN would not.
  const std::vector<Reading> written = log.readings();
  ASSERT_TRUE(Home::saveDb());

  // Clears the state in memory as a new process would find it, so whatever is read back has come
  // from the file.
  Home::resetState();
  Home::readDb();
  EXPECT_EQ(Home::readings(), written);
  EXPECT_EQ(Home::currentReading(), 3);
  EXPECT_EQ(Home::db()->count(), 3u);
}

// --- store files --------------------------------------------------------------------------------

std::string xmlStore(const std::string& body) {
  // The body goes in unescaped, so callers must pass well-formed elements.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
         "</dict></plist>\n";
}
// The caller picks the index, which lets a case leave a gap in the keys.
std::string entry(int i, const std::string& text) {
  return "<key>reading" + std::to_string(i) + "</key><string>" + text + "</string>";
}
// Two readings of the day before.
const std::string kTwoReadings = xmlStore(entry(0, "{1766311200.000000,1766311261.000000}") +
                                          entry(1, "{1766311600.000000,1766311645.000000}"));
// The same two readings as in the XML text above; the two must be changed together.
const std::vector<Reading> kTwo = {{1766311200, 1766311261, true}, {1766311600, 1766311645, true}};

// Uses the log's own writer, so the case follows the real save format if that changes. Just start
// and end are passed on, and each appended reading counts as complete.
std::string asSaved(const std::vector<Reading>& readings) {
  ContractionLog log;
  for (const Reading& r : readings) log.append(r.start, r.end);
  return log.toXml();
}

struct StoreCase {
  const char* name;
  std::string bytes;
  bool asBinary;  // the bytes are XML to be written in the binary form
  bool movedAside;
  std::vector<Reading> expected;
};
// Found by gtest through the namespace of StoreCase, so it must stay beside it. Without it a
// failure would print the raw bytes of the struct.
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

// Built at run time in order of definition, so the strings and vectors it copies must stay above
// it. Loading stops at the first missing key: with reading0 and reading2, one reading comes back.
// A key whose value cannot be parsed is skipped and the next is still read, so of the three
// damaged values the first and third are kept.
const StoreCase kStoreCases[] = {
    {"AsSaved", asSaved(kTwo), false, false, kTwo},
    {"Xml", kTwoReadings, false, false, kTwo},
    {"Binary", kTwoReadings, true, false, kTwo},
    {"GapInTheKeys", xmlStore(entry(0, "{1766311200,1766311261}") + entry(2, "{1766311600,1766311645}")),
     false, false, {kTwo[0]}},
    // Ten minutes ago but ending before it started; too few parts; an end that never comes.
    {"DamagedValues",
     xmlStore(entry(0, "{1766397000,1766396000}") + entry(1, "{5}") + entry(2, "{1766397100,inf}")),
     false, false,
     {{1766397000, 1766396000, true}, {1766397100, std::numeric_limits<double>::infinity(), true}}},
    {"Garbage", "this is not a property list", false, true, {}},
    {"EmptyFile", "", false, true, {}},
    {"RootIsAnArray",
     "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>{1,2}</string></array></plist>",
     false, true, {}},
    {"TruncatedXml", kTwoReadings.substr(0, kTwoReadings.size() / 2), false, true, {}},
};

class StoreFileTest : public HomeTest, public ::testing::WithParamInterface<StoreCase> {};

// The store is written before the screen is shown, since showing it loads the log. One contraction
// is then recorded on top, to check that saving works after every kind of file.
TEST_P(StoreFileTest, LoadsWhatItCanAndMovesAnUnreadableStoreAsideBeforeSaving) {
  const StoreCase& c = GetParam();
  std::string bytes = c.bytes;
  if (c.asBinary) {
    std::vector<uint8_t> bin = writePlistBinary(readPlistDictionary(c.bytes).get());
    bytes.assign(bin.begin(), bin.end());
  }
  writeWritable(Home::kStoreFileName, bytes);

  // Must exist before the screen is shown, or the line logged while loading would be missed.
  LogCapture logs;
  Home* home = showHome();
  ASSERT_NE(home, nullptr);
  // Fatal on a mismatch, because the loop below indexes the readings up to the expected size.
  ASSERT_EQ(Home::readings().size(), c.expected.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(Home::readings()[i], c.expected[i]);
  ASSERT_NE(Home::db(), nullptr);
  const std::string aside = store + kAsideSuffix;
  if (c.movedAside) {
    EXPECT_EQ(logs.lines.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(store));
    EXPECT_EQ(fileText(aside), bytes);
  } else {
    EXPECT_TRUE(logs.lines.empty());
    EXPECT_FALSE(std::filesystem::exists(aside));
  }

  home->tapBigButton();
  advance(45);
  home->tapBigButton();
  advance(0.5);
  EXPECT_EQ(home->verdict().durationLine, "czas trwania:\n45 sek.") << "damaged readings are skipped";
  RefPtr<PlistDictionary> saved = onDisk();
  ASSERT_NE(saved, nullptr);
  // Whatever was loaded is written back together with the new reading: the damaged values give 2 +
  // 1 = 3, without the one that could not be parsed. A store moved aside gives 1.
  EXPECT_EQ(saved->count(), c.expected.size() + 1);
  if (c.movedAside) {
    EXPECT_EQ(fileText(aside), bytes) << "the unreadable file is kept";
  }
}

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Timer, StoreFileTest, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeTest, AFailedSaveKeepsTheOldHistoryAndLogsOneLine) {
  Home::readDb();
  ContractionLog& log = Home::contractionLog();
  log.append(double(kTenOClock), double(kTenOClock + 61));
  ASSERT_TRUE(Home::saveDb());
  const std::string before = fileText(store);
  // Adds 199 readings to the one already saved, making 200, so the new store is far larger than
  // the limit set below.
  for (int i = 1; i < 200; ++i) log.append(double(kTenOClock + i * 600), double(kTenOClock + i * 600 + 50));

  // Files may not grow past the old store's size: the new one cannot be written.
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Lowering the soft limit alone lets the process raise it again afterwards without privileges.
  small.rlim_cur = before.size() + 16;
  // By default this signal ends the process when a write passes the limit. Ignored, the write
  // fails with an error that the save can report.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  bool saved;
  {
    LogCapture logs;
    // The limit holds for every file this process writes, so it is lifted straight after the save,
    // before a failed expectation could print to a redirected output.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    saved = Home::saveDb();
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(logs.lines.size(), 1u);
  }
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(fileText(store), before) << "the old history is intact";
  EXPECT_EQ(filesIn(writable), std::vector<std::string>{Home::kStoreFileName}) << "no temporary file left";
  EXPECT_EQ(log.readings().size(), 200u) << "the log stays in memory";
  EXPECT_TRUE(Home::saveDb()) << "and is written at the next save";
  EXPECT_EQ(onDisk()->count(), 200u);
}

TEST_F(HomeTest, AnUnreadableStoreThatCannotBeMovedAsideIsNeverOverwritten) {
  writeWritable(Home::kStoreFileName, "garbage");
  const std::string aside = store + kAsideSuffix;
  // Takes the plain aside name, and the loop takes the numbered ones from -1 to -999, so all 1000
  // names are in use.
  writeWritable(std::string(Home::kStoreFileName) + kAsideSuffix, "taken");
  for (int i = 1; i < 1000; ++i) {
    writeWritable(std::string(Home::kStoreFileName) + kAsideSuffix + "-" + std::to_string(i), "taken");
  }
  {
    LogCapture logs;
    Home::readDb();
    EXPECT_TRUE(Home::readings().empty());
    EXPECT_EQ(logs.lines.size(), 1u);
    Home::contractionLog().append(1, 2);
    // The log holds a valid reading, but writing it would destroy the file that could not be
    // moved, so the save is refused.
    EXPECT_FALSE(Home::saveDb());
    EXPECT_EQ(logs.lines.size(), 2u) << "one line for the refused save";
  }
  EXPECT_EQ(fileText(store), "garbage");

  // Frees the last name of the range, so the search has to go all the way to 999. The save itself
  // tries the move again; no new read is needed.
  ASSERT_EQ(::unlink((aside + "-999").c_str()), 0);
  EXPECT_TRUE(Home::saveDb()) << "once a name is free it is moved aside and the log saved";
  EXPECT_EQ(fileText(aside + "-999"), "garbage");
  ASSERT_NE(onDisk(), nullptr);
  // The reading appended before the refused save was kept in memory and is the one written now.
  EXPECT_EQ(onDisk()->count(), 1u);
}

// Nothing has looked at the store when the save starts, so the save has to check the existing file
// itself instead of relying on an earlier load.
TEST_F(HomeTest, ASaveBeforeAnyReadStillMovesAnUnreadableStoreAside) {
  writeWritable(Home::kStoreFileName, "<plist><dict><key>reading0");
  Home::contractionLog().append(1, 2);
  EXPECT_TRUE(Home::saveDb());
  EXPECT_EQ(fileText(store + kAsideSuffix), "<plist><dict><key>reading0");
  EXPECT_EQ(onDisk()->count(), 1u);
}

}  // namespace
