/*
 * Drives the headless runner inside the test process, with hand-built scenes and layout entries in
 * place of the shipped program. A script goes in as a stream, and its effects are read from a
 * touch-catching layer, a hand-set clock, a hook and the two output streams. The director, the
 * designer's dictionaries and the application state are shared by the whole process, so the tests
 * reset what they use before they start and again at the end.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "hosts/desktop/HeadlessRunner.h"
#include "source/layout/KivoDesigner.h"
#include "source/layout/KivoNode.h"
#include "source/shell/Application.h"

using namespace engine;

namespace {

// Remembers where a touch began, in window space.
struct Catcher : Layer {
  // Starts at a point no tap in the test uses, so a touch that never arrives can't pass for one
  // that did.
  Vec2 began{-1, -1};
  bool ccTouchBegan(Touch* t, Event*) override {
    began = t->getLocation();
    return true;
  }
};

// Two nodes carry the same names and the first is hidden, so the lookup has to pass over it. The
// tap, the clock and the dump are then checked from one script.
TEST(HeadlessRunner, TapsALaidOutNodeByItsNamesAndMovesTheClockWithTheFrames) {
  Director::reset();
  Director& d = Director::instance();
  d.setFrameSize(Size(1024, 768));
  Application::resetState();
  Application::classifyDevice(Size(1024, 768), 160);
  RefPtr<PlistDictionary> root = PlistDictionary::create();
  PlistDictionary* scene = PlistDictionary::create();
  PlistDictionary* positions = PlistDictionary::create();
  PlistDictionary* entry = PlistDictionary::create();
  // Together with the size set below, this is all the layout the node needs: its names "baby" and
  // "start" lead through the scene's "Positions" to this point.
  entry->setString("tablet", "{100,200}");
  positions->setObject(entry, "start");
  scene->setObject(positions, "Positions");
  scene->setString("Size", "{80,40}");
  root->setObject(scene, "baby");
  KivoDesigner::setDictionaries(root.get(), nullptr);

  Scene* s = Scene::create();
  auto* catcher = createAutoreleased<Catcher>();
  s->addChild(catcher);
  KivoNode* hidden = KivoNode::create(nullptr, "baby", "start", true);
  hidden->setVisible(false);
  s->addChild(hidden);
  KivoNode* node = KivoNode::create(nullptr, "baby", "start", true);
  s->addChild(node);
  d.runWithScene(s);
  d.mainLoop(0);
  // Done after the loop has run once, with the scene already in place; the tap in the script needs
  // the layer to be listening.
  catcher->registerTouches();

  EXPECT_EQ(host::HeadlessRunner::findLaidOutNode("baby", "start"), node) << "the first visible one";
  ManualClock clock(1000);
  std::ostringstream out, err;
  host::HeadlessRunner runner(clock, {}, out, err);
  // "now 5000" sets the clock outright, so the 2.5 seconds before it leave no trace and the last
  // advance brings it to 5001.
  std::istringstream script("tap baby start\nadvance 2.5\nnow 5000\nadvance 1\ndump\n");
  ASSERT_EQ(runner.run(script), 0) << err.str();
  // The layout counts y from the top and the window from the bottom, so 200 becomes 768 - 200 =
  // 568.
  EXPECT_EQ(catcher->began, Vec2(100, 768 - 200)) << "the node's centre";
  EXPECT_EQ(clock.now(), 5001);
  EXPECT_NE(out.str().find("\"scene\":\"baby\",\"element\":\"start\""), std::string::npos);

  KivoDesigner::reset();
  Director::reset();
  Application::resetState();
}

TEST(HeadlessRunner, NotifyHandsThePayloadToItsHookAndFailsWithoutOne) {
  Director::reset();
  ManualClock clock(1000);
  std::ostringstream out, err;
  std::vector<std::string> payloads;
  host::HeadlessRunner::Hooks hooks;
  hooks.notify = [&](const std::string& p) { payloads.push_back(p); };
  host::HeadlessRunner runner(clock, hooks, out, err);
  // The second payload is an array and not an object, yet the runner hands it over as it is;
  // judging the content is left to the hook.
  std::istringstream script("notify {\"element\":\"info\"}\nnotify [1, 2]\n");
  ASSERT_EQ(runner.run(script), 0) << err.str();
  EXPECT_EQ(payloads, (std::vector<std::string>{"{\"element\":\"info\"}", "[1, 2]"}));

  // The same clock and streams but no hooks: the line parses, then fails when it is carried out,
  // with status 2.
  host::HeadlessRunner bare(clock, {}, out, err);
  std::istringstream again("notify {}\n");
  EXPECT_EQ(bare.run(again), 2);
  EXPECT_NE(err.str().find("line 1: notify: no application to notify"), std::string::npos) << err.str();
  Director::reset();
}

}  // namespace
