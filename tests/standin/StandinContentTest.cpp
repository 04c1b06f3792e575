// The content the stand-in serves: packing a folder as a package (read back with minizip's own
// reader), the version answer with the size and sum of what the package route serves, the
// package and the pages, the pass and the record, and the sample package the build packs.

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "StandinTestSupport.h"
#include "tools/standin/Pack.h"
#include "tools/standin/Standin.h"

namespace {

using namespace standintest;
namespace fs = std::filesystem;

// Reads the file in one go and without newline translation. A path that cannot be opened gives an
// empty string, not a failure, so a caller that needs the file must check for that itself.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parent folders come first because an ofstream creates no directories. The stream is a
// temporary: it is flushed and closed at the end of the statement, so a server asked right
// afterwards reads the whole new content.
void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Worked out here with OpenSSL, so the sum in the version answer is checked against a second
// calculation. Each byte gives two lower-case hex digits: 0x0a becomes "0a", and the 32 bytes of a
// SHA-256 become 64 characters.
std::string sha256(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr), 1);
  std::string hex;
  // Room for two digits and the terminating null that snprintf writes.
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// Bytes no text compression makes small, so the deflated data spans several buffers.
std::string noise(std::size_t size) {
  std::string out(size, '\0');
  // A xorshift state must not be zero, since shifting and xoring zero gives zero for good. The
  // fixed seed makes noise(n) the same on each call, so a test can write it and later compare with
  // it.
  std::uint32_t x = 2463534242u;
  for (char& c : out) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x & 0xff);
  }
  return out;
}

// Plain copies of what the reader reported, so the entries outlive the closed archive. crcOk turns
// true only when minizip closes the entry without complaint.
struct ArchiveEntry {
  std::string name, bytes;
  unsigned long method = 0, externalAttributes = 0, madeBy = 0;
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0;
  bool crcOk = false;
};

// Every entry in archive order, as minizip's reader sees it; empty with a failure when the
// archive does not open.
std::vector<ArchiveEntry> readArchive(const std::string& path) {
  std::vector<ArchiveEntry> entries;
  unzFile zip = unzOpen64(path.c_str());
  EXPECT_NE(zip, nullptr) << path;
  if (!zip) return entries;
  // The loop ends on any result but UNZ_OK, the end of the list as well as an error. A damaged
  // directory therefore shows up as missing names in the caller's comparison.
  for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    char name[1024] = {};
    EXPECT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
    ArchiveEntry e;
    e.name = name;
    e.method = info.compression_method;
    e.externalAttributes = info.external_fa;
    // The high byte of the "made by" field names the system whose file attributes the entry
    // carries: 0 is MS-DOS and 3 is Unix, so 0x0314 would give 3.
    e.madeBy = info.version >> 8;
    // minizip gives the full year but counts months from 0, so January reads as 0.
    e.year = info.tmu_date.tm_year, e.month = info.tmu_date.tm_mon, e.day = info.tmu_date.tm_mday;
    e.hour = info.tmu_date.tm_hour, e.minute = info.tmu_date.tm_min;
    EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK) << name;
    char buffer[8192];
    int n = 0;
    // A positive result is a count of bytes, 0 the end of the entry and a negative one an error,
    // so n tells after the loop whether the read ended well.
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
      e.bytes.append(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(n, 0) << name;
    // minizip compares the checksum at the close, and only when the entry was read to its end.
    // Closing before the loop above had finished would report success without a check.
    e.crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
    entries.push_back(std::move(e));
  }
  unzClose(zip);
  return entries;
}

// Owns a fresh folder under /tmp and removes it with all its content when the test ends. When
// mkdtemp fails the path stays empty and the destructor removes nothing.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array,
    // not a pointer to a literal.
    char tmpl[] = "/tmp/lumaret-standin-content-XXXXXX";
    if (mkdtemp(tmpl)) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    // The form with an error code does not throw, and an exception leaving a destructor would end
    // the whole test program. Symbolic links are removed themselves; their targets are not
    // followed.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Packs a tree that holds nested folders, an empty file, an empty folder, a non-ASCII name and a
