// The history export: known histories to CSV and JSON in a fixed time zone, and stores that
// cannot be read, which must stay exactly as they were.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "engine/io/Plist.h"
#include "tools/HistoryExport.h"
#include "tools/ToolsTestSupport.h"

namespace {

using toolstest::listing;
using toolstest::read;
using toolstest::write;

// Central European time: +01:00 in winter, +02:00 from the last Sunday of March.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// Runs each case with TZ at kZone on a store in the base class's temporary directory. TearDown
// gives the old zone back, also after a failed ASSERT in the body, so a case may set TZ itself and
// leave it.
class HistoryExportTest : public toolstest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Both members are filled before setenv changes TZ; the flag keeps an unset TZ apart from an
    // empty one.
    if (const char* tz = std::getenv("TZ")) savedZone_ = tz;
    hadZone_ = std::getenv("TZ") != nullptr;
    setenv("TZ", kZone, 1);
    tzset();
  }
  void TearDown() override {
    if (hadZone_) {
      setenv("TZ", savedZone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    TempDirTest::TearDown();
  }

  static std::string store(const std::vector<std::string>& readings) { return toolstest::historyStore(readings); }
  int exportTo(const tools::ExportOptions& options, std::string& out, std::string& err) {
    return toolstest::runExport(options, out, err);
  }

  // getline drops the line ends and a closing one adds no empty line, so whether the last line is
  // closed cannot be seen through this.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  std::string savedZone_;
  bool hadZone_ = false;
};

// A winter reading, a summer one, one whose start is damaged and one that ends before it starts.
const std::vector<std::string> kReadings = {
    "{1700000000.000000,1700000061.000000}",  // 2023-11-14 23:13:20 CET, 61 s
    "{1719792000.000000,1719792090.000000}",  // 2024-07-01 02:00:00 CEST, 90 s
    "{nan,1719792200.000000}",
    "{1719792300.000000,1719792290.000000}",
};
// Damaged readings keep their rows here, unlike in the chart. Intervals run from start to start:
// 1719792000 - 1700000000 = 19792000. A start of nan empties start, duration and interval but
// leaves the end; the last row keeps its -10 s and has no interval, as the reading before it has
// no start.
const std::vector<std::string> kCsv = {
    "start,end,duration_seconds,interval_seconds",
    "2023-11-14T23:13:20+01:00,2023-11-14T23:14:21+01:00,61,",
    "2024-07-01T02:00:00+02:00,2024-07-01T02:01:30+02:00,90,19792000",
    ",2024-07-01T02:03:20+02:00,,",
    "2024-07-01T02:05:00+02:00,2024-07-01T02:04:50+02:00,-10,",
};

TEST_F(HistoryExportTest, AKnownHistoryGivesItsCsvLineByLine) {
  write(dir + "dbc.plist", store(kReadings));
  std::string out, err;
  ASSERT_EQ(exportTo({dir, "", false}, out, err), 0) << err;
  EXPECT_EQ(lines(out), kCsv);
}

TEST_F(HistoryExportTest, AStoreInAnotherFormReadsTheSame) {
  // The general reader's road: a binary property list of the same readings.
  engine::RefPtr<engine::PlistDictionary> dict = engine::readPlistDictionary(store(kReadings));
  ASSERT_NE(dict, nullptr);
  const std::vector<uint8_t> binary = engine::writePlistBinary(dict.get());
  // A store named as a file need not be called dbc.plist, the name used when the input is a
  // directory.
  write(dir + "history.plist", std::string(binary.begin(), binary.end()));
  std::string out, err;
  ASSERT_EQ(exportTo({dir + "history.plist", "", false}, out, err), 0) << err;
  EXPECT_EQ(lines(out), kCsv);
}

TEST_F(HistoryExportTest, JsonHoldsTheSameFields) {
  write(dir + "dbc.plist", store({kReadings[0], kReadings[1]}));
  std::string out, err;
  // The first reading's missing interval is null here, where the CSV leaves the cell empty.
  ASSERT_EQ(exportTo({dir, "", true}, out, err), 0) << err;
  EXPECT_EQ(out,
            "[{\"start\":\"2023-11-14T23:13:20+01:00\",\"end\":\"2023-11-14T23:14:21+01:00\",\"duration\":61,"
            "\"interval\":null},{\"start\":\"2024-07-01T02:00:00+02:00\",\"end\":\"2024-07-01T02:01:30+02:00\","
            "\"duration\":90,\"interval\":19792000}]\n");
}

TEST_F(HistoryExportTest, AnEmptyHistoryGivesTheHeaderOnly) {
  write(dir + "dbc.plist", store({}));
  std::string out, err;
  ASSERT_EQ(exportTo({dir, "", false}, out, err), 0) << err;
  // Compared whole and not through lines(), so the header's line end is checked too.
  EXPECT_EQ(out, kCsv.front() + "\n");
}

TEST_F(HistoryExportTest, AFileOutputIsWrittenWholeAndNeverOverTheHistory) {
  const std::string history = store({kReadings[0]});
  write(dir + "dbc.plist", history);
  std::string out, err;
  ASSERT_EQ(exportTo({dir, dir + "history.csv", false}, out, err), 0) << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(lines(read(dir + "history.csv")), std::vector<std::string>(kCsv.begin(), kCsv.begin() + 2));
  // Naming the store as the output, directly or by another road, is refused.
  for (const std::string& target : {dir + "dbc.plist", dir + "./dbc.plist"}) {
    // The ./ path differs as text but names the same file, so comparing the paths as strings would
    // let it through.
    EXPECT_EQ(exportTo({dir, target, false}, out, err), 2) << target;
    EXPECT_EQ(read(dir + "dbc.plist"), history);
  }
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"dbc.plist", "history.csv"}));
}

