/*
 * Shows and edits one line of text, with a placeholder, optional masking and a blinking caret. A
 * single static pointer, focused_, names the box that receives the keyboard; insertText,
 * deleteBackward and pressReturn all act on that box. Edits change text_ and go through
 * textChanged, which refreshes the label and then tells the delegate. refresh() derives the
 * label's whole look and position from the stored fields, so setters just store and call it. The
 * stored text is kept well-formed UTF-8, which the character counting relies on.
 */
#include "engine/ui/EditBox.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/text/TextLayout.h"
#include "engine/scene/Scene.h"

namespace engine {

// Not an owning reference: unfocus(), which onExit also calls, and the destructor clear it so that
// it does not dangle.
EditBox* EditBox::focused_ = nullptr;

namespace {

constexpr const char* kBlinkKey = "EditBox.caret";

// UTF-8 continuation bytes have the form 10xxxxxx.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// On well-formed text: every byte that is not a continuation byte starts a character.
std::size_t characterCount(std::string_view s) {
  return std::size_t(std::count_if(s.begin(), s.end(), [](char c) { return !continuation(static_cast<unsigned char>(c)); }));
}

// The first `count` characters of well-formed text.
std::string_view firstCharacters(std::string_view s, std::size_t count) {
  // Stops at the lead byte of the character after the last wanted one, so no sequence is cut in
  // half. For "éa" (C3 A9 61) and count 1 it stops at index 2 and returns "é". Code points are
  // counted, so a separate combining accent is a character of its own.
  std::size_t end = 0;
  for (std::size_t seen = 0; end < s.size(); ++end) {
    if (!continuation(static_cast<unsigned char>(s[end])) && seen++ == count) break;
  }
  return s.substr(0, end);
}

}  // namespace

EditBox* EditBox::create(const Size& size, NineSliceSprite* background) {
  return createAutoreleased<EditBox>(size, background);
}

EditBox::~EditBox() {
  // No delegate call here: it may be gone already.
  if (focused_ == this) focused_ = nullptr;
}

bool EditBox::init(const Size& size, NineSliceSprite* background) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  background_ = background;
  if (background_) {
    background_->removeFromParent(false);
    background_->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(background_.get(), kBackgroundZ);
  }
  label_ = Label::create("", fontName_, fontSize_);
  if (!label_) return false;
  // Anchored at the left edge, so the x set in refresh() is where the text starts.
  label_->setAnchorPoint(Vec2(0, 0.5f));
  addChild(label_.get(), kTextZ);
  // Comes last because this override runs refresh(), which returns without doing anything until
  // the label exists.
  setContentSize(size);
  return true;
}

// --- appearance -----------------------------------------------------------------------------------

void EditBox::setFont(const std::string& name, float size) {
  fontName_ = name;
  fontSize_ = size;
  refresh();
}

void EditBox::setPlaceholderFont(const std::string& name, float size) {
  placeholderFontName_ = name;
  placeholderFontSize_ = size;
  refresh();
}

void EditBox::setFontColor(const Color3B& color) {
  fontColor_ = color;
  refresh();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
  placeholderColor_ = color;
  refresh();
}

void EditBox::setPlaceholder(const std::string& text) {
  placeholder_ = text;
  refresh();
}

void EditBox::setMasked(bool masked) {
  masked_ = masked;
  refresh();
}

void EditBox::setContentSize(const Size& size) {
  Node::setContentSize(size);
  refresh();
}

std::string EditBox::displayedText() const {
  if (!masked_) return text_;
  std::string dots;
  // One mask character for each character, not each byte, so "é" shows as one.
  for (std::size_t i = characterCount(text_); i > 0; --i) dots += kMaskCharacter;
  return dots;
}

void EditBox::refresh() {
  if (!label_) return;  // still in init
  const Size size = getContentSize();
  if (background_) {
    background_->setPreferredSize(size);
    background_->setPosition(size.width * 0.5f, size.height * 0.5f);
  }
  showingPlaceholder_ = text_.empty();
  label_->setFontName(showingPlaceholder_ ? placeholderFontName_ : fontName_);
  label_->setFontSize(showingPlaceholder_ ? placeholderFontSize_ : fontSize_);
  label_->setColor(showingPlaceholder_ ? placeholderColor_ : fontColor_);
  label_->setString(showingPlaceholder_ ? placeholder_ : displayedText());
  // Text too long for the box slides left so that its end and the caret stay in view; a long
  // placeholder is simply cut at the right.
  const float room = std::max(0.0f, size.width - 2 * kTextInset - kCaretWidth);
  const float width = label_->getContentSize().width;
  float x = kTextInset;
  if (!showingPlaceholder_ && width > room) x -= width - room;
  label_->setPosition(x, size.height * 0.5f);
}

