// The content updater on the shipped content against the local stand-in: the two phases, what
// a failed, cut, stalled or unverified download leaves (nothing), the bar while it trickles,
// leftovers of a stopped run, and a second start while the first is under way.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/BackgroundWork.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "hosts/desktop/HostOptions.h"
#include "source/content/KivoAssetsManager.h"
#include "source/content/PackageFiles.h"
#include "source/course/CourseDatabase.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/ServiceSettings.h"
#include "tools/ToolSession.h"
#include "tools/standin/Pack.h"
#include "tools/standin/Standin.h"

namespace fs = std::filesystem;
using engine::HttpClient;
using engine::UserDefault;

namespace {

// File names are appended to this directly, so it has to end with a slash.
const std::string kCerts = LUMARET_STANDIN_CERTS_DIR;
// Both codes have 32 characters, the length kept from a version answer, so they come back
// unshortened.
const std::string kCode = "0123456789abcdef0123456789abcdef";
const std::string kOtherCode = "fedcba9876543210fedcba9876543210";

// A file that cannot be opened gives an empty string rather than an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes missing parent folders and replaces an existing file, which is how tests change the code
// or the package between two checks.
void writeFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Runs the updater inside a launched application session against a local server. Tests arrange
// what the server gives out, by changing files in the fixtures folder or by setting a mode for a
// route, and then call check(). The outcome is read from the storage folder, the user settings,
// the server's list of requests and the captured log lines.
class ContentUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/lumaret-update-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fixtures = std::string(tmpl) + "/";
    // The course file is included so that a test can see the questions change after unpacking, and
    // the picture entry gives the archive a folder.
    makePackage({{"db-tablet.plist", readFile(std::string(LUMARET_STANDIN_FIXTURES_DIR) +
                                              "content/package/db-tablet.plist")},
                 {"info.html", "<h1>Informacje</h1>\n"},
                 {"pictures/dot.txt", "a file in a folder\n"}});
    setCode(kCode);
    standin::Options o;
    o.pass = ServiceSettings::pass();
    o.fixturesDir = fixtures;
    o.log = [](const std::string&) {};
    server = std::make_unique<standin::Server>(o);
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;