// large file, then reads it back. The second half checks that the archive depends on names and
// bytes alone.
TEST(StandinPack, APackReadsBackInNameOrderWithFoldersFirstAndTheSameBytes) {
  TempDir tmp;
  const std::string dir = tmp.path() + "/in";
  // "a-b" sorts before "a/" ('-' < '/'): the folder still comes before its own files.
  const std::map<std::string, std::string> files = {
      {"b.txt", "bee\n"},           {"a-b.txt", "dash"},   {"a/z.bin", noise(200000)},
      {"a/b/c.txt", "deep\r\n"},    {"empty", ""},         {"a/b/\xC3\xA9t\xC3\xA9.txt", "utf-8"},
  };
  for (const auto& [name, bytes] : files) writeFile(dir + "/" + name, bytes);
  fs::create_directories(dir + "/e");

  const std::string zipPath = tmp.path() + "/out.zip";
  ASSERT_EQ(standin::packFolder(dir, zipPath), "");
  // The path with ".part" added must be gone once the pack has succeeded.
  EXPECT_FALSE(fs::exists(zipPath + ".part"));
  const std::vector<ArchiveEntry> entries = readArchive(zipPath);
  std::vector<std::string> names;
  for (const ArchiveEntry& e : entries) names.push_back(e.name);
  // Names sort by their bytes: "a/b/c.txt" comes before the accented name because 0x63 is less
  // than 0xC3, and "e/" before "empty" because '/' is less than 'm'. The empty folder keeps an
  // entry of its own.
  EXPECT_EQ(names, (std::vector<std::string>{"a-b.txt", "a/", "a/b/", "a/b/c.txt",
                                             "a/b/\xC3\xA9t\xC3\xA9.txt", "a/z.bin", "b.txt", "e/", "empty"}));
  for (const ArchiveEntry& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_TRUE(e.crcOk);
    const bool folder = e.name.back() == '/';
    if (folder)
      EXPECT_EQ(e.bytes, "");
    else
      EXPECT_EQ(e.bytes, files.at(e.name));
    // Folders are stored and files deflated, the empty file included.
    EXPECT_EQ(e.method, folder ? 0u : static_cast<unsigned long>(Z_DEFLATED));
    // No Unix mode: nothing an unpacker could take for a symlink.
    EXPECT_EQ(e.madeBy, 0u);
    EXPECT_EQ(e.externalAttributes >> 16, 0u);
    // Midnight on 1 January 2026, the month counted from 0. Every entry carries this fixed time,
    // which lets two packs of the same folder be equal byte for byte.
    EXPECT_EQ(std::vector<unsigned>({e.year, e.month, e.day, e.hour, e.minute}),
              std::vector<unsigned>({2026, 0, 1, 0, 0}));
  }

  // The same bytes again, in memory, and after every file's time has changed.
  std::string first = readAll(zipPath), inMemory = "junk";
  // The string starts as "junk" to show that the result replaces what was there and is not
  // appended to it.
  ASSERT_EQ(standin::packFolderToMemory(dir, &inMemory), "");
  EXPECT_EQ(inMemory, first);
  // Fifty hours is far beyond the two-second step of a zip time, so an archive that carried file
  // times would come out different. The walk covers folders as well as files.
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(50));
  // This pack goes over the archive of the first one, so replacing an existing file is covered
  // too.
  ASSERT_EQ(standin::packFolder(dir, zipPath), "");
  EXPECT_EQ(readAll(zipPath), first);
}

// Only the end record, which minizip's reader itself will not open (it takes an end record at
// offset 0 for none): an empty package folder makes a package the application refuses.
TEST(StandinPack, AnEmptyFolderPacksAsTheBareEndRecord) {
  TempDir tmp;
  fs::create_directories(tmp.path() + "/in");
  ASSERT_EQ(standin::packFolder(tmp.path() + "/in", tmp.path() + "/out.zip"), "");
  // 22 bytes in all: the four-byte signature and 18 zero bytes, which say no entries, a directory
  // of size 0 and no archive comment.
  EXPECT_EQ(readAll(tmp.path() + "/out.zip"), std::string("PK\x05\x06") + std::string(18, '\0'));
}

