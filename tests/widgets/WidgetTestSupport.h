#pragma once
// Shared by the widget tests: the application fixture booted on a given window with a scene
// file written into the temporary content folder, captured log lines, generated pictures and
// small builders for property-list XML.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/render/ImageLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/FontCache.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "support/AppFixture.h"

namespace widgettest {

class WidgetTest : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    engine::FontCache::instance().reset();
    engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
  }
  void TearDown() override {
    engine::setLogSink(nullptr);
    engine::FontCache::instance().reset();
    AppTest::TearDown();
  }

  // A window of w x h at `dpi` (which makes it a tablet or a phone) and the scene file `scenes`.
  void boot(float w, float h, int dpi, const std::string& scenes) {
    writeContent("universal/Scenes2.plist", plist(scenes));
    engine::Director::instance().setFrameSize(engine::Size(w, h));
    Application::classifyDevice(engine::Size(w, h), dpi);
    Application::applySearchPaths();
    KivoDesigner::create(engine::Size(w, h), Application::designSize, Application::designPositioningSize);
  }

  // A w x h PNG of one colour, with an optional border of another, in the content folder.
  void writePicture(const std::string& name, int w, int h, engine::Color4B fill,
                    engine::Color4B border = engine::Color4B(0, 0, 0, 0), int borderWidth = 0) {
    std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool edge = x < borderWidth || y < borderWidth || x >= w - borderWidth || y >= h - borderWidth;
        const engine::Color4B c = edge ? border : fill;
        uint8_t* p = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
    const std::string dir = content + "universal/";
    write(dir + ".keep", "");
    ASSERT_TRUE(engine::ImageLoader::savePng(w, h, rgba.data(), dir + name));
  }

  // Steps the director for `t` seconds at 60 frames a second.
  static void seconds(float t) {
    for (int i = 0; i < int(t * 60 + 0.5f); ++i) engine::Director::instance().mainLoop(1.0f / 60);
  }
  // The first frame after an action starts counts no time.
  static void settle() { engine::Director::instance().mainLoop(0); }
  // A running scene, entered at once.
  static engine::Scene* running() {
    engine::Scene* s = engine::Scene::create();
    engine::Director::instance().runWithScene(s);
    engine::Director::instance().mainLoop(0);
    return s;
  }

  // Log lines that contain `part`.
  std::size_t logsContaining(const std::string& part) const {
    std::size_t n = 0;
    for (const std::string& line : logLines) n += line.find(part) != std::string::npos;
    return n;
  }

  static std::string str(const std::string& key, const std::string& value) {
    return "<key>" + key + "</key><string>" + value + "</string>";
  }
  static std::string dict(const std::string& key, const std::string& body) {
    return "<key>" + key + "</key><dict>" + body + "</dict>";
  }
  // An array of texts, as the scene files store colours.
  static std::string colour(const std::string& key, const std::vector<std::string>& parts) {
    std::string out = "<key>" + key + "</key><array>";
    for (const std::string& p : parts) out += "<string>" + p + "</string>";
    return out + "</array>";
  }
  // A position entry with the same text for tablets and phones.
  static std::string at(const std::string& element, const std::string& position) {
    return dict(element, str("tablet", position) + str("phone", position));
  }

  std::vector<std::string> logLines;
};

}  // namespace widgettest
