// Any bytes as the downloaded content package, unpacked into a fresh storage folder: whatever
// the archive says, nothing appears outside the staging folder but the package itself, no
// symbolic link appears anywhere, every folder is 0700 and every file 0600, and a failure
// leaves no staging folder behind.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "source/content/PackageFiles.h"

namespace fs = std::filesystem;

namespace {

std::string scratch;

void removeScratch() {
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

// A memory file system when there is one: every run fsyncs what it unpacks.
const std::string& base() {
  static const std::string path = [] {
    engine::setLogSink([](const std::string&) {});
    std::string pattern = std::string(fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + "/lumaret-package-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) __builtin_trap();
    scratch = pattern;
    std::atexit(removeScratch);
    return scratch + "/";
  }();
  return path;
}

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string storage = base() + "storage/";
  check(::mkdir(storage.c_str(), 0700) == 0);
  const std::string zip = storage + content::kTempPackageName;
  const int fd = ::open(zip.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  check(fd >= 0);
  check(size == 0 || ::write(fd, data, size) == ssize_t(size));
  ::close(fd);

  const content::UnpackResult result = content::unpackToStaging(zip, storage);

  check(namesIn(base()) == std::vector<std::string>{"storage"});
  std::vector<std::string> expected = {content::kTempPackageName};
  if (result.ok) {
    check(result.stagingDir.rfind(storage + "package.staging.", 0) == 0 && result.stagingDir.back() == '/');
    expected.push_back(result.stagingDir.substr(storage.size(), result.stagingDir.size() - storage.size() - 1));
  } else {
    check(result.stagingDir.empty() && !result.error.empty());
    check(result.error.find('\n') == std::string::npos);
  }
  std::vector<std::string> names = namesIn(storage);
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  check(names == expected);
  for (const auto& e : fs::recursive_directory_iterator(storage)) {
    struct stat st;
    check(::lstat(e.path().c_str(), &st) == 0);
    check(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode));
    if (e.path() != zip) check((st.st_mode & 07777) == (S_ISDIR(st.st_mode) ? 0700u : 0600u));
  }
  check(content::removeTree(storage));
  return 0;
}
