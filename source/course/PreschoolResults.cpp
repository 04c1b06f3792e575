/*
 * Shows a results page whose pictures and grades are all written in the code; no stored result is
 * read. init builds the page once, and the reset button reports to touchFinished, which passes the
 * tap on as an application command. A picture that cannot be made is left out without failing the
 * page.
 */
#include "source/course/PreschoolResults.h"

#include "engine/scene/Director.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

Scene* PreschoolResults::scene() {
  return sceneWith(create(), kLayerTag);
}

PreschoolResults* PreschoolResults::create() { return createAutoreleased<PreschoolResults>(); }

bool PreschoolResults::init() {
  if (!KivoLayer::init()) return false;
  setContentSize(Director::instance().getWinSize());
  if (KivoSpriteNode* background = KivoSpriteNode::create(this, "main:bg", "bg.jpg", true))
    addChild(background, 0, kBackgroundTag);
  if (KivoMenuButton* reset = KivoMenuButton::create(this, "main:menubutton", "reset")) {
    reset->setDelegate(this);
    addChild(reset, 2, kResetTag);
  }
  // Pairs each picture with its letter; another level needs only another row here.
  const struct {
    const char* picture;
    const char* grade;
  } levels[] = {{"level1.png", "C"}, {"level2.png", "B"}};
  for (const auto& level : levels) {
    KivoSpriteNode* shown = KivoSpriteNode::create(this, "results:levels", level.picture, false);
    // Without the level picture there is nothing to carry the badge, so both are skipped.
    if (!shown) continue;
    if (KivoSpriteNode* badge = KivoSpriteNode::create(shown, "results:buttons", "results-c.png", false)) {
      if (KivoLabelNode* letter =
              KivoLabelNode::create(badge, "results:buttons", "label", level.grade, TextHAlignment::Center))
        badge->addChild(letter, 11);
      // The letter hangs on the badge and the badge on the level picture, so they move and scale
      // with it.
      shown->addChild(badge, 11, kBadgeTag);
    }
    // Both level pictures get the same tag, so a single lookup by tag cannot reach them both.
    addChild(shown, 1, kLevelTag);
  }
  return true;
}

void PreschoolResults::onEnter() {
  KivoLayer::onEnter();
  if (CollegeMenu* menu = Application::getMenu()) menu->switchView(false);
}

void PreschoolResults::touchFinished(const std::string& name, Touch* touch, Event*) {
  if (name == "backhome") {
    Application::buttonPressed("navigation:back", "backhome", touch, nullptr);
  } else {
    Application::buttonPressed("main:menubutton", name, touch, nullptr);
  }
}
