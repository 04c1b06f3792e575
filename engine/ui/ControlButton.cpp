/*
 * Lays out a title over stretched backgrounds and turns one tracked touch into events for the
 * bound handlers. onEnter registers the button with the touch dispatcher and onExit takes it off
 * again. In between, ccTouchBegan claims a finger by storing its id in touchId_, and the later
 * callbacks ignore other fingers. Highlight changes go through needsLayout, which also picks the
 * background to show. Handlers run last in each callback, when the touch state is already up to
 * date.
 */
#include "engine/ui/ControlButton.h"

#include <algorithm>

#include "engine/base/JsonWriter.h"
#include "engine/scene/Director.h"

namespace engine {

ControlButton* ControlButton::create(Label* title, NineSliceSprite* background) {
  return createAutoreleased<ControlButton>(title, background);
}

ControlButton::~ControlButton() = default;

bool ControlButton::init(Label* title, NineSliceSprite* background) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  title_ = title;
  if (title_) {
    title_->removeFromParent(false);  // a title taken from another node leaves it
    title_->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(title_.get(), kTitleZ);
  }
  setBackgroundSpriteForState(background, ControlState::Normal);
  // With a null background the call above returns early, because the slot is already null; this
  // call then does the sizing.
  needsLayout();
  return true;
}

void ControlButton::describe(JsonWriter& out, float windowHeight) const {
  Node::describe(out, windowHeight);
  out.key("title").value(title_ ? title_->getString() : std::string());
  out.key("enabled").value(enabled_);
  out.key("highlighted").value(highlighted_);
}

// A null sprite empties the slot. The slot takes the new sprite before removeFromParent, so that
// its reference is held while the old parent lets go.
void ControlButton::setBackgroundSpriteForState(NineSliceSprite* sprite, ControlState state) {
  RefPtr<NineSliceSprite>& slot = state == ControlState::Normal ? normal_ : highlightedSprite_;
  if (slot == sprite) return;
  if (slot) slot->removeFromParent(false);
  slot = sprite;
  if (slot) {
    slot->removeFromParent(false);
    slot->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(slot.get(), kBackgroundZ);
  }
  needsLayout();
}

NineSliceSprite* ControlButton::getBackgroundSpriteForState(ControlState state) const {
  if (state == ControlState::Highlighted && highlightedSprite_) return highlightedSprite_.get();
  return normal_.get();
}

// A 100 x 30 title gives a 148 x 54 button with everything centred at (74, 27). The class does not
// watch its title, so call this again after changing the title's text or font.
void ControlButton::needsLayout() {
  const Size titleSize = title_ ? title_->getContentSize() : Size();
  const Size size(titleSize.width + 2 * kMarginH, titleSize.height + 2 * kMarginV);
  setContentSize(size);
  const Vec2 centre(size.width * 0.5f, size.height * 0.5f);
  if (title_) title_->setPosition(centre);
  for (NineSliceSprite* sprite : {normal_.get(), highlightedSprite_.get()}) {
    if (!sprite) continue;
    sprite->setPreferredSize(size);
    sprite->setPosition(centre);
  }
  // The highlighted background replaces the normal one rather than drawing over it, so a
  // see-through pressed picture does not show the normal one beneath.
  const bool pressedShown = highlighted_ && highlightedSprite_;
  if (normal_) normal_->setVisible(!pressedShown);
  if (highlightedSprite_) highlightedSprite_->setVisible(pressedShown);
}

void ControlButton::addHandler(ControlEvent event, Handler handler) {
  // An empty std::function is refused because calling it in send would throw.
  if (handler) handlers_.emplace_back(event, std::move(handler));
}

void ControlButton::removeHandlers(ControlEvent event) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [&](const auto& h) { return h.first == event; }),
                  handlers_.end());
}

// touchId_ stays set when a held button is disabled; the end of that touch still clears it, and
// send drops the event if the button is still disabled.
void ControlButton::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled_) setHighlighted(false);
}

void ControlButton::setHighlighted(bool on) {
  if (highlighted_ == on) return;
  highlighted_ = on;
  needsLayout();
}

void ControlButton::send(ControlEvent event) {
  // enabled_ is tested once, so a handler that disables the button does not stop the handlers
  // after it in this round.
  if (!enabled_) return;
  // A handler may close what holds the button; keep it, and the list, until the calls return.
  RefPtr<ControlButton> keep(this);
  const std::vector<std::pair<ControlEvent, Handler>> handlers = handlers_;
  for (const auto& [e, handler] : handlers) {
    if (e == event) handler(this);
  }
}

bool ControlButton::hits(const Touch* touch) const {
  const Size size = getContentSize();
  if (!(size.width > 0) || !(size.height > 0)) return false;
  return Rect(0, 0, size.width, size.height).containsPoint(convertTouchToNodeSpace(touch));
}

bool ControlButton::ccTouchBegan(Touch* touch, Event*) {
  // A touchId_ of 0 or more means a finger is already held, so a second one is refused.
  if (!enabled_ || touchId_ >= 0 || !touch) return false;
  for (const Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  if (!hits(touch)) return false;
  touchId_ = touch->getId();
  setHighlighted(true);
  send(ControlEvent::TouchDown);
  return true;
}

void ControlButton::ccTouchMoved(Touch* touch, Event*) {
  // Sliding off the button removes the highlight and sliding back restores it; no event is sent
  // for either.
  if (touch && touch->getId() == touchId_ && enabled_) setHighlighted(hits(touch));
}

void ControlButton::ccTouchEnded(Touch* touch, Event*) {
  if (!touch || touch->getId() != touchId_) return;
  touchId_ = -1;
  // Tested before the highlight changes, since that lays the button out again and could change its
  // size, and before handlers can move it.
  const bool inside = hits(touch);
  setHighlighted(false);
  send(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void ControlButton::ccTouchCancelled(Touch* touch, Event*) {
  if (!touch || touch->getId() != touchId_) return;
  touchId_ = -1;
  setHighlighted(false);
  send(ControlEvent::TouchCancel);
}

void ControlButton::onEnter() {
  Node::onEnter();
  Director::instance().touchDispatcher().addTargetedDelegate(this, kTouchPriority, true);
}

void ControlButton::onExit() {
  Director::instance().touchDispatcher().removeDelegate(this);
  // A finger held at this point is forgotten without a TouchCancel event.
  touchId_ = -1;
  setHighlighted(false);
  Node::onExit();
}

}  // namespace engine