// Each refused tree also holds an ordinary file, so the refusal comes from the one bad entry and
// not from an empty folder. Both forms of the packer must give the same error, and neither may
// leave output behind.
TEST(StandinPack, RefusesWhatIsNotAFileOrFolderAndLeavesNoArchive) {
  TempDir tmp;
  const std::string base = tmp.path();
  writeFile(base + "/outside/secret", "not for the package");
  writeFile(base + "/link/ok.txt", "fine");
  // The target is relative to the link's own folder, so it leads to base/outside/secret, a file
  // that exists. The refusal is therefore for being a link, not for leading nowhere.
  fs::create_symlink("../outside/secret", base + "/link/secret");
  writeFile(base + "/dirlink/ok.txt", "fine");
  fs::create_directory_symlink("../outside", base + "/dirlink/sub");
  writeFile(base + "/fifo/ok.txt", "fine");
  // Opening a pipe for reading waits until someone writes to it, so the packer has to tell by the
  // file type, before any open, that it must refuse.
  ASSERT_EQ(::mkfifo((base + "/fifo/pipe").c_str(), 0600), 0);
  writeFile(base + "/good/ok.txt", "fine");
  writeFile(base + "/a-file", "x");

  struct Case {
    const char* name;
    std::string dir, out, says;
  };
  const std::string kNotFile = "not a regular file or folder: ";
  const std::vector<Case> cases = {
      {"a file symlink", base + "/link", base + "/o1.zip", kNotFile + base + "/link/secret"},
      {"a folder symlink", base + "/dirlink", base + "/o2.zip", kNotFile + base + "/dirlink/sub"},
      {"a pipe", base + "/fifo", base + "/o3.zip", kNotFile + base + "/fifo/pipe"},
      {"no folder", base + "/nothing", base + "/o4.zip", "not a folder: " + base + "/nothing"},
      {"a file as the folder", base + "/a-file", base + "/o5.zip", "not a folder: " + base + "/a-file"},
      {"nowhere to write", base + "/good", base + "/missing/o6.zip", "cannot create the archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = standin::packFolder(c.dir, c.out);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The error has to fit on one line, because the program's "pack" form reports it as a single
    // line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(c.out));
    EXPECT_FALSE(fs::exists(c.out + ".part"));
    // In the last case only the output path is bad. The folder itself packs well into memory, so
    // the comparison below would not hold for it.
    if (c.out.find("missing") != std::string::npos) continue;
    // A failed pack must clear the caller's string, or the old bytes could pass for an archive.
    std::string zip = "stale";
    EXPECT_EQ(standin::packFolderToMemory(c.dir, &zip), error);
    EXPECT_EQ(zip, "");
  }
  // An archive already there stays as it was.
  writeFile(base + "/kept.zip", "old");
  EXPECT_NE(standin::packFolder(base + "/link", base + "/kept.zip"), "");
  EXPECT_EQ(readAll(base + "/kept.zip"), "old");
}

// 32 characters, ten digits and the letters a to v, the same length and alphabet that the sample
// package test asks of the repository's own code.
const std::string kCode = "0123456789abcdefghijklmnopqrstuv";
// Constants in one source file are initialised from top to bottom, so this one has to stay above
// the paths built from it.
const std::string kQuery = "app=Pebblet&platform=android&version=1.0&device=tablet";
const std::string kVersionPath =
    "/V3/appdb/?" + kQuery + "&element=version&dim=1280.000000x800.000000&lang=2";
// The version and the package share the path /V3/appdb/ and differ in the element field alone,
// whose value here begins with a dot. The field stands last here and in the middle above, so its
// position must not matter.
const std::string kPackagePath = "/V3/appdb/?" + kQuery + "&lang=2&element=.zip";

// The name goes into the query unescaped, so names such as "..%2Fsecret" reach the server exactly
// as a test spells them.
std::string pagePath(const std::string& name) {
  return "/V3/appdata/?" + kQuery + "&dim=1280.000000x800.000000&lang=2&page=" + name;
}

// Gives each test its own fixtures folder and a server running on it. Tests change the files while
// the server runs and expect the next request to show the change.
class StandinContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With an empty path the fixtures would be written to /fixtures/ at the root of the file
    // system.
    ASSERT_FALSE(tmp.path().empty());
    fixtures = tmp.path() + "/fixtures/";
    // Only the first line is the code, without its line ending: the answers are compared with
    // kCode alone, so neither the "\r" nor the second line may get through.
    writeFile(fixtures + "content/version", kCode + "\r\nignored second line\n");
    writeFile(fixtures + "content/package/db-tablet.plist", "<plist/>\n");
    writeFile(fixtures + "content/package/pictures/dot.bin", noise(3000));
    writeFile(fixtures + "content/pages/info.html", "<h1>Info</h1>\n");
    // Lies one level above the pages, where a page name of "../secret" would lead if it were
    // joined to the folder as it is.
    writeFile(fixtures + "content/secret.html", "not a page\n");
    writeFile(fixtures + "signup/answer", "welcome\n");
    standin::Options o;
    o.fixturesDir = fixtures;
    o.pass = kPass;
    o.log = [](const std::string&) {};
    server = std::make_unique<standin::Server>(o);
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
  }

  Exchange post(const std::string& path, const std::string& body = "pass=" + kPass) {
    Call call;
    call.path = path;
    call.body = body;
    return exchange(server->port(), call);
  }
  Exchange get(const std::string& path) {
    Call call;
    call.method = "GET";
    call.path = path;
    return exchange(server->port(), call);
  }
  // Sets the mode by a direct call, not over HTTP, so it adds nothing to the record. It returns
  // void because ASSERT_TRUE needs that; a failure there ends this helper but not the calling
  // test.
  void setMode(const std::string& route, const std::string& mode, int status = 200, int bytesPerSecond = 0) {
    standin::Mode m;
    m.mode = mode;
    m.status = status;
    m.bytesPerSecond = bytesPerSecond;
    ASSERT_TRUE(server->setMode(route, m)) << route << " " << mode;
  }
  // Packs the folder as it is at the moment of the call, so it has to be called again, or its
  // result kept, around changes to the files. The packer itself is checked against minizip in the
  // StandinPack tests.
  std::string packed() {
    std::string zip;
    EXPECT_EQ(standin::packFolderToMemory(fixtures + "content/package", &zip), "");
    return zip;
  }

  // Declared before the server and so destroyed after it: the server goes while its fixtures still
  // exist.
  TempDir tmp;
  std::string fixtures;
  std::unique_ptr<standin::Server> server;
};

