/*
 * Turns resource names into full paths, reads whole files, and replaces user files through a
 * synced temporary file and a rename. The lookups share the root and the search paths held by one
 * instance: getStringFromFile() goes through getFileData(), which calls resolve() and then
 * readFile(). The static file methods work on the path they are given, without a search. Several
 * helpers report failure through errno, which their callers put in the log line, so nothing that
 * changes errno may come between. writeFileAtomically() and isAtomicWriteLeftover() share one
 * naming pattern and must change together.
 */
#include "engine/io/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ctime>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// The temporary files of atomic writes are "." + target + kTempMark + mkostemp's six characters.
constexpr const char* kTempMark = ".tmp-";
// Must equal the length of kTempMark, since isAtomicWriteLeftover() counts back from the end of a
// name with it.
constexpr size_t kTempMarkLength = 5;
constexpr size_t kTempUniqueLength = 6;

// An empty folder stays empty, so that joining a name to it gives a relative path and not one
// under "/".
std::string withSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Compares whole components between slashes: "a/../b" and ".." match, while "a..b" and "..." do
// not.
bool hasDotDotComponent(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (end - start == 2 && name.compare(start, 2, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

std::string currentDirectory() {
  std::string dir(256, '\0');
  // getcwd reports ERANGE when the buffer is too small, so it doubles from 256 until the path
  // fits; another error falls back to "/".
  while (::getcwd(dir.data(), dir.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    dir.resize(dir.size() * 2);
  }
  dir.resize(std::strlen(dir.c_str()));
  return withSlash(dir);
}

std::string makeAbsolute(const std::string& dir) {
  return isAbsolute(dir) ? dir : currentDirectory() + dir;
}

std::string defaultRoot() {
  const char* env = std::getenv("LUMARET_CONTENT");
  return withSlash(env && *env ? env : "content/");
}

std::string homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  std::string buffer(16384, '\0');
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    // pw_dir points into the local buffer; the returned string copies it before the buffer goes
    // away.
    return found->pw_dir;
  }
  return {};
}

// The XDG base-directory rules: a relative XDG_DATA_HOME is ignored.
std::string defaultWritable() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return withSlash(xdg) + "lumaret/";
  std::string home = homeDirectory();
  if (!home.empty()) return withSlash(home) + ".local/share/lumaret/";
  return currentDirectory() + "lumaret/";
}

// write() may take fewer bytes than asked, so the loop advances by what was accepted and retries
// when a signal interrupts it. On false, errno tells the cause.
bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Syncs the folder so that the rename itself survives a power cut.
void syncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// 0 gives "19700101T000000Z". A time that cannot be converted gives an all-zero stamp of the same
// shape, so callers always have a usable suffix.
std::string utcStamp(int64_t seconds) {
  std::time_t t = std::time_t(seconds);
  std::tm tm{};
  if (!::gmtime_r(&t, &tm)) return "00000000T000000Z";
  char text[32];
  size_t n = std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return n ? std::string(text, n) : std::string("00000000T000000Z");
}

// Renames without replacing an existing target; errno EEXIST when `to` is taken.
bool renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // Only these two errors mean that the flag or the call is unsupported. Others, EEXIST among
  // them, go back to the caller with errno untouched.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: check, then rename.
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link also counts as a taken name.
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

FileUtils::FileUtils() : root_(defaultRoot()), writable_(defaultWritable()) {}

FileUtils& FileUtils::instance() {
  static FileUtils utils;
  return utils;
}

// Assigns into the existing object, so references from instance() stay valid.
void FileUtils::reset() { instance() = FileUtils(); }

void FileUtils::setResourceRoot(const std::string& dir) { root_ = withSlash(dir); }

const std::string& FileUtils::getResourceRoot() const { return root_; }

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }

const std::vector<std::string>& FileUtils::getSearchPaths() const { return searchPaths_; }

void FileUtils::setWritablePath(const std::string& dir) {
  // Made absolute now, so that a later change of the current directory does not move the folder.
  writable_ = dir.empty() ? defaultWritable() : withSlash(makeAbsolute(dir));
  // A newly set folder gets its own log line if it cannot be created.
  writableFailureLogged_ = false;
}

std::string FileUtils::getWritablePath() {
  // Checked at every call: a test or the user may remove the folder while we run.
  if (!isDirectoryExist(writable_)) {
    if (!createDirectories(writable_) && !writableFailureLogged_) {
      log("FileUtils: cannot create the writable folder %s: %s", writable_.c_str(),
          std::strerror(errno));
      writableFailureLogged_ = true;  // once per folder, not at every call
    }
  }
  // Returned even when creation failed, so a path from here does not prove that the folder exists.
  return writable_;
}

