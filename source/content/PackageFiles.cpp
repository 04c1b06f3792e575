#include "source/content/PackageFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <minizip/unzip.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace content {
namespace {

constexpr const char* kLinkName = "package";
constexpr const char* kStagingPrefix = "package.staging.";
constexpr const char* kTreePrefix = "package.tree.";
constexpr std::size_t kSuffixLength = 6;
// Files written but not yet synced, each holding a descriptor: few enough for any limit.
constexpr std::size_t kSyncBatch = 64;
// Tries of a random name before giving up: only a flood of leftovers could need more than one.
constexpr int kNameTries = 64;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string withSlash(const std::string& dir) {
  return !dir.empty() && dir.back() == '/' ? dir : dir + "/";
}

std::string randomSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, int(sizeof kAlphabet) - 2);
  std::string suffix(kSuffixLength, 'a');
  for (char& c : suffix) c = kAlphabet[pick(device)];
  return suffix;
}

std::string hexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isSuffix(std::string_view text) {
  if (text.size() != kSuffixLength) return false;
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// A tree name "package.tree.HEX.XXXXXX"; its code goes to `code`.
bool parseTreeName(std::string_view name, std::string* code) {
  if (!startsWith(name, kTreePrefix)) return false;
  std::string_view rest = name.substr(std::strlen(kTreePrefix));
  if (rest.size() < kSuffixLength + 1 || rest[rest.size() - kSuffixLength - 1] != '.') return false;
  if (!isSuffix(rest.substr(rest.size() - kSuffixLength))) return false;
  std::string_view hex = rest.substr(0, rest.size() - kSuffixLength - 1);
  if (hex.size() % 2 != 0) return false;
  std::string decoded;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    decoded.push_back(char(high * 16 + low));
  }
  if (code) *code = std::move(decoded);
  return true;
}

// The entry name for an error line: control bytes, quotes and backslashes escaped, long ones
// shortened, so that the line stays one line.
std::string printable(std::string_view name) {
  constexpr std::size_t kShown = 120;
  std::string out;
  for (std::size_t i = 0; i < name.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out.push_back(char(c));
    }
  }
  if (name.size() > kShown) out += "...";
  return out;
}

std::string errnoText(int error) { return std::strerror(error); }

