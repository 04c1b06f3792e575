#pragma once
// The push button and checkbox: a laid-out node showing a normal picture "<base>.png" and a
// pressed picture "<base>-on.png" (opacity 0 when idle) that cross-fade on touch. The base is
// the element name ("qbackscroll" shows "qback", "qnextscroll" shows "qnext"); a button of the
// scene "checkbox" is a checkbox and shows the pictures named after "checkbox" whatever its
// element. Both pictures come from SureSprite, so a missing file gives an empty picture: the
// button exists but has no touch area.
//
// A press goes to the delegate (KivoButtonDelegate, held weakly) or, with none set, to
// Application::buttonPressed(scene name, element name, touch, button), which runs the command
// of the selector file. Order of the delegate calls:
//   push button: isEnabled at touch begin, kivoButtonTouchBegan; at touch end touchFinished
//                (the press), then kivoButtonTouchEnded. Lifting the finger anywhere presses.
//   checkbox:    isEnabled, the state toggles, kivoButtonTouchBegan; nothing at touch end.
// A cancelled touch restores the pictures and calls only kivoButtonTouchEnded (push button).
//
// The button takes touches while it is in the running scene (priority 0, swallowing what it
// accepts), one finger at a time, and only while it and all its ancestors are visible. Fades:
// the picture going out takes 0.6 s, the one coming in 0.3 s.

#include <string>

#include "engine/base/WeakRef.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Sprite.h"
#include "source/layout/KivoNode.h"
#include "source/widgets/KivoButtonDelegate.h"

class KivoButton : public KivoNode, public engine::TouchDelegate {
 public:
  static constexpr float kFadeOutSeconds = 0.6f;
  static constexpr float kFadeInSeconds = 0.3f;
  static constexpr const char* kCheckboxScene = "checkbox";

  // Laid out from the scene file at the element's entry; null only when the engine's init fails.
  static KivoButton* create(engine::Node* parent, const std::string& sceneName, const std::string& elementName);
  using KivoNode::init;
  bool init(engine::Node* parent, const std::string& sceneName, const std::string& elementName);
  const char* className() const override { return "KivoButton"; }

  // The name the pictures are made from: the scene name for a checkbox, else the element name
  // with "qbackscroll" and "qnextscroll" shown as "qback" and "qnext".
  static std::string pictureBaseName(const std::string& sceneName, const std::string& elementName);

  // Sets (or with null clears) the receiver of the button's events; not retained.
  virtual void setDelegate(KivoButtonDelegate* delegate);
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  // Moving the finger changes nothing: a press is not cancelled by leaving the button.
  void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;
  // The checkbox state: true when ticked. Starts false.
  virtual bool getState() const { return state_; }
  // Sets the state and shows it (ticked: the pressed picture); no delegate call.
  virtual void setState(bool state);

  void onEnter() override;
  // Unregisters; a touch in progress is dropped and the pictures go back to idle at once.
  void onExit() override;

  // The delegate, or null when none is set or it has been destroyed.
  KivoButtonDelegate* getDelegate() const { return delegate_.get(); }
  engine::Sprite* getNormalPicture() const { return normal_.get(); }
  engine::Sprite* getPressedPicture() const { return pressed_.get(); }
  bool isCheckbox() const { return checkbox_; }
  bool isTouching() const { return touching_; }

  // Shared with the menu button. Whether `node` and every ancestor are visible.
  static bool isShownInTree(const engine::Node* node);
  // Whether `touch` lies on `picture` (a child of `button`); an empty picture is never hit.
  static bool touchHitsPicture(const engine::Node* button, const engine::Node* picture, const engine::Touch* touch);
  // Stops both pictures' actions, fades `out` to 0 in 0.6 s and `in` to 255 in 0.3 s; either
  // may be null.
  static void crossFade(engine::Node* out, engine::Node* in);

 private:
  // A delegate was set and has been destroyed since: the button then stays inert.
  bool delegateGone() const { return delegate_.expired(); }
  // Drops a touch in progress: pictures back to idle (faded, or at once when `now`).
  void endTouch(bool now);

  engine::RefPtr<engine::Sprite> normal_;
  bool state_ = false;
  bool checkbox_ = false;
  engine::WeakPtr<KivoButtonDelegate> delegate_;
  bool touching_ = false;
  engine::RefPtr<engine::Sprite> pressed_;
};
