/*
 * Checks how device values end up in the addresses asked of the content service, how long a sync
 * node lives, and how a version answer is parsed. The address tests either fill a DeviceValues by
 * hand or set global state (frame size, tablet flag, locale, services base) and read it back
 * through currentDeviceValues() and getAppDataUrl(). The parser test needs none of that state and
 * runs over a table of bodies.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "source/content/AppWake.h"
#include "source/content/ContentRequests.h"
#include "source/content/VersionAnswer.h"
#include "source/shell/Application.h"
#include "source/shell/ServiceSettings.h"
#include "tests/support/AppFixture.h"

using content::DeviceValues;

namespace {

// The size comparison has to come first, since the subtraction would wrap around for a text
// shorter than the tail.
bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The fields not set here keep their defaults; the addresses below still expect app=Pebblet,
// platform=android and version=1.0.
DeviceValues frenchTablet() {
  DeviceValues v;
  v.tablet = true;
  v.width = 1280;
  v.height = 800;
  v.lang = 2;
  return v;
}

}  // namespace

TEST(ContentAddresses, HoldTheDeviceValuesInTheirPlaces) {
  const std::string base = "https://content.test";
  EXPECT_EQ(content::versionAddress(base, frenchTablet()),
            "https://content.test/V3/appdb/?app=Pebblet&platform=android&version=1.0&device=tablet"
            "&element=version&dim=1280.000000x800.000000&lang=2");
  EXPECT_EQ(content::packageAddress(base, frenchTablet()),
            "https://content.test/V3/appdb/?app=Pebblet&platform=android&version=1.0&device=tablet"
            "&lang=2&element=.zip");
  DeviceValues phone = frenchTablet();
  phone.tablet = false;
  // Dimensions are expected with six decimals, so 640.5 has to appear as 640.500000.
  phone.width = 640.5f;
  phone.height = 360;
  phone.lang = 0;
  EXPECT_EQ(content::pageAddress(base, phone, "glossary"),
            "https://content.test/V3/appdata/?app=Pebblet&platform=android&version=1.0&device=phone"
            "&dim=640.500000x360.000000&lang=0&page=glossary");
  // A name cannot add a key of its own to the query.
  EXPECT_TRUE(endsWith(content::pageAddress(base, phone, "a&lang=9#x y"), "&page=a%26lang%3D9%23x%20y"));
}

class ContentDevice : public testsupport::AppTest {};

// Eleven languages have codes from 1 to 11. English expects 0, and so do languages without a code,
// such as Polish and Dutch. An encoding suffix makes no difference: fr_FR.UTF-8 gives 2.
TEST_F(ContentDevice, ValuesComeFromTheLaunchAndTheSystemLanguage) {
  struct Case {
    const char* locale;
    int lang;
  } cases[] = {{"en_GB.UTF-8", 0}, {"zh_CN", 1}, {"fr_FR.UTF-8", 2}, {"it_IT", 3}, {"de_DE", 4},
               {"es_ES", 5},       {"ru_RU", 6}, {"ko_KR", 7},       {"ja_JP", 8}, {"hu_HU", 9},
               {"pt_BR", 10},      {"ar_EG", 11}, {"pl_PL.UTF-8", 0}, {"nl_NL", 0}};
  engine::Director::instance().setFrameSize(engine::Size(1280, 800));
  Application::kivoEngineIsTablet = 1;
  for (const Case& c : cases) {
    engine::Device::setLocale(c.locale);
    const DeviceValues v = content::currentDeviceValues();
    EXPECT_EQ(v.lang, c.lang) << c.locale;
    EXPECT_TRUE(endsWith(content::versionAddress("https://x", v),
                         "device=tablet&element=version&dim=1280.000000x800.000000&lang=" + std::to_string(c.lang)))
        << c.locale;
  }
  Application::kivoEngineIsTablet = 0;
  engine::Device::setLocale("pl_PL");
  const DeviceValues phone = content::currentDeviceValues();
  EXPECT_FALSE(phone.tablet);
  EXPECT_EQ(phone.lang, 0);
  EXPECT_EQ(phone.app, "Pebblet");
  EXPECT_EQ(phone.platform, "android");
  EXPECT_EQ(phone.version, "1.0");
}

TEST_F(ContentDevice, PageAddressesAreOnTheContentService) {
  ServiceSettings::setServicesBase("https://127.0.0.1:4443/");
  engine::Director::instance().setFrameSize(engine::Size(1280, 800));
  const std::string address = AppWake::getAppDataUrl("glossary", "glossary.html");
  // With position 0, rfind can match at the start of the text alone, which makes this a prefix
  // test. The base ends in a slash, yet one slash is expected before V3.
  EXPECT_EQ(address.rfind("https://127.0.0.1:4443/V3/appdata/?app=Pebblet&", 0), 0u) << address;
  EXPECT_TRUE(endsWith(address, "&page=glossary")) << address;
  // The base is static state that would otherwise carry over into later tests.
  ServiceSettings::reset();
}

// A page-sync node runs its sync a moment after it is made, then lets itself go.
class CountingWake : public AppWake {
 public:
  // Static, so that the counts can still be read once the node is gone; the test sets both to zero
  // first.
  static inline int syncs = 0, alive = 0;
  static CountingWake* create() { return engine::createAutoreleased<CountingWake>(); }
  CountingWake() { ++alive; }
  ~CountingWake() override { --alive; }
  void runSync() override {
    ++syncs;
    AppWake::runSync();
  }
};

TEST_F(ContentDevice, AWakeSyncsOnceAndGoesAway) {
  CountingWake::syncs = CountingWake::alive = 0;
  engine::Director& d = engine::Director::instance();
  // The returned pointer is dropped, so after the drain nothing in this test keeps the node alive.
  CountingWake::create();
  engine::AutoreleasePool::current().drain();
  EXPECT_EQ(CountingWake::alive, 1);  // it holds itself while its sequence runs
  EXPECT_EQ(CountingWake::syncs, 0);
  // The pool is drained after each frame, so that a node let go during the frame is destroyed
  // before the counts are read.
  for (int i = 0; i < 3; ++i) {
    d.mainLoop(1.0f / 60);
    engine::AutoreleasePool::current().drain();
  }
  EXPECT_EQ(CountingWake::syncs, 1);
  EXPECT_EQ(CountingWake::alive, 0);
}

// The first 32 bytes are the code, and a shorter body is a code as a whole. What follows is
// ignored unless a line starts a size= check, which must then be complete: a missing sum, 63 or 65
// digits, two spaces or a 21-digit size refuse the whole answer. Control bytes and ill-formed
// UTF-8 in the code do so too.
TEST(VersionAnswerTest, ReadsTheCodeAndTheCheckLine) {
  const std::string code(32, 'a');
  const std::string sha(64, 'b');
  struct Case {
    std::string body;
    bool ok;
    std::string code;
    bool checked;
  } cases[] = {
      {"", true, "", false},
      {"short", true, "short", false},
      {code, true, code, false},
      {code + "trailing words ignored", true, code, false},
      {code + "\nsize=123 sha256=" + sha, true, code, true},
      {code + "\r\nsize=123 sha256=" + sha + "\r\n", true, code, true},
      {code + "\nsize=123 sha256=" + std::string(64, 'B'), true, code, true},
      {code + "\nsomething else\nsize=1", true, code, false},
      {code + "\nsize=123", false, "", false},
      {code + "\nsize= sha256=" + sha, false, "", false},
      {code + "\nsize=-1 sha256=" + sha, false, "", false},
      {code + "\nsize=123 sha256=" + sha.substr(1), false, "", false},
      {code + "\nsize=123 sha256=" + sha + "0", false, "", false},
      {code + "\nsize=123 sha256=" + sha.substr(1) + "g", false, "", false},
      {code + "\nsize=123456789012345678901 sha256=" + sha, false, "", false},
      {code + "\nsize=123  sha256=" + sha, false, "", false},
      {"tab\tand\nline feed", true, "tab\tand\nline feed", false},
      {"carriage\rreturn", false, "", false},
      {std::string("nul\0byte", 8), false, "", false},
      {"del\x7f", false, "", false},
      {"caf\xc3\xa9 ok", true, "caf\xc3\xa9 ok", false},
      {"bad \xc3(", false, "", false},
      {"overlong \xc0\xaf", false, "", false},
      {"surrogate \xed\xa0\x80", false, "", false},
      // Cut inside a character: the first 32 bytes are not UTF-8 any more.
      {std::string(31, 'x') + "\xc3\xa9", false, "", false},
  };
  for (const Case& c : cases) {
    const content::VersionAnswer a = content::parseVersionAnswer(c.body);
    EXPECT_EQ(a.ok, c.ok) << c.body;
    if (!c.ok) {
      EXPECT_FALSE(a.error.empty()) << c.body;
      // A refused answer is held to an error text and nothing more; its other fields are not
      // looked at.
      continue;
    }
    EXPECT_EQ(a.code, c.code) << c.body;
    EXPECT_EQ(a.size.has_value(), c.checked) << c.body;
    if (c.checked) {
      EXPECT_EQ(*a.size, 123u);
      // The body with 64 capital B digits lands here too, so the parsed sum has to be in lower
      // case.
      EXPECT_EQ(*a.sha256, sha);
    }
  }
}