TEST_F(StandinContentTest, ThePackageIsTheFolderPackedWithItsLength) {
  const Exchange e = post(kPackagePath);
  ASSERT_TRUE(e.completed) << e.error;
  EXPECT_EQ(e.status, 200);
  EXPECT_EQ(e.contentType, "application/zip");
  EXPECT_EQ(e.body, packed());
  EXPECT_EQ(e.promised, std::to_string(e.body.size()));

  // A ready archive wins over the folder, whatever its bytes.
  const std::string ready = "PK\x05\x06" + std::string(18, '\0');
  // An archive without entries cannot come from this folder, which has files in it, so the body
  // shows which of the two was served. The file appears while the server runs and counts from the
  // next request.
  writeFile(fixtures + "content/package.zip", ready);
  const Exchange f = post(kPackagePath);
  EXPECT_EQ(f.status, 200);
  EXPECT_EQ(f.body, ready);
}

TEST_F(StandinContentTest, TheVersionAnswerCarriesTheSizeAndSumOfWhatThePackageServesNow) {
  struct Case {
    const char* mode;
    bool packageZip;  // content/package.zip present, not just the folder
  };
  // The cases with package.zip have to come last, because the file stays in place once it is
  // written.
  const std::vector<Case> cases = {{"normal", false}, {"nosum", false}, {"badsum", false},
                                   {"normal", true},  {"badsum", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.packageZip ? " with package.zip" : ""));
    // These 777 bytes are no zip at all; they must still be served, measured and summed as they
    // are.
    if (c.packageZip) writeFile(fixtures + "content/package.zip", noise(777));
    setMode("version", c.mode);
    const Exchange v = post(kVersionPath);
    const Exchange p = post(kPackagePath);
    ASSERT_EQ(v.status, 200) << v.body;
    ASSERT_EQ(p.status, 200) << p.body;
    EXPECT_EQ(v.contentType, "text/plain");
    // For the archive above, the second line begins "size=777 sha256=" and ends with the 64
    // digits, with no newline after them. With nosum the answer is the code without even the
    // newline that follows it.
    const std::string line = "size=" + std::to_string(p.body.size()) + " sha256=" + sha256(p.body);
    if (std::string(c.mode) == "normal") {
      EXPECT_EQ(v.body, kCode + "\n" + line);
    } else if (std::string(c.mode) == "nosum") {
      EXPECT_EQ(v.body, kCode);
    } else {
      // The bad sum keeps the right size and a well-formed value, 64 lower-case hex digits, so
      // that the value of the sum is the one thing wrong with the answer.
      const std::string prefix = kCode + "\nsize=" + std::to_string(p.body.size()) + " sha256=";
      ASSERT_EQ(v.body.rfind(prefix, 0), 0u) << v.body;
      const std::string sum = v.body.substr(prefix.size());
      EXPECT_EQ(sum.size(), 64u);
      EXPECT_EQ(sum.find_first_not_of("0123456789abcdef"), std::string::npos) << sum;
      EXPECT_NE(sum, sha256(p.body));
    }
  }
}

