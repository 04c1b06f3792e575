#pragma once
// A temporary folder per test, removed afterwards, with helpers to copy the build's content
// into it and change one thing of it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/HistoryExport.h"

namespace toolstest {

namespace fs = std::filesystem;

inline std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The names in a folder, sorted.
inline std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A history store in the screen's own form with these "{start,end}" texts as reading0, ...
inline std::string historyStore(const std::vector<std::string>& readings) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  for (std::size_t i = 0; i < readings.size(); ++i)
    xml += "\t<key>reading" + std::to_string(i) + "</key>\n\t<string>" + readings[i] + "</string>\n";
  return xml + "</dict>\n</plist>\n";
}

// The export with its two output streams caught.
inline int runExport(const tools::ExportOptions& options, std::string& out, std::string& err) {
  std::ostringstream o, e;
  const int status = tools::runExport(options, o, e);
  out = o.str();
  err = e.str();
  return status;
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lumaret-tools-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = std::string(pattern) + "/";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // The build's generated content, copied to <dir>content/ so that a test may change it.
  std::string copyContent() {
    const std::string copy = dir + "content/";
    std::error_code ec;
    fs::copy(LUMARET_CONTENT_DIR, copy, fs::copy_options::recursive, ec);
    EXPECT_FALSE(ec) << ec.message();
    return copy;
  }

  std::string dir;
};

}  // namespace toolstest
