/*
 * Runs a CollegeMenu through the director's frame loop and touch dispatch, using the shared app
 * fixture. The first test installs the menu as the notification node over a scene whose layer
 * counts touches, then checks registration, touch pass-through and the calls that hide its
 * keyboard. The second slides a node's debug box out and back, stepping time by whole frames of
 * 1/60 second.
 */
#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/layout/KivoNode.h"
#include "source/shell/CollegeMenu.h"
#include "support/AppFixture.h"

using namespace engine;

namespace {

struct Below : Layer {
  int began = 0;
  // Claims the touch after counting it, so began rises by one for each touch that gets past
  // whatever is above this layer.
  bool ccTouchBegan(Touch*, Event*) override { return ++began, true; }
};

class CollegeMenuTest : public testsupport::AppTest {
 protected:
  void frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().mainLoop(1.0f / 60);
  }
};

TEST_F(CollegeMenuTest, OwnsTheKeyboardLetsTouchesThroughAndRegistersOnce) {
  Director& d = Director::instance();
  d.setFrameSize(Size(1024, 768));
  Scene* scene = Scene::create();
  auto* below = createAutoreleased<Below>();
  scene->addChild(below);
  d.runWithScene(scene);
  frames(1);
  below->registerTouches(0, true);

  RefPtr<CollegeMenu> menu = CollegeMenu::create();
  ASSERT_NE(menu->getKeyboard(), nullptr);
  EXPECT_EQ(menu->getKeyboard()->getZOrder(), CollegeMenu::kKeyboardZ);
  EXPECT_EQ(menu->getClueButton(), nullptr);
  EXPECT_EQ(menu->getExplanationPanel(), nullptr);
  d.setNotificationNode(menu.get());
  menu->onEnter();
  menu->onEnter();
  EXPECT_EQ(d.touchDispatcher().delegateCount(), 3u) << "below, the overlay once, its keyboard";

  d.dispatchTouch(TouchPhase::Began, {500, 700});
  d.dispatchTouch(TouchPhase::Ended, {500, 700});
  EXPECT_EQ(below->began, 1) << "the overlay claims nothing";

  menu->getKeyboard()->showKeyboard(0);
  // Showing the keyboard takes frames to finish, while both hiding calls below are checked with no
  // frame in between.
  frames(20);
  EXPECT_TRUE(menu->getKeyboard()->isKeyboardVisible());
  menu->switchView(false);
  EXPECT_FALSE(menu->getKeyboard()->isKeyboardVisible()) << "either flag hides the keyboard";
  menu->getKeyboard()->showKeyboard(0);
  menu->showBackButton(true);
  EXPECT_FALSE(menu->getKeyboard()->isKeyboardVisible());

  menu->onExit();
  EXPECT_FALSE(d.touchDispatcher().isRegistered(menu.get()));
  d.setNotificationNode(nullptr);
}

TEST_F(CollegeMenuTest, DebugBoxSlidesOutAndBackAfterItsDelay) {
  Director& d = Director::instance();
  d.setFrameSize(Size(1024, 768));
  Scene* scene = Scene::create();
  d.runWithScene(scene);
  frames(1);
  RefPtr<CollegeMenu> menu = CollegeMenu::create();
  KivoNode* node = KivoNode::create(nullptr, "none", "none", false);
  node->setContentSize(Size(100, 40));
  node->setDebugBox(Color4B(255, 0, 0, 100));
  scene->addChild(node);
  menu->hideDebugBox(node, 0.5f);
  // Thirty steps of 1/60 make up the 0.5 second delay, so the box must still be at its origin
  // here.
  frames(1 + 29);
  EXPECT_EQ(node->getChildByTag(555)->getPosition(), Vec2()) << "still waiting";
  frames(60);
  // The box ends one content width to the left: a 100 by 40 node gives (-100, 0).
  EXPECT_EQ(node->getChildByTag(555)->getPosition(), Vec2(-100, 0));
  menu->animateDebugBox(node, 0);
  frames(1 + 48);
  EXPECT_EQ(node->getChildByTag(555)->getPosition(), Vec2());
  menu->animateDebugBox(scene, 0);  // no debug box: nothing happens
}

}  // namespace