Fd openFolder(const std::string& path) {
  return Fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Fd openSubfolder(int dirFd, const char* name) {
  return Fd(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool renameNoReplaceAt(int dirFd, const std::string& from, const std::string& to) {
  if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: check, then rename (the folder is the user's own).
  struct stat st;
  if (::fstatat(dirFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(dirFd, from.c_str(), dirFd, to.c_str()) == 0;
}

// The target of the link `name` in the folder, or nullopt when it is not a link.
std::optional<std::string> readLinkAt(int dirFd, const char* name) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(dirFd, name, target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (std::size_t(n) < target.size()) {
      target.resize(std::size_t(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Names in S that are being filled or swapped in by this process: the sweep leaves them alone,
// whichever thread does the work. Keyed by the storage folder's identity, not its spelling.
using NameKey = std::tuple<dev_t, ino_t, std::string>;
std::mutex busyMutex;
std::set<NameKey> busyNames;

std::optional<NameKey> keyFor(int dirFd, const std::string& name) {
  struct stat st;
  if (::fstat(dirFd, &st) != 0) return std::nullopt;
  return NameKey(st.st_dev, st.st_ino, name);
}

void markBusy(int dirFd, const std::string& name) {
  if (auto key = keyFor(dirFd, name)) {
    std::lock_guard<std::mutex> lock(busyMutex);
    busyNames.insert(*key);
  }
}

void markDone(int dirFd, const std::string& name) {
  if (auto key = keyFor(dirFd, name)) {
    std::lock_guard<std::mutex> lock(busyMutex);
    busyNames.erase(*key);
  }
}

bool isBusy(int dirFd, const std::string& name) {
  auto key = keyFor(dirFd, name);
  std::lock_guard<std::mutex> lock(busyMutex);
  return key && busyNames.count(*key) != 0;
}

// Removes `name` in the folder and everything under it; a link is removed, never followed.
bool removeAt(int dirFd, const std::string& name) {
  struct stat st;
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT;
  Fd fd = openSubfolder(dirFd, name.c_str());
  if (!fd) {
    // Replaced by a link or a file since the look: remove that, still without following it.
    if (errno == ELOOP || errno == ENOTDIR) return ::unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT;
    return errno == ENOENT;
  }
  DIR* folder = ::fdopendir(fd.get());
  if (!folder) return false;
  const int folderFd = fd.release();  // closedir closes it
  std::vector<std::string> children;
  while (const dirent* entry = ::readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      children.emplace_back(entry->d_name);
    }
  }
  bool ok = true;
  for (const std::string& child : children) ok = removeAt(folderFd, child) && ok;
  ::closedir(folder);
  if (!ok) return false;
  return ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool writeAllToFd(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// A name the *at calls take as one entry of the folder they are given, so that even a name
// the checks above let through by mistake cannot leave it.
bool isPlainComponent(const std::string& part) {
  return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos &&
         part.find('\0') == std::string::npos;
}

// One archive put into a staging folder; `fail` keeps the first reason.
class Unpacker {
 public:
  Unpacker(int stagingFd, const UnpackOptions& options, UnpackResult& result)
      : staging_(stagingFd), options_(options), result_(result) {}
  ~Unpacker() {
    if (zip_) unzClose(zip_);
  }

  bool run(const std::string& zipPath) {
    zip_ = unzOpen64(zipPath.c_str());
    unz_global_info64 global;
    if (!zip_ || unzGetGlobalInfo64(zip_, &global) != UNZ_OK) return fail("the package is not a ZIP archive");
    if (global.number_entry == 0) return finish();
    int step = unzGoToFirstFile(zip_);
    while (step == UNZ_OK) {
      if (!entry()) return false;
      ++index_;
      step = unzGoToNextFile(zip_);
    }
    if (step != UNZ_END_OF_LIST_OF_FILE) return fail("entry #" + std::to_string(index_ + 1) + ": damaged archive directory");
    return finish();
  }

 private:
  bool fail(std::string reason) {
    if (result_.error.empty()) result_.error = std::move(reason);
    return false;
  }
  bool failEntry(const std::string& reason) {
    return fail("entry \"" + printable(name_) + "\": " + reason);
  }
  bool cancelled() const { return options_.cancel && options_.cancel->load(); }

  bool entry() {
    if (cancelled()) return fail("cancelled");
    char name[kMaxEntryNameBytes + 1];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip_, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
      return fail("entry #" + std::to_string(index_ + 1) + ": unreadable header");
    }
    // The buffer holds at most 511 bytes of a longer name: such a name is refused, never cut.
    name_.assign(name, std::min<std::size_t>(info.size_filename, kMaxEntryNameBytes));
    if (info.size_filename > kMaxEntryNameBytes) return failEntry("name longer than 511 bytes");
    if (std::string problem = entryNameProblem(name_); !problem.empty()) return failEntry(problem);
    const bool unixHost = ((info.version >> 8) & 0xff) == 3;
    if (unixHost && ((info.external_fa >> 16) & S_IFMT) == S_IFLNK) return failEntry("a symbolic link");

    const bool folder = name_.back() == '/';
    const std::string path = folder ? name_.substr(0, name_.size() - 1) : name_;
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!isPlainComponent(leaf)) return failEntry("not a plain name");
    const int parentFd = openParent(parent);
    if (parentFd < 0) {
      return failEntry(errno == ENOENT ? "its folder was not listed before it" : "its folder is not a folder");
    }
    if (folder) return makeFolder(parentFd, leaf, path);
    return writeFile(parentFd, leaf, info);
  }

  // The folder `parent` of the staging tree, walked one name at a time without following a
  // link; the last one stays open for the next entries. -1 with errno on failure.
  int openParent(const std::string& parent) {
    if (parent.empty()) return staging_;
    if (parentFd_ && parent == parentPath_) return parentFd_.get();
    parentFd_.reset();
    parentPath_.clear();
    Fd current;
    std::size_t start = 0;
    while (start <= parent.size()) {
      const std::size_t end = std::min(parent.find('/', start), parent.size());
      const std::string part = parent.substr(start, end - start);
      if (!isPlainComponent(part)) {
        errno = EINVAL;
        return -1;
      }
      Fd next = openSubfolder(current ? current.get() : staging_, part.c_str());
      if (!next) return -1;
      current = std::move(next);
      start = end + 1;
    }
    parentFd_ = std::move(current);
    parentPath_ = parent;
    return parentFd_.get();
  }

  bool makeFolder(int parentFd, const std::string& leaf, const std::string& path) {
    if (::mkdirat(parentFd, leaf.c_str(), 0700) != 0) {
      const int error = errno;
      struct stat st;
      if (error == EEXIST && ::fstatat(parentFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) {
          ++result_.files;
          return true;  // listed twice: the same folder
        }
        return failEntry("a folder over a file");
      }
      return failEntry("cannot make the folder: " + errnoText(error));
    }
    Fd made = openSubfolder(parentFd, leaf.c_str());
    if (!made || ::fchmod(made.get(), 0700) != 0) return failEntry("cannot open the folder made: " + errnoText(errno));
    folders_.push_back(path);
    ++result_.files;
    return true;
  }

  bool writeFile(int parentFd, const std::string& leaf, const unz_file_info64& info) {
    Fd out(::openat(parentFd, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) {
      const int error = errno;
      struct stat st;
      if (error == EEXIST && ::fstatat(parentFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return failEntry(S_ISDIR(st.st_mode) ? "a file over a folder" : "listed twice");
      }
      return failEntry("cannot create the file: " + errnoText(error));
    }
    if (::fchmod(out.get(), 0600) != 0) return failEntry("cannot set the file's mode: " + errnoText(errno));
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return failEntry("cannot be read (compression method " + std::to_string(info.compression_method) + ")");
    if (!buffer_) buffer_.reset(new char[kCopyChunkBytes]);
    std::uint64_t written = 0;
    for (;;) {
      if (cancelled()) {
        unzCloseCurrentFile(zip_);
        return fail("cancelled");
      }
      const int n = unzReadCurrentFile(zip_, buffer_.get(), unsigned(kCopyChunkBytes));
      if (n < 0) {
        unzCloseCurrentFile(zip_);
        return failEntry("damaged data (read error " + std::to_string(n) + ")");
      }
      if (n == 0) break;
      errno = 0;
      const bool wrote = options_.write ? options_.write(out.get(), buffer_.get(), std::size_t(n))
                                        : writeAllToFd(out.get(), buffer_.get(), std::size_t(n));
      if (!wrote) {
        const int error = errno;
        unzCloseCurrentFile(zip_);
        return failEntry(error ? "write failed: " + errnoText(error) : std::string("write failed"));
      }
      written += std::uint64_t(n);
    }
    const int closed = unzCloseCurrentFile(zip_);
    if (closed == UNZ_CRCERROR) return failEntry("CRC mismatch");
    if (closed != UNZ_OK) return failEntry("damaged data (close error " + std::to_string(closed) + ")");
    // The reader checks the CRC only when the declared size was reached: a deflate stream that
    // ends early would otherwise pass as a shorter file.
    if (written != info.uncompressed_size) {
      return failEntry("data of " + std::to_string(written) + " bytes, the entry says " + std::to_string(info.uncompressed_size));
    }
    ++result_.files;
    result_.bytes += written;
    // The file's pages start for the disk now; its fsync waits for a batch (syncFiles).
    (void)::sync_file_range(out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    unsynced_.push_back(Unsynced{std::move(out), name_});
    return unsynced_.size() < kSyncBatch || syncFiles();
  }

  // One fsync per file, but a batch at a time: the first one's journal commit then carries the
  // others, where a sync after each file would wait for a commit each.
  bool syncFiles() {
    for (Unsynced& file : unsynced_) {
      if (::fsync(file.fd.get()) != 0 || ::close(file.fd.release()) != 0) {
        name_ = file.name;
        return failEntry("cannot sync the file: " + errnoText(errno));
      }
    }
    unsynced_.clear();
    return true;
  }

  // Every folder made, then the staging folder itself, synced, so that their entries last.
  bool finish() {
    if (!syncFiles()) return false;
    parentFd_.reset();
    for (const std::string& path : folders_) {
      const std::size_t slash = path.rfind('/');
      const int parentFd = openParent(slash == std::string::npos ? "" : path.substr(0, slash));
      Fd folder = parentFd < 0 ? Fd() : openSubfolder(parentFd, path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
      if (!folder || ::fsync(folder.get()) != 0) {
        name_ = path + "/";
        return failEntry("cannot sync the folder: " + errnoText(errno));
      }
    }
    parentFd_.reset();
    if (::fsync(staging_) != 0) return fail("cannot sync the staging folder: " + errnoText(errno));
    return true;
  }

  int staging_;
  const UnpackOptions& options_;
  UnpackResult& result_;
  unzFile zip_ = nullptr;
  std::uint64_t index_ = 0;
  std::string name_;
  std::string parentPath_;
  Fd parentFd_;
  std::vector<std::string> folders_;
  struct Unsynced {
    Fd fd;
    std::string name;
  };
  std::vector<Unsynced> unsynced_;
  std::unique_ptr<char[]> buffer_;
};

// The bare name of `stagingDir` when it is a staging folder directly in S; "" otherwise.
std::string stagingName(const std::string& storagePath, std::string stagingDir) {
  const std::string storage = withSlash(storagePath);
  while (stagingDir.size() > storage.size() && stagingDir.back() == '/') stagingDir.pop_back();
  if (!startsWith(stagingDir, storage)) return "";
  std::string name = stagingDir.substr(storage.size());
  if (!startsWith(name, kStagingPrefix) || name.size() == std::strlen(kStagingPrefix) ||
      name.find('/') != std::string::npos) {
    return "";
  }
  return name;
}

}  // namespace

std::string entryNameProblem(std::string_view name) {
  if (name.empty()) return "empty name";
  if (name.size() > kMaxEntryNameBytes) return "name longer than 511 bytes";
  for (char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == 0) return "NUL byte in the name";
    if (byte < 0x20 || byte == 0x7f) return "control byte in the name";
    if (byte == '\\') return "backslash in the name";
  }
  if (name.front() == '/') return "absolute name";
  const char first = name.front();
  if (name.size() >= 2 && name[1] == ':' && ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) {
    return "drive name";
  }
  // A folder's trailing "/" ends the name; every other "/" separates two non-empty names.
  const std::string_view path = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty()) return "empty component in the name";
    if (part == ".") return "\".\" component in the name";
    if (part == "..") return "\"..\" component in the name";
    start = end + 1;
  }
  return "";
}

std::string sha256OfFile(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return "";
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return "";
  std::vector<unsigned char> buffer(1 << 18);
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return "";
    }
    if (n == 0) break;
    if (EVP_DigestUpdate(context.get(), buffer.data(), std::size_t(n)) != 1) return "";
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return "";
  return hexOf(std::string_view(reinterpret_cast<const char*>(digest), length));
}

bool verifyPackage(const std::string& path, std::optional<std::uint64_t> size,
                   const std::optional<std::string>& sha256, std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return refuse("cannot read the package " + path + ": " + errnoText(errno));
  if (!S_ISREG(st.st_mode)) return refuse("the package " + path + " is not a file");
  if (size && std::uint64_t(st.st_size) != *size) {
    return refuse("the package has " + std::to_string(st.st_size) + " bytes, expected " + std::to_string(*size));
  }
  if (sha256) {
    const std::string actual = sha256OfFile(path);
    if (actual.empty()) return refuse("cannot read the package " + path);
    std::string expected = *sha256;
    for (char& c : expected) c = (c >= 'A' && c <= 'F') ? char(c - 'A' + 'a') : c;
    if (actual != expected) return refuse("the package's SHA-256 is " + actual + ", expected " + printable(*sha256));
  }
  unzFile zip = unzOpen64(path.c_str());
  unz_global_info64 global;
  const bool readable = zip && unzGetGlobalInfo64(zip, &global) == UNZ_OK;
  if (zip) unzClose(zip);
  if (!readable) return refuse("the package is not a ZIP archive");
  if (error) error->clear();
  return true;
}

UnpackResult unpackToStaging(const std::string& zipPath, const std::string& storagePath,
                             const UnpackOptions& options) {
  UnpackResult result;
  Fd storage = openFolder(storagePath);
  if (!storage) {
    result.error = "cannot open the storage folder " + storagePath + ": " + errnoText(errno);
    return result;
  }
  std::string name;
  for (int attempt = 0;; ++attempt) {
    name = kStagingPrefix + randomSuffix();
    markBusy(storage.get(), name);
    if (::mkdirat(storage.get(), name.c_str(), 0700) == 0) break;
    const int error = errno;
    markDone(storage.get(), name);
    if (error != EEXIST || attempt + 1 == kNameTries) {
      result.error = "cannot make a staging folder in " + storagePath + ": " + errnoText(error);
      return result;
    }
  }
  Fd staging = openSubfolder(storage.get(), name.c_str());
  bool ok = staging && ::fchmod(staging.get(), 0700) == 0;
  if (!ok) {
    result.error = "cannot open the staging folder " + name + ": " + errnoText(errno);
  } else {
    Unpacker unpacker(staging.get(), options, result);
    ok = unpacker.run(zipPath);
  }
  staging.reset();
  if (!ok) {
    removeAt(storage.get(), name);
    markDone(storage.get(), name);
    result.ok = false;
    result.files = 0;
    result.bytes = 0;
    return result;
  }
  result.ok = true;
  result.stagingDir = withSlash(storagePath) + name + "/";
  return result;
}

bool swapIn(const std::string& storagePath, const std::string& stagingDir, const std::string& code,
            std::string* oldTree, std::string* error) {
  if (oldTree) oldTree->clear();
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  Fd storage = openFolder(storagePath);
  if (!storage) return refuse("cannot open the storage folder " + storagePath + ": " + errnoText(errno));
  // Only a staging folder of ours is renamed (or removed on failure), nothing else the caller
  // might name.
  const std::string staged = stagingName(storagePath, stagingDir);
  if (staged.empty()) return refuse(stagingDir + " is not a staging folder of " + storagePath);
  struct stat st;
  if (::fstatat(storage.get(), staged.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
    return refuse("the staging folder " + stagingDir + " is missing");
  }
  auto giveUp = [&](const std::string& remove, const std::string& why) {
    removeAt(storage.get(), remove);
    markDone(storage.get(), remove);
    markDone(storage.get(), staged);
    return refuse(why);
  };

  std::string previous;
  if (::fstatat(storage.get(), kLinkName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISLNK(st.st_mode)) return giveUp(staged, withSlash(storagePath) + kLinkName + " is not a link");
    std::optional<std::string> target = readLinkAt(storage.get(), kLinkName);
    if (target && parseTreeName(*target, nullptr)) previous = *target;
  } else if (errno != ENOENT) {
    return giveUp(staged, "cannot look at " + withSlash(storagePath) + kLinkName + ": " + errnoText(errno));
  }

  std::string tree;
  for (int attempt = 0;; ++attempt) {
    tree = kTreePrefix + hexOf(code) + "." + randomSuffix();
    markBusy(storage.get(), tree);
    if (renameNoReplaceAt(storage.get(), staged, tree)) break;
    const int failure = errno;
    markDone(storage.get(), tree);
    if (failure != EEXIST || attempt + 1 == kNameTries) {
      return giveUp(staged, "cannot rename the staging folder to its tree name: " + errnoText(failure));
    }
  }
  std::string link;
  for (int attempt = 0;; ++attempt) {
    link = kStagingPrefix + randomSuffix();
    markBusy(storage.get(), link);
    if (::symlinkat(tree.c_str(), storage.get(), link.c_str()) == 0) break;
    const int failure = errno;
    markDone(storage.get(), link);
    if (failure != EEXIST || attempt + 1 == kNameTries) {
      return giveUp(tree, "cannot make the new link: " + errnoText(failure));
    }
  }
  if (::renameat(storage.get(), link.c_str(), storage.get(), kLinkName) != 0) {
    const int failure = errno;
    ::unlinkat(storage.get(), link.c_str(), 0);
    markDone(storage.get(), link);
    return giveUp(tree, "cannot put the new link in place: " + errnoText(failure));
  }
  markDone(storage.get(), link);
  markDone(storage.get(), tree);
  markDone(storage.get(), staged);
  ::fsync(storage.get());
  if (oldTree && !previous.empty() && previous != tree) *oldTree = withSlash(storagePath) + previous + "/";
  if (error) error->clear();
  return true;
}

std::optional<std::string> codeInPlace(const std::string& storagePath) {
  Fd storage = openFolder(storagePath);
  if (!storage) return std::nullopt;
  std::optional<std::string> target = readLinkAt(storage.get(), kLinkName);
  std::string code;
  if (!target || !parseTreeName(*target, &code)) return std::nullopt;
  struct stat st;
  if (::fstatat(storage.get(), target->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
    return std::nullopt;
  }
  return code;
}

void sweepLeftovers(const std::string& storagePath) {
  Fd storage = openFolder(storagePath);
  if (!storage) return;
  const std::string inPlace = readLinkAt(storage.get(), kLinkName).value_or("");
  const std::string part = std::string(kTempPackageName) + ".part";
  std::vector<std::string> leftovers;
  {
    Fd listing(::dup(storage.get()));
    DIR* folder = listing ? ::fdopendir(listing.get()) : nullptr;
    if (!folder) return;
    listing.release();  // closedir closes it
    while (const dirent* entry = ::readdir(folder)) {
      const std::string name = entry->d_name;
      const bool staging = startsWith(name, kStagingPrefix);
      const bool tree = startsWith(name, kTreePrefix) && name != inPlace;
      if (staging || tree || name == part) leftovers.push_back(name);
    }
    ::closedir(folder);
  }
  int removed = 0;
  for (const std::string& name : leftovers) {
    if (isBusy(storage.get(), name)) continue;
    struct stat st;
    if (::fstatat(storage.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (removeAt(storage.get(), name)) ++removed;
  }
  if (removed > 0) {
    engine::log("PackageFiles: removed %d leftover(s) of interrupted package work in %s", removed, storagePath.c_str());
  }
}

bool removeTree(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (trimmed.empty() || trimmed == "/") return false;
  const std::size_t slash = trimmed.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
  const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  if (name == "." || name == "..") return false;
  Fd folder = openFolder(parent);
  if (!folder) return errno == ENOENT;
  const bool removed = removeAt(folder.get(), name);
  if (removed) markDone(folder.get(), name);
  return removed;
}

}  // namespace content
