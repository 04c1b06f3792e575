/*
 * Builds the layer with its keyboard, keeps it registered for touches only between enter and exit,
 * and slides the debug boxes of other nodes in and out. init() succeeds even when the keyboard
 * could not be made, so the methods that use the keyboard check it for null first. The setters and
 * clearQuestionControls() only change what the slots hold; they do not add, remove or hide a
 * control.
 */
#include "source/shell/CollegeMenu.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/layout/KivoNode.h"
#include "source/widgets/KivoMenuButton.h"

using namespace engine;

CollegeMenu* CollegeMenu::create() { return createAutoreleased<CollegeMenu>(); }

bool CollegeMenu::init() {
  if (!Layer::init()) return false;
  keyboard_ = PreschoolKeyboard::create(false, 1);
  if (keyboard_) addChild(keyboard_, kKeyboardZ);
  return true;
}

CollegeMenu::~CollegeMenu() = default;

void CollegeMenu::onEnter() {
  // A second enter must not register twice.
  unregisterTouches();
  Layer::onEnter();
  registerTouches(0, true);
}

void CollegeMenu::onExit() {
  unregisterTouches();
  Layer::onExit();
}

// Answering false claims no touch, which is what lets the scene below have it.
bool CollegeMenu::ccTouchBegan(Touch*, Event*) { return false; }

void CollegeMenu::switchView(bool) {
  if (keyboard_) keyboard_->hideKeyboard();
}

void CollegeMenu::showBackButton(bool) {
  if (keyboard_) keyboard_->hideKeyboard();
}

void CollegeMenu::hideDebugBox(Node* node, float delay) {
  // A null node and a node without a box both end in the early return, so callers need not check
  // first.
  Node* box = node ? node->getChildByTag(KivoNode::kDebugBoxTag) : nullptr;
  if (!box) return;
  // The target is absolute, not an offset: a box 300 wide ends at (-300, 0) wherever it started.
  box->runAction(Sequence::create(DelayTime::create(delay),
                                  MoveTo::create(0.8f, Vec2(-box->getContentSize().width, 0))));
}

void CollegeMenu::animateDebugBox(Node* node, float delay) {
  Node* box = node ? node->getChildByTag(KivoNode::kDebugBoxTag) : nullptr;
  if (!box) return;
  box->runAction(Sequence::create(DelayTime::create(delay), MoveTo::create(0.8f, Vec2())));
}

void CollegeMenu::setClueButton(KivoMenuButton* button) { clueButton_ = button; }

void CollegeMenu::setExplanationButton(KivoMenuButton* button) { explanationButton_ = button; }

void CollegeMenu::setExplanationPanel(FoliaExplanation* panel) { explanationPanel_ = panel; }

void CollegeMenu::clearQuestionControls() {
  clueButton_ = nullptr;
  explanationButton_ = nullptr;
  explanationPanel_ = nullptr;
}
