/*
 * Builds a modal dialog from the inside out and hands its closing over to the close blocks. The
 * shorter PopupOnLayer forms check their arguments, fill in defaults and end in the longest form,
 * which does all the building. There a running width and height start at the wrapped text and grow
 * with the container, the button row and the box's padding, so each part must be measured before
 * the next is sized. The cover is the root: it owns the box and the blocks, and holds the closing
 * flag that lets a single button press count.
 */
#include "source/widgets/JACModalAlert.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/ui/ControlButton.h"
#include "source/widgets/KivoLabelNode.h"

using engine::ControlButton;
using engine::ControlEvent;
using engine::ControlState;
using engine::Director;
using engine::FadeTo;
using engine::Label;
using engine::NineSliceSprite;
using engine::Node;
using engine::Ref;
using engine::RefPtr;
using engine::ScaleTo;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using engine::Vec2;

// The header makes the tag by taking 2^32 from an unsigned value: 3467553177 - 4294967296 =
// -827414119. Code that looks the cover up by this number depends on it staying the same.
static_assert(JACModalAlert::kCoverTag == -827414119);


// --- the cover ----------------------------------------------------------------------------------

JACModalCover* JACModalCover::create() {
  return engine::createAutoreleased<JACModalCover>();
}

bool JACModalCover::init() {
  const Size window = Director::instance().getWinSize();
  // Opacity starts at 0 so that the fade run by PopupOnLayer has something to rise from.
  return initWithColor(engine::Color4B{0, 0, 0, 0}, window.width, window.height);
}

void JACModalCover::onEnter() {
  LayerColor::onEnter();
  // Right after the buttons: they still take their touches, nothing below does.
  registerTouches(ControlButton::kTouchPriority + 1, true);
}

// Claiming the touch, together with the swallowing registration in onEnter, is what keeps it from
// the nodes below.
bool JACModalCover::ccTouchBegan(engine::Touch*, engine::Event*) { return true; }

// --- opening ------------------------------------------------------------------------------------

namespace {

// The shorter forms' checks: false (one line) without a layer; an assertion line for each part
// missing, naming the line of the form that checked it.
bool checkParts(const Node* layer, int line, std::initializer_list<std::pair<bool, const char*>> missing) {
  // The layer is the one part that stops the opening, since the cover has nowhere to go without
  // it.
  if (!layer) {
    engine::log("JACModalAlert: no layer to open the dialog on");
    return false;
  }
  // A true first member means the part is missing. These are only logged, and the result stays
  // true so that the caller goes on.
  for (const auto& [gone, what] : missing)
    if (gone) engine::log("JACModalAlert: assertion failed: %s (%s:%d)", what, "JACModalAlert.cpp", line);
  return true;
}

// A button titled by a "buttonLabel" label, closing the box on touch-down.
ControlButton* makeButton(Node* layer, JACModalCover* cover, const std::string& text, const std::string& background,
                          const std::string& pressed, Ref* target, JACSelector selector) {
  KivoLabelNode* labelNode = KivoLabelNode::create(layer, JACModalAlert::kScene, JACModalAlert::kButtonLabel, text,
                                                   TextHAlignment::Center, TextVAlignment::Center);
  // Only the inner text label goes into the button; the reference holds it while it is resized and
  // handed over.
  RefPtr<Label> title(labelNode ? labelNode->textLabel() : nullptr);
  // The button is as big as its text: the label's own box would be the whole layer's.
  if (title) title->setDimensions(Size());
  ControlButton* button = ControlButton::create(title.get(), NineSliceSprite::create(background));
  if (!button) return nullptr;
  if (!pressed.empty()) button->setBackgroundSpriteForState(NineSliceSprite::create(pressed), ControlState::Highlighted);
  RefPtr<JACCloseAndCallBlock> block(JACCloseAndCallBlock::closeAndCallBlockWithOptions(cover, target, selector));
  // The handler's own reference keeps the block alive for as long as the button holds the handler.
  // Execute runs on touch-down, so lifting the finger elsewhere does not take the press back.
  if (block) button->addHandler(ControlEvent::TouchDown, [block](ControlButton*) { block->Execute(); });
  return button;
}

}  // namespace

