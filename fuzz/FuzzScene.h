// What the fuzz targets that build scenes share: a scratch content folder removed at exit, the
// property-list pieces their scene files are written with, and a running director at 1024 x 768
// with the menu overlay, on a manual clock and a recording sound engine, that traps when a
// picture is looked up outside the scratch content.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "engine/audio/RecordingSoundEngine.h"
#include "engine/audio/SoundEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Device.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"

namespace fuzzscene {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The scratch folder, ending with "/": content/universal/ and data/ below it.
inline std::string scratch;

inline void removeScratch() {
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
}

// Makes the scratch folder "/tmp/<prefix>-XXXXXX/" with its content and data folders, removed
// when the target exits.
inline void makeScratch(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) __builtin_trap();
  scratch = pattern + "/";
  std::atexit(removeScratch);
  check(engine::FileUtils::createDirectories(scratch + "content/universal/") &&
        engine::FileUtils::createDirectories(scratch + "data/"));
}

// Copies the folder `from` (the build's generated content) into the scratch content folder, for
// a target whose scenes read more of the shipped scene file and pictures than it would write.
inline void copyContent(const std::string& from) {
  std::error_code ec;
  std::filesystem::copy(from, scratch + "content/",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        ec);
  check(!ec);
}

inline std::string str(const std::string& key, const std::string& value) {
  return "<key>" + key + "</key><string>" + value + "</string>";
}
inline std::string dict(const std::string& key, const std::string& body) {
  return "<key>" + key + "</key><dict>" + body + "</dict>";
}
// An element at the same position on tablets and phones.
inline std::string at(const std::string& element, const std::string& position) {
  return dict(element, str("tablet", position) + str("phone", position));
}
// Writes content/universal/Scenes2.plist of the scene dictionaries `scenes`.
inline void writeScenes(const std::string& scenes) {
  check(engine::FileUtils::writeFileAtomically(
      scratch + "content/universal/Scenes2.plist",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + scenes + "</dict></plist>\n"));
}

struct App {
  engine::ManualClock clock{1700000000};
  engine::RecordingSoundEngine sound;
  engine::RefPtr<engine::Scene> scene;
  engine::RefPtr<engine::Node> question;  // the frame-sized node inputs build under
  engine::RefPtr<CollegeMenu> menu;
};

// Launches over the scratch content (written before): the device, the search paths and the
// designer as the host sets them, a running scene holding `question`, and the menu overlay.
inline App* startApp() {
  using namespace engine;
  setLogSink([](const std::string&) {});
  auto* made = new App();
  Clock::setCurrent(&made->clock);
  SoundEngine::setShared(&made->sound);
  FileUtils& files = FileUtils::instance();
  files.setResourceRoot(scratch + "content/");
  files.setWritablePath(scratch + "data/");
  UserDefault::reset();
  UserDefault::instance().setAutoFlush(false);
  Device::setDPI(160);
  Director& director = Director::instance();
  const Size frame(1024, 768);
  director.setFrameSize(frame);
  director.markHasView();
  director.setContentScaleFactor(1);
  Application::classifyDevice(frame, Device::getDPI());
  Application::applySearchPaths();
  KivoDesigner::create(frame, Application::designSize, Application::designPositioningSize);
  // A picture found outside the content folders came from a name the data chose.
  const std::string root = scratch + "content/";
  TextureCache::instance().setResolver([root](const std::string& fileName) {
    const std::string path = FileUtils::instance().fullPathForFilename(fileName);
    check(path.empty() || (path.compare(0, root.size(), root) == 0 && path.find("/../") == std::string::npos));
    return path;
  });
  made->scene = Scene::create();
  made->question = Node::create();
  made->question->setContentSize(frame);
  made->scene->addChild(made->question.get());
  director.runWithScene(made->scene.get());
  director.mainLoop(0);
  made->menu = CollegeMenu::create();
  director.setNotificationNode(made->menu.get());
  made->menu->onEnter();
  return made;
}

}  // namespace fuzzscene
