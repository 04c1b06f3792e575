#pragma once
// A one-line text entry: a nine-slice background stretched to the box's size, the text (or the
// placeholder in its own font and colour while the text is empty) left-aligned and vertically
// centred, clipped to the box, and a caret after the text while the box has focus. Text longer
// than the box scrolls so that its end, where the caret is, stays in view.
//
// Keys come from the host through the static insertText / deleteBackward / pressReturn, which
// go to the one focused box of the process. A tap that begins and ends inside a box that is
// enabled, whose whole ancestor chain is visible and which belongs to the running scene (or the
// notification node) focuses it; the box claims such touches at kTouchPriority, ahead of the
// screen's priority-0 delegates, and swallows them. A tap elsewhere leaves the focus where it
// is (a phone keeps its keyboard up until return). A box that exits or is disabled loses the
// focus; moving the focus ends the old box's editing before the new one's begins.
//
// The maximum length counts UTF-8 characters (code points). Input that is not UTF-8 is dropped
// with one log line; no typed text ever reaches the log. A masked box shows one "•" per
// character, on screen and in the dump. The anchor is the centre.

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

namespace engine {

class EditBox;

// Not retained by the box: a delegate that goes away first calls setDelegate(nullptr).
class EditBoxDelegate {
 public:
  virtual ~EditBoxDelegate() = default;
  virtual void editBoxEditingDidBegin(EditBox*) {}
  virtual void editBoxEditingDidEnd(EditBox*) {}
  virtual void editBoxTextChanged(EditBox*, const std::string& /*text*/) {}
  virtual void editBoxReturn(EditBox*) {}
};

enum class EditBoxReturnType { Default, Done, Send, Search, Go, Next };
// Which keyboard a phone shows; the desktop takes any key either way.
enum class EditBoxInputMode { Any, EmailAddress };

class EditBox : public Node, public TouchDelegate {
 public:
  static constexpr int kTouchPriority = -32;
  // Between the box's left edge and the text, and kept free right of the caret.
  static constexpr float kTextInset = 8;
  static constexpr float kCaretWidth = 2;
  // The caret shows and hides in turn this often while the box has focus (scheduler time).
  static constexpr float kCaretBlinkSeconds = 0.5f;
  static constexpr const char* kDefaultFont = "DejaVuSans.ttf";
  static constexpr float kDefaultFontSize = 20;
  static constexpr const char* kMaskCharacter = "\xE2\x80\xA2";  // "•"
  static constexpr int kBackgroundZ = -2, kTextZ = -1;

  // Autoreleased. The background (may be null: none drawn) is stretched to `size`.
  static EditBox* create(const Size& size, NineSliceSprite* background);
  using Node::init;
  bool init(const Size& size, NineSliceSprite* background);

  void setFont(const std::string& name, float size);
  void setPlaceholderFont(const std::string& name, float size);
  void setFontColor(const Color3B& color);
  void setPlaceholderFontColor(const Color3B& color);
  const Color3B& getFontColor() const { return fontColor_; }
  const Color3B& getPlaceholderFontColor() const { return placeholderColor_; }
  void setPlaceholder(const std::string& text);
  const std::string& getPlaceholder() const { return placeholder_; }
  // Characters, not bytes; <= 0: no limit. The text already there is cut to fit.
  void setMaxLength(int characters);
  int getMaxLength() const { return maxLength_; }
  void setReturnType(EditBoxReturnType type) { returnType_ = type; }
  EditBoxReturnType getReturnType() const { return returnType_; }
  void setInputMode(EditBoxInputMode mode) { inputMode_ = mode; }
  EditBoxInputMode getInputMode() const { return inputMode_; }
  // Keeps to the maximum length; text that is not UTF-8 is dropped (the text stays). Calls no
  // delegate: only typing does.
  void setText(const std::string& text);
  const std::string& getText() const { return text_; }
  void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
  EditBoxDelegate* getDelegate() const { return delegate_; }
  // A disabled box claims no touch, takes no focus and gives up the one it had.
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  void setMasked(bool masked);
  bool isMasked() const { return masked_; }
  // The text as it shows: the typed text, or one mask character per character.
  std::string displayedText() const;

  // The laid-out node the box was placed from, so the host finds the box by those names.
  void setLayoutNames(const std::string& scene, const std::string& element);
  const std::string& layoutSceneName() const override { return layoutScene_; }
  const std::string& layoutElementName() const override { return layoutElement_; }

  // Focus: one box at a time, process-wide. focus() does nothing on a disabled box or one that
  // is not running.
  static EditBox* focused();
  void focus();
  void unfocus();
  bool isFocused() const { return focused() == this; }

  // Keys from the host, to the focused box; false when no box has focus.
  static bool insertText(const std::string& utf8);
  static bool deleteBackward();
  // Calls editBoxReturn; does not unfocus unless the return type is Done.
  static bool pressReturn();

  // The shown label (text or placeholder) and whether the caret is drawn now, for tests.
  Label* getTextLabel() const { return label_.get(); }
  bool isShowingPlaceholder() const { return showingPlaceholder_; }
  bool isCaretShown() const { return isFocused() && caretOn_; }
  // The caret in the box's space; zero when it is not shown.
  Rect caretRect() const;

  bool ccTouchBegan(Touch* touch, Event* event) override;
  void ccTouchEnded(Touch* touch, Event* event) override;
  void ccTouchCancelled(Touch* touch, Event* event) override;
  void onEnter() override;
  void onExit() override;
  void setContentSize(const Size& size) override;
  void visit(Renderer& renderer, const AffineTransform& parentWorld) override;
  void draw(Renderer& renderer, const AffineTransform& world) override;
  const char* className() const override { return "EditBox"; }
  // Adds "text" (as displayed: dots when masked), "placeholder", "focused", "enabled" and
  // "maxLength".
  void describe(JsonWriter& out, float windowHeight) const override;

 protected:
  ~EditBox() override;

 private:
  bool takesTouches() const;
  bool hits(const Touch* touch) const;
  void appendText(const std::string& utf8);
  void removeLastCharacter();
  void textChanged();
  void refresh();
  void startBlink();
  void stopBlink();

  RefPtr<NineSliceSprite> background_;
  RefPtr<Label> label_;
  std::string fontName_ = kDefaultFont, placeholderFontName_ = kDefaultFont;
  float fontSize_ = kDefaultFontSize, placeholderFontSize_ = kDefaultFontSize;
  Color3B fontColor_ = Color3B::black();
  Color3B placeholderColor_ = {128, 128, 128};
  std::string placeholder_, text_;
  int maxLength_ = 0;
  EditBoxReturnType returnType_ = EditBoxReturnType::Default;
  EditBoxInputMode inputMode_ = EditBoxInputMode::Any;
  EditBoxDelegate* delegate_ = nullptr;
  bool enabled_ = true;
  bool masked_ = false;
  bool showingPlaceholder_ = true;
  bool caretOn_ = true;
  int touchId_ = -1;
  std::string layoutScene_, layoutElement_;

  static EditBox* focused_;
};

}  // namespace engine