TEST_F(StandinContentTest, TheTwoAppdbRoutesAreToldApartByTheElement) {
  setMode("version", "status", 503);
  EXPECT_EQ(post(kVersionPath).status, 503);
  EXPECT_EQ(post(kPackagePath).status, 200);
  setMode("package", "status", 502);
  EXPECT_EQ(post(kVersionPath).status, 503);
  EXPECT_EQ(post(kPackagePath).status, 502);
  // Clears both modes, so the answers below come from the choice of route and not from a forced
  // status.
  server->reset();

  // In turn: the value without its dot, no element at all, a capital letter, and a longer path
  // with the right element. All four are posted with the right pass, so the 404 has nothing to do
  // with the pass.
  const std::vector<std::string> unknown = {"/V3/appdb/?" + kQuery + "&element=zip", "/V3/appdb/?" + kQuery,
                                            "/V3/appdb/?element=Version",
                                            "/V3/appdb/version?element=version"};
  for (const std::string& path : unknown) {
    SCOPED_TRACE(path);
    const Exchange e = post(path);
    EXPECT_EQ(e.status, 404);
    EXPECT_EQ(e.body, "stand-in: no such route\n");
  }
  EXPECT_EQ(get(kVersionPath).status, 404);
  // The first element= decides, as for every other field.
  EXPECT_EQ(post("/V3/appdb/?element=.zip&element=version").body, packed());
}

TEST_F(StandinContentTest, TheContentWantsThePassAndTheRecordNeverKeepsIt) {
  struct Case {
    const char* name;
    std::string path, body;
    int status;
  };
  const std::vector<Case> cases = {
      {"version, right", kVersionPath, "pass=" + kPass, 200},
      {"version, wrong", kVersionPath, "pass=" + kPass + "x", 403},
      {"version, none", kVersionPath, "", 403},
      {"package, right", kPackagePath, "a=1&pass=" + kPass, 200},
      {"package, wrong", kPackagePath, "pass=Kq7", 403},
      {"package, empty", kPackagePath, "pass=", 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the record before each case lets the test ask for exactly one entry, refused
    // requests included.
    server->reset();
    const Exchange e = post(c.path, c.body);
    EXPECT_EQ(e.status, c.status);
    if (c.status == 403) {
      EXPECT_EQ(e.body, "stand-in: wrong or missing pass\n");
    }
    const std::vector<standin::RecordedRequest> record = server->requests();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].method, "POST");
    EXPECT_EQ(record[0].path, "/V3/appdb/");
    // The query is recorded without its "?" and still encoded, just as it was sent.
    EXPECT_EQ(record[0].query, c.path.substr(c.path.find('?') + 1));
    EXPECT_EQ(record[0].passOk, c.status == 200);
    EXPECT_EQ(record[0].body.find(kPass), std::string::npos) << record[0].body;
    // An empty body has no pass field to look up. "pass=" has one, and its empty value is masked
    // like any other.
    if (!c.body.empty()) {
      EXPECT_EQ(record[0].field("pass"), "***");
    }
  }
  // Over HTTP too.
  const Exchange requests = control(server->port(), "/_control/requests", "", "GET");
  EXPECT_EQ(requests.status, 200);
  EXPECT_EQ(requests.body.find("Kq7"), std::string::npos) << requests.body;
}

