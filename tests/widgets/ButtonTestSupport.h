#pragma once
// Shared by the button tests: the button fixture (tests/fixtures/buttons: a scene file with a
// button of every kind and a selector file) booted on a tablet or a phone, stand-in pictures for
// every name the buttons load, fingers on the touch dispatcher, a delegate that writes its
// calls down and a catcher that shows which touches got past the buttons.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoButtonDelegate.h"

namespace buttontest {

// Writes every call down as "<what>:<name>" ("enabled", "began", "finished", "ended"), with
// "+touch" when a touch came with it.
class RecordingDelegate : public KivoButtonDelegate {
 public:
  bool isEnabled(const std::string& name) override {
    calls.push_back("enabled:" + name);
    return enabled;
  }
  void kivoButtonTouchBegan(const std::string& name, engine::Touch* touch, engine::Event*) override {
    calls.push_back("began:" + name + (touch ? "+touch" : ""));
  }
  void kivoButtonTouchEnded(const std::string& name, engine::Touch* touch, engine::Event*) override {
    calls.push_back("ended:" + name + (touch ? "+touch" : ""));
  }
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event*) override {
    calls.push_back("finished:" + name + (touch ? "+touch" : ""));
    if (onFinished) onFinished();
  }

  std::vector<std::string> calls;
  bool enabled = true;
  std::function<void()> onFinished;
};

// Registered after the buttons with a lower priority: it claims every touch that reaches it.
class Catcher : public engine::TouchDelegate {
 public:
  bool ccTouchBegan(engine::Touch*, engine::Event*) override {
    ++began;
    return true;
  }
  int began = 0;
};

class ButtonTest : public widgettest::WidgetTest {
 public:
  // The text of a fixture file.
  static std::string fixture(const std::string& name) {
    std::string here = __FILE__;
    here.erase(here.rfind("/widgets/"));
    std::ifstream in(here + "/fixtures/buttons/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Stand-ins for every picture the buttons name; the loaded one is told by its file name.
    for (const char* base : {"back", "qback", "qnext", "ok", "close-button", "checkbox", "next", "menu-button",
                             "menu-button-ok", "menu-button-close"}) {
      writePicture(std::string(base) + ".png", 120, 100, engine::Color4B(240, 230, 220, 255));
      writePicture(std::string(base) + "-on.png", 120, 100, engine::Color4B(200, 150, 150, 255));
    }
    for (const char* name : {"qmark2.png", "explanationicon.png", "clueicon.png"})
      writePicture(name, 120, 100, engine::Color4B(240, 230, 220, 255));
  }
  void TearDown() override {
    engine::Director::instance().touchDispatcher().removeDelegate(&catcher);
    WidgetTest::TearDown();
  }

  // The fixture's scene and selector files on a w x h window at `dpi`; 1024 x 768 at 160 is a
  // tablet with the design canvas fitted at 0.5, 960 x 640 at 240 a phone.
  void bootFixture(float w = 1024, float h = 768, int dpi = 160) {
    const std::string scenes = fixture("Scenes2.plist");
    ASSERT_NE(scenes.find("<key>main:menubutton</key>"), std::string::npos) << "fixture not found";
    writeContent("universal/Scenes2.plist", scenes);
    writeContent("universal/Selectors.plist", fixture("Selectors.plist"));
    engine::Director::instance().setFrameSize(engine::Size(w, h));
    Application::classifyDevice(engine::Size(w, h), dpi);
    Application::applySearchPaths();
    KivoDesigner::create(engine::Size(w, h), Application::designSize, Application::designPositioningSize);
  }

  // A running scene with the catcher registered below every button that enters later.
  engine::Scene* stage() {
    engine::Scene* scene = running();
    engine::Director::instance().touchDispatcher().addTargetedDelegate(&catcher, 1, true);
    return scene;
  }

  static engine::TouchDispatcher& touches() { return engine::Director::instance().touchDispatcher(); }
  // The centre of a node's box in window space.
  static engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = node->worldBoundingBox();
    return engine::Vec2(box.midX(), box.midY());
  }
  static void down(engine::Touch& touch, engine::Vec2 at) {
    touch.begin(at);
    touches().dispatch(engine::TouchPhase::Began, &touch);
  }
  static void moveTo(engine::Touch& touch, engine::Vec2 at) {
    touch.moveTo(at);
    touches().dispatch(engine::TouchPhase::Moved, &touch);
  }
  static void up(engine::Touch& touch) { touches().dispatch(engine::TouchPhase::Ended, &touch); }
  // Down and up at one point.
  static void tapAt(engine::Vec2 at, int id = 1) {
    engine::Touch touch(id);
    down(touch, at);
    up(touch);
  }

  // The file a sprite's picture came from; "" for an empty picture or no sprite.
  static std::string pictureOf(const engine::Sprite* sprite) {
    return sprite ? engine::Sprite::textureFileName(sprite->getTexture()) : std::string();
  }

  Catcher catcher;
};

}  // namespace buttontest