// An empty rect means no caret, which draw() tests for. The x comes from the label's position, so
// refresh() must have run since the last change. A font size of 20 in a box 50 high gives a caret
// 20 high at y = 15.
Rect EditBox::caretRect() const {
  if (!isCaretShown() || !label_) return Rect();
  const Size size = getContentSize();
  const float x = showingPlaceholder_ ? kTextInset : label_->getPosition().x + label_->getContentSize().width;
  const float height = std::min(fontSize_, size.height);
  return Rect(x, (size.height - height) * 0.5f, kCaretWidth, height);
}

void EditBox::visit(Renderer& renderer, const AffineTransform& parentWorld) {
  if (!isVisible()) return;
  const Size size = getContentSize();
  const AffineTransform world = nodeToParentTransform().then(parentWorld);
  // Pushed before Node::visit so that the children, text included, are clipped to the box too. The
  // pop must match it, which is why the visibility test returns before the push.
  renderer.pushScissor(world.applyToRect(Rect(0, 0, size.width, size.height)));
  Node::visit(renderer, parentWorld);
  renderer.popScissor();
}

void EditBox::draw(Renderer& renderer, const AffineTransform& world) {
  // The background and the text are children below zero, drawn before this.
  const Rect caret = caretRect();
  if (caret.size.width > 0 && caret.size.height > 0)
    renderer.drawQuad(world, caret, Color4B(fontColor_, getOpacity()));
}

void EditBox::describe(JsonWriter& out, float windowHeight) const {
  Node::describe(out, windowHeight);
  // The displayed form, so a masked text is written out as mask characters.
  out.key("text").value(displayedText());
  out.key("placeholder").value(placeholder_);
  out.key("focused").value(isFocused());
  out.key("enabled").value(enabled_);
  out.key("maxLength").value(maxLength_);
}

void EditBox::setLayoutNames(const std::string& scene, const std::string& element) {
  layoutScene_ = scene;
  layoutElement_ = element;
}

// --- text -----------------------------------------------------------------------------------------

void EditBox::setMaxLength(int characters) {
  maxLength_ = characters;
  // Zero or a negative length means no limit. Shortening the text here does not call the delegate.
  if (maxLength_ > 0 && characterCount(text_) > std::size_t(maxLength_))
    text_ = std::string(firstCharacters(text_, std::size_t(maxLength_)));
  refresh();
}

// Malformed text is refused whole and the old text stays. The delegate is not called, so it can
// call setText from editBoxTextChanged without starting a loop.
void EditBox::setText(const std::string& text) {
  if (!engine::isWellFormedUtf8(text)) {
    log("EditBox: a text of %zu bytes that is not UTF-8 was dropped", text.size());
    return;
  }
  text_ = maxLength_ > 0 ? std::string(firstCharacters(text, std::size_t(maxLength_))) : text;
  refresh();
}

void EditBox::appendText(const std::string& utf8) {
  // Without a limit the byte count serves as room, as a text cannot have more characters than
  // bytes. With a limit of 5 and 3 characters present, "abcd" adds "ab". The comparison below
  // avoids an unsigned wrap when the text is already full.
  std::size_t room = utf8.size();
  if (maxLength_ > 0) {
    const std::size_t have = characterCount(text_);
    room = have >= std::size_t(maxLength_) ? 0 : std::size_t(maxLength_) - have;
  }
  const std::string_view fits = firstCharacters(utf8, room);
  if (fits.empty()) return;
  text_ += fits;
  textChanged();
}

void EditBox::removeLastCharacter() {
  if (text_.empty()) return;
  // Walks back over continuation bytes to the lead byte and erases from there: "aé" (61 C3 A9)
  // goes from index 2 to 1 and leaves "a".
  std::size_t at = text_.size() - 1;
  while (at > 0 && continuation(static_cast<unsigned char>(text_[at]))) --at;
  text_.erase(at);
  textChanged();
}

void EditBox::textChanged() {
  if (isFocused()) startBlink();  // the caret shows at once after a key
  // Done before the delegate call, so the delegate finds the label and caret position already
  // matching the new text.
  refresh();
  if (delegate_) {
    // A copy: the delegate may set another text while it reads this one.
    const std::string now = text_;
    delegate_->editBoxTextChanged(this, now);
  }
}

// --- focus ----------------------------------------------------------------------------------------

EditBox* EditBox::focused() { return focused_; }

void EditBox::startBlink() {
  caretOn_ = true;
  unschedule(kBlinkKey);  // start the period again
  schedule([this](float) { caretOn_ = !caretOn_; }, kBlinkKey, kCaretBlinkSeconds);
}

