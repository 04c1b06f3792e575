// The log in memory and its store dictionary: taps, the "{%f,%f}" texts, what loads from
// damaged or gapped dictionaries, and the round trip through a property list.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/io/Plist.h"
#include "engine/io/TextReading.h"
#include "source/layout/KivoNode.h"
#include "source/timer/ContractionLog.h"

using namespace engine;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Equal, with NaN equal to NaN (a damaged file's times survive as they are).
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
// Goes through the overload above for both times, so a NaN matches a NaN, and compares `ended` so
// that an open reading differs from a complete one with the same times.
bool same(const Reading& a, const Reading& b) {
  return same(a.start, b.start) && same(a.end, b.end) && a.ended == b.ended;
}

// `body` goes in as it is, without escaping, so it must already be valid XML. Check the result for
// null before use.
RefPtr<PlistDictionary> dictionaryOf(const std::string& body) {
  return readPlistDictionary("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                             body + "</dict></plist>\n");
}

std::string entry(const std::string& key, const std::string& text) {
  return "<key>" + key + "</key><string>" + text + "</string>";
}

// currentReading() is both the number of complete readings and the index of the open one, which
// works because the open reading is the last.
TEST(ContractionLogTest, TapsKeepAtMostOneReadingOpenAndItLast) {
  ContractionLog log;
  EXPECT_FALSE(log.end(10)) << "nothing to end";
  EXPECT_EQ(log.currentReading(), 0);

  log.start(100);
  EXPECT_TRUE(log.inProgress());
  EXPECT_EQ(log.currentReading(), 0) << "the open reading's index";
  log.start(105);  // a second start restarts the open reading
  ASSERT_EQ(log.readings().size(), 1u);
  EXPECT_EQ(log.readings()[0].start, 105);

  EXPECT_TRUE(log.end(160));
  EXPECT_FALSE(log.inProgress());
  EXPECT_EQ(log.currentReading(), 1);
  EXPECT_EQ(log.readings()[0], (Reading{105, 160, true}));
  EXPECT_FALSE(log.end(170)) << "ended already";

  // The reading opened at 300 has to go before 10 to 20 is added; otherwise an unended reading
  // would be left in the middle of the log, and the two meanings of currentReading() would part.
  log.start(300);
  log.append(10, 20);  // loading drops an open reading first
  EXPECT_EQ(log.currentReading(), 2);
  EXPECT_FALSE(log.inProgress());

  log.start(400);
  log.clear();
  EXPECT_TRUE(log.readings().empty());
  EXPECT_EQ(log.currentReading(), 0);
}

TEST(ContractionLogTest, ReadingTextsArePercentFOfBothTimes) {
  // 1/128 = 0.0078125 and 3/128 = 0.0234375 lie exactly halfway between two six-decimal texts.
  // Rounding half to even gives 0.007812 and 0.023438, so a formatter that rounds halves up fails
  // on the first. 5e-324 comes out as 0.000000.
  const struct {
    double start, end;
  } cases[] = {{1766397600, 1766397661}, {0, 0}, {-0.5, 1e20}, {1.0 / 128, 3.0 / 128},
               {kNaN, kInf}, {-kInf, 1e300}, {0.1234567, 5e-324}};
  for (const auto& c : cases) {
    // %f writes 1e300 as 301 digits, a point and six decimals, 308 characters, so the buffer must
    // be far larger than ordinary times need.
    char expected[1024];
    std::snprintf(expected, sizeof expected, "{%f,%f}", c.start, c.end);
    EXPECT_EQ(ContractionLog::formatReading(c.start, c.end), expected);
  }
  // A literal as well, so that the stored form is pinned down without going through snprintf.
  EXPECT_EQ(ContractionLog::formatReading(1766397600, 1766397661),
            "{1766397600.000000,1766397661.000000}");
}

TEST(ContractionLogTest, OnlyCompleteReadingsGoIntoTheStoreUnderNumberedKeys) {
  ContractionLog log;
  log.append(1000, 1061);
  log.append(2000, 2045);
  log.start(3000);
  RefPtr<PlistDictionary> store = log.toDictionary();
  // The vectors are compared in order, so reading0 must also come before reading1.
  EXPECT_EQ(store->allKeys(), (std::vector<std::string>{"reading0", "reading1"}));
  EXPECT_EQ(store->valueForKey("reading0"), "{1000.000000,1061.000000}");
  EXPECT_EQ(store->valueForKey("reading1"), "{2000.000000,2045.000000}");
  // An empty log still gives a dictionary, not null.
  EXPECT_EQ(ContractionLog().toDictionary()->count(), 0u);
}

struct LoadCase {
  const char* name;
  std::string body;  // the root dictionary's XML
  std::vector<Reading> expected;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// A missing number and an unreadable value act differently. With reading0 and reading2 the load
// ends at the gap after one reading. A number that is present but holds {5} or an integer is
// passed over and the load goes on, so reading3 with {7,8} still arrives. Times are not judged: an
// end before its start, nan, and 1e400, which overflows to infinity, load as they stand, and words
// become 0.
const LoadCase kLoadCases[] = {
    {"InOrder", entry("reading0", "{10.000000,20.000000}") + entry("reading1", "{30,45}"),
     {{10, 20, true}, {30, 45, true}}},
    {"AGapDropsWhatFollows",
     entry("reading0", "{10,20}") + entry("reading2", "{50,60}"), {{10, 20, true}}},
    {"KeysInAnyOrderLoadByNumber",
     entry("reading1", "{30,40}") + entry("reading0", "{10,20}"), {{10, 20, true}, {30, 40, true}}},
    {"OtherKeysCountTowardsTheEntries",
     "<key>version</key><integer>2</integer>" + entry("reading0", "{10,20}") +
         entry("reading1", "{30,40}"),
     {{10, 20, true}, {30, 40, true}}},
    {"MoreThanTwoPartsUseTheFirstTwo", entry("reading0", "{10,20,30}"), {{10, 20, true}}},
    {"SpacesAroundTheNumbers", entry("reading0", " { 10 , 20 } "), {{10, 20, true}}},
    {"TooFewPartsOrNoBracesAreSkipped",
     entry("reading0", "{5}") + entry("reading1", "5,6") + entry("reading2", "{}") +
         entry("reading3", "{7,8}") + entry("reading4", "}1,2{"),
     {{7, 8, true}}},
    {"ValuesThatAreNotTextsAreSkipped",
     "<key>reading0</key><integer>5</integer><key>reading1</key><array><string>{1,2}</string></array>" +
         entry("reading2", "{1,2}"),
     {{1, 2, true}}},
    {"WordsReadAsZero", entry("reading0", "{abc,def}"), {{0, 0, true}}},
    {"DamagedTimesLoadAsTheyAre",
     entry("reading0", "{nan,inf}") + entry("reading1", "{100,50}") +
         entry("reading2", "{1e400,-1e400}"),
     {{kNaN, kInf, true}, {100, 50, true}, {kInf, -kInf, true}}},
    {"Empty", "", {}},
};

class LoadDictionaryTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadDictionaryTest, LoadsTheReadingsItCanRead) {
  const LoadCase& c = GetParam();
  RefPtr<PlistDictionary> dict = dictionaryOf(c.body);
  ASSERT_NE(dict, nullptr);
  ContractionLog log;
  log.start(99);  // whatever was there goes
  log.loadDictionary(dict.get());
  ASSERT_EQ(log.readings().size(), c.expected.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    EXPECT_TRUE(same(log.readings()[i], c.expected[i])) << "reading " << i;
  }
  EXPECT_EQ(log.currentReading(), int(c.expected.size()));
  EXPECT_FALSE(log.inProgress());
}

INSTANTIATE_TEST_SUITE_P(Timer, LoadDictionaryTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContractionLogTest, NullLoadsAnEmptyLog) {
  ContractionLog log;
  log.append(1, 2);
  log.loadDictionary(nullptr);
  EXPECT_TRUE(log.readings().empty());
}

TEST(ContractionLogTest, RoundTripsThroughXmlAndBinaryPropertyLists) {
  ContractionLog log;
  // Six decimals lose nothing in this log, because its finite times are whole numbers, and nan and
  // -inf travel as words. The comparison after loading can therefore be exact.
  log.append(1766397600, 1766397661);
  log.append(1766398000, 1766398030);
  log.append(kNaN, -kInf);   // a damaged reading stays as damaged as it was
  log.append(2e15, 1e15);
  log.start(1766399000);
  RefPtr<PlistDictionary> store = log.toDictionary();

  std::string xml = writePlistXml(store.get());
  std::vector<uint8_t> bin = writePlistBinary(store.get());
  for (RefPtr<PlistDictionary> back :
       {readPlistDictionary(xml), readPlistDictionary(bin.data(), bin.size())}) {
    ASSERT_NE(back, nullptr);
    ContractionLog loaded;
    loaded.loadDictionary(back.get());
    ASSERT_EQ(loaded.readings().size(), 4u) << "the open reading is not stored";
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(same(loaded.readings()[i], log.readings()[i]));
  }
}

// The log as the general property-list reader loads it from `bytes`; false when it does not
// read as a dictionary.
bool loadGenerally(std::string_view bytes, ContractionLog& log, RefPtr<PlistDictionary>& dict) {
  // Hands the dictionary back as well as filling the log, so that a test can compare it with the
  // one from the fast road. When reading fails, `dict` is null and the log is left as it was.
  dict = readPlistDictionary(bytes);
  if (!dict) return false;
  log.loadDictionary(dict.get());
  return true;
}

// Times that strain the text form: NaN, an infinity, more than six decimals and a negative zero.
// 0.1234567 is stored as 0.123457, so compare one load of this log with another, not a load with
// the log itself.
ContractionLog sampleLog() {
  ContractionLog log;
  log.append(1766397600, 1766397661);
  log.append(1766398000, 1766398045);
  log.append(kNaN, -kNaN);
  log.append(-kInf, 1e300);
  log.append(0.1234567, -0.0);
  return log;
}

TEST(ContractionLogTest, ItsXmlIsWhatLibplistWritesForItsDictionary) {
  ContractionLog one;
  one.append(1766397600, 1766397661);
  ContractionLog open = sampleLog();
  open.start(1766399000);
  // The texts must match byte for byte, down to the line ends and the header, since
  // loadCanonicalXml refuses other forms. The last log ends with an open reading, which neither
  // side may write.
  for (const ContractionLog& log : {ContractionLog(), one, sampleLog(), open}) {
    EXPECT_EQ(log.toXml(), writePlistXml(log.toDictionary().get()));
  }
}

TEST(ContractionLogTest, ItsOwnXmlTakesTheFastRoadToWhatTheReaderLoads) {
  for (const ContractionLog& log : {ContractionLog(), sampleLog()}) {
    const std::string xml = log.toXml();
    ContractionLog fast, general;
    RefPtr<PlistDictionary> fastDict, generalDict;
    ASSERT_TRUE(fast.loadCanonicalXml(xml, fastDict));
    ASSERT_TRUE(loadGenerally(xml, general, generalDict));
    ASSERT_NE(fastDict, nullptr);
    // The fast road has two results, the readings and the dictionary, and both must match what the
    // general reader makes of the same bytes.
    EXPECT_TRUE(fastDict->equals(generalDict.get()));
    ASSERT_EQ(fast.readings().size(), general.readings().size());
    for (std::size_t i = 0; i < fast.readings().size(); ++i) {
      EXPECT_TRUE(same(fast.readings()[i], general.readings()[i])) << "reading " << i;
    }
    EXPECT_EQ(fast.currentReading(), general.currentReading());
  }
}

TEST(ContractionLogTest, AnyOtherFormLeavesTheFastRoadAndChangesNothing) {
  ContractionLog three;
  for (int i = 0; i < 3; ++i) three.append(1000 + i * 100, 1050 + i * 100);
  const std::string xml = three.toXml();
  // Changes the first match of `from`, which must occur: otherwise find() gives npos and replace()
  // throws.
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string copy = xml;
    copy.replace(copy.find(from), from.size(), to);
    return copy;
  };
  const std::vector<std::uint8_t> bin = writePlistBinary(three.toDictionary().get());
  // {1100.000000 is the start of the second reading (1000 + 1 * 100), so in those rows a good
  // entry comes before the difference, and a load that stored entries as it went would leave
  // traces.
  const struct {
    const char* what;
    std::string bytes;
  } others[] = {
      {"binary", std::string(bin.begin(), bin.end())},
      {"keys out of order", edited("reading1", "reading9")},
      {"an entity in a text", edited("{1100.000000", "{1100.000000&amp;")},
      {"a text that is not ASCII", edited("{1100.000000", "{1100.000000\xc5\x9b")},
      {"CRLF lines", edited("</key>\n", "</key>\r\n")},
      {"a value that is not a text", edited("<string>{1100.000000,1150.000000}</string>", "<integer>5</integer>")},
      {"no final newline", xml.substr(0, xml.size() - 1)},
      {"bytes after the end", xml + " "},
      {"another header", edited("UTF-8", "utf-8")},
      {"truncated", xml.substr(0, xml.size() / 2)},
      {"empty", ""},
  };
  for (const auto& other : others) {
    // The log starts with five readings and the XML holds three, so a load that went through would
    // show in the size.
    ContractionLog log = sampleLog();
    RefPtr<PlistDictionary> dict;
    EXPECT_FALSE(log.loadCanonicalXml(other.bytes, dict)) << other.what;
    EXPECT_EQ(dict, nullptr) << other.what;
    EXPECT_EQ(log.readings().size(), sampleLog().readings().size()) << other.what;
  }
}

TEST(ContractionLogTest, ReadingTextsSplitAndReadAsTheBraceSplitAndStrtodDo) {
  const char* texts[] = {
      "{1766397600.000000,1766397661.000000}", "{1,2,3}", "{ 1 , 2 }", "{+1,-2}", "{0x10,0X1p4}",
      "{-0x10,00x1}", "{.5,-.5}", "{1e400,-1e400}", "{1e-400,5e-324}", "{inf,-infinity}",
      "{nan,-nan(0x1)}", "{1.e5,1e}", "{abc,}", "{,}", "{5}", "{}", "", "}{1,2}", "{1,{2}",
      "x{1,2}y{3,4}", "{12345678901234567890123,0.1e-10}", "{-,--5}", "{1.5e+3,2E-3}",
      "{4.9406564584124654e-324,2.2250738585072014e-308}", "{1 2,3\t}",
  };
  for (const char* text : texts) {
    std::vector<std::string> parts;
    // The reference is the brace split followed by textToDouble on the first two parts. A text
    // with fewer than two parts must be refused by parseReading too.
    const bool split = KivoNode::splitWithKivo(text, parts) && parts.size() >= 2;
    // None of the texts contains -7, so a time that parseReading fails to set is noticed.
    double start = -7, end = -7;
    ASSERT_EQ(ContractionLog::parseReading(text, start, end), split) << text;
    if (!split) continue;
    EXPECT_TRUE(same(start, textToDouble(parts[0]))) << text;
    EXPECT_TRUE(same(end, textToDouble(parts[1]))) << text;
    // same() takes -0.0 for 0.0 and one NaN for another, so a stray sign needs its own check, for
    // example a lone - read as -0.0.
    EXPECT_EQ(std::signbit(start), std::signbit(textToDouble(parts[0]))) << text;
  }
}

}  // namespace
