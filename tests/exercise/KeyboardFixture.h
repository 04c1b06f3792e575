#pragma once
// A running scene holding one on-screen keyboard, a delegate that writes down every report,
// and a layer behind the keyboard that catches the touches the keyboard lets through.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/exercise/PreschoolKey.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/PreschoolKeyboardDelegate.h"
#include "support/AppFixture.h"

namespace keyboardtest {

// Slot texts joined with "|", so that "4||" is slot 0 filled and slots 1 and 2 empty.
inline std::string joined(const std::vector<std::string>& typed) {
  std::string out;
  for (std::size_t i = 0; i < typed.size(); ++i) out += (i ? "|" : "") + typed[i];
  return out;
}

class RecordingDelegate : public PreschoolKeyboardDelegate {
 public:
  // Reports also land in `outside`, when given, which outlives the delegate.
  explicit RecordingDelegate(std::vector<std::string>* outside = nullptr) : outside_(outside) {}

  void keyboardFinishes(const std::vector<std::string>& typed) override {
    note("finishes " + joined(typed), typed);
  }
  void keyboardTyped(const std::vector<std::string>& typed, int index) override {
    note("typed " + std::to_string(index) + " " + joined(typed), typed);
  }
  void keyboardEnded() override { note("ended"); }
  void keyboardInitiates() override { note("initiates"); }

  std::vector<std::string> events;
  // The list each report carried (the keyboard's own, never a copy).
  std::vector<const std::vector<std::string>*> lists;

 private:
  void note(const std::string& what, const std::vector<std::string>& typed) {
    lists.push_back(&typed);
    note(what);
  }
  void note(const std::string& what) {
    events.push_back(what);
    if (outside_) outside_->push_back(what);
  }
  std::vector<std::string>* outside_;
};

// Claims every touch that reaches it.
class Catcher : public engine::Layer {
 public:
  static Catcher* create() { return engine::createAutoreleased<Catcher>(); }
  bool ccTouchBegan(engine::Touch*, engine::Event*) override {
    ++began;
    return true;
  }
  int began = 0;
};

class KeyboardTest : public testsupport::AppTest {
 protected:
  static engine::Director& director() { return engine::Director::instance(); }
  void TearDown() override {
    keyboard = nullptr;
    catcher = nullptr;
    scene = nullptr;
    testsupport::AppTest::TearDown();
  }

  // A frame of `w` x `h`, a running scene, and the catcher registered (behind the keyboard,
  // which registers when it enters).
  void startScene(float w = 1024, float h = 768) {
    director().setFrameSize(engine::Size(w, h));
    scene = engine::Scene::create();
    director().runWithScene(scene.get());
    director().mainLoop(0);
  }
  // The keyboard in the running scene, with the recording delegate.
  PreschoolKeyboard* addKeyboard(bool numeric, int length) {
    keyboard = PreschoolKeyboard::create(numeric, length);
    if (!keyboard) return nullptr;
    keyboard->setDelegate(&delegate);
    scene->addChild(keyboard.get());
    catcher = Catcher::create();
    scene->addChild(catcher.get());
    catcher->registerTouches(0, true);
    return keyboard.get();
  }
  // Steps frames of 1/60 s until `seconds` have passed.
  static void advance(float seconds) {
    const int frames = int(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) director().mainLoop(1.0f / 60);
  }
  // Shows the keyboard at `cursor` and lets the slide finish; forgets the reports so far.
  void showAndSettle(int cursor = 0) {
    keyboard->showKeyboard(cursor);
    advance(0.3f);
    delegate.events.clear();
  }
  static void tap(engine::Vec2 world) {
    director().dispatchTouch(engine::TouchPhase::Began, world);
    director().dispatchTouch(engine::TouchPhase::Ended, world);
  }
  // The window position of the centre of the active key that types `name`.
  engine::Vec2 keyCentre(const std::string& name) const {
    for (int tag = PreschoolKeyboard::kFirstKeyTag; tag <= PreschoolKeyboard::kLastKeyTag; ++tag) {
      PreschoolKey* key = keyboard->activeKey(tag);
      if (!key) break;
      if (key->getName() == name) return key->getParent()->convertToWorldSpace(key->getPosition());
    }
    ADD_FAILURE() << "no key " << name;
    return {};
  }
  // Taps the key of each UTF-8 character of `names` in turn.
  void tapKeys(const std::string& names) {
    for (const std::string& c : characters(names)) tap(keyCentre(c));
  }
  // `text` cut into its UTF-8 characters: a lead byte and the continuation bytes after it.
  static std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (unsigned char byte : text) {
      if ((byte & 0xC0) == 0x80 && !out.empty()) out.back() += char(byte);
      else out.emplace_back(1, char(byte));
    }
    return out;
  }

  engine::RefPtr<engine::Scene> scene;
  engine::RefPtr<PreschoolKeyboard> keyboard;
  engine::RefPtr<Catcher> catcher;
  RecordingDelegate delegate;
};

}  // namespace keyboardtest
