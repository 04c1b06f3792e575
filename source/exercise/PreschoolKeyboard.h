#pragma once
// The on-screen keyboard: a layer that slides up from the bottom edge, collects one character
// per key press into a fixed number of slots and reports every change to its delegate.
//
// W x H is the frame size read at creation. The layer is W x H/2; behind its white panel a
// black frame 4 pixels taller shows as an edge along the top. Two key sets: numeric (keys
// "0" to "9", tags 100 to 109, two rows of five) and letters (the French keys below). Hidden it
// waits below the screen; showKeyboard slides it to (0, 0) in 0.2 s, hideKeyboard to (0, -H/2)
// in 0.5 s.
//
// The letter set: 40 keys, each named by the UTF-8 character it types, in four rows of ten,
// tags 100 to 139 from the top row, left to right: "é è ê ë à â î ï ô û" (where a French
// keyboard has its row of digits), "a z e r t y u i o p", "q s d f g h j k l m" and
// "w x c v b n ç ù ' -". The rows share the letter set's height H/2 less a margin of 4 % at the
// top and the bottom, the columns the width W less 3 % at each side; a key takes 92 % of its
// column and 88 % of its row (whole pixels) and shows "keycap.png" ("keycap-on.png" while
// pressed) with its character at 120 x scaleRatio, or 70 % of the key's height when that is
// less.
//
// Reports, in order: show gives keyboardInitiates then keyboardTyped(typed, cursor - 1); a key
// press gives keyboardTyped(typed, slot); filling the last slot gives keyboardFinishes (when
// no slot is empty) and then hides; hiding gives keyboardEnded at once and again when the
// slide has ended, unless the keyboard was shown again meanwhile.
//
// The delegate is held by a weak handle and never retained: once it is destroyed nothing
// reaches it, not even the report at the end of a hide already running. A keyboard with no
// slots (length 0 or below) reports nothing and ignores key presses.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"
#include "engine/scene/Scene.h"
#include "source/exercise/PreschoolKeyboardDelegate.h"

class PreschoolKey;

class PreschoolKeyboard : public engine::Layer {
 public:
  static constexpr int kFirstKeyTag = 100;
  static constexpr int kLastKeyTag = 159;
  static constexpr float kShowSeconds = 0.2f;
  static constexpr float kHideSeconds = 0.5f;
  static constexpr const char* kLetterCap = "keycap.png";
  static constexpr const char* kLetterCapPressed = "keycap-on.png";

  // A hidden keyboard below the screen with the given key set and `length` empty slots.
  static PreschoolKeyboard* create(bool numeric, int length);
  using engine::Layer::init;
  bool init(bool numeric, int length);
  ~PreschoolKeyboard() override;
  const char* className() const override { return "PreschoolKeyboard"; }

  // Shows the numeric set (true) or the letter set; panel and frame take that set's height.
  virtual void setType(bool numeric);
  // `length` empty slots (none when 0 or below); the cursor stays where it is.
  virtual void setLength(int length);
  // The receiver of the reports, not retained; null for none.
  virtual void setDelegate(PreschoolKeyboardDelegate* delegate);
  virtual void removeDelegate();
  // Slides down out of sight and reports keyboardEnded now and when the slide ends.
  virtual void hideKeyboard();
  // Slides up with the next key press going to slot `cursor`; reports keyboardInitiates,
  // then keyboardTyped(typed, cursor - 1).
  virtual void showKeyboard(int cursor);
  // Lifts panel, frame and key sets by `offset` inside the layer and refits their sizes.
  virtual void moveUp(float offset);
  // The end of a hide: reports keyboardEnded if the keyboard is still hidden.
  virtual void callKeyboardEnded();
  // Hands the typed text over: keyboardFinishes(typed), then hides.
  virtual void callTyped();
  // Height of the active key set: H / 3 numeric, H / 2 letters.
  virtual float actualHeight() const;
  // Empties every slot (reports nothing; the cursor stays).
  virtual void clearTyped();
  // Empties the last filled slot, moves the cursor back one and reports
  // keyboardTyped(typed, cursor - 1); nothing when every slot is empty.
  virtual void clearLastTyped();

  // Draws nothing while wholly below the window (hidden), so that its keys cost no frame time
  // there.
  void visit(engine::Renderer& renderer, const engine::AffineTransform& parentWorld) override;
  // Joins the touch dispatcher (priority 0, swallowing) after the node's enter.
  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

  // --- state --------------------------------------------------------------------------------
  bool isKeyboardVisible() const { return visible_; }
  bool isFreshlyShown() const { return freshlyShown_; }
  bool isNumeric() const { return numeric_; }
  int getCursor() const { return cursor_; }
  unsigned getLength() const { return length_; }
  const std::vector<std::string>& getTyped() const { return typed_; }
  float getLift() const { return lift_; }
  float getNumericHeight() const { return numericHeight_; }
  float getLetterHeight() const { return letterHeight_; }
  // The delegate, or null when none is set or it has been destroyed.
  PreschoolKeyboardDelegate* getDelegate() const { return delegate_.get(); }
  engine::LayerColor* getPanel() const { return panel_.get(); }
  engine::LayerColor* getFrame() const { return frame_.get(); }
  engine::Node* getLetterKeys() const { return letterKeys_.get(); }
  engine::Node* getNumericKeys() const { return numericKeys_.get(); }
  // The key with `tag` in the active set, or null.
  PreschoolKey* activeKey(int tag) const;

 private:
  // The delegate to report to: none without slots or once the delegate is gone.
  PreschoolKeyboardDelegate* reportTarget() const;
  void buildNumericKeys();
  void buildLetterKeys();
  // Releases every key of the active set; returns the first that contains `p` (when given),
  // or null.
  PreschoolKey* releaseKeys(const engine::Vec2* p);
  bool allSlotsFilled() const;

  float frameWidth_ = 0, frameHeight_ = 0;
  bool visible_ = false;
  bool freshlyShown_ = true;
  float numericHeight_ = 0;
  float letterHeight_ = 0;
  float lift_ = 0;
  int cursor_ = 0;
  bool numeric_ = false;
  unsigned length_ = 0;
  std::vector<std::string> typed_;
  engine::RefPtr<engine::LayerColor> panel_;
  engine::RefPtr<engine::LayerColor> frame_;
  engine::RefPtr<engine::Node> letterKeys_;
  engine::RefPtr<engine::Node> numericKeys_;
  engine::WeakPtr<PreschoolKeyboardDelegate> delegate_;
};
