#pragma once
// Boots the application's pieces headless on a clean slate: a temporary resource root and
// writable directory, the recording sound engine, a fresh director, store and settings.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/audio/RecordingSoundEngine.h"
#include "engine/audio/SoundEngine.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Device.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"

namespace testsupport {

class AppTest : public ::testing::Test {
 public:
  // Writes `text` at `path`, making the folders on the way.
  static void write(const std::string& path, const std::string& text) {
    for (std::size_t i = 1; i < path.size(); ++i)
      if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0700);
    std::ofstream(path, std::ios::binary) << text;
  }

 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lumaret-app-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    content = root + "/content/";
    writable = root + "/data/";
    ::mkdir(content.c_str(), 0700);
    engine::Director::reset();
    engine::FileUtils::reset();
    engine::FileUtils::instance().setResourceRoot(content);
    engine::FileUtils::instance().setWritablePath(writable);
    engine::UserDefault::reset();
    engine::TextureCache::instance().removeAll();
    engine::Device::reset();
    Application::resetState();
    KivoDesigner::reset();
    engine::SoundEngine::setShared(&sound);
  }
  void TearDown() override {
    engine::Director::reset();
    engine::TextureCache::instance().removeAll();
    KivoDesigner::reset();
    engine::SoundEngine::setShared(nullptr);
    engine::UserDefault::reset();
    engine::FileUtils::reset();
    Application::resetState();
    engine::AutoreleasePool::current().drain();
    std::string cmd = "rm -rf '" + root + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // Writes `text` to a file below the resource root (folders are made as needed).
  void writeContent(const std::string& relative, const std::string& text) { write(content + relative, text); }
  void writeWritable(const std::string& relative, const std::string& text) { write(writable + relative, text); }
  // A property list whose root dictionary holds `body` (XML of key/value pairs).
  static std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>\n";
  }

  std::string root, content, writable;
  engine::RecordingSoundEngine sound;
};

}  // namespace testsupport
