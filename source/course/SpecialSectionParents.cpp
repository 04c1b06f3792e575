/*
 * Shows three wobbling pictures and acts as soon as a touch begins on one of them, without waiting
 * for its end. init fills the three picture members through a small table, and ccTouchBegan tests
 * them in turn and starts the matching scene or command. The page is registered for touches only
 * between onEnter and onExit.
 */
#include "source/course/SpecialSectionParents.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoLayer.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

namespace {

bool hits(const KivoSpriteNode* picture, const Vec2& at) {
  // Expects a point in the page's coordinates; a picture that could not be made never counts as
  // hit.
  return picture && picture->kivoBoundingBox().containsPoint(at);
}

}  // namespace

Scene* SpecialSectionParents::scene(const std::string&) { return KivoLayer::sceneWith(create(), kLayerTag); }

SpecialSectionParents* SpecialSectionParents::create() { return createAutoreleased<SpecialSectionParents>(); }

bool SpecialSectionParents::init() {
  if (!initWithColor(Color4B(255, 255, 255, 255))) {
    log("no color");
    return true;
  }
  if (KivoSpriteNode* background = KivoSpriteNode::create(this, "main:bg", "bg.png", true)) addChild(background, 0);
  const struct {
    // A reference to the member itself, so the assignment in the loop fills tutorial_, program_ or
    // ourApps_. The const on the table does not protect what the reference points to.
    RefPtr<KivoSpriteNode>& picture;
    const char* name;
    int tag;
  } pictures[] = {{tutorial_, "tutorial.png", kTutorialTag},
                  {program_, "programm.png", kProgramTag},
                  {ourApps_, "ourapps.png", kOurAppsTag}};
  for (const auto& p : pictures) {
    p.picture = KivoSpriteNode::create(this, "main:levels", p.name, false);
    // The member stays null and the other pictures are still made.
    if (!p.picture) continue;
    addChild(p.picture.get(), 1, p.tag);
    p.picture->wobble();
  }
  // The page's way out: the home arrow, which runs the selector file's command for its names.
  if (KivoButton* home = KivoButton::create(this, "navigation:back", "back")) addChild(home, 3, kHomeTag);
  return true;
}

// The touch delegate's own teardown unregisters the page from the dispatcher it registered with,
// which may no longer be the director's.
SpecialSectionParents::~SpecialSectionParents() = default;

void SpecialSectionParents::onEnter() {
  LayerColor::onEnter();
  // The second argument makes the page swallow the touches it claims.
  registerTouches(0, true);
  if (CollegeMenu* menu = Application::getMenu()) {
    menu->switchView(true);
    menu->showBackButton(false);
  }
}

void SpecialSectionParents::onExit() {
  unregisterTouches();
  LayerColor::onExit();
}

bool SpecialSectionParents::ccTouchBegan(Touch* touch, Event*) {
  const Vec2 at = convertTouchToNodeSpace(touch);
  // Claimed although it starts nothing, so the tap does not pass through to whatever lies behind
  // the picture.
  if (hits(tutorial_.get(), at)) return true;
  if (hits(program_.get(), at)) {
    Application::playClick();
    // Takes the chapter's zero-based index, so 176 opens chapter 177.
    Application::loadScene("Questions", kProgramChapter);
    return true;
  }
  if (hits(ourApps_.get(), at)) {
    Application::playClick();
    Application::buttonPressed("main:menubutton", "catalog", touch, this);
    return true;
  }
  // Declined, so a touch beside the pictures stays available to other receivers.
  return false;
}
