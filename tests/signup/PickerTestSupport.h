#pragma once
// Shared by the picker tests: a small scene file with every entry the pickers read, booted on a
// tablet or a phone; a running scene the picker is added to as its owner adds it (tag 66); an
// owner that writes down every report and removes the picker when asked; drags made of a
// down, a few moves and an up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/signup/KivoDeptPickerDelegate.h"
#include "widgets/WidgetTestSupport.h"

namespace pickertest {

constexpr int kPickerTag = 66;

// Writes down every report as "selected KIND VALUE", "deselected KIND VALUE" or "remove", and
// removes the picker from `owner` when asked, as the sign-up form does.
class Owner : public KivoDeptPickerDelegate {
 public:
  void selectedOption(const char* kind, const char* value) override {
    events.push_back(std::string("selected ") + kind + " " + value);
  }
  void deselectedOption(const char* kind, const char* value) override {
    events.push_back(std::string("deselected ") + kind + " " + value);
  }
  void removePicker() override {
    events.push_back("remove");
    if (owner) owner->removeChildByTag(kPickerTag);
  }
  std::vector<std::string> events;
  engine::Node* owner = nullptr;
};

class PickerTest : public widgettest::WidgetTest {
 protected:
  void TearDown() override {
    scene = nullptr;
    widgettest::WidgetTest::TearDown();
  }

  // The tablet (1024 x 768, design fit 0.5) or the phone (960 x 640); `optins` is the XML of
  // the root key "Optins" (empty: no key).
  void bootDevice(bool tablet, const std::string& optins = std::string()) {
    writePicture("ok.png", 220, 110, engine::Color4B(250, 240, 230, 255));
    writePicture("ok-on.png", 220, 110, engine::Color4B(240, 200, 190, 255));
    writePicture("checkbox.png", 80, 80, engine::Color4B(250, 240, 230, 255));
    writePicture("checkbox-on.png", 80, 80, engine::Color4B(90, 70, 100, 255));
    writePicture("green_edit.png", 400, 300, engine::Color4B(255, 255, 255, 200), engine::Color4B(120, 190, 140, 255), 5);
    if (tablet) {
      boot(1024, 768, 160, scenes() + optins);
    } else {
      boot(960, 640, 240, scenes() + optins);
    }
    scene = engine::Scene::create();
    engine::Director::instance().runWithScene(scene.get());
    engine::Director::instance().mainLoop(0);
    owner.owner = scene.get();
  }

  // Adds `picker` to the running scene with the owner as its delegate (unless `withOwner` is
  // false), and lets it enter.
  template <class Picker>
  Picker* show(Picker* picker, bool withOwner = true) {
    if (!picker) return nullptr;
    if (withOwner) picker->setDelegate(&owner);
    scene->addChild(picker, 0, kPickerTag);
    engine::Director::instance().mainLoop(0);
    return picker;
  }
  bool pickerShown() const { return scene->getChildByTag(kPickerTag) != nullptr; }

  // Down at `from`, `steps` moves evenly to `to`, up at `to` (window space, y up).
  static void drag(engine::Vec2 from, engine::Vec2 to, int steps) {
    engine::Director& d = engine::Director::instance();
    d.dispatchTouch(engine::TouchPhase::Began, from);
    for (int i = 1; i <= steps; ++i) {
      const float f = float(i) / float(steps);
      d.dispatchTouch(engine::TouchPhase::Moved, from + (to - from) * f);
    }
    d.dispatchTouch(engine::TouchPhase::Ended, to);
  }

  static std::string scenes() {
    const std::string look = colour("color", {"255", "255", "255"}) + str("font", "DejaVuSans.ttf") +
                             dict("size", str("tablet", "44") + str("phone", "46"));
    const std::string ink = colour("color", {"94", "75", "107"}) + str("font", "DejaVuSans.ttf") +
                            dict("size", str("tablet", "40") + str("phone", "40"));
    return dict("main:bg", dict("Positions", at("bg.jpg", "{50%,50%}"))) +
           dict("question:select", dict("Positions", at("label", "{50%,50%}")) +
                                       dict("Sizes", str("label", "{1300,64}")) + dict("Style", dict("label", look))) +
           dict("forms:top", dict("Positions", at("label", "{50%,#0%}")) + dict("Sizes", str("label", "{1580,240}")) +
                                 dict("Style", dict("label", look))) +
           dict("forms", dict("Positions", at("ok", "{50%,80%}"))) +
           dict("forms:halfinput", dict("Positions", at("address", "{29%,27%}") + at("city", "{71%,27%}") +
                                                         at("code2", "{29%,39%}")) +
                                       str("Size", "{720,96}")) +
           dict("form", dict("Positions", at("input", "{50%,50%}")) + str("Size", "{720,96}") +
                            dict("Style", dict("input", ink))) +
           dict("forms:inputlabel", dict("Positions", at("checkboxlabellinguistics", "{56%,52%}") +
                                                          at("checkboxlabelstudents", "{56%,62%}") +
                                                          at("checkboxlabeladults", "{56%,72%}")) +
                                        str("Size", "{1500,120}") + dict("Style", dict("*", ink))) +
           dict("checkbox", dict("Positions", at("linguistics", "{15%,52%}") + at("students", "{15%,62%}") +
                                                  at("adults", "{15%,72%}")));
  }
  static std::string optinsKey(const std::vector<std::string>& items) {
    std::string out = "<key>Optins</key><array>";
    for (const std::string& i : items) out += "<string>" + i + "</string>";
    return out + "</array>";
  }

  engine::RefPtr<engine::Scene> scene;
  Owner owner;
};

}  // namespace pickertest
