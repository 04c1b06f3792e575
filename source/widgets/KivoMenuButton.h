#pragma once
// The menu button: a picture, a localised caption and an icon glyph of the icon font (Font
// Awesome code points, as UTF-8). Its element name picks everything from one built-in table
// (look()), so scenes make "close", "zoomin", "reset" or "nextBIG" buttons by name alone.
//
// Children: the normal picture (z 6), the pressed picture (z 7, opacity 0 when idle; none for
// "share:button"), the caption (z 10) and the icon (z 10, tag 21), both KivoLabelNodes of the
// scene "main:menubutton" whose element names the style: "label" for the caption, the icon's
// element from the table. Caption and icon are laid out inside the button (the button is their
// layout parent), so their positions in "main:menubutton" count from the button's box. Every
// picture loads through SureSprite: a missing file gives an empty picture that cannot be hit.
//
// A touch starting on the normal picture cross-fades the pictures (out 0.6 s, in 0.3 s) and
// puts the labels in their pressed colour; the press counts only when the finger is lifted
// over the normal picture. It goes to the delegate's touchFinished (the delegate's isEnabled is
// not asked), or without a delegate to Application::buttonPressed(scene, element, touch,
// button). The delegate is held weakly; once it is destroyed the button is inert.
//
// A "share:button" button has no pressed picture and no caption: its icon ("bigIcon") is laid
// out in the button's parent, and the button takes the icon's place and size as its own.

#include <string>

#include "engine/base/WeakRef.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Sprite.h"
#include "source/layout/KivoNode.h"
#include "source/shell/KivoSoundSwitchDelegate.h"
#include "source/widgets/KivoButtonDelegate.h"

class KivoLabelNode;

class KivoMenuButton : public KivoNode, public engine::TouchDelegate, public KivoSoundSwitchDelegate {
 public:
  static constexpr int kNormalZ = 6;
  static constexpr int kPressedZ = 7;
  static constexpr int kLabelZ = 10;
  static constexpr int kIconTag = 21;
  // A marker the owning scene adds; state1() and state2() fade it.
  static constexpr int kMarkerTag = 22;
  static constexpr const char* kLabelScene = "main:menubutton";
  static constexpr const char* kShareScene = "share:button";
  static constexpr const char* kIconFont = "Fonts/FontAwesome.ttf";

  // What the table gives a button.
  struct Look {
    std::string normalPicture;   // empty: an empty picture (the share buttons' touch area)
    std::string pressedPicture;  // empty: no pressed picture
    bool caption = false;        // a caption label is made (hidden again when iconOnly)
    bool icon = false;           // an icon label is made
    std::string iconText;        // UTF-8
    bool iconOnly = false;       // the caption is hidden
    std::string iconElement;     // the icon's element (its style) in "main:menubutton"
    float captionScale = 1.0f;   // of the caption style's font size ("reset": 0.8)
  };
  // The table row for a button of `sceneName` called `name`.
  static Look look(const std::string& sceneName, const std::string& name);
  // The icon of a "share:button" button: facebook, twitter, mail, play, pause, share; else "?".
  static std::string shareIconText(const std::string& name);
  // One code point as UTF-8 (the icon texts are single code points).
  static std::string utf8(char32_t codePoint);

  // Null only when the engine's init fails.
  static KivoMenuButton* create(engine::Node* parent, const std::string& sceneName,
                                const std::string& elementName);
  using KivoNode::init;
  bool init(engine::Node* parent, const std::string& sceneName, const std::string& elementName);
  const char* className() const override { return "KivoMenuButton"; }

  // Also shows or hides the icon's text, the caption's text and the normal picture.
  void setVisible(bool visible) override;
  // Registers for touches (priority 0, swallowing what it accepts); once, however often entered.
  void onEnter() override;
  // Unregisters; a touch in progress is dropped and the pictures and labels go back to idle.
  void onExit() override;

  // Lays the button out at the normal picture's natural size, centres both pictures (either
  // may be null) and scales them by the horizontal layout scale.
  virtual void setPositionAndDimension(engine::Sprite* normal, engine::Sprite* pressed);
  // Sets (null clears) the receiver of touchFinished; not retained.
  virtual void setDelegate(KivoButtonDelegate* delegate);
  virtual void removeDelegate();
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
  // Restores the pictures and labels; no press.
  void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;
  // A press without a touch (touch and event null), as the end of a touch over the button.
  virtual void tap();
  // The icon's text (child tag 21); nothing when the button has no icon.
  virtual void updateIcon(const std::string& text);
  // The sound switch changed: the icon becomes Application::soundIconText(on).
  void soundSwitchChanged(bool on) override;
  // "explanationicon", "clueicon": the marker (tag 22) fades in over 0.5 s.
  virtual void state1();
  // "next": the icon becomes U+F054 in the icon font at 1.2 times its size, moved right by 3 %
  // of its text width; "explanationicon", "clueicon": the marker fades out over 0.5 s.
  virtual void state2();
  // setVisible(visible).
  virtual void toggle(bool visible);
  // On: the normal picture waits 0.7 s, fades out in 0.5 s, back in over 0.7 s, forever; off:
  // stops that and shows the picture fully.
  virtual void blink(bool on);
  // On: the normal picture moves to (0.7 w, 0.5 h) of the button and back, 1 s each way
  // (exponential ease-out), forever; off: stops that and moves it back to the centre in 0.5 s.
  // The second flag has no effect.
  virtual void forward(bool on, bool unused);

  const std::string& getName() const { return elementName_; }
  // The delegate, or null when none is set or it has been destroyed.
  KivoButtonDelegate* getDelegate() const { return delegate_.get(); }
  engine::Sprite* getNormalPicture() const { return normal_.get(); }
  engine::Sprite* getPressedPicture() const { return pressed_.get(); }
  KivoLabelNode* getCaption() const { return caption_.get(); }
  // The icon label (child tag 21), or null.
  KivoLabelNode* getIcon() const;
  bool isTouching() const { return touching_; }

 private:
  bool delegateGone() const { return delegate_.expired(); }
  // Drops a touch in progress: pictures and labels back to idle.
  void endTouch();
  void press(engine::Touch* touch, engine::Event* event);
  void fadeMarker(uint8_t opacity);
  engine::Vec2 centre() const;

  engine::RefPtr<engine::Sprite> normal_;
  engine::WeakPtr<KivoButtonDelegate> delegate_;
  bool touching_ = false;
  engine::RefPtr<engine::Sprite> pressed_;
  engine::RefPtr<KivoLabelNode> caption_;
};