// The form the others end in. It checks only the layer, so empty texts or a target without
// selector are not logged here. From the text on, w and h hold the size of everything laid out so
// far.
JACModalCover* JACModalAlert::PopupOnLayer(Node* layer, const std::string& message, const std::string& okText,
                                           const std::string& cancelText, const std::string& background,
                                           const std::string& container, const std::string& okBackground,
                                           const std::string& okPressedBackground,
                                           const std::string& cancelBackground,
                                           const std::string& cancelPressedBackground, Ref* okTarget,
                                           JACSelector okSelector, Ref* cancelTarget, JACSelector cancelSelector) {
  if (!checkParts(layer, __LINE__, {})) return nullptr;
  const Size window = Director::instance().getWinSize();

  // 1. The cover.
  JACModalCover* cover = JACModalCover::create();
  if (!cover) return nullptr;
  cover->setTag(kCoverTag);
  layer->addChild(cover, kCoverZ);
  cover->runAction(FadeTo::create(kSeconds, kCoverOpacity));

  // 2. The message, wrapped; the box's margins are taken off the window so the box fits it.
  KivoLabelNode* text = KivoLabelNode::create(layer, kScene, kLabel, message, TextHAlignment::Center,
                                              TextVAlignment::Center);
  // What goes at the top of the box: the text itself, or the container once there is one.
  Node* content = text;
  float w = 0, h = 0;
  if (text && text->textLabel()) {
    Label* label = text->textLabel();
    const float natural = Label::measureText(message, label->getFontName(), label->getFontSize()).width;
    const float layerWidth = layer->getContentSize().width;
    // A layer of zero width sets no limit; taking it as one would squeeze the text to nothing.
    w = layerWidth > 0 ? std::min(layerWidth, natural) : natural;
    const float margins = kPadding + (container.empty() ? 0 : kPadding);
    // With a container the margins are 80, so a 480 wide window allows 400 and a natural width of
    // 600 wraps there. A window no wider than the margins is skipped, as the limit would be zero
    // or negative.
    if (window.width - margins > 0) w = std::min(w, window.width - margins);
    for (Label* l : {label, text->glowLabel()}) {
      if (!l) continue;
      // Height 0 leaves the height to the wrapping, and it is read back below once the width is
      // set. The glow copy gets the same width so that its lines break where the text's do.
      l->setDimensions(Size(w, 0));
      l->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    h = label->getContentSize().height;
    text->setContentSize(Size(w, h));
    text->setAnchorPoint(Vec2(0.5f, 0.5f));
    for (Label* l : {label, text->glowLabel()})
      if (l) l->setPosition(Vec2(w * 0.5f, h * 0.5f));
  }

  // 3. The container around it.
  if (!container.empty()) {
    // Adds 20 on each side of the text.
    w += kPadding;
    h += kPadding;
    NineSliceSprite* box = NineSliceSprite::create(container);
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setPreferredSize(Size(w, h));
    if (text) {
      box->addChild(text);
      text->setPosition(Vec2(w * 0.5f, h * 0.5f));
    }
    content = box;
  }

  // 4, 5. The buttons.
  ControlButton* ok = makeButton(layer, cover, okText, okBackground, okPressedBackground, okTarget, okSelector);
  const Size okSize = ok ? ok->getContentSize() : Size();
  w = std::max(w, okSize.width);
  // The row of buttons goes under the content, with a gap of 20 between them.
  h += okSize.height + kMargin;
  ControlButton* cancel = nullptr;
  Size cancelSize;
  if (!cancelBackground.empty()) {
    cancel = makeButton(layer, cover, cancelText, cancelBackground, cancelPressedBackground, cancelTarget,
                        cancelSelector);
    cancelSize = cancel ? cancel->getContentSize() : Size();
    w = std::max(w, okSize.width + cancelSize.width + kMargin);
    // OK's height is already counted, so only the excess is added: OK 40 and cancel 50 high add
    // 10.
    if (cancelSize.height > okSize.height) h += cancelSize.height - okSize.height;
  }

  // 6 - 8. The box and what it holds.
  w += kPadding;
  // Example: a 400 x 60 text becomes 440 x 100 in its container; an OK button of 100 x 50 makes
  // the height 170, and the padding gives a box of 480 x 210.
  h += kPadding;
  NineSliceSprite* box = NineSliceSprite::create(background);
  box->setAnchorPoint(Vec2(0.5f, 0.5f));
  box->setPreferredSize(Size(w, h));
  if (content) {
    box->addChild(content);
    // Puts the content's top edge 20 below the box's top. In the 480 x 210 example the centre is
    // at 210 - 20 - 50 = 140, so the container spans 90 to 190 and clears the button, which spans
    // 20 to 70.
    content->setPosition(Vec2(w * 0.5f, h - kMargin - content->getContentSize().height * 0.5f));
  }
  if (ok) box->addChild(ok);
  if (cancel) {
    box->addChild(cancel);
    if (ok) ok->setPosition(Vec2(okSize.width * 0.5f + kMargin, okSize.height * 0.5f + kMargin));
    // Positions are centres, hence the half widths: a cancel button 100 wide in a 480 box stands
    // at 410 and ends at 460.
    cancel->setPosition(Vec2(w - cancelSize.width * 0.5f - kMargin, cancelSize.height * 0.5f + kMargin));
  } else if (ok) {
    ok->setPosition(Vec2(w * 0.5f, okSize.height * 0.5f + kMargin));
  }

  // 9. It springs open.
  box->setTag(kBoxTag);
  const Size coverSize = cover->getContentSize();
  box->setPosition(Vec2(coverSize.width * kBoxPlace, coverSize.height * kBoxPlace));
  cover->addChild(box);
  // The scale must be 0 before the action starts, since it grows from the current scale. The
  // back-out ease carries it a little past 1 before it settles.
  box->setScale(0);
  box->runAction(engine::easeBackOut(ScaleTo::create(kSeconds, 1)));
  return cover;
}

JACModalCover* JACModalAlert::PopupOnLayer(Node* layer, const std::string& message, const std::string& okText,
                                           const std::string& background, const std::string& container,
                                           const std::string& okBackground, const std::string& okPressedBackground,
                                           Ref* okTarget, JACSelector okSelector) {
  if (!checkParts(layer, __LINE__,
                  {{message.empty(), "message"}, {okText.empty(), "OK text"}, {background.empty(), "background"},
                   {okBackground.empty(), "OK background"}, {okTarget && !okSelector, "OK selector"}}))
    return nullptr;
  // The empty cancel background is what leaves out the second button; the cancel text is then not
  // used.
  return PopupOnLayer(layer, message, okText, "", background, container, okBackground, okPressedBackground, "", "",
                      okTarget, okSelector, nullptr, nullptr);
}

JACModalCover* JACModalAlert::PopupOnLayer(Node* layer, const std::string& message, const std::string& okText,
                                           const std::string& cancelText, Ref* okTarget, JACSelector okSelector,
                                           Ref* cancelTarget, JACSelector cancelSelector) {
  // A target without selector is reported, but no target at all is a valid choice: that button
  // just closes the box.
  if (!checkParts(layer, __LINE__,
                  {{message.empty(), "message"}, {okText.empty(), "OK text"}, {cancelText.empty(), "cancel text"},
                   {okTarget && !okSelector, "OK selector"}, {cancelTarget && !cancelSelector, "cancel selector"}}))
    return nullptr;
  // Both buttons share one picture, and the empty pressed names give them no separate highlighted
  // one.
  return PopupOnLayer(layer, message, okText, cancelText, kBackground, kContainer, kButton, "", kButton, "", okTarget,
                      okSelector, cancelTarget, cancelSelector);
}

JACModalCover* JACModalAlert::PopupOnLayer(Node* layer, const std::string& message, const std::string& okText,
                                           Ref* okTarget, JACSelector okSelector) {
  if (!checkParts(layer, __LINE__,
                  {{message.empty(), "message"}, {okText.empty(), "OK text"}, {okTarget && !okSelector, "OK selector"}}))
    return nullptr;
  return PopupOnLayer(layer, message, okText, "", kBackground, kContainer, kButton, "", "", "", okTarget, okSelector,
                      nullptr, nullptr);
}
