#pragma once
// The launch the frame benchmarks share: the home screen as the host makes it (resource root,
// device profile, search paths, scene store, frame size), on a manual clock, running on the
// director with an offscreen SdlRenderer; and everything put back when it goes.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Device.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/timer/Home.h"

namespace lumaret_bench {

struct OffscreenHome {
  static constexpr double kFrame = 1.0 / 60;

  std::string data;  // the writable folder, removed at the end
  engine::ManualClock clock{1700000000};
  std::unique_ptr<engine::SdlRenderer> renderer;

  OffscreenHome() = default;
  OffscreenHome(const OffscreenHome&) = delete;
  OffscreenHome& operator=(const OffscreenHome&) = delete;

  // Launches over `content` at width x height with a scratch writable folder named after
  // `prefix`, and draws the home screen once; false when the folder or the renderer cannot be
  // made.
  bool start(const std::string& content, const char* prefix, int width, int height) {
    using namespace engine;
    setLogSink([](const std::string&) {});
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    data = pattern;
    Director::reset();
    FileUtils::reset();
    FileUtils::instance().setResourceRoot(content);
    FileUtils::instance().setWritablePath(data);
    UserDefault::reset();
    TextureCache::instance().removeAll();
    Device::reset();
    Device::setDPI(160);
    Application::resetState();
    KivoDesigner::reset();
    Home::resetState();
    Clock::setCurrent(&clock);

    Director& director = Director::instance();
    const Size size{float(width), float(height)};
    director.setFrameSize(size);
    director.markHasView();
    Application::classifyDevice(size, Device::getDPI());
    Application::applySearchPaths();
    director.setContentScaleFactor(1);
    KivoDesigner::create(size, Application::designSize, Application::designPositioningSize);
    renderer = SdlRenderer::createOffscreen(width, height);
    if (!renderer) return false;
    director.setRenderer(renderer.get());
    director.runWithScene(Home::scene());
    director.drawScene();
    return true;
  }

  // One frame: the clock moves on by a frame, then actions, callbacks and drawing.
  void frame() {
    clock.advance(kFrame);
    engine::Director::instance().mainLoop(float(kFrame));
  }

  ~OffscreenHome() {
    using namespace engine;
    Director::reset();
    TextureCache::instance().removeAll();
    KivoDesigner::reset();
    Home::resetState();
    UserDefault::reset();
    Application::resetState();
    FileUtils::reset();
    AutoreleasePool::current().drain();
    renderer.reset();
    Clock::setCurrent(nullptr);
    setLogSink(nullptr);
    std::error_code ec;
    if (!data.empty()) std::filesystem::remove_all(data, ec);
  }
};

}  // namespace lumaret_bench
