#pragma once
// Finding and reading files: the resource root, the ordered search paths, the writable
// directory. Lookups that find nothing give an empty text or empty data, never an error.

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
  void setResourceRoot(const std::string& dir);
  const std::string& getResourceRoot() const;

  // Replaces the whole list; first match wins. Relative entries resolve against the root.
  void setSearchPaths(const std::vector<std::string>& paths);
  const std::vector<std::string>& getSearchPaths() const;

  // The user's data folder for the application; always ends with "/". Created (mode 0700)
  // when missing. Settable by the host.
  void setWritablePath(const std::string& dir);
  std::string getWritablePath();

  bool isFileExist(const std::string& path) const;
  // Full path of the first search-path entry holding `filename`; an absolute path is used as
  // it is; empty when not found.
  std::string fullPathForFilename(const std::string& filename) const;
  // The bytes of the file (found through fullPathForFilename); empty on failure, with one log
  // line.
  std::vector<uint8_t> getFileData(const std::string& filename) const;
  std::string getStringFromFile(const std::string& filename) const;
};

}  // namespace engine