    session = std::make_unique<tools::Session>(LUMARET_CONTENT_DIR, false);
    ASSERT_TRUE(session->ok()) << session->error();
    session->launch(*host::findDevicePreset("tablet"), "fr");
    tools::Screen home;
    home.kind = tools::Screen::Kind::Home;
    ASSERT_TRUE(session->show(home, error)) << error;
    // Taken from the running server, so start() has to come before this, and no check() may come
    // earlier.
    ServiceSettings::setServicesBase(server->baseUrl());
    HttpClient::shared().setCaFile(kCerts + "ca.pem");
    storage = engine::FileUtils::instance().getWritablePath();
    if (storage.back() != '/') storage += '/';
    engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it is removed before the teardown steps that could still
    // log something.
    engine::setLogSink({});
    // The limits are static. The stall test lowers one of them, and later tests must not inherit
    // that.
    KivoAssetsManager::limits() = {};
    HttpClient::shared().reset();
    HttpClient::shared().setCaFile("");
    ServiceSettings::reset();
    session.reset();
    server.reset();
    fs::remove_all(fixtures);
  }

  // The package the stand-in serves: these files, packed.
  void makePackage(const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string dir = fixtures + "source/";
    // Emptied first, or files of an earlier call would be packed again and a replaced package
    // would still hold its old pictures.
    fs::remove_all(dir);
    for (const auto& [name, text] : files) writeFile(dir + name, text);
    fs::create_directories(fixtures + "content");
    // packFolder() returns an error text, so an empty string means success.
    ASSERT_EQ(standin::packFolder(dir, fixtures + "content/package.zip"), "");
  }
  void setCode(const std::string& code) { writeFile(fixtures + "content/version", code + "\n"); }
  void setMode(const std::string& route, const std::string& mode, int bytesPerSecond = 0) {
    standin::Mode m;
    m.mode = mode;
    m.bytesPerSecond = bytesPerSecond;
    // An ASSERT in a helper leaves the helper and not the calling test, which goes on after the
    // failure is recorded.
    ASSERT_TRUE(server->setMode(route, m)) << route << " " << mode;
  }

  // Starts an update as the application does, then runs frames until it has settled.
  KivoAssetsManager* check() {
    // Opening the course database is what starts the updater; the tests do not call update() on
    // the one the application makes.
    Application::getAppDatabase();
    KivoAssetsManager* updater = current();
    EXPECT_TRUE(settle());
    return updater;
  }
  // Gives null when there is no menu, when no child carries the tag, or when that child has
  // another type.
  static KivoAssetsManager* current() {
    CollegeMenu* menu = Application::getMenu();
    return menu ? dynamic_cast<KivoAssetsManager*>(menu->getChildByTag(KivoAssetsManager::kTag)) : nullptr;
  }
  // Frames of 1/60 s until nothing is in flight, at most about 10 s of real time.
  bool settle(const std::function<void()>& eachFrame = {}) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const bool busy = HttpClient::shared().busy() || engine::BackgroundWork::pending() > 0;
      // When nothing is in flight this returns before any frame has run, so eachFrame may not be
      // called at all.
      if (!busy) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
      // One pass advances the session by about 17 ms but sleeps for 2 ms, so session time can run
      // several times faster than the clock. The sleep leaves the other threads time to work.
      session->advance(1.0 / 60);
      if (eachFrame) eachFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static std::string setting(const char* key) { return UserDefault::instance().getStringForKey(key); }
  std::string temp() const { return storage + content::kTempPackageName; }
  std::string packageDir() const { return storage + "package/"; }
  // Counts by the element key of the query: version requests carry element=version and package
  // requests element=.zip, so ".zip" counts the downloads.
  int requestsTo(const std::string& element) const {
    int n = 0;
    for (const auto& r : server->requests())
      for (const auto& [k, v] : r.queryFields)
        if (k == "element" && v == element) ++n;
    return n;
  }
  // Finds the text anywhere within a line. Lines pile up over the whole test unless logLines is
  // cleared.
  bool logged(const std::string& text) const {
    for (const auto& l : logLines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // What a failure must leave: no package file of any kind, no new tree, nothing to unpack.
  void expectNothingKept() {
    EXPECT_FALSE(fs::exists(temp()));
    EXPECT_FALSE(fs::exists(temp() + ".part"));
    EXPECT_FALSE(fs::exists(storage + "package"));
    // Both codes have to be empty: a downloaded code left behind would send the next check to
    // unpacking instead of a new download.
    EXPECT_EQ(setting(KivoAssetsManager::kDownloadedVersionKey), "");
    EXPECT_EQ(setting(KivoAssetsManager::kCurrentVersionKey), "");
  }

  std::string fixtures, storage;
  std::unique_ptr<standin::Server> server;
  std::unique_ptr<tools::Session> session;
  std::vector<std::string> logLines;
};

// Follows one code through its three states. A code found in neither setting is downloaded, a code
// equal to the downloaded one is unpacked, and a code equal to the current one leads to nothing
// but the search path. Each state takes a check() of its own.
TEST_F(ContentUpdate, DownloadsThenUnpacksThenOnlyPutsThePackageFirst) {
  const std::vector<std::string> before = engine::FileUtils::instance().getSearchPaths();
  // First check: a new code downloads, verified, and is remembered as downloaded.
  check();
  EXPECT_TRUE(logged("asset man!"));
  EXPECT_TRUE(logged("version: " + server->baseUrl() + "/V3/appdb/?app=Pebblet&platform=android&version=1.0"));
  EXPECT_EQ(setting(KivoAssetsManager::kDownloadedVersionKey), kCode);
  EXPECT_EQ(setting(KivoAssetsManager::kCurrentVersionKey), "");
  EXPECT_EQ(readFile(temp()), readFile(fixtures + "content/package.zip"));
  EXPECT_FALSE(fs::exists(temp() + ".part"));
  EXPECT_FALSE(fs::exists(storage + "package"));
  // A download alone must not change where the application reads its files from.
  EXPECT_EQ(engine::FileUtils::instance().getSearchPaths(), before);
  for (const auto& r : server->requests()) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_TRUE(r.passOk);
  }

  // Second: the same code unpacks, the settings move on, the course comes from the package.
  check();
  EXPECT_EQ(setting(KivoAssetsManager::kCurrentVersionKey), kCode);
  EXPECT_EQ(setting(KivoAssetsManager::kDownloadedVersionKey), "");
  EXPECT_FALSE(fs::exists(temp()));
  EXPECT_EQ(readFile(packageDir() + "info.html"), "<h1>Informacje</h1>\n");
  EXPECT_EQ(readFile(packageDir() + "pictures/dot.txt"), "a file in a folder\n");
  struct stat st {};
  ASSERT_EQ(::stat((packageDir() + "info.html").c_str(), &st), 0);
  // Owner-only modes are expected for unpacked files and folders; the mask drops the bits for the
  // file type.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((packageDir() + "pictures").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The package has to come first in the search order, so that its files win over shipped files of
  // the same name.
  EXPECT_EQ(engine::FileUtils::instance().getSearchPaths().front(), packageDir());
  EXPECT_EQ(engine::FileUtils::instance().fullPathForFilename("info.html"), packageDir() + "info.html");
  EXPECT_EQ(content::codeInPlace(storage), kCode);
  // The course was read again, from the package: its first question has the new title.
  engine::PlistArray* questions = CourseDatabase::chapterQuestions(Application::db.get(), 1);
  auto* first = questions ? questions->objectAtIndex<engine::PlistDictionary>(0) : nullptr;
  ASSERT_NE(first, nullptr);
  auto* title = first->objectForKey<engine::PlistString>("title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->value(), "Relie chaque nombre au bon chiffre.");

  // Third: only the search order, which holds the package once.
  const int packagesBefore = requestsTo(".zip");
  check();
  check();
  EXPECT_EQ(requestsTo(".zip"), packagesBefore);
  // One version request for each check so far: the download, the unpacking and the two repeats.
  EXPECT_EQ(requestsTo("version"), 4);
  const std::vector<std::string> paths = engine::FileUtils::instance().getSearchPaths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), packageDir()), 1);
  // Three checks had the package in place by now, yet the list grew by one path.
  EXPECT_EQ(paths.size(), before.size() + 1);

  // A new code replaces the tree whole: the old files go with it.
  makePackage({{"info.html", "<h1>Nowe</h1>\n"}});
  setCode(kOtherCode);
  // Two checks again, one to download the new code and one to unpack it.
  check();
  check();
  EXPECT_EQ(setting(KivoAssetsManager::kCurrentVersionKey), kOtherCode);
  EXPECT_EQ(readFile(packageDir() + "info.html"), "<h1>Nowe</h1>\n");
  EXPECT_FALSE(fs::exists(packageDir() + "pictures"));
  int trees = 0;
  // The link itself is called "package" without a dot and is not counted, while a forgotten
  // staging folder would be.
  for (const auto& e : fs::directory_iterator(storage))
    if (e.path().filename().string().rfind("package.", 0) == 0) ++trees;
  EXPECT_EQ(trees, 1);  // the old tree went
}

