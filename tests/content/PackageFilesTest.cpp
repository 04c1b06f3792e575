/*
 * Checks how a downloaded archive becomes the package in place: its entry names are judged, it is
 * unpacked into a staging folder, and swapIn() makes the link "package" point to the new tree. The
 * name of that tree carries the package's code, which codeInPlace() reads back through the link.
 * The tests work in a temporary storage folder and compare snapshots of it, so a change in an
 * unexpected place shows up as well. The last test kills a child process at random moments and
 * then repairs the folder as the updater would.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "source/content/PackageFiles.h"
#include "tests/content/ZipFixture.h"

namespace fs = std::filesystem;
using ziptest::Entry;

namespace {

// A fresh storage folder (path ends with "/"), removed with everything in it at the end.
class TempDir {
 public:
  // The base folder can be chosen, because the kill test prefers a file system in memory.
  explicit TempDir(const char* base = "/tmp") {
    std::string pattern = std::string(base) + "/lumaret-package-XXXXXX";
    // mkdtemp() fills in the X characters within the string's own buffer and returns a pointer to
    // it.
    const char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    // After a failure the path points to a folder that should not exist, so later steps fail
    // instead of working in an unrelated place.
    path_ = std::string(made ? made : "/nonexistent") + "/";
  }
  ~TempDir() {
    // The overload with an error code does not report by exception, which a destructor must not
    // let out.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would remove the folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // No separator is added, because path_ already ends with one.
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// The umask belongs to the whole process, and setting it is also the way to read it. The old value
// is kept here and put back when the scope ends, even if an ASSERT leaves the test early.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Everything under `root` as path → kind, mode and bytes (a link's target), links not
// followed: two equal snapshots are the same tree byte for byte.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::string& root) {
  Snapshot out;
  std::error_code ec;
  // A root that cannot be opened gives an empty map, and an error on the way ends the walk with
  // what was gathered so far.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string full = it->path().string();
    struct stat st;
    // lstat() describes a link itself and not its target; an entry that vanished in the meantime
    // is skipped.
    if (::lstat(full.c_str(), &st) != 0) continue;
    // The mode is written in decimal, so 0600 appears as 384 and 0700 as 448 in the expected
    // tables.
    std::string what = std::to_string(st.st_mode & 07777) + " ";
    if (S_ISLNK(st.st_mode)) {
      // Replaces the mode text, so a link is compared by its target alone.
      what = "link " + fs::read_symlink(it->path(), ec).string();
    } else if (S_ISDIR(st.st_mode)) {
      what += "folder";
    } else {
      what += "file " + ziptest::readBytes(full);
    }
    // The key keeps whatever follows the root as it was spelled. With a slash at the end of the
    // root a key reads "assets", without one "/assets", so two snapshots are comparable when their
    // roots are spelled alike.
    out[full.substr(root.size())] = what;
  }
  return out;
}

// The same without modes, for comparing a tree with what an archive holds.
std::map<std::string, std::string> contents(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& [path, what] : snapshot(root)) {
    // Cuts at the first space, which ends the mode: "384 file abc" becomes "file abc" and then
    // "abc", while "448 folder" becomes "folder". Spaces within the file's bytes are untouched.
    const std::string kind = what.substr(what.find(' ') + 1);
    out[path] = kind.rfind("file ", 0) == 0 ? kind.substr(5) : kind;
  }
  return out;
}

// Sorted, because a directory is listed in no particular order. A folder that cannot be opened
// gives an empty list.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool anyStartsWith(const std::vector<std::string>& names, const std::string& prefix) {
  for (const std::string& n : names)
    if (n.rfind(prefix, 0) == 0) return true;
  return false;
}

// write() may take fewer bytes than it was given, so the loop goes on from where it stopped. The
// hooks below use this to do a real write after their own step, and false tells the unpacker that
// the write failed.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// Compressible but not trivial bytes.
std::string pseudoRandomBytes(std::size_t size, std::uint32_t seed) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    // Unsigned arithmetic wraps at 32 bits, which is what the generator relies on. The top three
    // bits give 0 to 7 and so a letter from a to h. Equal size and seed give equal bytes, which
    // lets a test build its expected contents again instead of keeping them.
    seed = seed * 1664525u + 1013904223u;
    out[i] = char('a' + (seed >> 29));
  }
  return out;
}

// A path that cannot be read gives 0, which differs from the modes the tests expect.
unsigned modeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// The sink is shared by the whole process. In the kill test it is set before the fork, so the
// child processes inherit the silence.
class SilentLog {
 public:
  SilentLog() { engine::setLogSink([](const std::string&) {}); }
  ~SilentLog() { engine::setLogSink({}); }
};

// ---- entry names ----

struct NameCase {
  const char* label;
  std::string name;
  bool accepted;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class EntryNameTest : public ::testing::TestWithParam<NameCase> {};

// entryNameProblem() answers with an empty string for a name it accepts and with a description for
// one it refuses.
TEST_P(EntryNameTest, AcceptsOnlyOneSpellingBeneathTheFolder) {
  const NameCase& c = GetParam();
  const std::string problem = content::entryNameProblem(c.name);
  if (c.accepted) {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem, "");
    // The description has to stay on one line even when the refused name itself holds a line feed,
    // as one of the cases does.
    EXPECT_EQ(problem.find('\n'), std::string::npos);
  }
}

// Pins both sides of each limit. A name may have 511 bytes with the slash of a folder counted: 510
// letters and "/" pass, 511 letters and "/" do not. Dots are refused as a whole component and
// allowed inside a name, and a colon is refused after a leading letter but not further on. The
// control byte literal is split because the b after \x01 would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, EntryNameTest,
    ::testing::Values(NameCase{"PlainFile", "top.txt", true},
                      NameCase{"Folder", "assets/", true},
                      NameCase{"NestedFile", "assets/sub/pic.png", true},
                      NameCase{"DotsInsideANameAreAName", "..hidden/a..b...", true},
                      NameCase{"Utf8AndSpaces", "sc\xc3\xa8nes/m\xc3\xa8re 1.plist", true},
                      NameCase{"ColonLaterOn", "a/C:x", true},
                      NameCase{"LongestName", std::string(510, 'n') + "/", true},
                      NameCase{"LongestFileName", std::string(511, 'n'), true},
                      NameCase{"UpFirst", "../x", false},
                      NameCase{"UpLater", "a/../../x", false},
                      NameCase{"UpLast", "a/..", false},
                      NameCase{"UpFolder", "../", false},
                      NameCase{"UpAlone", "..", false},
                      NameCase{"Absolute", "/abs", false},
                      NameCase{"Root", "/", false},
                      NameCase{"DriveBackslash", "C:\\x", false},
                      NameCase{"DriveRelative", "C:x", false},
                      NameCase{"LowerDrive", "c:/x", false},
                      NameCase{"Backslash", "a\\b", false},
                      NameCase{"Empty", "", false},
                      NameCase{"TooLong", std::string(512, 'n'), false},
                      NameCase{"TooLongFolder", std::string(511, 'n') + "/", false},
                      NameCase{"DotComponent", "a/./b", false},
                      NameCase{"DotFirst", "./a", false},
                      NameCase{"DotFolder", "./", false},
                      NameCase{"DoubleSlash", "a//b", false},
                      NameCase{"DoubleSlashAtTheEnd", "a//", false},
                      NameCase{"Nul", std::string("a\0b", 3), false},
                      NameCase{"ControlByte", "a\x01" "b", false},
                      NameCase{"Newline", "a\nb", false},
                      NameCase{"Delete", "a\x7f", false}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- unpacking into staging ----

// A storage folder with a package in place ("old/keep.txt"), a user file and a folder beside
// that no archive may reach.
class PackageFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage = tmp.path();
    zip = storage + content::kTempPackageName;
    // The folder is listed before its file, an order that unpackToStaging() insists on.
    ASSERT_TRUE(ziptest::writeZip(zip, {ziptest::folder("old/"), ziptest::file("old/keep.txt", "kept")}));
    content::UnpackResult first = content::unpackToStaging(zip, storage);
    ASSERT_TRUE(first.ok) << first.error;
    std::string old, error;
    ASSERT_TRUE(content::swapIn(storage, first.stagingDir, previousCode, &old, &error)) << error;
    // There was no package before, so there is no old tree to hand back.
    ASSERT_EQ(old, "");
    ASSERT_TRUE(ziptest::writeBytes(storage + "UserDefault.plist", "user data"));
    fs::create_directory(storage + "victim");
    ASSERT_TRUE(ziptest::writeBytes(storage + "victim/file", "victim"));
  }

  // Returns the bare name of the tree folder, since the link is relative, so callers put the
  // storage path in front. It throws when "package" is not a link.
  std::string inPlaceTree() const { return fs::read_symlink(storage + "package").string(); }

  TempDir tmp;
  std::string storage, zip;
  const std::string previousCode = "0123456789abcdef0123456789abcdef";
};

// Picks the write callback of a case; the switch in the test body gives each value its behaviour.
enum class Hook { None, FailWrite, CancelAfterFirstWrite, PlantLinkInStaging };

// A case sets either entries, from which an archive is written, or bytes, which become the file as
// they are. The entries function receives the storage path because some names and link targets
// have to be absolute.
struct BadArchive {
  const char* label;
  std::function<std::vector<Entry>(const std::string& storage)> entries;  // empty: `bytes`
  std::function<std::string()> bytes;
  Hook hook;
  const char* error;  // a part of the error line
};

void PrintTo(const BadArchive& c, std::ostream* out) { *out << c.label; }

// TestWithParam would bring in a second ::testing::Test base beside the fixture's, so the
// parameter comes from the plain interface.
class BadArchiveTest : public PackageFilesTest, public ::testing::WithParamInterface<BadArchive> {};

// Built in a folder of its own, so that nothing of it appears in the storage snapshots. The
// directory of a ZIP file stands at its end, which is why the case that keeps the first half is
// refused as no archive at all.
std::string goodZipBytes() {
  TempDir dir;
  ziptest::writeZip(dir / "good.zip", {ziptest::folder("d/"), ziptest::file("d/a.txt", pseudoRandomBytes(50000, 1)),
                                       ziptest::file("b.txt", "b")});
  return ziptest::readBytes(dir / "good.zip");
}

TEST_P(BadArchiveTest, FailsAndLeavesEverythingAsItWas) {
  const BadArchive& c = GetParam();
  if (c.entries) {
    ASSERT_TRUE(ziptest::writeZip(zip, c.entries(storage)));
  } else {
    ASSERT_TRUE(ziptest::writeBytes(zip, c.bytes()));
  }
  // Taken after the archive was written, so a failed unpack has to leave the archive itself in
  // place as well.
  const Snapshot before = snapshot(storage);
  const std::string treeBefore = inPlaceTree();

  std::atomic<bool> cancel{false};
  content::UnpackOptions options;
  switch (c.hook) {
    case Hook::None:
      break;
    case Hook::FailWrite:
      options.write = [](int, const char*, std::size_t) {
        // What a full disk would report.
        errno = ENOSPC;
        return false;
      };
      break;
    case Hook::CancelAfterFirstWrite:
      options.cancel = &cancel;
      options.write = [&cancel](int fd, const char* data, std::size_t size) {
        // The flag goes up during a write that succeeds, so the unpacker has to notice the
        // cancellation by itself and cannot lean on a failed write.
        cancel = true;
        return writeAll(fd, data, size);
      };
      break;
    case Hook::PlantLinkInStaging:
      // Someone with the user's rights puts links in the staging folder while it fills.
      // A folder already made is moved away and a link takes its name.
      options.write = [this](int fd, const char* data, std::size_t size) {
        // The ending of the staging folder's name is not known in advance, so the folder is found
        // by its prefix.
        for (const std::string& name : namesIn(storage)) {
          if (name.rfind("package.staging.", 0) != 0) continue;
          const std::string staging = storage + name + "/";
          // The hook runs again at later writes. symlink_status() does not follow links, so a link
          // planted earlier is not taken for the folder and moved. Planting again then fails
          // because the name is taken, which does no harm to the case.
          if (fs::is_directory(fs::symlink_status(staging + "d"))) fs::rename(staging + "d", staging + "d-moved");
          (void)::symlink((storage + "victim").c_str(), (staging + "d").c_str());
          (void)::symlink((storage + "victim/file").c_str(), (staging + "second").c_str());
        }
        return writeAll(fd, data, size);
      };
      break;
  }
  const content::UnpackResult r = content::unpackToStaging(zip, storage, options);

  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find('\n'), std::string::npos);
  // An empty path tells the caller that there is nothing to swap in or clean up; the staging
  // folder has to be gone already.
  EXPECT_EQ(r.stagingDir, "");
  EXPECT_FALSE(anyStartsWith(namesIn(storage), "package.staging."));
  EXPECT_EQ(inPlaceTree(), treeBefore);
  EXPECT_EQ(content::codeInPlace(storage), previousCode);
  EXPECT_EQ(snapshot(storage), before);  // the tree in place, the victim, everything
}

// Most expected errors quote the entry they stopped at, so the table also checks that unpacking
// ends at the offending entry and not at a later one.
INSTANTIATE_TEST_SUITE_P(
    Table, BadArchiveTest,
    ::testing::Values(
        BadArchive{"SymlinkThenFileThroughIt",
                   [](const std::string& s) {
                     // The link entry itself is refused, so the file that would go through it to
                     // the victim folder is not reached.
                     return std::vector<Entry>{ziptest::symlink("link", s + "victim"),
                                               ziptest::file("link/evil", "evil")};
                   },
                   {}, Hook::None, "\"link\": a symbolic link"},
        BadArchive{"RelativeSymlink",
                   [](const std::string&) {
                     return std::vector<Entry>{ziptest::file("a.txt", "a"), ziptest::symlink("up", "../victim"),
                                               ziptest::file("up/evil", "evil")};
                   },
                   {}, Hook::None, "\"up\": a symbolic link"},
        BadArchive{"FileWithoutItsFolderEntry",
                   [](const std::string&) { return std::vector<Entry>{ziptest::file("dir/a.txt", "a")}; },
                   {}, Hook::None, "\"dir/a.txt\": its folder was not listed before it"},
        BadArchive{"FolderWithoutItsParentEntry",
                   [](const std::string&) { return std::vector<Entry>{ziptest::folder("a/b/")}; },
                   {}, Hook::None, "\"a/b/\": its folder was not listed before it"},
        BadArchive{"FileBeforeItsFolderEntry",
                   [](const std::string&) {
                     // Listing the folder later does not help, since entries are taken in the
                     // order of the archive.
                     return std::vector<Entry>{ziptest::file("d/a.txt", "a"), ziptest::folder("d/")};
                   },
                   {}, Hook::None, "\"d/a.txt\": its folder was not listed before it"},
        BadArchive{"CrcMismatch",
                   [](const std::string&) {
                     // The first file unpacks well, so the failure comes when staging already
                     // holds something that has to be removed again.
                     return std::vector<Entry>{ziptest::file("fine.txt", "fine"),
                                               ziptest::badCrc("bad.bin", pseudoRandomBytes(3000, 2))};
                   },
                   {}, Hook::None, "\"bad.bin\": CRC mismatch"},
        BadArchive{"DataShorterThanItsSize",
                   [](const std::string&) {
                     return std::vector<Entry>{ziptest::declaredSize("short.bin", "abc", 10)};
                   },
                   {}, Hook::None, "\"short.bin\": data of 3 bytes, the entry says 10"},
        BadArchive{"Truncated", {}, [] { const std::string b = goodZipBytes(); return b.substr(0, b.size() / 2); },
                   Hook::None, "not a ZIP archive"},
        BadArchive{"NotAZipAtAll", {}, [] { return std::string("<html>502 Bad Gateway</html>"); }, Hook::None,
                   "not a ZIP archive"},
        BadArchive{"EmptyFile", {}, [] { return std::string(); }, Hook::None, "not a ZIP archive"},
        BadArchive{"UpName",
                   [](const std::string&) { return std::vector<Entry>{ziptest::file("../escaped.txt", "x")}; },
                   {}, Hook::None, "\"../escaped.txt\": \"..\" component"},
        BadArchive{"AbsoluteName",
                   [](const std::string& s) {
                     // The absolute path lies inside this test's storage, so a file written there
                     // would show in the snapshot.
                     return std::vector<Entry>{ziptest::file(s + "victim/absolute.txt", "x")};
                   },
                   {}, Hook::None, "absolute name"},
        BadArchive{"NameOf512Bytes",
                   [](const std::string&) { return std::vector<Entry>{ziptest::file(std::string(512, 'n'), "x")}; },
                   {}, Hook::None, "longer than 511 bytes"},
        BadArchive{"FileOverFolder",
                   [](const std::string&) {
                     // On disk "d/" and "d" are the same name, so whichever comes second has to be
                     // refused.
                     return std::vector<Entry>{ziptest::folder("d/"), ziptest::file("d", "x")};
                   },
                   {}, Hook::None, "\"d\": a file over a folder"},
        BadArchive{"FolderOverFile",
                   [](const std::string&) {
                     return std::vector<Entry>{ziptest::file("d", "x"), ziptest::folder("d/")};
                   },
                   {}, Hook::None, "\"d/\": a folder over a file"},
        BadArchive{"FileListedTwice",
                   [](const std::string&) {
                     return std::vector<Entry>{ziptest::file("a", "one"), ziptest::file("a", "two")};
                   },
                   {}, Hook::None, "\"a\": listed twice"},
        BadArchive{"FailingWrite", {}, goodZipBytes, Hook::FailWrite, "write failed"},
        BadArchive{"Cancel", {}, goodZipBytes, Hook::CancelAfterFirstWrite, "cancelled"},
        BadArchive{"LinkPlantedInStaging",
                   [](const std::string&) {
                     // Writing "first" runs the hook, which plants a link called "d" before the
                     // folder entry is reached. A link under that name has to be treated like a
                     // file in the way and not like an existing folder, although its target is
                     // one.
                     return std::vector<Entry>{ziptest::file("first", "1"), ziptest::folder("d/"),
                                               ziptest::file("d/evil", "evil")};
                   },
                   {}, Hook::PlantLinkInStaging, "\"d/\": a folder over a file"},
        BadArchive{"FolderSwappedForALink",
                   [](const std::string&) {
                     // Here "d" is a real folder when the hook runs. It is moved to "d-moved" and
                     // a link to the victim takes its place, so having made the folder earlier is
                     // no proof for the next file: its parent has to be looked at again without
                     // following links.
                     return std::vector<Entry>{ziptest::folder("d/"), ziptest::file("first", "1"),
                                               ziptest::file("d/evil", "evil")};
                   },
                   {}, Hook::PlantLinkInStaging, "\"d/evil\": its folder is not a folder"},
        BadArchive{"FileOverPlantedLink",
                   [](const std::string&) {
                     // The hook plants "second" as a link to the victim's file before that entry
                     // is reached. Creating the file has to fail on the taken name instead of
                     // writing through the link, which gives the same error as a real duplicate.
                     return std::vector<Entry>{ziptest::file("first", "1"), ziptest::file("second", "evil")};
                   },
                   {}, Hook::PlantLinkInStaging, "\"second\": listed twice"}),
    [](const auto& info) { return std::string(info.param.label); });

// A good archive, its modes and the umask notwithstanding, then put in place.
TEST_F(PackageFilesTest, UnpacksWithOwnModesThenSwapsIn) {
  const std::string big = pseudoRandomBytes(content::kCopyChunkBytes + 12345, 3);  // more than a chunk
  // The archive asks for modes that must not be taken over: a setuid file, a folder open to
  // everyone, a file its owner cannot write, and a folder without write permission that still has
  // to receive big.bin. One entry carries no Unix mode at all.
  const std::vector<Entry> entries = {
      ziptest::folder("assets/", S_IFDIR | 0777),
      ziptest::file("assets/pic.png", pseudoRandomBytes(20000, 4), S_IFREG | 04777),
      ziptest::folder("assets/deep/", S_IFDIR | 0555),
      ziptest::file("assets/deep/big.bin", big, S_IFREG | 0400),
      ziptest::entry("top.txt", "no Unix mode", std::nullopt),
      ziptest::file("empty.txt", ""),
      ziptest::folder("assets/"),  // listed twice: the same folder
  };
  ASSERT_TRUE(ziptest::writeZip(zip, entries));

  // An empty mask would let surplus permission bits through. The mask 0277 works the other way: it
  // would turn 0600 into 0400 and 0700 into 0500, so the unpacker has to set the modes itself
  // instead of relying on those given at creation.
  for (const mode_t mask : {mode_t(0), mode_t(0277)}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    content::UnpackResult r;
    {
      // Covers the unpacking alone; the swap and the checks run under the usual mask.
      ScopedUmask umask(mask);
      r = content::unpackToStaging(zip, storage);
    }
    ASSERT_TRUE(r.ok) << r.error;
    // Folders count as well, and so does the second listing of "assets/", which makes seven.
    EXPECT_EQ(r.files, entries.size());
    // The 12 is the length of "no Unix mode"; the empty file adds nothing.
    EXPECT_EQ(r.bytes, 20000 + big.size() + 12);
    ASSERT_EQ(r.stagingDir.rfind(storage + "package.staging.", 0), 0u) << r.stagingDir;
    ASSERT_EQ(r.stagingDir.back(), '/');
    EXPECT_EQ(modeOf(r.stagingDir), 0700u);
    const Snapshot staged = snapshot(r.stagingDir);
    const Snapshot expected = {
        {"assets", "448 folder"},
        {"assets/pic.png", "384 file " + pseudoRandomBytes(20000, 4)},
        {"assets/deep", "448 folder"},
        {"assets/deep/big.bin", "384 file " + big},
        {"top.txt", "384 file no Unix mode"},
        {"empty.txt", "384 file "},
    };
    // Compared as a plain condition, so a failure does not print both trees with all their bytes.
    EXPECT_TRUE(staged == expected);  // 448 = 0700, 384 = 0600

    // Read before the swap, because the link names the new tree afterwards.
    const std::string previousTree = storage + inPlaceTree() + "/";
    // The second round uses an empty code. codeInPlace() must then give an empty string, which is
    // not the same as the missing value that stands for no package of ours.
    const std::string code = mask == 0 ? "fedcba9876543210fedcba9876543210" : "";
    std::string old, error;
    ASSERT_TRUE(content::swapIn(storage, r.stagingDir, code, &old, &error)) << error;
    EXPECT_EQ(old, previousTree);
    EXPECT_FALSE(fs::exists(r.stagingDir));
    EXPECT_EQ(content::codeInPlace(storage), code);
    const std::string target = inPlaceTree();
    EXPECT_EQ(target.find('/'), std::string::npos) << "a relative link beside the tree: " << target;
    EXPECT_EQ(ziptest::readBytes(storage + "package/assets/deep/big.bin"), big);
    // swapIn() does not delete the tree it replaced; it hands the path back, and removing it is
    // the caller's part.
    EXPECT_TRUE(content::removeTree(old));
    EXPECT_FALSE(fs::exists(old));
  }
}

// Leftovers of every kind, the things that must stay, and links that must not be followed.
TEST_F(PackageFilesTest, SweepRemovesOnlyLeftovers) {
  const std::string tree = inPlaceTree();
  // Each leftover tree holds a link to the victim folder, so a removal that followed links would
  // show in the victim's snapshot.
  auto makeTree = [&](const std::string& name) {
    fs::create_directories(storage + name + "/sub");
    ASSERT_TRUE(ziptest::writeBytes(storage + name + "/sub/f", "leftover"));
    ASSERT_EQ(::symlink((storage + "victim").c_str(), (storage + name + "/sub/to-victim").c_str()), 0);
  };
  makeTree("package.staging.abc123");
  makeTree("package.tree.41.zzzzzz");
  makeTree("package.tree.not-even-a-code");
  // Links under leftover names: the links have to go and their target has to stay.
  ASSERT_EQ(::symlink((storage + "victim").c_str(), (storage + "package.staging.qwerty").c_str()), 0);
  ASSERT_EQ(::symlink((storage + "victim").c_str(), (storage + "package.tree.42.linked").c_str()), 0);
  ASSERT_TRUE(ziptest::writeBytes(storage + content::kTempPackageName + std::string(".part"), "half"));
  // Near misses: "package.trees.txt" has no dot straight after "tree", and "package.staging" has
  // no dot and ending after it, so neither matches a leftover's name.
  ASSERT_TRUE(ziptest::writeBytes(storage + "package.trees.txt", "user"));
  ASSERT_TRUE(ziptest::writeBytes(storage + "package.staging", "user"));
  ASSERT_TRUE(ziptest::writeBytes(storage + ".UserDefault.plist.tmp-abc123", "not ours to sweep"));
  // A staging folder this process has not swapped in yet is work in progress, not a leftover.
  ASSERT_TRUE(ziptest::writeZip(zip, {ziptest::file("new.txt", "new")}));
  const content::UnpackResult pending = content::unpackToStaging(zip, storage);
  ASSERT_TRUE(pending.ok) << pending.error;
  const Snapshot treeBefore = snapshot(storage + tree);
  const Snapshot victimBefore = snapshot(storage + "victim");

  {
    SilentLog quiet;
    content::sweepLeftovers(storage);
  }

  std::vector<std::string> expected = {".UserDefault.plist.tmp-abc123", "UserDefault.plist", content::kTempPackageName,
                                       "package", "package.staging", tree, "package.trees.txt", "victim"};
  // Cuts off the storage path in front and the slash at the end, leaving the bare folder name that
  // namesIn() gives.
  expected.push_back(pending.stagingDir.substr(storage.size(), pending.stagingDir.size() - storage.size() - 1));
  std::sort(expected.begin(), expected.end());
  // The finished archive stays while its ".part" file goes, since a complete download may still be
  // waiting to be unpacked.
  EXPECT_EQ(namesIn(storage), expected);
  EXPECT_EQ(snapshot(storage + tree), treeBefore);
  EXPECT_EQ(snapshot(storage + "victim"), victimBefore);
  EXPECT_EQ(content::codeInPlace(storage), previousCode);

  std::string old, error;
  // The pending folder must not just still exist but be complete enough to be put in place.
  ASSERT_TRUE(content::swapIn(storage, pending.stagingDir, "x", &old, &error)) << error;
  EXPECT_EQ(ziptest::readBytes(storage + "package/new.txt"), "new");
}

TEST_F(PackageFilesTest, RemoveTreeNeverFollowsLinks) {
  fs::create_directories(storage + "gone/a/b");
  ASSERT_TRUE(ziptest::writeBytes(storage + "gone/a/b/f", "f"));
  ASSERT_EQ(::symlink((storage + "victim").c_str(), (storage + "gone/a/to-folder").c_str()), 0);
  ASSERT_EQ(::symlink((storage + "victim/file").c_str(), (storage + "gone/to-file").c_str()), 0);
  ASSERT_EQ(::symlink((storage + "victim").c_str(), (storage + "link-only").c_str()), 0);
  const Snapshot victim = snapshot(storage + "victim");

  // The tree holds a link to a folder and one to a file; both are to be removed as links. The
  // slash at the end of the path is accepted.
  EXPECT_TRUE(content::removeTree(storage + "gone/"));
  // When the path itself is a link, the link goes and its target stays.
  EXPECT_TRUE(content::removeTree(storage + "link-only"));
  // A path that does not exist counts as removed, so a cleanup can be repeated.
  EXPECT_TRUE(content::removeTree(storage + "never-was"));
  EXPECT_FALSE(fs::exists(storage + "gone"));
  EXPECT_FALSE(fs::is_symlink(storage + "link-only"));
  EXPECT_EQ(snapshot(storage + "victim"), victim);
  EXPECT_EQ(ziptest::readBytes(storage + "victim/file"), "victim");
}

TEST_F(PackageFilesTest, SwapInRefusesWhatIsNotItsOwn) {
  const Snapshot before = snapshot(storage);
  // Starts with a value, to show that a refused swap clears it and no caller removes a tree by a
  // path from an earlier call.
  std::string old = "stale", error;
  // Only a staging folder of this storage folder is ever renamed or removed.
  for (const std::string& notStaging : {storage + "victim/", storage + "victim", std::string("/tmp/package.staging.abcdef/"),
                                        storage + "package.staging.nothere/", storage + "UserDefault.plist"}) {
    SCOPED_TRACE(notStaging);
    EXPECT_FALSE(content::swapIn(storage, notStaging, "x", &old, &error));
    EXPECT_EQ(old, "");
    EXPECT_NE(error, "");
  }
  EXPECT_EQ(snapshot(storage), before);

  // "package" made a real folder by someone else: left alone, the staged tree removed.
  fs::remove(storage + "package");
  fs::create_directory(storage + "package");
  ASSERT_TRUE(ziptest::writeBytes(storage + "package/mine", "mine"));
  ASSERT_TRUE(ziptest::writeZip(zip, {ziptest::file("new.txt", "new")}));
  const content::UnpackResult r = content::unpackToStaging(zip, storage);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(content::swapIn(storage, r.stagingDir, "x", &old, &error));
  EXPECT_NE(error.find("not a link"), std::string::npos) << error;
  // Unlike the refused paths above, this was a staging folder of this storage, so a failed swap
  // cleans it up and the caller has nothing to remove.
  EXPECT_FALSE(fs::exists(r.stagingDir));
  EXPECT_EQ(ziptest::readBytes(storage + "package/mine"), "mine");
  EXPECT_EQ(content::codeInPlace(storage), std::nullopt);
}

TEST_F(PackageFilesTest, CodeInPlaceOnlyForATreeOfOurs) {
  const std::string tree = inPlaceTree();
  struct LinkCase {
    const char* label;
    std::string target;  // "" = no link
    std::optional<std::string> code;
  };
  // A link counts when its target is the bare name of a tree folder that exists. The absolute link
  // leads to the right tree and is still not accepted, because swapIn() writes relative links.
  const std::vector<LinkCase> cases = {
      {"OurTree", tree, previousCode},
      {"NoLink", "", std::nullopt},
      {"Dangling", "package.tree.41.abcdef", std::nullopt},
      {"ForeignFolder", "victim", std::nullopt},
      {"AbsoluteToOurTree", storage + tree, std::nullopt},
      {"OddHex", "package.tree.4.abcdef", std::nullopt},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Takes away the link of the case before, since symlink() fails when the name is taken.
    fs::remove(storage + "package");
    if (!c.target.empty()) {
      ASSERT_EQ(::symlink(c.target.c_str(), (storage + "package").c_str()), 0);
    }
    EXPECT_EQ(content::codeInPlace(storage), c.code);
  }
}

// ---- checks of the downloaded file ----

TEST(PackageChecks, Sha256OfFile) {
  TempDir dir;
  ASSERT_TRUE(ziptest::writeBytes(dir / "abc", "abc"));
  ASSERT_TRUE(ziptest::writeBytes(dir / "empty", ""));
  // The digest comes as lower-case hex. These are the well-known SHA-256 values of "abc" and of
  // empty input, so the empty file is told apart from one that cannot be read.
  EXPECT_EQ(content::sha256OfFile(dir / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(content::sha256OfFile(dir / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // A failure gives an empty string, which cannot equal a digest; a folder is treated like a
  // missing file.
  EXPECT_EQ(content::sha256OfFile(dir / "missing"), "");
  EXPECT_EQ(content::sha256OfFile(dir.path()), "");
}

TEST(PackageChecks, VerifyPackage) {
  TempDir dir;
  const std::string zip = dir / "p.zip", junk = dir / "junk.zip";
  ASSERT_TRUE(ziptest::writeZip(zip, {ziptest::file("a.txt", "a")}));
  ASSERT_TRUE(ziptest::writeBytes(junk, "not a zip at all"));
  const std::uint64_t size = fs::file_size(zip);
  const std::string sha = content::sha256OfFile(zip);
  std::string wrongSha = sha;
  // Picks a digit that is sure to differ from the one there, so the sum stays well-formed and is
  // wrong in one place.
  wrongSha[10] = wrongSha[10] == '0' ? '1' : '0';
  std::string upperSha = sha;
  for (char& c : upperSha) c = char(std::toupper(static_cast<unsigned char>(c)));

  struct Case {
    const char* label;
    std::string path;
    std::optional<std::uint64_t> size;
    std::optional<std::string> sha;
    bool ok;
    std::string error;
  };
  // Size and sum are compared when given, and the file has to open as an archive in either case:
  // text with its own correct size and sum is still refused. The sum is compared without regard to
  // letter case, and one of the wrong length is an error of its own.
  const std::vector<Case> cases = {
      {"RightSizeAndSha", zip, size, sha, true, ""},
      {"UpperCaseSha", zip, size, upperSha, true, ""},
      {"NoSizeNoSha", zip, std::nullopt, std::nullopt, true, ""},
      {"WrongSize", zip, size + 1, sha, false, "expected " + std::to_string(size + 1)},
      {"WrongSha", zip, size, wrongSha, false, "expected " + wrongSha},
      {"ShortSha", zip, size, std::string("abc"), false, "SHA-256"},
      {"NotAnArchive", junk, fs::file_size(junk), content::sha256OfFile(junk), false, "not a ZIP archive"},
      {"NotAnArchiveUnchecked", junk, std::nullopt, std::nullopt, false, "not a ZIP archive"},
      {"Missing", dir / "missing.zip", std::nullopt, std::nullopt, false, "cannot read"},
      {"AFolder", dir.path(), std::nullopt, std::nullopt, false, "not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Filled beforehand, to show that success empties the error text.
    std::string error = "untouched";
    EXPECT_EQ(content::verifyPackage(c.path, c.size, c.sha, &error), c.ok);
    if (c.ok) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos);
    }
  }
}

// ---- killed at any moment ----

// A child puts package A and package B in place by turns, the way the updater does, and is
// killed at a random moment; the next check's repair (sweep, then the code from the link) must
// leave exactly A or exactly B in place, and the stored code naming it.
TEST(PackageKill, AnyMomentLeavesOneWholePackage) {
  // The crash being tested is the process's, not the disk's: a memory file system keeps the
  // kills quick (its fsync is free) and lands them in every step.
  TempDir work(fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
  // The archives lie beside this folder and not in it, so the list of names at the end holds
  // nothing but what the updater's steps made.
  const std::string storage = work / "storage/";
  fs::create_directory(storage);
  struct Package {
    std::string zip, code;
    std::map<std::string, std::string> tree;
  };
  Package a{work / "a.zip", "A0000000000000000000000000000000", {}};
  Package b{work / "b.zip", "B1111111111111111111111111111111", {}};
  ASSERT_TRUE(ziptest::writeZip(a.zip, {ziptest::folder("shared/"), ziptest::file("shared/data.bin", pseudoRandomBytes(60000, 5)),
                                        ziptest::file("only-a.txt", "A"), ziptest::folder("a-folder/"),
                                        ziptest::file("a-folder/x", "x")}));
  ASSERT_TRUE(ziptest::writeZip(b.zip, {ziptest::folder("shared/"), ziptest::file("shared/data.bin", pseudoRandomBytes(90000, 6)),
                                        ziptest::file("only-b.txt", "B"), ziptest::folder("b-folder/"),
                                        ziptest::folder("b-folder/deeper/"), ziptest::file("b-folder/deeper/y", "y")}));
  // Written out by hand in the form contents() gives: a folder maps to the word "folder" and a
  // file to its bytes. Each package has names the other lacks, so a mixture of the two cannot pass
  // for either.
  a.tree = {{"shared", "folder"}, {"shared/data.bin", pseudoRandomBytes(60000, 5)}, {"only-a.txt", "A"},
            {"a-folder", "folder"}, {"a-folder/x", "x"}};
  b.tree = {{"shared", "folder"}, {"shared/data.bin", pseudoRandomBytes(90000, 6)}, {"only-b.txt", "B"},
            {"b-folder", "folder"}, {"b-folder/deeper", "folder"}, {"b-folder/deeper/y", "y"}};
  const std::string codeFile = storage + "code";

  // The order decides what a kill can leave. Before the swap, the old package is still in place
  // beside a staging folder. Between the swap and the code file, the stored code lags behind the
  // link. After that, an old tree may remain. The repair below has to cope with each of these.
  auto putInPlace = [&](const Package& p) {
    const content::UnpackResult r = content::unpackToStaging(p.zip, storage);
    if (!r.ok) return false;
    std::string old, error;
    if (!content::swapIn(storage, r.stagingDir, p.code, &old, &error)) return false;
    if (!engine::FileUtils::writeFileAtomically(codeFile, p.code)) return false;
    return old.empty() || content::removeTree(old);
  };
  SilentLog quiet;
  // A whole package is in place before the first kill, so from then on the link has to exist after
  // each of them.
  ASSERT_TRUE(putInPlace(a));

  std::mt19937 random(std::random_device{}());
  // A delay of up to 20 ms, so the 120 kills sleep for at most 2.4 seconds in total.
  std::uniform_int_distribution<int> delayUs(0, 20000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::map<std::string, int> seen;
  for (int kill = 0; kill < 120; ++kill) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the kills take far too long: something hangs";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child stays in this loop until it is killed. If a step fails, _exit() ends it without
    // running the exit handlers copied from the parent, and the status 2 or 3 tells which package
    // failed.
    if (child == 0) {
      for (;;) {
        if (!putInPlace(a)) ::_exit(2);
        if (!putInPlace(b)) ::_exit(3);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting also makes sure that the child is gone and no longer writes to the folder while it
    // is repaired and checked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);

    // What the updater's next check does.
    content::sweepLeftovers(storage);
    const std::optional<std::string> inPlace = content::codeInPlace(storage);
    std::string stored = ziptest::readBytes(codeFile);
    // The link decides, because it is what the application would read; a stored code that differs
    // is overwritten with the one from the link.
    if (inPlace.value_or("") != stored) {
      ASSERT_TRUE(engine::FileUtils::writeFileAtomically(codeFile, inPlace.value_or("")));
      stored = inPlace.value_or("");
    }

    SCOPED_TRACE("kill " + std::to_string(kill));
    ASSERT_TRUE(inPlace.has_value());
    ASSERT_TRUE(*inPlace == a.code || *inPlace == b.code) << *inPlace;
    const Package& expected = *inPlace == a.code ? a : b;
    // The path ends with a slash, so the keys read "shared/data.bin", as in the expected tree.
    ASSERT_EQ(contents(storage + "package/"), expected.tree);
    ASSERT_EQ(stored, *inPlace);
    ++seen[*inPlace];
    // Nothing else of the packages is left: the link, its tree and the stored code (and the
    // atomic write's own leftovers, which are not the packages' to sweep).
    engine::FileUtils::removeAtomicWriteLeftovers(storage);
    // The tree's name has an ending that differs from one swap to the next, so it is read from the
    // link.
    std::vector<std::string> expectedNames = {"code", "package", fs::read_symlink(storage + "package").string()};
    std::sort(expectedNames.begin(), expectedNames.end());
    ASSERT_EQ(namesIn(storage), expectedNames);
  }
  // Recorded in the report and not checked, since chance decides how often each package is found;
  // a code that was not seen gives 0.
  RecordProperty("in place A", seen[a.code]);
  RecordProperty("in place B", seen[b.code]);
}

}  // namespace