// Leaves `fullPath` empty unless the result is Found. It does not log, so each caller chooses
// which outcomes are worth a line.
FileUtils::Lookup FileUtils::resolve(const std::string& filename, std::string& fullPath) const {
  fullPath.clear();
  if (filename.empty()) return Lookup::NotFound;
  // The system calls take c_str(), which would end at the NUL and check a different name from the
  // one given.
  if (filename.find('\0') != std::string::npos) return Lookup::Refused;
  if (isAbsolute(filename)) {
    if (!isRegularFile(filename)) return Lookup::NotFound;
    fullPath = filename;
    return Lookup::Found;
  }
  if (hasDotDotComponent(filename)) return Lookup::Refused;

  auto tryFolder = [&](const std::string& entry) {
    // With root "content/", entry "hd" and name "a.png", this tries "content/hd/a.png"; an
    // absolute entry leaves the root out.
    std::string candidate = isAbsolute(entry) ? withSlash(entry) : root_ + withSlash(entry);
    candidate += filename;
    if (!isRegularFile(candidate)) return false;
    fullPath = std::move(candidate);
    return true;
  };
  // The empty entry adds nothing to the root, so the root itself is searched.
  if (searchPaths_.empty()) return tryFolder("") ? Lookup::Found : Lookup::NotFound;
  for (const std::string& entry : searchPaths_) {
    if (tryFolder(entry)) return Lookup::Found;
  }
  return Lookup::NotFound;
}

bool FileUtils::isFileExist(const std::string& path) const {
  return !fullPathForFilename(path).empty();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  std::string full;
  // Only a refusal is logged; a missing file is an ordinary answer, which lets isFileExist() probe
  // quietly.
  if (resolve(filename, full) == Lookup::Refused) {
    log("FileUtils: refused the file name %s (outside the search folders)", filename.c_str());
  }
  return full;
}

