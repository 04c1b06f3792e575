/*
 * Drives the property list readers and writers through both the XML and the binary form. Values
 * are built in memory or as raw document bytes, passed through a writer or reader, and then
 * compared with equals() or by key order, lookups and the number of logged lines. Some helpers
 * assemble binary documents byte by byte, to get shapes such as cycles, shared references and odd
 * keys. The later fixture adds a temporary folder and points the shared FileUtils instance at it,
 * so that the same checks can run through file names and search paths.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"

using namespace engine;
using iotest::LogCapture;

namespace {

const char* kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// The body goes in unescaped, so callers can pass markup that is deliberately broken.
std::string xmlDocument(const std::string& body) {
  return std::string(kHeader) + "<plist version=\"1.0\">" + body + "</plist>";
}

class PlistTest : public ::testing::Test {
 protected:
  // Empties the pool after each test, so that autoreleased values do not pile up from one test to
  // the next. A value that must outlive a drain needs a RefPtr.
  void TearDown() override { AutoreleasePool::current().drain(); }
};

// One value of every kind, nested containers and the awkward texts.
RefPtr<PlistDictionary> everyKind(int32_t microseconds) {
  // The values sit at the edges where a conversion would lose something, so a reader or writer
  // that takes a shortcut fails the equals() check.
  RefPtr<PlistDictionary> root(PlistDictionary::create());
  // Holds the characters XML must escape, both quote marks, a two-byte and a three-byte UTF-8
  // character, a tab and a newline.
  root->setString("text", "a < b & c > \"d\" 'e' \xc3\xa9\xe2\x82\xac \t\n end");
  root->setString("empty", "");
  root->setInteger("negative", -42);
  // This is 2^53 + 1, which a double cannot hold: an integer passed through a double would come
  // back as 9007199254740992.
  root->setInteger("large", 9007199254740993LL);
  root->setInteger("min", INT64_MIN);
  // One third has no exact decimal form, so the XML text needs 17 significant digits to give back
  // the same double.
  root->setReal("third", 1.0 / 3.0);
  root->setReal("tiny", -2.5e-300);
  root->setBoolean("yes", true);
  root->setBoolean("no", false);
  root->setObject(PlistDate::create(1797981300, microseconds), "date");
  root->setObject(PlistDate::create(-100000000), "before1970");
  // Zero bytes at the start and the end show that the length is carried, not found by looking for
  // a terminator.
  root->setObject(PlistData::create({0, 1, 2, 0xfe, 0xff, 0}), "data");
  root->setObject(PlistData::create({}), "noData");
  PlistArray* list = PlistArray::create();
  list->addObject(PlistInteger::create(1));
  list->addObject(PlistString::create("two"));
  PlistDictionary* inner = PlistDictionary::create();
  inner->setObject(PlistArray::create(), "emptyArray");
  inner->setObject(PlistDictionary::create(), "emptyDict");
  list->addObject(inner);
  root->setObject(list, "list");
  return root;
}

TEST_F(PlistTest, EveryKindRoundTripsThroughXmlAndBinary) {
  LogCapture log;
  // XML keeps whole seconds of a date; binary keeps the microseconds too.
  RefPtr<PlistDictionary> forXml = everyKind(0);
  RefPtr<PlistValue> fromXml = readPlist(writePlistXml(forXml.get()));
  ASSERT_TRUE(fromXml);
  EXPECT_TRUE(forXml->equals(fromXml.get())) << writePlistXml(fromXml.get());

  // 250000 microseconds is a quarter of a second, which a double holds exactly. Binary property
  // lists store dates as a double of seconds, so exact equality can be expected here.
  RefPtr<PlistDictionary> forBinary = everyKind(250000);
  std::vector<uint8_t> bin = writePlistBinary(forBinary.get());
  // Must stop the test when it fails, because the memcmp below reads eight bytes.
  ASSERT_GE(bin.size(), 8u);
  EXPECT_EQ(std::memcmp(bin.data(), "bplist00", 8), 0);
  RefPtr<PlistValue> fromBinary = readPlist(bin.data(), bin.size());
  ASSERT_TRUE(fromBinary);
  EXPECT_TRUE(forBinary->equals(fromBinary.get())) << writePlistXml(fromBinary.get());

  const PlistDate* date = plistCast<PlistDictionary>(fromBinary.get())->objectForKey<PlistDate>("date");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->secondsSinceEpoch(), 1797981300);
  EXPECT_EQ(date->microseconds(), 250000);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(PlistTest, BinaryCarriesUtf8AndRefusesOtherBytesWhereXmlKeepsThem) {
  // Two, three and four byte characters, then plain ASCII. Binary stores text outside ASCII as
  // UTF-16, where the four-byte one becomes a surrogate pair.
  const std::string valid[] = {"caf\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80 smile", "plain"};
  // In order: continuation bytes with no lead byte, a lead byte with nothing after it, a byte
  // UTF-8 never uses, an encoded surrogate (U+D800), an overlong "/", and a code point above
  // U+10FFFF. None of them has a UTF-16 form to store.
  const std::string invalid[] = {"\x9c\x8c", "\xc3", "ok\xff", "\xed\xa0\x80", "\xc0\xaf",
                                 "\xf4\x90\x80\x80"};
  // Each text is tried as a value and as a key, since a bad key must stop the binary writer just
  // as a bad value does.
  for (bool asKey : {false, true}) {
    for (const std::string& text : valid) {
      RefPtr<PlistDictionary> d(PlistDictionary::create());
      asKey ? d->setString(text, "v") : d->setString("k", text);
      std::vector<uint8_t> bin = writePlistBinary(d.get());
      EXPECT_TRUE(d->equals(readPlist(bin.data(), bin.size()).get())) << text;
    }
    for (const std::string& text : invalid) {
      RefPtr<PlistDictionary> d(PlistDictionary::create());
      asKey ? d->setString(text, "v") : d->setString("k", text);
      LogCapture log;
      // An empty vector is how the binary writer reports failure. The line count is checked before
      // the XML round trip, so it covers this call alone.
      EXPECT_TRUE(writePlistBinary(d.get()).empty());
      EXPECT_EQ(log.lines.size(), 1u);
      EXPECT_TRUE(d->equals(readPlist(writePlistXml(d.get())).get()));
    }
  }
}

TEST_F(PlistTest, ScalarRootsRoundTrip) {
  // A property list need not have a container at its root; the reader must accept a bare scalar
  // and an empty array too.
  RefPtr<PlistValue> roots[] = {RefPtr<PlistValue>(PlistString::create("alone")),
                                RefPtr<PlistValue>(PlistInteger::create(7)),
                                RefPtr<PlistValue>(PlistReal::create(0.1)),
                                RefPtr<PlistValue>(PlistBoolean::create(true)),
                                RefPtr<PlistValue>(PlistArray::create())};
  for (const auto& root : roots) {
    RefPtr<PlistValue> back = readPlist(writePlistXml(root.get()));
    EXPECT_TRUE(root->equals(back.get())) << writePlistXml(root.get());
  }
}

TEST_F(PlistTest, XmlDatesAndValuesReadAsWritten) {
  RefPtr<PlistDictionary> d = readPlistDictionary(xmlDocument(
      "<dict><key>when</key><date>2026-12-22T23:15:00Z</date>"
      "<key>n</key><integer>-17</integer><key>r</key><real>2.5</real>"
      "<key>t</key><true/><key>f</key><false/><key>d</key><data>AAEC/w==</data></dict>"));
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->objectForKey<PlistDate>("when"));
  // 2026-12-22 is day 20809 after 1970-01-01, so 20809 * 86400 + 23 * 3600 + 15 * 60 = 1797981300.
  EXPECT_EQ(d->objectForKey<PlistDate>("when")->secondsSinceEpoch(), 1797981300);
  EXPECT_EQ(d->objectForKey<PlistInteger>("n")->value(), -17);
  EXPECT_EQ(d->objectForKey<PlistReal>("r")->value(), 2.5);
  EXPECT_TRUE(d->objectForKey<PlistBoolean>("t")->value());
  EXPECT_FALSE(d->objectForKey<PlistBoolean>("f")->value());
  EXPECT_EQ(d->objectForKey<PlistData>("d")->bytes(), std::vector<uint8_t>({0, 1, 2, 0xff}));
}

TEST_F(PlistTest, DictionariesKeepFileOrderInBothForms) {
  // Sorting by bytes, without regard to case, or by the numbers in the names would each change
  // this order, so a sorted container anywhere on the way would show. Each value is its key's
  // position, which ties keys to values as well.
  const std::vector<std::string> order = {"zeta", "alpha", "mid", "beta", "Alpha", "a1", "a10", "a2"};
  std::string body = "<dict>";
  for (size_t i = 0; i < order.size(); ++i) {
    body += "<key>" + order[i] + "</key><integer>" + std::to_string(i) + "</integer>";
  }
  body += "</dict>";
  RefPtr<PlistDictionary> xml = readPlistDictionary(xmlDocument(body));
  ASSERT_TRUE(xml);
  EXPECT_EQ(xml->allKeys(), order);
  size_t i = 0;
  for (const auto& [key, value] : *xml) {
    EXPECT_EQ(key, order[i]);
    EXPECT_EQ(value->intValue(), int64_t(i));
    ++i;
  }

  std::vector<uint8_t> bin = writePlistBinary(xml.get());
  RefPtr<PlistDictionary> binary = readPlistDictionary(bin.data(), bin.size());
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->allKeys(), order);
  // Goes from binary to XML and back, so the order has to survive a change of form and not just a
  // round trip within one.
  EXPECT_EQ(readPlistDictionary(writePlistXml(binary.get()))->allKeys(), order);
}

TEST_F(PlistTest, AKeyGivenTwiceKeepsItsFirstPlaceAndLastValue) {
  RefPtr<PlistDictionary> d = readPlistDictionary(xmlDocument(
      "<dict><key>a</key><string>first</string><key>b</key><string>b</string>"
      "<key>a</key><string>last</string></dict>"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(d->valueForKey("a"), "last");
}

TEST_F(PlistTest, SettingKeepsPositionsAndLookupsStayRightThroughGrowthAndRemoval) {
  RefPtr<PlistDictionary> d(PlistDictionary::create());
  std::vector<std::string> keys;
  for (int i = 0; i < 200; ++i) {
    // 37 and 200 share no factor, so the 200 keys are all different but arrive scattered: key0,
    // key37, key74, and after key185 comes key22.
    keys.push_back("key" + std::to_string((i * 37) % 200));
    d->setInteger(keys.back(), i);
    ASSERT_EQ(d->objectForKey<PlistInteger>(keys.back())->value(), i);  // index kept current
  }
  // key5 sits at position 65 (65 * 37 = 2405, which leaves 5), well inside the list. Its value
  // also changes type, from integer to string.
  d->setString("key5", "replaced");
  EXPECT_EQ(d->allKeys(), keys) << "replacing keeps the original position";
  EXPECT_EQ(d->valueForKey("key5"), "replaced");

  // key0 was added first, so removing it moves every other entry down by one. The loop below then
  // checks that lookups and positions still agree for all 199 keys left.
  EXPECT_TRUE(d->removeObjectForKey("key0"));
  EXPECT_FALSE(d->removeObjectForKey("key0"));
  keys.erase(keys.begin());
  EXPECT_EQ(d->allKeys(), keys);
  EXPECT_EQ(d->objectForKey("key0"), nullptr);
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_NE(d->objectForKey(keys[i]), nullptr) << keys[i];
    EXPECT_EQ(d->entryAt(i).key, keys[i]);
  }
  // A removed key has lost its old place: setting it again appends it, which brings the count back
  // to 200.
  d->setBoolean("key0", true);
  EXPECT_EQ(d->allKeys().back(), "key0");
  EXPECT_EQ(d->count(), 200u);
  d->removeAllObjects();
  EXPECT_EQ(d->count(), 0u);
  EXPECT_EQ(d->objectForKey("key7"), nullptr);
}

TEST_F(PlistTest, MismatchedAccessGivesTheEmptyState) {
  RefPtr<PlistDictionary> d = readPlistDictionary(xmlDocument(
      "<dict><key>n</key><integer>3</integer><key>list</key><array><string>x</string></array>"
      "<key>s</key><string>text</string></dict>"));
  ASSERT_TRUE(d);
  // The integer 3 is not turned into "3". Asking for text gives an empty string both for another
  // type and for an absent key, so the result does not tell the two apart.
  EXPECT_EQ(d->valueForKey("n"), "");
  EXPECT_EQ(d->valueForKey("absent"), "");
  EXPECT_EQ(d->valueForKey("s"), "text");
  EXPECT_EQ(d->dictionaryForKey("list"), nullptr);
  EXPECT_EQ(d->arrayForKey("s"), nullptr);
  EXPECT_EQ(d->objectForKey<PlistReal>("n"), nullptr);
  // The cast on the null only gives the template a pointer type to work with; plistCast has to
  // accept null and pass it on.
  EXPECT_EQ(plistCast<PlistArray>(static_cast<PlistValue*>(nullptr)), nullptr);
  EXPECT_EQ(d->as<PlistArray>(), nullptr);

  PlistArray* list = d->arrayForKey("list");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->count(), 1u);
  EXPECT_EQ(list->objectAtIndex<PlistString>(0)->value(), "x");
  EXPECT_EQ(list->objectAtIndex<PlistInteger>(0), nullptr);
  EXPECT_EQ(list->objectAtIndex(1), nullptr);
  // The largest possible index catches a bounds check that adds to it: index + 1 would wrap to 0
  // and seem to be in range.
  EXPECT_EQ(list->objectAtIndex(size_t(-1)), nullptr);
  // Adding null and removing past the end are both ignored, so the count stays at 1 and the real
  // added next lands at index 1.
  list->addObject(nullptr);
  list->removeObjectAtIndex(5);
  EXPECT_EQ(list->count(), 1u);
  list->addObject(PlistReal::create(1.5));
  EXPECT_EQ(list->objectAtIndex<PlistReal>(1)->value(), 1.5);
}

// --- broken input ------------------------------------------------------------------------------

// A binary property list whose objects are arrays each holding the next one, `depth` deep.
// With `cycle` the last array holds the first again.
std::string nestedBinary(int depth, bool cycle = false) {
  // With four-byte references an array of one item takes five bytes: marker 0xA1 and the
  // big-endian index of the next object. Object i therefore starts at 8 + 5 * i, and the last one
  // is the single byte 0xA0, an empty array, unless `cycle` is set. With depth 1 and `cycle`,
  // object 0 holds itself.
  std::string out = "bplist00";
  std::vector<uint32_t> offsets;
  for (int i = 0; i < depth; ++i) {
    offsets.push_back(uint32_t(out.size()));
    bool last = i == depth - 1;
    if (last && !cycle) {
      out += char(0xA0);
    } else {
      uint32_t next = last ? 0 : uint32_t(i + 1);
      out += char(0xA1);
      for (int b = 3; b >= 0; --b) out += char((next >> (8 * b)) & 0xFF);
    }
  }
  uint64_t table = out.size();
  for (uint32_t o : offsets) {
    for (int b = 3; b >= 0; --b) out += char((o >> (8 * b)) & 0xFF);
  }
  // The 32-byte trailer: six zero bytes, the two sizes, then the object count, the top object's
  // index and the offset table's position as 64-bit big-endian numbers. Four-byte sizes are needed
  // because 200000 objects do not fit two-byte references.
  out += std::string(6, '\0');
  out += char(4);  // offset size
  out += char(4);  // reference size
  auto put64 = [&](uint64_t v) {
    for (int b = 7; b >= 0; --b) out += char((v >> (8 * b)) & 0xFF);
  };
  put64(uint64_t(depth));
  put64(0);
  put64(table);
  return out;
}

// A binary property list of up to 255 objects given as their encoded bytes; object 0 is the top.
std::string smallBinary(const std::vector<std::string>& objects) {
  std::string out = "bplist00";
  std::string offsets;
  for (const std::string& o : objects) {
    // Offsets are stored in one byte, so every object must start before byte 256 of the document.
    // References inside the given bytes are one byte each as well.
    offsets += char(out.size());
    out += o;
  }
  size_t table = out.size();
  out += offsets + std::string(6, '\0') + char(1) + char(1);
  for (uint64_t v : {uint64_t(objects.size()), uint64_t(0), uint64_t(table)}) {
    for (int b = 7; b >= 0; --b) out += char((v >> (8 * b)) & 0xFF);
  }
  return out;
}

// Arrays each holding the next one twice: `levels` objects that libplist copies out into 2^levels
// values.
std::string sharedBinary(int levels) {
  std::string out = "bplist00";
  std::vector<uint32_t> offsets;
  for (int i = 0; i < levels; ++i) {
    offsets.push_back(uint32_t(out.size()));
    if (i == levels - 1) {
      out += char(0xA0);
      continue;
    }
    // 0xA2 is an array of two items, and both references name the same next object. Three levels
    // copy out to 1 + 2 + 4 = 7 values, and n levels to 2^n - 1.
    out += char(0xA2);
    for (int copy = 0; copy < 2; ++copy)
      for (int b = 3; b >= 0; --b) out += char(((i + 1) >> (8 * b)) & 0xFF);
  }
  const uint64_t table = out.size();
  for (uint32_t o : offsets)
    for (int b = 3; b >= 0; --b) out += char((o >> (8 * b)) & 0xFF);
  out += std::string(6, '\0');
  out += char(4);
  out += char(4);
  for (uint64_t v : {uint64_t(levels), uint64_t(0), table})
    for (int b = 7; b >= 0; --b) out += char((v >> (8 * b)) & 0xFF);
  return out;
}

TEST_F(PlistTest, SharedReferencesThatWouldCopyOutToMillionsOfValuesAreRefused) {
  RefPtr<PlistValue> small = readPlist(sharedBinary(12));
  ASSERT_TRUE(small) << "4,095 values read";
  LogCapture log;
  // 21 levels take 305 bytes but would copy out to 2^21 - 1 = 2,097,151 values. With the 60 levels
  // below, the refusal has to come before the copying is done, as no memory could hold the result.
  EXPECT_FALSE(readPlist(sharedBinary(21))) << "two million values from a few hundred bytes";
  EXPECT_FALSE(readPlist(sharedBinary(60)));
  EXPECT_EQ(log.lines.size(), 2u);
}

std::string nestedXml(int depth) {
  std::string body;
  for (int i = 0; i < depth; ++i) body += "<array>";
  // This innermost array counts as a level of its own, so the result is depth + 1 arrays deep.
  // That is why the limit test passes one less here than to nestedBinary.
  body += "<array/>";  // self-closing: opens nothing
  for (int i = 0; i < depth; ++i) body += "</array>";
  return xmlDocument(body);
}

TEST_F(PlistTest, NestingUpToTheLimitReadsAndBeyondItIsRefused) {
  EXPECT_TRUE(readPlist(nestedBinary(kPlistMaxDepth)));
  EXPECT_TRUE(readPlist(nestedXml(kPlistMaxDepth - 1)));
  LogCapture log;
  EXPECT_FALSE(readPlist(nestedBinary(kPlistMaxDepth + 1)));
  EXPECT_FALSE(readPlist(nestedXml(kPlistMaxDepth)));
  // Far past the limit, a reader that recursed first and checked later could run out of stack
  // instead of returning null.
  EXPECT_FALSE(readPlist(nestedBinary(200000)));
  EXPECT_FALSE(readPlist(nestedXml(200000)));
  EXPECT_EQ(log.lines.size(), 4u);
}

TEST_F(PlistTest, HandMadeBinaryReads) {
  // Object 0 is a dictionary of two entries: key references 1 and 2 come first, then value
  // references 3 and 4. Object 2 is UTF-16 text of two units, "k" and U+00E9; its zero bytes are
  // why the string is built with an explicit length.
  RefPtr<PlistDictionary> d = readPlistDictionary(
      smallBinary({"\xD2\x01\x02\x03\x04", "\x53key", std::string("\x62\0k\0\xe9", 5), "\x51x",
                   "\x10\x07"}));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"key", "k\xc3\xa9"}));
  EXPECT_EQ(d->valueForKey("key"), "x");
  EXPECT_EQ(d->objectForKey("k\xc3\xa9")->intValue(), 7);

  // {a: x, b: y, a: z}: binary keeps a repeated key, which we merge as XML reading does.
  d = readPlistDictionary(
      smallBinary({"\xD3\x01\x04\x01\x02\x03\x05", "\x51" "a", "\x51x", "\x51y", "\x51" "b", "\x51z"}));
  ASSERT_TRUE(d);
  // The key references are 1, 4, 1 and the value references 2, 3, 5, so "a" is met twice. It keeps
  // its first place and takes the last value, "z".
  EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(d->valueForKey("a"), "z");
  EXPECT_EQ(d->valueForKey("b"), "y");
}

TEST_F(PlistTest, BrokenBytesGiveNullAndOneLine) {
  std::vector<uint8_t> good = writePlistBinary(everyKind(0).get());
  std::string goodBinary(good.begin(), good.end());
  std::string badTrailer = goodBinary;
  // The reference size is byte 7 of the 32-byte trailer, and 32 - 7 = 25 bytes from the end.
  badTrailer[badTrailer.size() - 25] = char(0);  // reference size 0
  std::string goodXml = writePlistXml(everyKind(0).get());
  struct Case {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"junk", "this is not a property list"},
      {"truncated xml", goodXml.substr(0, goodXml.size() / 2)},
      {"value without key", xmlDocument("<dict><string>x</string></dict>")},
      {"unclosed tag", xmlDocument("<dict><key>a</key><string>x</dict>")},
      {"truncated binary", goodBinary.substr(0, goodBinary.size() / 2)},
      {"header only", "bplist00"},
      {"bad trailer", badTrailer},
      {"reference cycle", nestedBinary(3, true)},
      {"self reference", nestedBinary(1, true)},
      // A dictionary {key: "x"} whose key holds a NUL, in ASCII and in UTF-16.
      {"nul in ascii key", smallBinary({"\xD1\x01\x02", std::string("\x53" "a\0b", 4), "\x51x"})},
      {"nul in utf16 key", smallBinary({"\xD1\x01\x02", std::string("\x62\0a\0\0", 5), "\x51x"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new capture for each case starts the count at zero. readPlist and readPlistDictionary log
    // one line each and parsePlist stays silent, which makes two.
    LogCapture log;
    EXPECT_FALSE(readPlist(c.bytes));
    EXPECT_FALSE(readPlistDictionary(c.bytes));
    EXPECT_FALSE(parsePlist(c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(log.lines.size(), 2u) << "one line per logging reader, none for parsePlist";
  }
}

TEST_F(PlistTest, ARootThatIsNotADictionaryIsNullWhenADictionaryIsAsked) {
  std::string array = xmlDocument("<array><string>a</string></array>");
  LogCapture log;
  RefPtr<PlistValue> any = readPlist(array);
  ASSERT_TRUE(any);
  EXPECT_TRUE(any->is<PlistArray>());
  EXPECT_TRUE(log.lines.empty());
  // The same bytes read without a complaint above; only the request for a dictionary turns the
  // array root into null and a logged line.
  EXPECT_FALSE(readPlistDictionary(array));
  EXPECT_EQ(log.lines.size(), 1u);
}

// --- files -------------------------------------------------------------------------------------

class PlistFileTest : public PlistTest {
 protected:
  // FileUtils is shared by the whole process, so it is reset before it is set up. Relative names
  // are then looked up in "res" under this test's folder.
  void SetUp() override {
    FileUtils::reset();
    FileUtils::instance().setResourceRoot(tmp.path());
    FileUtils::instance().setSearchPaths({"res"});
  }
  void TearDown() override {
    // Reset while `tmp` still exists, so that the shared instance does not go on pointing at a
    // removed folder. The base TearDown is overridden here and has to be called by hand to drain
    // the pool.
    FileUtils::reset();
    PlistTest::TearDown();
  }
  iotest::TempDir tmp;
};

TEST_F(PlistFileTest, WritesAtomicallyAndReadsThroughTheSearchPaths) {
  RefPtr<PlistDictionary> tree = everyKind(0);
  std::filesystem::create_directory(tmp / "res");
  ASSERT_TRUE(writePlistXmlFile(tree.get(), tmp / "res/tree.plist"));
  // The finished file must be alone in the folder: a temporary file left by the atomic write would
  // show up in this list.
  EXPECT_EQ(iotest::listDir(tmp / "res"), std::vector<std::string>{"tree.plist"});

  RefPtr<PlistDictionary> back = readPlistDictionaryFile("tree.plist");
  ASSERT_TRUE(back);
  EXPECT_TRUE(tree->equals(back.get()));

  std::vector<uint8_t> bin = writePlistBinary(tree.get());
  ASSERT_TRUE(FileUtils::writeFileAtomically(tmp / "res/tree.bin", bin.data(), bin.size()));
  // The reader tells the form from the content, so the same call that read XML takes binary, here
  // by absolute path.
  back = readPlistDictionaryFile(tmp / "res/tree.bin");
  ASSERT_TRUE(back);
  EXPECT_TRUE(tree->equals(back.get()));
}

TEST_F(PlistFileTest, MissingMalformedAndWrongRootFilesGiveNullAndOneLine) {
  iotest::writeText(tmp / "res/broken.plist", xmlDocument("<dict><key>a</key>"));
  iotest::writeText(tmp / "res/empty.plist", "");
  iotest::writeText(tmp / "res/list.plist", xmlDocument("<array/>"));
  // The last name leads to a file that exists, and reads below as "list.plist", yet it is refused
  // when reached through "..".
  for (const char* name : {"missing.plist", "broken.plist", "empty.plist", "../res/list.plist"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_FALSE(readPlistFile(name));
    EXPECT_EQ(log.lines.size(), 1u);
  }
  LogCapture log;
  EXPECT_TRUE(readPlistFile("list.plist"));
  EXPECT_FALSE(readPlistDictionaryFile("list.plist"));
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(PlistFileTest, WritingFailuresAndCyclesLeaveTheOldFile) {
  iotest::writeText(tmp / "res/keep.plist", "old");
  RefPtr<PlistArray> loop(PlistArray::create());
  // The array now holds a reference to itself, so a writer that simply followed its items would
  // never finish.
  loop->addObject(loop.get());  // a container holding itself
  {
    LogCapture log;
    EXPECT_FALSE(writePlistXmlFile(loop.get(), tmp / "res/keep.plist"));
    EXPECT_FALSE(writePlistXmlFile(nullptr, tmp / "res/keep.plist"));
    EXPECT_TRUE(writePlistBinary(loop.get()).empty());
    EXPECT_EQ(log.lines.size(), 3u);
  }
  loop->removeAllObjects();  // break the cycle so that it can be freed
  // The failed writes must leave the target as it was, neither emptied nor partly overwritten.
  EXPECT_EQ(iotest::readText(tmp / "res/keep.plist"), "old");
}

}  // namespace