TEST_F(ContentUpdate, AnswersThatAreUpToDateOrRefusedDownloadNothing) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    bool failed;  // logs "response failed"
  } cases[] = {
      {"empty answer (up to date on a first run)", [&] { writeFile(fixtures + "content/version", ""); }, false},
      {"HTTP 500 with a page",
       [&] {
         standin::Mode m;
         m.mode = "status";
         m.status = 500;
         m.body = "<html><body>Internal error</body></html>";
         server->setMode("version", m);
       },
       true},
      {"a code that is not text", [&] { writeFile(fixtures + "content/version", std::string("bad\x01code")); }, true},
      {"a cut connection", [&] { setMode("version", "drop"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->reset();
    // Some cases overwrite the version file, so it is written afresh before the next one is
    // arranged.
    setCode(kCode);
    logLines.clear();
    c.arrange();
    check();
    EXPECT_EQ(requestsTo(".zip"), 0);
    EXPECT_EQ(logged("response failed"), c.failed);
    EXPECT_EQ(logged("error buffer: "), c.failed);
    expectNothingKept();
  }
}

// The stored code must be the shortened one. Otherwise the second check would see a difference and
// download again instead of unpacking.
TEST_F(ContentUpdate, OnlyTheFirst32CharactersCount) {
  setCode(kCode + "-and-more-that-does-not-count");
  check();
  EXPECT_EQ(setting(KivoAssetsManager::kDownloadedVersionKey), kCode);
  check();
  EXPECT_EQ(setting(KivoAssetsManager::kCurrentVersionKey), kCode);
}

// An address that does not end in .zip stops update() before the version request, so the updater
// is idle as soon as the call returns.
TEST_F(ContentUpdate, APackageAddressWithoutZipAsksNothing) {
  KivoAssetsManager* updater = KivoAssetsManager::create("https://127.0.0.1:1/package", "https://127.0.0.1:1/v");
  ASSERT_NE(updater, nullptr);
  updater->update();
  EXPECT_FALSE(updater->busy());
  EXPECT_TRUE(server->requests().empty());
}

// The version answer is accepted in these cases and the package fails afterwards: by its sum, its
// status, a broken transfer or its contents.
TEST_F(ContentUpdate, DownloadsThatDoNotVerifyLeaveNothing) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string logLine;
  } cases[] = {
      {"wrong checksum", [&] { setMode("version", "badsum"); }, "package download failed"},
      {"HTTP 503", [&] {
         standin::Mode m;
         m.mode = "status";
         m.status = 503;
         server->setMode("package", m);
       }, "package download failed: HTTP 503"},
      {"cut mid-body", [&] { setMode("package", "broken"); }, "package download failed"},
      {"dropped", [&] { setMode("package", "drop"); }, "package download failed"},
      {"not an archive", [&] { writeFile(fixtures + "content/package.zip", "this is no zip file at all"); },
       "package download failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->reset();
    // Packed before the case is arranged, because the last case replaces the archive with plain
    // text.
    makePackage({{"info.html", "x"}});
    logLines.clear();
    c.arrange();
    check();
    EXPECT_TRUE(logged(c.logLine));
    expectNothingKept();
    // The next check starts over with a download.
    server->reset();
    makePackage({{"info.html", "x"}});
    check();
    EXPECT_EQ(setting(KivoAssetsManager::kDownloadedVersionKey), kCode);
    // The retry succeeded, so its file and its setting are cleared by hand. Otherwise the next
    // case would begin by unpacking instead of downloading.
    fs::remove(temp());
    UserDefault::instance().setStringForKey(KivoAssetsManager::kDownloadedVersionKey, "");
  }
}

// Without the check line there is no size or sum to compare, and opening the archive is the test
// that remains.
TEST_F(ContentUpdate, WithoutACheckLineTheArchiveStillHasToOpen) {
  setMode("version", "nosum");
  check();
  EXPECT_EQ(setting(KivoAssetsManager::kDownloadedVersionKey), kCode);
  check();
  EXPECT_EQ(setting(KivoAssetsManager::kCurrentVersionKey), kCode);
  EXPECT_TRUE(fs::exists(packageDir() + "info.html"));
}

TEST_F(ContentUpdate, APackageSpoiledAfterItsDownloadIsNotUnpacked) {
  check();
  ASSERT_EQ(setting(KivoAssetsManager::kDownloadedVersionKey), kCode);
  std::string bytes = readFile(temp());
  // XOR with a nonzero value changes the byte whatever it was. The setting still names a finished
  // download, so the next check has to find the damage while unpacking.
  bytes[bytes.size() / 2] ^= 0x55;
  writeFile(temp(), bytes);
  check();
  EXPECT_TRUE(logged("package unpack failed"));
  expectNothingKept();
}

TEST_F(ContentUpdate, TheBarFollowsATrickleAndHidesAtTheEnd) {
  std::string big;
  // Scattered numbers keep deflate from shrinking the text to almost nothing: i = 1 gives 7919,
  // and i = 2 gives 15838 % 10007 = 5831.
  for (int i = 0; i < 3000; ++i) big += std::to_string(i * 7919 % 10007) + (i % 13 ? " " : "\n");
  makePackage({{"info.html", big}});  // a few KB deflated: about two seconds at 4 KB/s
  // The rate is half the packed size per second, so the duration stays about the same when the
  // text changes.
  setMode("package", "trickle", static_cast<int>(fs::file_size(fixtures + "content/package.zip") / 2));
  // Not check(), which would settle first: the bar has to be looked at before any frame has run.
  Application::getAppDatabase();
  KivoAssetsManager* updater = current();
  ASSERT_NE(updater, nullptr);
  engine::LayerColor* bar = KivoAssetsManager::bar();
  ASSERT_NE(bar, nullptr);
  const engine::Size win = engine::Director::instance().getWinSize();
  EXPECT_FLOAT_EQ(KivoAssetsManager::fullWidth(), static_cast<float>(win.width * 0.18));
  EXPECT_FLOAT_EQ(updater->getContentSize().width, static_cast<float>(win.width * 0.2));
  EXPECT_EQ(updater->getOpacity(), 0);
  EXPECT_FLOAT_EQ(bar->getContentSize().width, 2);
  EXPECT_EQ(bar->getOpacity(), 200);
  std::vector<float> widths;
  ASSERT_TRUE(settle([&] {
    // Records a width when it differs from the one before and the bar is visible, so each entry is
    // one step. The final width, reached while hidden, is compared separately below.
    if (bar->getOpacity() && (widths.empty() || widths.back() != bar->getContentSize().width))
      widths.push_back(bar->getContentSize().width);
  }));
  EXPECT_EQ(setting(KivoAssetsManager::kDownloadedVersionKey), kCode);
  EXPECT_GE(widths.size(), 2u);  // it grew in steps while the bytes came
  EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end()));
  EXPECT_EQ(bar->getOpacity(), 0);  // hidden from 0.98 on
  EXPECT_NEAR(bar->getContentSize().width, KivoAssetsManager::fullWidth(), 0.01);
}

