#pragma once
// Shared pieces of the timer tests: readings built relative to a fixed "now", and a fixture
// that runs the home layer headless on a manual clock in a temporary writable folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "source/timer/Home.h"
#include "support/AppFixture.h"

namespace timertest {

// 2025-12-22 10:00:00 UTC.
constexpr int64_t kTenOClock = 1766397600;

// A complete reading that started `ago` seconds before `now` and lasted `duration` seconds.
inline Reading ago(int64_t now, double agoSeconds, double duration) {
  const double start = double(now) - agoSeconds;
  return Reading{start, start + duration, true};
}

// Collects engine::log lines while alive.
struct LogCapture {
  LogCapture() { engine::setLogSink([this](const std::string& line) { lines.push_back(line); }); }
  ~LogCapture() { engine::setLogSink({}); }
  std::vector<std::string> lines;
};

class HomeTest : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    clock.set(double(kTenOClock));
    engine::Clock::setCurrent(&clock);
    Home::resetState();
    engine::Director::instance().setFrameSize(engine::Size(1024, 768));
    engine::Director::instance().setRenderer(&renderer);
    store = writable + Home::kStoreFileName;
  }
  void TearDown() override {
    AppTest::TearDown();  // the home layer leaves the scene here and saves
    engine::Clock::setCurrent(nullptr);
    Home::resetState();
  }

  // A new home scene run at once; its layer.
  Home* showHome() {
    engine::Director& d = engine::Director::instance();
    engine::Scene* scene = Home::scene();
    if (d.getRunningScene()) {
      d.replaceScene(scene);
    } else {
      d.runWithScene(scene);
    }
    d.mainLoop(0);
    return dynamic_cast<Home*>(scene->getChildByTag(Home::kTag));
  }
  // Moves the clock and the frames on together, 50 ms a frame; the clock lands exactly on
  // the sum of the times given.
  void advance(double seconds) {
    const double start = clock.exact(), target = start + seconds;
    const int steps = std::max(1, int(std::ceil(seconds / 0.05 - 1e-9)));
    double previous = start;
    for (int i = 1; i <= steps; ++i) {
      const double t = i == steps ? target : start + i * 0.05;
      clock.set(t);
      engine::Director::instance().mainLoop(float(t - previous));
      previous = t;
    }
  }
  // The store as it is on disk; null when missing or unreadable.
  engine::RefPtr<engine::PlistDictionary> onDisk() const {
    std::vector<uint8_t> bytes;
    if (!engine::FileUtils::readFile(store, bytes)) return nullptr;
    engine::RefPtr<engine::PlistValue> root = engine::parsePlist(bytes.data(), bytes.size());
    return engine::RefPtr<engine::PlistDictionary>(engine::plistCast<engine::PlistDictionary>(root.get()));
  }
  std::string fileText(const std::string& path) const {
    std::vector<uint8_t> bytes;
    engine::FileUtils::readFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
  }
  int64_t now() const { return clock.now(); }
  static int64_t storedCurr() { return engine::UserDefault::instance().getIntegerForKey(Home::kCurrKey, 0); }

  engine::ManualClock clock;
  engine::RecordingRenderer renderer;
  std::string store;
};

}  // namespace timertest