TEST_F(StandinContentTest, APageIsServedOnlyByAPlainName) {
  struct Case {
    std::string name;
    int status;
    std::string body;
  };
  // The name is judged after decoding: "..%2Fsecret" becomes "../secret", "in+fo" gets a space,
  // and "info%00" ends in a null byte, at which a C string would stop and so name the real page.
  // "info.html" fails because the name is given without its ending.
  const std::vector<Case> cases = {
      {"info", 200, "<h1>Info</h1>\n"},
      {"glossary", 404, "stand-in: no such page\n"},
      {"", 404, "stand-in: no such page\n"},
      {"../secret", 404, "stand-in: no such page\n"},
      {"..%2Fsecret", 404, "stand-in: no such page\n"},
      {"info.html", 404, "stand-in: no such page\n"},
      {"info%00", 404, "stand-in: no such page\n"},
      {"in+fo", 404, "stand-in: no such page\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Exchange e = get(pagePath(c.name));
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.body, c.body);
    if (c.status == 200) {
      EXPECT_EQ(e.contentType, "text/html");
    }
  }
  // A page wants no pass; it is recorded all the same.
  const std::vector<standin::RecordedRequest> record = server->requests();
  // Refused names are in the record too, one entry for each case.
  ASSERT_EQ(record.size(), cases.size());
  EXPECT_EQ(record[0].method, "GET");
  EXPECT_EQ(record[0].path, "/V3/appdata/");
}

TEST_F(StandinContentTest, EveryModeActsOnTheContentRoutes) {
  const std::string zip = packed();
  // nosum and badsum change the version answer only.
  setMode("package", "badsum");
  setMode("page", "nosum");
  setMode("signup", "badsum");
  EXPECT_EQ(post(kPackagePath).body, zip);
  EXPECT_EQ(get(pagePath("info")).body, "<h1>Info</h1>\n");
  EXPECT_EQ(post("/reg/").body, "welcome\n");

  setMode("page", "status", 503);
  EXPECT_EQ(get(pagePath("info")).status, 503);
  setMode("version", "empty");
  const Exchange empty = post(kVersionPath);
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, "");

  setMode("package", "broken");
  const Exchange broken = post(kPackagePath);
  EXPECT_FALSE(broken.completed);
  // The broken mode announces 64 bytes more than it has, so a package of 3,200 bytes would promise
  // 3,264. The client is still waiting for the rest when the connection ends.
  EXPECT_EQ(broken.promised, std::to_string(zip.size() + 64));

  // Fast enough to end soon, slow enough to come in pieces.
  setMode("package", "trickle", 200, 8000);
  // The package holds 3,000 bytes of noise that do not shrink, so at 8,000 bytes a second it takes
  // somewhat over a third of a second.
  const Exchange trickled = post(kPackagePath);
  ASSERT_TRUE(trickled.completed) << trickled.error;
  EXPECT_EQ(trickled.body, zip);
  EXPECT_GT(trickled.pieces.size(), 1u);

  setMode("version", "hold");
  // The request blocks until it is released, so it needs a thread of its own. Without
  // launch::async the call could be put off until get(), and nothing would ever be held.
  auto held = std::async(std::launch::async, [this] { return post(kVersionPath); });
  ASSERT_TRUE(server->waitForHeld("version", 1, 10000));
  // Held requests are counted for each route separately.
  EXPECT_EQ(server->held("package"), 0u);
  server->release("version");
  EXPECT_EQ(held.get().body.rfind(kCode + "\nsize=", 0), 0u);
}