TEST_F(ContentUpdate, AStalledDownloadIsAbandoned) {
  // One second without enough progress is to end the download, well within the ten seconds
  // settle() allows.
  KivoAssetsManager::limits().lowSpeedSeconds = 1;
  setMode("package", "hold");
  check();
  EXPECT_TRUE(logged("package download failed"));
  expectNothingKept();
  server->release("package");
}

TEST_F(ContentUpdate, ASecondStartDuringADownloadReplacesTheFirst) {
  setMode("package", "hold");
  Application::getAppDatabase();
  KivoAssetsManager* first = current();
  // Frames until the version answer is in and the first updater's download is held.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // settle() is no use here, since it would wait for the held download until its time limit.
  while (server->held("package") == 0 && std::chrono::steady_clock::now() < limit) {
    session->advance(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(server->held("package"), 1u);
  EXPECT_TRUE(first->busy());
  // Set before the second start, so that the new request is answered normally while the first one
  // is still held.
  setMode("package", "normal");
  Application::getAppDatabase();  // the first goes, its download cancelled
  // Released after the second start, so that a late answer to the first request has its chance to
  // disturb the second one's file.
  server->release("package");
  ASSERT_TRUE(settle());
  EXPECT_EQ(requestsTo(".zip"), 2);
  EXPECT_EQ(setting(KivoAssetsManager::kDownloadedVersionKey), kCode);
  EXPECT_EQ(readFile(temp()), readFile(fixtures + "content/package.zip"));
  EXPECT_FALSE(fs::exists(temp() + ".part"));
  // bar() is static and must have moved on to the new updater's child, because the first updater
  // took its own bar with it.
  EXPECT_EQ(KivoAssetsManager::bar(), dynamic_cast<engine::LayerColor*>(current()->getChildren().front()));
}

TEST_F(ContentUpdate, LeftoversOfAStoppedRunGoAtTheNextCheck) {
  check();
  check();
  ASSERT_EQ(content::codeInPlace(storage), kCode);
  // As a run killed at the wrong moments leaves them: a staging folder, a part file, an old
  // tree, and a setting written before the swap took place.
  fs::create_directories(storage + "package.staging.abcdef/x");
  writeFile(storage + content::kTempPackageName + std::string(".part"), "half");
  fs::create_directories(storage + "package.tree.00.zzzzzz");
  // The setting and the link now disagree. The link has to win: the setting returns to kCode and
  // no package is requested.
  UserDefault::instance().setStringForKey(KivoAssetsManager::kCurrentVersionKey, kOtherCode);
  // A file of another kind in the same folder, which the sweep has to leave alone.
  writeFile(storage + "history.plist.keep", "user data");
  check();
  EXPECT_FALSE(fs::exists(storage + "package.staging.abcdef"));
  EXPECT_FALSE(fs::exists(storage + content::kTempPackageName + std::string(".part")));
  EXPECT_FALSE(fs::exists(storage + "package.tree.00.zzzzzz"));
  EXPECT_EQ(readFile(storage + "history.plist.keep"), "user data");
  EXPECT_EQ(setting(KivoAssetsManager::kCurrentVersionKey), kCode);
  EXPECT_EQ(requestsTo(".zip"), 1);  // the package in place was up to date
}

TEST_F(ContentUpdate, AccessorsAndFolders) {
  KivoAssetsManager* updater = KivoAssetsManager::create("https://x/a.zip", "https://x/v");
  ASSERT_NE(updater, nullptr);
  EXPECT_EQ(updater->getStoragePath(), storage);
  // Given without a slash at the end, which the setter has to add.
  updater->setStoragePath("/tmp/somewhere");
  EXPECT_EQ(updater->getStoragePath(), "/tmp/somewhere/");
  updater->setPackageUrl("https://y/b.zip");
  updater->setVersionFileUrl("https://y/w");
  EXPECT_EQ(updater->getPackageUrl(), "https://y/b.zip");
  EXPECT_EQ(updater->getVersionFileUrl(), "https://y/w");
  UserDefault::instance().setStringForKey(KivoAssetsManager::kCurrentVersionKey, kCode);
  EXPECT_EQ(updater->getVersion(), kCode);
  updater->deleteVersion();
  EXPECT_EQ(updater->getVersion(), "");

  // With an empty mask the system removes no bits, so the mode 0700 below has to come from
  // createDirectory() itself.
  const mode_t mask = ::umask(0);
  const std::string dir = storage + "made";
  EXPECT_TRUE(KivoAssetsManager::createDirectory(dir));
  EXPECT_TRUE(KivoAssetsManager::createDirectory(dir));  // already there
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  writeFile(storage + "plain-file", "x");
  // A plain file under that name does not count as "already there".
  EXPECT_FALSE(KivoAssetsManager::createDirectory(storage + "plain-file"));
  // Missing parents are not made; the call creates the last folder of the path at most.
  EXPECT_FALSE(KivoAssetsManager::createDirectory(storage + "no/such/parent"));
  // Puts the old mask back. The returned 0 also shows that createDirectory() left the mask as it
  // found it.
  EXPECT_EQ(::umask(mask), 0u);
}

// The overlay is the director's notification node. Without it, opening the database must not even
// send the version request.
TEST_F(ContentUpdate, WithoutTheOverlayNothingStarts) {
  engine::Director::instance().setNotificationNode(nullptr);
  Application::getAppDatabase();
  EXPECT_FALSE(HttpClient::shared().busy());
  EXPECT_TRUE(server->requests().empty());
  EXPECT_FALSE(logged("version: "));
}

}  // namespace
