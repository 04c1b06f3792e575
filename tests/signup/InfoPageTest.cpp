// The information page's pure parts: the web view's rectangle on every kind of page and device,
// and the address of the page, local (package first, then the writable directory) or remote.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "source/shell/ServiceSettings.h"
#include "source/signup/InfoPage.h"

using signup::WebViewRect;

namespace {

// Checks the rectangle against a table of worked numbers, and the addresses against files that
// each test writes below a temporary folder. localPageAddress answers with an empty string when it
// finds no usable file, and infoPageAddress then gives the service's address instead. The fixture
// makes the folder and removes it with all it holds.
TEST(InfoPageRect, ComputedInDoublesThenTruncated) {
  const struct {
    bool tablet;
    const char* page;
    double width, height;
    // Position and size, y from the top. On a phone, info at 800 x 480 gives 0.14 * 800 = 112,
    // 0.78 * 800 = 624 and 0.75 * 480 = 360.
    WebViewRect rect;
  } cases[] = {
      {true, "info", 960, 640, {288, 96, 672, 384}},
      {true, "info", 1024, 768, {307, 115, 716, 460}},  // 716.8 x 460.8
      {true, "parents", 1024, 768, {307, 115, 716, 460}},
      {true, "glossary", 1024, 768, {307, 0, 716, 768}},
      {true, "info", 1024, 600, {307, 90, 716, 360}},
      {true, "info", 1920, 1200, {576, 180, 1344, 720}},
      {true, "catalog", 1920, 1200, {576, 0, 1344, 1200}},
      {false, "glossary", 960, 640, {172, 0, 748, 640}},  // from 0.18 W, the full height
      {false, "info", 960, 640, {134, 0, 748, 480}},
      {false, "parents", 800, 480, {112, 0, 624, 360}},
      {false, "verbes", 1920, 1080, {345, 0, 1497, 1080}},
      {false, "info", 1100, 700, {154, 0, 858, 525}},  // 0.78 * 1100 is 857.99... in floats
      {false, "Info", 1100, 700, {198, 0, 858, 700}},  // names are compared exactly
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + std::to_string(int(c.width)) + "x" + std::to_string(int(c.height)));
    const WebViewRect r = signup::webViewRect(c.tablet, c.page, c.width, c.height);
    // Compared one by one, so a failure names the side that is wrong.
    EXPECT_EQ(r.x, c.rect.x);
    EXPECT_EQ(r.y, c.rect.y);
    EXPECT_EQ(r.width, c.rect.width);
    EXPECT_EQ(r.height, c.rect.height);
  }
}

class InfoPageAddress : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp puts the real name over the X's.
    char pattern[] = "/tmp/lumaret-info-page-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The folders are joined as plain strings, so each must end in a slash.
    root = std::string(pattern) + "/";
  }
  void TearDown() override {
    // With an error code the removal reports failure instead of throwing out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  static void write(const std::string& path) {
    // An output stream makes no folders, so the parents must exist first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "<html></html>";
  }
  std::string root;
};

TEST_F(InfoPageAddress, APackageCopyGoesBeforeTheWritableOneAndNoneFallsBackToTheService) {
  const std::string storage = root + "store/", writable = root + "data/";
  EXPECT_EQ(signup::localPageAddress("info", storage, writable), "");
  const std::string remote = signup::infoPageAddress("glossary", storage, writable);
  // rfind with position 0 looks only at the start, so this is a test for the prefix.
  EXPECT_EQ(remote.rfind(ServiceSettings::contentAddress() + "/V3/appdata/?", 0), 0u) << remote;
  EXPECT_TRUE(remote.ends_with("&page=glossary")) << remote;

  write(writable + "info.html");
  EXPECT_EQ(signup::infoPageAddress("info", storage, writable), "file://" + writable + "info.html");
  // The writable copy still exists, so the change of address shows which folder goes first.
  write(storage + "package/info.html");
  EXPECT_EQ(signup::infoPageAddress("info", storage, writable), "file://" + storage + "package/info.html");
  // A folder of that name is no page.
  std::filesystem::create_directories(writable + "agenda.html");
  EXPECT_EQ(signup::localPageAddress("agenda", storage, writable), "");
}

TEST_F(InfoPageAddress, EveryOddByteOfThePathIsEncodedAndNoFourSlashes) {
  const std::string writable = root + "moje pliki 100%/łąka/";
  write(writable + "info.html");
  const std::string encodedRoot = signup::fileAddress(root);
  // The temporary path must need no encoding itself, or the expected text below could not be built
  // from it.
  ASSERT_EQ(encodedRoot, "file://" + root);
  EXPECT_EQ(signup::localPageAddress("info", root + "none/", writable),
            encodedRoot + "moje%20pliki%20100%25/%C5%82%C4%85ka/info.html");
  // Runs of slashes shrink to one, and "~" stays as it is here, unlike in urlEncode.
  EXPECT_EQ(signup::fileAddress("//tmp//a~b_c-d.e"), "file:///tmp/a~b_c-d.e");
  EXPECT_EQ(signup::fileAddress("relative/info.html"), "");
  EXPECT_EQ(signup::fileAddress(""), "");
}

TEST_F(InfoPageAddress, ANameThatCouldLeaveTheFoldersMakesNoFileAddress) {
  // These files really exist, so an empty answer below comes from refusing the name and not from a
  // missing file: "../outside" would lead from data/ to outside.html.
  write(root + "data/info.html");
  write(root + "outside.html");
  write(root + "data/a b.html");
  const std::string writable = root + "data/";
  for (const char* name : {"../outside", "sub/../info", "/etc/passwd", "info.html", "a b", "", "info\n", "%2e%2e"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(signup::localPageAddress(name, writable, writable), "");
    const std::string address = signup::infoPageAddress(name, writable, writable);
    EXPECT_EQ(address.rfind(ServiceSettings::contentAddress(), 0), 0u) << address;
  }
  // Length counts too: 65 allowed letters are already refused.
  EXPECT_FALSE(signup::isLocalPageName(std::string(65, 'a')));
  EXPECT_TRUE(signup::isLocalPageName("info_2-b"));
}

}  // namespace
