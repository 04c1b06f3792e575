/*
 * Checks file lookup, the writable folder, atomic writes and the renaming of unreadable files, all
 * on real files in temporary folders. Lookup goes through the FileUtils singleton, so the fixtures
 * reset it on both sides of a test to keep roots and search paths from leaking. Test files hold
 * the name of their folder as text, which lets a test see from the content which search entry won.
 * Captured log lines are counted closely, because a failure is meant to give one line and a
 * success without side effects none.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "engine/base/Clock.h"
#include "engine/io/FileUtils.h"

using namespace engine;
using iotest::LogCapture;
using iotest::readText;
using iotest::writeText;

namespace {

// A resource root with folders "a" and "b" and an absolute writable folder; each holds files
// whose text names the folder they are in.
class SearchPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileUtils::reset();
    // The roots end in a slash because the tests build paths by plain concatenation.
    root = tmp / "content/";
    writable = tmp / "data/";
    FileUtils::instance().setResourceRoot(root);
    FileUtils::instance().setWritablePath(writable);
    // The same names are placed in several folders on purpose: both.txt in a and the writable
    // folder, onlyb.txt in b and the writable folder. Only the search order decides which one is
    // read.
    writeText(root + "a/both.txt", "a");
    writeText(root + "a/sub/deep.txt", "a/sub");
    writeText(root + "b/onlyb.txt", "b");
    writeText(root + "top.txt", "root");
    writeText(root + "a/..hidden", "a-dots");
    writeText(writable + "both.txt", "writable");
    writeText(writable + "onlyb.txt", "writable");
  }
  void TearDown() override { FileUtils::reset(); }

  iotest::TempDir tmp;
  std::string root, writable;
};

struct SearchCase {
  const char* label;
  std::vector<std::string> paths;  // "W" stands for the writable folder
  const char* name;
  const char* found;  // text of the file found, "" for none
};

// Takes the folders from the fixture and the table row from the parameter interface, so each row
// runs on a freshly built tree.
class SearchOrderTest : public SearchPathTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchOrderTest, FirstEntryHoldingTheFileWins) {
  const SearchCase& c = GetParam();
  std::vector<std::string> paths;
  // The writable folder is known only at run time, while the table is built before that, so "W" is
  // swapped for the real path here.
  for (const std::string& p : c.paths) paths.push_back(p == "W" ? writable : p);
  FileUtils& fu = FileUtils::instance();
  fu.setSearchPaths(paths);
  // The list reads back exactly as it was set; an entry such as "a/" keeps its slash even though
  // it finds the same files as "a".
  EXPECT_EQ(fu.getSearchPaths(), paths);

  std::string full = fu.fullPathForFilename(c.name);
  // An empty expected text means that nothing may be found, so the test looks at its first
  // character.
  EXPECT_EQ(fu.isFileExist(c.name), *c.found != '\0');
  if (*c.found) {
    EXPECT_EQ(readText(full), c.found);
    EXPECT_EQ(fu.getStringFromFile(c.name), c.found);
  } else {
    EXPECT_EQ(full, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SearchOrderTest,
    ::testing::Values(
        SearchCase{"WritableLastLoses", {"a", "b", "W"}, "both.txt", "a"},
        SearchCase{"WritableFirstWins", {"W", "a", "b"}, "both.txt", "writable"},
        SearchCase{"LaterEntryWhenEarlierLacksIt", {"a", "b", "W"}, "onlyb.txt", "b"},
        SearchCase{"WritableBeforeB", {"a", "W", "b"}, "onlyb.txt", "writable"},
        SearchCase{"TrailingSlashesAlike", {"a/", "b/"}, "both.txt", "a"},
        SearchCase{"SubfolderName", {"b", "a"}, "sub/deep.txt", "a/sub"},
        SearchCase{"EmptyEntryIsTheRoot", {"b", ""}, "top.txt", "root"},
        SearchCase{"EmptyListSearchesTheRoot", {}, "top.txt", "root"},
        SearchCase{"RootNotSearchedWhenNotListed", {"a", "b"}, "top.txt", ""},
        SearchCase{"DotsInsideANameAreFine", {"a"}, "..hidden", "a-dots"},
        SearchCase{"FolderIsNotAFile", {""}, "a", ""},
        SearchCase{"Missing", {"a", "b", "W"}, "nothing.txt", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SearchPathTest, SettingTheListReplacesItWhole) {
  FileUtils& fu = FileUtils::instance();
  fu.setSearchPaths({"a", "b"});
  fu.setSearchPaths({"b"});
  EXPECT_EQ(fu.getSearchPaths(), std::vector<std::string>{"b"});
  // The file is in a but not in b, so it would still be found if the first list had been added to
  // and not replaced.
  EXPECT_EQ(fu.fullPathForFilename("both.txt"), "");
}

TEST_F(SearchPathTest, AbsoluteEntriesAndNamesAreUsedAsTheyAre) {
  FileUtils& fu = FileUtils::instance();
  fu.setSearchPaths({"a", root + "b"});
  EXPECT_EQ(fu.fullPathForFilename("onlyb.txt"), root + "b/onlyb.txt");

  // Absolute names: outside every search folder, ".." allowed (the app built the path).
  writeText(tmp / "elsewhere/file.txt", "x");
  EXPECT_EQ(fu.fullPathForFilename(tmp / "elsewhere/file.txt"), tmp / "elsewhere/file.txt");
  // The path comes back as it was given, with its ".." still in it; it is not normalised.
  EXPECT_EQ(fu.fullPathForFilename(tmp / "content/../elsewhere/file.txt"),
            tmp / "content/../elsewhere/file.txt");
  EXPECT_EQ(fu.getStringFromFile(tmp / "elsewhere/file.txt"), "x");
  EXPECT_EQ(fu.fullPathForFilename(tmp / "elsewhere/none.txt"), "");
}

TEST_F(SearchPathTest, RelativeRootResolvesAgainstTheCurrentDirectory) {
  char cwd[4096];
  // The working directory belongs to the whole process, so it is saved here and restored at the
  // end for the tests that follow.
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(tmp.path().c_str()), 0);
  FileUtils& fu = FileUtils::instance();
  fu.setResourceRoot("content");
  // The missing slash is added, but the root stays relative, and so does every path built from it.
  EXPECT_EQ(fu.getResourceRoot(), "content/");
  fu.setSearchPaths({"b"});
  EXPECT_EQ(fu.fullPathForFilename("onlyb.txt"), "content/b/onlyb.txt");
  EXPECT_EQ(fu.getStringFromFile("onlyb.txt"), "b");
  ASSERT_EQ(::chdir(cwd), 0);
}

TEST_F(SearchPathTest, NamesThatLeaveTheSearchFoldersAreRefused) {
  FileUtils& fu = FileUtils::instance();
  // With these folders several refused names would lead to real files: "../both.txt" from a/sub is
  // a/both.txt, and "./../top.txt" from a is the root's top.txt. An empty result therefore comes
  // from the refusal and not from a missing file.
  fu.setSearchPaths({"a/sub", "a"});
  // The explicit length of 10 keeps the embedded zero byte and the x after it. Passed on as a C
  // string the name would end at "both.txt" and open a file that exists.
  const std::string refused[] = {"../both.txt",  "sub/../../b/onlyb.txt", "..", "sub/..",
                                 "./../top.txt", std::string("both.txt\0x", 10)};
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    {
      // Each call gets its own capture, so that its lines are counted apart from the other's.
      LogCapture log;
      EXPECT_EQ(fu.fullPathForFilename(name), "");
      EXPECT_EQ(log.lines.size(), 1u);
    }
    {
      LogCapture log;
      EXPECT_TRUE(fu.getFileData(name).empty());
      EXPECT_EQ(log.lines.size(), 1u) << "one line for the refusal, none more";
    }
  }
  EXPECT_NE(fu.fullPathForFilename("both.txt"), "");
}

TEST_F(SearchPathTest, ReadingFailuresLogOneLineAndEmptyFilesAreNotFailures) {
  FileUtils& fu = FileUtils::instance();
  fu.setSearchPaths({"a", "W"});
  writeText(root + "a/empty.txt", "");
  {
    LogCapture log;
    // Filled beforehand to show that the read replaces old content; the missing file below must
    // clear it as well.
    std::vector<uint8_t> bytes{1, 2};
    EXPECT_TRUE(fu.getFileData("empty.txt", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(log.lines.empty());
  }
  {
    LogCapture log;
    std::vector<uint8_t> bytes{1, 2};
    EXPECT_FALSE(fu.getFileData("missing.txt", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(fu.getStringFromFile("missing.txt").empty());
    // Two failed reads of the same name give two lines, one for each call.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("missing.txt"), std::string::npos);
  }
  EXPECT_EQ(fu.getFileData("sub/deep.txt"), std::vector<uint8_t>({'a', '/', 's', 'u', 'b'}));
}

// --- the writable folder ------------------------------------------------------------------------

class WritablePathTest : public ::testing::Test {
 protected:
  void SetUp() override { FileUtils::reset(); }
  void TearDown() override { FileUtils::reset(); }
  iotest::TempDir tmp;
};

TEST_F(WritablePathTest, DefaultFollowsXdgDataHomeAndIsCreatedPrivate) {
  iotest::ScopedEnv xdg("XDG_DATA_HOME", tmp / "x/y");
  // The reset follows the change of the variable so that the default folder is worked out from the
  // new value.
  FileUtils::reset();
  std::string path = FileUtils::instance().getWritablePath();
  EXPECT_EQ(path, tmp / "x/y/lumaret/");
  EXPECT_TRUE(FileUtils::isDirectoryExist(path));
  // Every folder made on the way is open to its owner only, not just the last one.
  for (const char* dir : {"x", "x/y", "x/y/lumaret"}) {
    EXPECT_EQ(iotest::modeOf(tmp / dir), 0700u) << dir;
  }
}

TEST_F(WritablePathTest, WithoutXdgDataHomeItLivesUnderHome) {
  // A relative XDG_DATA_HOME counts as not set, so both rounds expect the same folder under HOME.
  for (std::optional<std::string> xdgValue :
       {std::optional<std::string>(), std::optional<std::string>("relative/ignored")}) {
    iotest::ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
    iotest::ScopedEnv home("HOME", tmp.path());
    FileUtils::reset();
    EXPECT_EQ(FileUtils::instance().getWritablePath(), tmp / ".local/share/lumaret/");
    EXPECT_EQ(iotest::modeOf(tmp / ".local/share/lumaret"), 0700u);
  }
}

TEST_F(WritablePathTest, HostSetFolderGetsItsSlashAndIsRecreatedWhenRemoved) {
  FileUtils& fu = FileUtils::instance();
  fu.setWritablePath(tmp / "host/data");
  EXPECT_EQ(fu.getWritablePath(), tmp / "host/data/");
  EXPECT_EQ(iotest::modeOf(tmp / "host/data"), 0700u);
  // Removes the folder behind the instance's back: asking for the path again must create it anew
  // and not trust that it was made before.
  std::filesystem::remove_all(tmp / "host");
  EXPECT_EQ(fu.getWritablePath(), tmp / "host/data/");
  EXPECT_TRUE(FileUtils::isDirectoryExist(tmp / "host/data"));
}

TEST_F(WritablePathTest, AFolderThatCannotBeMadeLogsOnce) {
  // A regular file stands where a parent folder is needed, so creating the folder fails even for
  // root, whom permission bits would not stop.
  writeText(tmp / "file", "not a folder");
  FileUtils& fu = FileUtils::instance();
  fu.setWritablePath(tmp / "file/data");
  LogCapture log;
  // The path is returned even though the folder could not be made. The second call tries the same
  // path and must stay silent.
  EXPECT_EQ(fu.getWritablePath(), tmp / "file/data/");
  EXPECT_EQ(fu.getWritablePath(), tmp / "file/data/");
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(WritablePathTest, ResourceRootDefaultsToTheContentVariable) {
  {
    iotest::ScopedEnv content("LUMARET_CONTENT", tmp / "res");
    FileUtils::reset();
    EXPECT_EQ(FileUtils::instance().getResourceRoot(), tmp / "res/");
  }
  iotest::ScopedEnv content("LUMARET_CONTENT", std::nullopt);
  FileUtils::reset();
  EXPECT_EQ(FileUtils::instance().getResourceRoot(), "content/");
  EXPECT_TRUE(FileUtils::instance().getSearchPaths().empty());
}

// --- atomic writes --------------------------------------------------------------------------------

// A folder holding "target" with its old text; every failure must leave exactly that behind.
class AtomicWriteTest : public ::testing::Test {
 protected:
  void SetUp() override { writeText(target, "old text"); }

  void expectUntouched() {
    EXPECT_EQ(readText(target), "old text");
    // Listing the whole folder catches a temporary file under whatever name it was given.
    EXPECT_EQ(iotest::listDir(tmp.path()), std::vector<std::string>{"target"})
        << "no temporary file left behind";
  }

  iotest::TempDir tmp;
  // Built from tmp, so it has to be declared after it.
  std::string target = tmp / "target";
};

TEST_F(AtomicWriteTest, ReplacesTheFilePrivatelyAndLeavesNothingElse) {
  LogCapture log;
  EXPECT_TRUE(FileUtils::writeFileAtomically(target, std::string("new text")));
  EXPECT_EQ(readText(target), "new text");
  // The result is readable and writable by its owner only, whatever mode the old file was created
  // with.
  EXPECT_EQ(iotest::modeOf(target), 0600u);
  EXPECT_EQ(iotest::listDir(tmp.path()), std::vector<std::string>{"target"});

  // A null pointer with size 0 is valid content and makes an empty file.
  EXPECT_TRUE(FileUtils::writeFileAtomically(tmp / "fresh", nullptr, 0));
  EXPECT_EQ(readText(tmp / "fresh"), "");
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(AtomicWriteTest, AWriteFailingHalfwayKeepsTheOldFile) {
  // The file-size limit makes write() fail part way through, as a full disk would.
  std::string big(1 << 20, 'x');
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going past the file-size limit raises SIGXFSZ, whose default action ends the process. With the
  // signal ignored, write() returns an error instead, which is what the test needs.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit drops, so the process may raise it again without privileges. At 4096 bytes
  // the 1 MiB text fails after its first part has been written.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok;
  std::vector<std::string> lines;
  {
    LogCapture log;
    ok = FileUtils::writeFileAtomically(target, big);
    // Copied out so that everything is checked after the limit and the handler are restored; while
    // the limit holds, it would also apply to any file the test run itself writes.
    lines = log.lines;
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_EQ(lines.size(), 1u);
  expectUntouched();
}

TEST_F(AtomicWriteTest, ATargetThatIsAFolderIsLeftAlone) {
  std::filesystem::create_directory(tmp / "folder");
  LogCapture log;
  // A file cannot be renamed over a folder, so the write must fail, report it once and clean up
  // after itself.
  EXPECT_FALSE(FileUtils::writeFileAtomically(tmp / "folder", std::string("x")));
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(FileUtils::isDirectoryExist(tmp / "folder"));
  // The folder has to go first, because expectUntouched accepts nothing but the target in the
  // listing.
  std::filesystem::remove(tmp / "folder");
  expectUntouched();
}

TEST_F(AtomicWriteTest, MissingOrReadOnlyFoldersFailWithOneLine) {
  {
    LogCapture log;
    EXPECT_FALSE(FileUtils::writeFileAtomically(tmp / "no/such/file", std::string("x")));
    EXPECT_EQ(log.lines.size(), 1u);
  }
  {
    LogCapture log;
    EXPECT_FALSE(FileUtils::writeFileAtomically(tmp.path(), std::string("x")));
    EXPECT_EQ(log.lines.size(), 1u);
  }
  expectUntouched();
  // Root is not bound by permission bits, so the write below would succeed. The skip comes last so
  // that the checks above still run for root.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  ::chmod(tmp.path().c_str(), 0500);
  // Mode 0500 stops new files from being created in the folder, and with them the temporary file
  // that the write needs. The mode goes back to 0700 before the checks, so the folder can be
  // deleted afterwards.
  LogCapture log;
  EXPECT_FALSE(FileUtils::writeFileAtomically(target, std::string("new")));
  ::chmod(tmp.path().c_str(), 0700);
  EXPECT_EQ(log.lines.size(), 1u);
  expectUntouched();
}

TEST_F(AtomicWriteTest, LeftoversOfKilledWritesAreSweptAndLookAlikesStay) {
  // What a write killed between mkostemp and rename leaves: the writer's own temporary name.
  const std::string leftovers[] = {".target.tmp-a1B2c3", ".dbc.plist.tmp-XyZ019", ".UserDefault.plist.tmp-000000"};
  // The pattern is a dot, the target's name, ".tmp-" and exactly six letters or digits. These
  // three match it; each name in the next list breaks it in one place.
  for (const std::string& name : leftovers) writeText(tmp / name, "half a save");
  const std::string lookAlikes[] = {
      ".dbc.plist.tmp-12345",    // five characters
      ".dbc.plist.tmp-1234567",  // seven
      "dbc.plist.tmp-ABCDEF",    // not hidden
      ".tmp-ABCDEF",             // no target name
      ".dbc.plist.tmp-AB_DEF",   // not a letter or digit
      ".dbc.plist.tmp-ABCDEF.bak",
      ".dbc.plist.unreadable-20261222T231500Z",
      "dbc.plist",
  };
  for (const std::string& name : lookAlikes) writeText(tmp / name, "keep");
  // The name matches, but it is a folder, and only files may be removed.
  std::filesystem::create_directory(tmp / ".folder.tmp-ABCDEF");
  writeText(tmp / "sub/.dbc.plist.tmp-ABCDEF", "another folder");
  iotest::TempDir outside;
  writeText(outside / "precious", "keep");
  // A link with a matching name must stay, and so must the file it points to in the other folder.
  std::filesystem::create_symlink(outside / "precious", tmp / ".link.tmp-ABCDEF");

  LogCapture log;
  // The result counts the files removed, which are the three leftovers. The log gets one summary
  // line, not one for each file.
  EXPECT_EQ(FileUtils::removeAtomicWriteLeftovers(tmp.path()), 3);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("3 leftover"), std::string::npos) << log.lines[0];
  for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(tmp / name)) << name;
  for (const std::string& name : lookAlikes) EXPECT_EQ(readText(tmp / name), "keep") << name;
  EXPECT_TRUE(FileUtils::isDirectoryExist(tmp / ".folder.tmp-ABCDEF"));
  EXPECT_TRUE(std::filesystem::is_symlink(tmp / ".link.tmp-ABCDEF"));
  EXPECT_EQ(readText(outside / "precious"), "keep");
  EXPECT_EQ(readText(tmp / "sub/.dbc.plist.tmp-ABCDEF"), "another folder") << "only the folder itself";
  EXPECT_EQ(readText(target), "old text");

  // Nothing left: no line. A folder that is not there: one line, nothing removed.
  EXPECT_EQ(FileUtils::removeAtomicWriteLeftovers(tmp.path()), 0);
  // The capture spans both sweeps, so a count still at 1 means that the empty sweep wrote nothing.
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(FileUtils::removeAtomicWriteLeftovers(tmp / "missing"), 0);
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(AtomicWriteTest, NamesThatMkostempGivesAreRecognised) {
  // The writer's template filled in by the C library, whatever characters it picks.
  for (int i = 0; i < 20; ++i) {
    std::string name = tmp / ".target.tmp-XXXXXX";
    // The C library overwrites the six X characters in place and creates the file, so the string's
    // own buffer must be passed, and each round leaves one more file behind.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The check takes a bare file name, so the folder part is cut off first.
    EXPECT_TRUE(FileUtils::isAtomicWriteLeftover(std::filesystem::path(name).filename().string())) << name;
  }
  // All 20 names must be recognised, whatever characters were picked; the target itself stays.
  EXPECT_EQ(FileUtils::removeAtomicWriteLeftovers(tmp.path()), 20);
  expectUntouched();
}

// --- moving unreadable files aside ----------------------------------------------------------------

TEST(MoveAsideTest, RenamesWithTheUtcStampAndCountsWhenTaken) {
  iotest::TempDir tmp;
  ManualClock clock(1797981300);  // 2026-12-22T23:15:00Z
  Clock::setCurrent(&clock);
  const std::string path = tmp / "UserDefault.plist";
  const std::string stamped = path + ".unreadable-20261222T231500Z";
  // The clock stands still during the loop, so all three rounds get the same stamp. The first
  // takes the plain name and the next two get -1 and -2, so no earlier copy is overwritten.
  const std::string expected[] = {stamped, stamped + "-1", stamped + "-2"};
  for (int round = 0; round < 3; ++round) {
    writeText(path, "broken " + std::to_string(round));
    LogCapture log;
    EXPECT_EQ(FileUtils::moveAside(path), expected[round]);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The content is checked in each round, so that a rename which replaced the wrong file would
    // show.
    EXPECT_EQ(readText(expected[round]), "broken " + std::to_string(round));
  }
  LogCapture log;
  // One hour after 23:15 passes midnight, so both the day and the hour in the stamp must change.
  // With a new stamp the counter is not needed.
  clock.advance(3600);
  writeText(path, "later");
  EXPECT_EQ(FileUtils::moveAside(path), path + ".unreadable-20261223T001500Z");

  EXPECT_EQ(FileUtils::moveAside(tmp / "missing"), "");
  // This capture holds one line for the successful move and one for the missing file.
  EXPECT_EQ(log.lines.size(), 2u);
  // The clock is a local variable, so it must be uninstalled before the test returns.
  Clock::setCurrent(nullptr);
}

}  // namespace