TEST_F(StandinContentTest, AMissingFixtureIsAnError) {
  fs::remove_all(fixtures + "content/package");
  const Exchange p = post(kPackagePath);
  EXPECT_EQ(p.status, 500);
  EXPECT_NE(p.body.find("content/package"), std::string::npos) << p.body;
  // Without a package there is no sum to give, but the code alone can still be said.
  EXPECT_EQ(post(kVersionPath).status, 500);
  setMode("version", "nosum");
  // In this mode the answer needs only the version file, so the lost package does not matter; two
  // lines below, that file is gone too.
  EXPECT_EQ(post(kVersionPath).body, kCode);
  fs::remove(fixtures + "content/version");
  EXPECT_EQ(post(kVersionPath).status, 500);

  // A package folder holding a link is not served.
  writeFile(fixtures + "content/package/ok.txt", "fine");
  // The version file was removed above, so this link leads nowhere. It is still refused for being
  // a link, with the same words as one that leads to a real file.
  fs::create_symlink("../version", fixtures + "content/package/link");
  const Exchange linked = post(kPackagePath);
  EXPECT_EQ(linked.status, 500);
  EXPECT_NE(linked.body.find("not a regular file or folder"), std::string::npos) << linked.body;
}

// The repository's own fixtures and the package the build packed of them.
TEST(StandinSamplePackage, IsTheFixturePackageAsTheVersionRouteDescribesIt) {
  // The path must end in a slash, since the names below are appended to it directly.
  const std::string fixtures = LUMARET_STANDIN_FIXTURES_DIR;
  const std::string sample = readAll(LUMARET_STANDIN_SAMPLE_PACKAGE);
  ASSERT_FALSE(sample.empty()) << LUMARET_STANDIN_SAMPLE_PACKAGE << " (the build packs it)";
  std::string packed;
  ASSERT_EQ(standin::packFolderToMemory(fixtures + "content/package", &packed), "");
  // Packing gives the same bytes for the same files, so a sample built from older fixtures fails
  // here.
  EXPECT_EQ(sample, packed);

  std::vector<std::string> names;
  for (const ArchiveEntry& e : readArchive(LUMARET_STANDIN_SAMPLE_PACKAGE)) names.push_back(e.name);
  // A file added to or taken from the fixture package has to be changed in this list too, in the
  // packer's order.
  EXPECT_EQ(names, (std::vector<std::string>{"db-phone.plist", "db-tablet.plist", "info.html", "pictures/",
                                             "pictures/dot.png"}));

  // No fixtures folder is set, so the server uses its default one. The comparison with the sample
  // below holds only if that is the repository's own.
  standin::Options o;
  o.pass = kPass;
  o.log = [](const std::string&) {};
  standin::Server server(o);
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  Call call;
  call.path = kVersionPath;
  call.body = "pass=" + kPass;
  const Exchange v = exchange(server.port(), call);
  ASSERT_EQ(v.status, 200) << v.body;
  const std::size_t newline = v.body.find('\n');
  ASSERT_NE(newline, std::string::npos) << v.body;
  const std::string code = v.body.substr(0, newline);
  EXPECT_EQ(code.size(), 32u);
  EXPECT_EQ(code.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << code;
  // The server describes the folder it packs itself and the sum here is taken from the built
  // sample, so both have to be the same archive.
  EXPECT_EQ(v.body.substr(newline + 1),
            "size=" + std::to_string(sample.size()) + " sha256=" + sha256(sample));
  for (const char* page : {"info", "catalog", "glossary"}) {
    Call p;
    p.method = "GET";
    p.path = pagePath(page);
    EXPECT_EQ(exchange(server.port(), p).status, 200) << page;
  }
}

}  // namespace