bool FileUtils::getFileData(const std::string& filename, std::vector<uint8_t>& out) const {
  out.clear();
  std::string full;
  // Calls resolve() directly, since fullPathForFilename() returns the same empty text for refused
  // and missing names.
  switch (resolve(filename, full)) {
    case Lookup::Refused:
      log("FileUtils: refused the file name %s (outside the search folders)", filename.c_str());
      return false;
    case Lookup::NotFound:
      log("FileUtils: file %s not found", filename.c_str());
      return false;
    case Lookup::Found:
      break;
  }
  if (!readFile(full, out)) {
    log("FileUtils: cannot read %s: %s", full.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

std::vector<uint8_t> FileUtils::getFileData(const std::string& filename) const {
  std::vector<uint8_t> bytes;
  getFileData(filename, bytes);
  return bytes;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
  std::vector<uint8_t> bytes;
  if (!getFileData(filename, bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}

bool FileUtils::readFileAtMost(const std::string& path, std::size_t maxBytes, std::string& out) {
  out.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text(maxBytes, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // A file shorter than the limit sets the eof and fail bits but not bad, so reaching the end is
  // no error; gcount() then gives the true length.
  if (in.bad()) return false;
  text.resize(std::size_t(in.gcount()));
  out = std::move(text);
  return true;
}

bool FileUtils::readFile(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  if (path.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  int statResult = ::fstat(fd, &st);
  // Checks the open descriptor and not the path, so the file examined is the very one that is
  // read.
  if (statResult != 0 || !S_ISREG(st.st_mode)) {
    // close() may overwrite errno, so the cause is saved first and put back for the caller's log
    // line.
    int saved = statResult != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = saved;
    return false;
  }
  // The size is a hint only: the file may change while we read it.
  out.resize(size_t(st.st_size) + 1);
  size_t used = 0;
  for (;;) {
    // The extra byte lets a file of unchanged size reach its end without growing: 100 bytes get a
    // buffer of 101, leaving room for the read that returns 0. A full buffer must grow first,
    // because a read of 0 bytes would look like the end of the file.
    if (used == out.size()) out.resize(out.size() * 2);
    ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      out.clear();
      errno = saved;
      return false;
    }
    if (n == 0) break;
    used += size_t(n);
  }
  ::close(fd);
  out.resize(used);
  return true;
}

bool FileUtils::isDirectoryExist(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectories(const std::string& dir) {
  if (dir.empty() || dir.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  size_t pos = 0;
  // Makes each parent in turn: "/a/b" tries "/a", then "/a/b". Searching from pos + 1 skips the
  // leading slash, and prefixes that end in a slash are passed over.
  while (pos != std::string::npos) {
    pos = dir.find('/', pos + 1);
    std::string prefix = dir.substr(0, pos);
    if (prefix.empty() || prefix.back() == '/') continue;
    if (::mkdir(prefix.c_str(), 0700) == 0) {
      ::chmod(prefix.c_str(), 0700);  // the umask may have taken bits away; keep it exact
    } else if (errno != EEXIST) {
      return false;
    }
  }
  // mkdir also answers EEXIST when a plain file has the name, so this check decides whether a
  // folder is really there.
  if (!isDirectoryExist(dir)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) {
  if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos) {
    log("FileUtils: atomic write refused the path %s", path.c_str());
    return false;
  }
  size_t slash = path.rfind('/');
  // "save.dat" gives ".", "/save.dat" gives "/", and "/a/save.dat" gives "/a".
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

  // Hidden, in the same folder (so the rename stays on one file system), O_EXCL and 0600.
  std::string temp = withSlash(dir) + "." + base + kTempMark + "XXXXXX";
  // mkostemp replaces the six X characters inside `temp`, which from here on holds the real name
  // for the rename or the unlink.
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    log("FileUtils: atomic write of %s failed creating a temporary file: %s", path.c_str(),
        std::strerror(errno));
    return false;
  }

  const char* step = nullptr;
  if (!writeAll(fd, static_cast<const uint8_t*>(data), size)) {
    step = "writing";
  } else if (::fsync(fd) != 0) {
    step = "syncing";
  }
  // The descriptor is closed whatever happened before, but the earliest failed step keeps its name
  // in the log.
  if (::close(fd) != 0 && !step) step = "closing";
  // Comes after the sync, since otherwise a power cut could leave the final name on bytes that
  // never reached the disk.
  if (!step && ::rename(temp.c_str(), path.c_str()) != 0) step = "renaming";
  if (step) {
    // Saved because unlink may change errno before the log line is written.
    int saved = errno;
    ::unlink(temp.c_str());
    log("FileUtils: atomic write of %s failed %s: %s", path.c_str(), step, std::strerror(saved));
    return false;
  }
  // The new bytes are in place now; a folder sync that fails cannot undo that.
  syncDirectory(dir);
  return true;
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& text) {
  return writeFileAtomically(path, text.data(), text.size());
}

bool FileUtils::isAtomicWriteLeftover(const std::string& name) {
  // The tail is 5 + 6 = 11 characters, so the shortest match has 13, such as ".a.tmp-abc123".
  const size_t tail = kTempMarkLength + kTempUniqueLength;
  // "." + at least one character of the target's name + the tail.
  if (name.size() < 2 + tail || name[0] != '.') return false;
  if (name.compare(name.size() - tail, kTempMarkLength, kTempMark) != 0) return false;
  for (size_t i = name.size() - kTempUniqueLength; i < name.size(); ++i) {
    const char c = name[i];
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// Call this while no atomic write is running in `dir`: a temporary file still in use has the same
// form of name as an abandoned one.
int FileUtils::removeAtomicWriteLeftovers(const std::string& dir) {
  DIR* folder = ::opendir(dir.c_str());
  if (!folder) {
    log("FileUtils: cannot look for leftover temporary files in %s: %s", dir.c_str(), std::strerror(errno));
    return 0;
  }
  // Owned by `folder` and closed by closedir(), so it must not be closed separately.
  const int fd = ::dirfd(folder);
  int removed = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (!isAtomicWriteLeftover(name)) continue;
    struct stat st;
    // Relative to the open folder and without following links, so only the file seen is removed.
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // A file that cannot be removed is passed over and left out of the count.
    if (::unlinkat(fd, name.c_str(), 0) == 0) ++removed;
  }
  ::closedir(folder);
  if (removed > 0) {
    log("FileUtils: removed %d leftover temporary file(s) of interrupted saves in %s", removed, dir.c_str());
  }
  return removed;
}

std::string FileUtils::moveAside(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    log("FileUtils: cannot move %s aside: %s", path.c_str(), std::strerror(EINVAL));
    return {};
  }
  // Built once, so all attempts share one stamp and differ only in the counter: the plain name
  // first, then "-1" up to "-999".
  const std::string stamped = path + ".unreadable-" + utcStamp(Clock::current().now());
  for (int counter = 0; counter < 1000; ++counter) {
    std::string target = counter == 0 ? stamped : stamped + "-" + std::to_string(counter);
    if (renameNoReplace(path, target)) {
      log("FileUtils: moved the unreadable file %s aside to %s", path.c_str(), target.c_str());
      return target;
    }
    // Only a taken name is worth another try; for other errors a new suffix would not help, and
    // errno is kept for the log line below.
    if (errno != EEXIST) break;
  }
  log("FileUtils: cannot move %s aside: %s", path.c_str(), std::strerror(errno));
  return {};
}

}  // namespace engine