void EditBox::stopBlink() {
  unschedule(kBlinkKey);
  caretOn_ = true;
}

void EditBox::focus() {
  if (focused_ == this || !enabled_ || !isRunning()) return;
  RefPtr<EditBox> keep(this);
  RefPtr<EditBox> old(focused_);
  // Moved before the old box's delegate is told, so focused() already gives the new box in that
  // callback. The old box is closed by hand here because its own unfocus() would return at once,
  // no longer being the focused one. Both boxes are held by reference as the delegates may release
  // them.
  focused_ = this;
  if (old) {
    old->stopBlink();
    if (old->delegate_) old->delegate_->editBoxEditingDidEnd(old.get());
  }
  if (focused_ != this) return;  // the old box's delegate moved the focus on
  startBlink();
  if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::unfocus() {
  if (focused_ != this) return;
  RefPtr<EditBox> keep(this);
  // Cleared before the delegate call, so a nested unfocus() does nothing and the delegate is free
  // to focus another box.
  focused_ = nullptr;
  stopBlink();
  if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled_) return;
  // Forgets a finger still down, so its release does not focus the box even if it is enabled again
  // by then.
  touchId_ = -1;
  unfocus();
}

bool EditBox::insertText(const std::string& utf8) {
  EditBox* box = focused_;
  if (!box) return false;
  if (!engine::isWellFormedUtf8(utf8)) {
    log("EditBox: %zu bytes of input that are not UTF-8 were dropped", utf8.size());
    // True means that a box was focused and took the input, even when the bytes were dropped;
    // false means no box was focused.
    return true;
  }
  // The delegate may release the box while it is told of the change; this keeps it alive until the
  // call returns.
  RefPtr<EditBox> keep(box);
  box->appendText(utf8);
  return true;
}

bool EditBox::deleteBackward() {
  EditBox* box = focused_;
  if (!box) return false;
  RefPtr<EditBox> keep(box);
  box->removeLastCharacter();
  return true;
}

bool EditBox::pressReturn() {
  EditBox* box = focused_;
  if (!box) return false;
  RefPtr<EditBox> keep(box);
  // Runs before the focus is given up, so the delegate gets editBoxReturn ahead of
  // editBoxEditingDidEnd. Return types other than Done leave the focus where it is.
  if (box->delegate_) box->delegate_->editBoxReturn(box);
  // unfocus() leaves a box alone that the delegate already moved the focus away from.
  if (box->returnType_ == EditBoxReturnType::Done) box->unfocus();
  return true;
}

// --- touches --------------------------------------------------------------------------------------

bool EditBox::takesTouches() const {
  if (!enabled_ || !isRunning()) return false;
  // Climbs to the root, requiring each node on the way to be visible. The root must then be the
  // director's running scene or its notification node, so a box under another root takes no
  // touches even if it is running.
  const Node* top = this;
  for (const Node* n = this; n; n = n->getParent()) {
    if (!n->isVisible()) return false;
    top = n;
  }
  const Director& d = Director::instance();
  return top == d.getRunningScene() || top == d.getNotificationNode();
}

bool EditBox::hits(const Touch* touch) const {
  const Size size = getContentSize();
  if (!(size.width > 0) || !(size.height > 0)) return false;
  return Rect(0, 0, size.width, size.height).containsPoint(convertTouchToNodeSpace(touch));
}

bool EditBox::ccTouchBegan(Touch* touch, Event*) {
  if (!touch || touchId_ >= 0 || !takesTouches() || !hits(touch)) return false;
  // Claims the finger without focusing; the focus waits for the release.
  touchId_ = touch->getId();
  return true;
}

void EditBox::ccTouchEnded(Touch* touch, Event*) {
  if (!touch || touch->getId() != touchId_) return;
  touchId_ = -1;
  // Checked again because the box may have been hidden, disabled or moved while the finger was
  // down. A release outside the box does not focus it, and leaves a focus it already has.
  if (takesTouches() && hits(touch)) focus();
}

void EditBox::ccTouchCancelled(Touch* touch, Event*) {
  if (touch && touch->getId() == touchId_) touchId_ = -1;
}

void EditBox::onEnter() {
  Node::onEnter();
  Director::instance().touchDispatcher().addTargetedDelegate(this, kTouchPriority, true);
}

void EditBox::onExit() {
  Director::instance().touchDispatcher().removeDelegate(this);
  touchId_ = -1;
  // Ends editing before the base class handles the exit, so a box that leaves the scene stops
  // receiving keys and its delegate is told.
  unfocus();
  Node::onExit();
}

}  // namespace engine
