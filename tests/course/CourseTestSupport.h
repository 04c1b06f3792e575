#pragma once
// Shared pieces of the course tests: a clean application (see AppTest) with a course database
// built in code or written as a file, a director with a bottom scene to come back to, and
// frames to step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "source/course/CourseScenes.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoDirector.h"
#include "support/AppFixture.h"

namespace coursetest {

using engine::PlistArray;
using engine::PlistDictionary;
using engine::RefPtr;

// A question dictionary of the given kind.
inline PlistDictionary* question(const std::string& type) {
  PlistDictionary* q = PlistDictionary::create();
  q->setString("type", type);
  q->setString("title", "Titre");
  return q;
}

// An entry of "index": [title, kind, chapter text] or [title, "Section", sub-list].
inline PlistArray* entry(const std::string& title, const std::string& kind, engine::PlistValue* third) {
  PlistArray* e = PlistArray::create();
  e->addObject(engine::PlistString::create(title));
  e->addObject(engine::PlistString::create(kind));
  e->addObject(third);
  return e;
}
inline PlistArray* chapterEntry(int n) {
  return entry("Chapitre " + std::to_string(n), "Chapter", engine::PlistString::create(std::to_string(n)));
}

// Chapters of `counts[i]` questions each as "chapter<i+1>".
inline RefPtr<PlistDictionary> database(const std::vector<int>& counts) {
  RefPtr<PlistDictionary> db = PlistDictionary::create();
  for (std::size_t c = 0; c < counts.size(); ++c) {
    PlistArray* list = PlistArray::create();
    for (int i = 0; i < counts[c]; ++i) list->addObject(question(i % 2 ? "PutInBox" : "ConnectItems"));
    db->setObject(list, "chapter" + std::to_string(c + 1));
  }
  return db;
}

inline std::string xmlOf(const PlistDictionary* db) { return engine::writePlistXml(db); }

// A menu overlay that writes down what the screens ask of it.
class RecordingMenu : public CollegeMenu {
 public:
  void switchView(bool flag) override {
    calls.push_back(std::string("switchView:") + (flag ? "on" : "off"));
    CollegeMenu::switchView(flag);
  }
  void showBackButton(bool flag) override {
    calls.push_back(std::string("showBackButton:") + (flag ? "on" : "off"));
    CollegeMenu::showBackButton(flag);
  }
  std::vector<std::string> calls;
};

// Registered after a screen has entered: counts the touches that get past it.
class Probe : public engine::TouchDelegate {
 public:
  bool ccTouchBegan(engine::Touch*, engine::Event*) override {
    ++began;
    return true;
  }
  int began = 0;
};

class CourseTest : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    engine::Director& d = engine::Director::instance();
    d.setFrameSize(engine::Size(1024, 768));
    d.setRenderer(&renderer);
    Application::classifyDevice(engine::Size(1024, 768), 160);
    Application::applySearchPaths();
  }
  void TearDown() override {
    CourseScenes::setQuestionFactory(nullptr);
    CourseScenes::setResultsFactory(nullptr);
    AppTest::TearDown();
  }
  // A bottom scene to come home to, running.
  engine::Scene* runRoot() {
    engine::Scene* root = engine::Scene::create();
    engine::Director::instance().runWithScene(root);
    frames(1);
    return root;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::instance().mainLoop(1.0f / 60);
  }
  // Long enough for a 0.4 s transition to end.
  void settle() { frames(40); }

  engine::RecordingRenderer renderer;
};

// A screen of the course under test: the course fixture with the log kept, pictures of one
// colour and the readings the screen tests share.
class ScreenTest : public CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
  }
  void TearDown() override {
    engine::Director::instance().setNotificationNode(nullptr);
    engine::setLogSink({});
    CourseTest::TearDown();
  }
  // A w x h PNG below "universal/".
  void writePicture(const std::string& name, int w, int h) {
    std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4, 200);
    writeContent("universal/.keep", "");
    ASSERT_TRUE(engine::ImageLoader::savePng(w, h, rgba.data(), content + "universal/" + name));
  }
  bool logged(const std::string& line) const {
    for (const std::string& l : logLines)
      if (l == line) return true;
    return false;
  }
  static std::size_t scenes() { return KivoDirector::getSceneCount(); }
  // The centre of `node` in window pixels.
  static engine::Vec2 centreOf(const engine::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
  }

  engine::Scene* root = nullptr;
  std::vector<std::string> logLines;
};

}  // namespace coursetest