struct Unreadable {
  const char* name;
  const char* bytes;
};

// gtest finds this through the argument's namespace, so it must stay beside Unreadable; without it
// a failure would print the struct's raw bytes.
void PrintTo(const Unreadable& u, std::ostream* os) { *os << u.name; }

class UnreadableHistoryTest : public HistoryExportTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableHistoryTest, GivesStatusOneAndStaysByteForByte) {
  const std::string bytes = GetParam().bytes;
  write(dir + "dbc.plist", bytes);
  struct stat before {};
  ASSERT_EQ(::stat((dir + "dbc.plist").c_str(), &before), 0);
  std::string out, err;
  EXPECT_EQ(exportTo({dir, dir + "out.csv", false}, out, err), 1);
  EXPECT_NE(err.find("dbc.plist"), std::string::npos) << err;
  // Not moved aside, not rewritten, nothing written beside it.
  EXPECT_EQ(listing(dir), std::vector<std::string>{"dbc.plist"});
  EXPECT_EQ(read(dir + "dbc.plist"), bytes);
  struct stat after {};
  ASSERT_EQ(::stat((dir + "dbc.plist").c_str(), &after), 0);
  // A rewrite through a temporary file and a rename would leave the same bytes and listing but
  // another inode; a rewrite in place would keep the inode but change the time. Hence both are
  // compared.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// In turn: no property list, XML cut off inside a dictionary, a well-formed list whose root is an
// array, and no bytes at all. Each name becomes part of a test's name, so keep it to letters and
// digits and do not repeat one.
INSTANTIATE_TEST_SUITE_P(
    Stores, UnreadableHistoryTest,
    ::testing::Values(Unreadable{"Garbage", "this is not a property list\n"},
                      Unreadable{"Truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>reading0</key>"},
                      Unreadable{"ArrayRoot", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
                      Unreadable{"Empty", ""}),
    [](const ::testing::TestParamInfo<Unreadable>& info) { return std::string(info.param.name); });

TEST_F(HistoryExportTest, TheProgramExitsWithOneForAnUnreadableOrMissingStore) {
  write(dir + "dbc.plist", "garbage");
  for (const std::string& input : {dir, dir + "missing/"}) {
    const std::string command =
        std::string("'") + LUMARET_TOOLS_BINARY + "' export '" + input + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // WEXITSTATUS means something only when the program ended by exiting.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << input;
  }
  EXPECT_EQ(read(dir + "dbc.plist"), "garbage");
}

TEST_F(HistoryExportTest, LocalTimesKeepTheirOffsetAndRefuseWhatNoCalendarHolds) {
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(tools::localIsoTime(0), "1970-01-01T00:00:00+00:00");
  // -1.5 goes down to -2; dropping the fraction would give 23:59:59.
  EXPECT_EQ(tools::localIsoTime(-1.5), "1969-12-31T23:59:58+00:00");  // seconds round down
  setenv("TZ", "NST+3:30", 1);  // half-hour zones keep their minutes
  tzset();
  // A POSIX TZ counts west of UTC as positive, so +3:30 comes out as -03:30 and midnight UTC is
  // 20:30 the evening before.
  EXPECT_EQ(tools::localIsoTime(0), "1969-12-31T20:30:00-03:30");
  // 1e300 is finite but past what a 64-bit time_t holds; 3e11 fits, but its year needs five
  // digits. Both give an empty text, as NaN and the infinities do.
  for (double t : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, 3e11 /* year 11476 */}) EXPECT_EQ(tools::localIsoTime(t), "");
}

}  // namespace
