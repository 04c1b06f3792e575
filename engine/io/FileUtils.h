#pragma once
// Finding and reading files: the resource root, the ordered search paths, the writable
// directory. Lookups that find nothing give an empty text or empty data, never an error.
//
// Relative names are looked up only inside the search folders: a name with a ".." component
// or a NUL byte is refused (one log line, empty result). Absolute names are used as they are.
// Configure the root, the search paths and the writable directory from the main thread; the
// static writers below are safe from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
 public:
  static FileUtils& instance();
  // Back to the first state: default root and writable directory, no search paths.
  static void reset();

  // Folder that relative search paths are resolved against (the build's content folder by
  // default). Settable by the host.
  // Default: $LUMARET_CONTENT when set, else "content/" relative to the current directory.
  // Stored with a trailing "/" (an empty root stays empty: the current directory).
  void setResourceRoot(const std::string& dir);
  const std::string& getResourceRoot() const;

  // Replaces the whole list; first match wins. Relative entries resolve against the root.
  // Entries are used exactly in the given order; nothing is added behind the caller's back (the
  // host appends getWritablePath() as the last, absolute entry). An empty list searches the root.
  void setSearchPaths(const std::vector<std::string>& paths);
  const std::vector<std::string>& getSearchPaths() const;

  // The user's data folder for the application; always ends with "/". Created (mode 0700)
  // when missing. Settable by the host.
  // Default: $XDG_DATA_HOME/lumaret/, else ~/.local/share/lumaret/. Missing parents are created
  // with mode 0700 too; a relative folder is made absolute against the current directory; an
  // empty one restores the default. A folder that cannot be created logs one line.
  void setWritablePath(const std::string& dir);
  std::string getWritablePath();

  // True when `path` names a regular file (found like fullPathForFilename).
  bool isFileExist(const std::string& path) const;
  // Full path of the first search-path entry holding `filename`; an absolute path is used as
  // it is; empty when not found.
  std::string fullPathForFilename(const std::string& filename) const;
  // The bytes of the file (found through fullPathForFilename); empty on failure, with one log
  // line.
  std::vector<uint8_t> getFileData(const std::string& filename) const;
  std::string getStringFromFile(const std::string& filename) const;
  // Like getFileData, but tells an empty file (true, `out` empty) from a failure (false, one
  // log line, `out` empty).
  bool getFileData(const std::string& filename, std::vector<uint8_t>& out) const;

  // --- files on their full paths (no search, no log) ------------------------------------------
  // Reads the whole file at `path` into `out`; false (and `out` empty) when it cannot.
  static bool readFile(const std::string& path, std::vector<uint8_t>& out);
  // Reads at most `maxBytes` of the file at `path` into `out` (so a caller that allows N bytes
  // asks for N + 1 to tell a longer file, or an endless one); false (and `out` empty) when it
  // cannot be opened or a read fails.
  static bool readFileAtMost(const std::string& path, std::size_t maxBytes, std::string& out);
  static bool isDirectoryExist(const std::string& path);
  // Creates `dir` and its missing parents with mode 0700; true when it exists afterwards.
  static bool createDirectories(const std::string& dir);

  // --- writing user data ----------------------------------------------------------------------
  // Replaces the file at `path` as one step: a temporary file in the same folder (unique name,
  // mode 0600) gets all the bytes and is synced, then renamed over `path`, then the folder is
  // synced. On failure the old file stays as it was, the temporary file is removed, one line is
  // logged and the result is false. The new file has mode 0600.
  static bool writeFileAtomically(const std::string& path, const void* data, size_t size);
  static bool writeFileAtomically(const std::string& path, const std::string& text);
  // True when `name` (a bare file name) has the exact form of writeFileAtomically's temporary
  // files: "." + a non-empty target name + ".tmp-" + six letters or digits.
  static bool isAtomicWriteLeftover(const std::string& name);
  // Removes the temporary files that atomic writes killed mid-way left in `dir` (not its
  // subfolders): only regular files whose names pass isAtomicWriteLeftover, never symbolic links
  // or folders. Returns how many were removed; logs one line when any were, or when the folder
  // cannot be read.
  static int removeAtomicWriteLeftovers(const std::string& dir);

  // Renames an unreadable user file to "<path>.unreadable-<UTC stamp>" (for example
  // "UserDefault.plist.unreadable-20261222T231500Z", then "...Z-1", "...Z-2" when taken), so that
  // a clean file can take its place. The stamp comes from engine::Clock. Logs one line; returns
  // the new path, or empty on failure.
  static std::string moveAside(const std::string& path);

 private:
  FileUtils();
  enum class Lookup { Found, NotFound, Refused };
  Lookup resolve(const std::string& filename, std::string& fullPath) const;

  std::string root_;
  std::vector<std::string> searchPaths_;
  std::string writable_;
  bool writableFailureLogged_ = false;
};

}  // namespace engine
