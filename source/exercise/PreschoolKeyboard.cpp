#include "source/exercise/PreschoolKeyboard.h"

#include <algorithm>

#include <string>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "source/exercise/PreschoolKey.h"

using namespace engine;

namespace {
constexpr int kDigitKeys = 10;
constexpr int kKeysPerRow = 5;
// The black frame stands this much above the panel at creation, and this much after setType.
constexpr float kFrameEdgeAtCreation = 4;
constexpr float kFrameEdgeAfterType = 2;

// Integer part, truncated toward zero, of a geometry value.
double whole(double v) { return double(static_cast<long long>(v)); }
}  // namespace

PreschoolKeyboard* PreschoolKeyboard::create(bool numeric, int length) {
  return createAutoreleased<PreschoolKeyboard>(numeric, length);
}

bool PreschoolKeyboard::init(bool numeric, int length) {
  if (!Layer::init()) return false;
  const Size frame = Director::instance().getFrameSize();
  frameWidth_ = frame.width;
  frameHeight_ = frame.height;
  const float w = frameWidth_, h = frameHeight_;

  delegate_.reset();
  numeric_ = numeric;
  length_ = length > 0 ? unsigned(length) : 0u;
  cursor_ = 0;
  freshlyShown_ = true;
  lift_ = 0;
  visible_ = false;
  typed_.assign(length_, std::string());
  letterHeight_ = h * 0.5f;
  numericHeight_ = h / 3;

  frame_ = LayerColor::create(Color4B(0, 0, 0, 255), w, h * 0.5f + kFrameEdgeAtCreation);
  panel_ = LayerColor::create(Color4B(255, 255, 255, 255), w, h * 0.5f);
  letterKeys_ = Node::create();
  numericKeys_ = Node::create();
  if (!frame_ || !panel_ || !letterKeys_ || !numericKeys_) return false;
  frame_->setPosition(Vec2(0, 0));
  addChild(frame_.get());
  setContentSize(Size(w, h * 0.5f));
  panel_->setPosition(Vec2(0, 0));
  addChild(panel_.get());
  addChild(letterKeys_.get());
  addChild(numericKeys_.get());
  letterKeys_->setVisible(!numeric_);
  numericKeys_->setVisible(numeric_);

  buildNumericKeys();
  setPosition(Vec2(0, -h));
  return true;
}

PreschoolKeyboard::~PreschoolKeyboard() = default;

void PreschoolKeyboard::buildNumericKeys() {
  const double w = frameWidth_, h = frameHeight_;
  const double numericHeight = numericHeight_;
  const double t = numericHeight - h * 0.1 * 0.5;
  const double pitchX = w * 0.9 / 5.0;
  const double pitchY = t * 0.9 * 0.5;
  const double gapX = pitchX * 0.1;
  const double gapY = pitchY * 0.1;
  const int keyWidth = int(whole(pitchX - gapX));
  const int keyHeight = int(whole(pitchY - gapY));
  const double startX = whole(w * 0.05) + pitchX * 0.5;
  double x = whole(startX);
  double y = whole(numericHeight - t * 0.5 - gapY);

  for (int i = 0; i < kDigitKeys; ++i) {
    PreschoolKey* key = PreschoolKey::create(std::to_string(i), keyWidth, keyHeight);
    if (!key) continue;
    if (i == 0) y = whole(y + (pitchY - gapY) * 0.5);
    key->setPosition(Vec2(float(x), float(y)));
    numericKeys_->addChild(key, 0, kFirstKeyTag + i);
    if (i % kKeysPerRow == kKeysPerRow - 1) {
      x = whole(startX - pitchX);
      y = whole(y - pitchY);
    }
    x = whole(x + pitchX);
  }
}

void PreschoolKeyboard::setType(bool numeric) {
  numeric_ = numeric;
  letterKeys_->setVisible(!numeric_);
  numericKeys_->setVisible(numeric_);
  const float height = numeric_ ? numericHeight_ : letterHeight_;
  panel_->setContentSize(Size(frameWidth_, height));
  frame_->setContentSize(Size(frameWidth_, height + kFrameEdgeAfterType));
}

void PreschoolKeyboard::setLength(int length) {
  length_ = length > 0 ? unsigned(length) : 0u;
  typed_.assign(length_, std::string());
}

void PreschoolKeyboard::setDelegate(PreschoolKeyboardDelegate* delegate) { delegate_ = delegate; }

void PreschoolKeyboard::removeDelegate() { delegate_.reset(); }

PreschoolKeyboardDelegate* PreschoolKeyboard::reportTarget() const {
  return length_ > 0 ? delegate_.get() : nullptr;
}

void PreschoolKeyboard::hideKeyboard() {
  stopAllActions();
  // Low enough that the black edge above the panel leaves the screen too.
  const float frameTop = frame_ ? frame_->getPosition().y + frame_->getContentSize().height : 0;
  const float hidden = std::max(getContentSize().height, frameTop);
  runAction(Sequence::create(MoveTo::create(kHideSeconds, Vec2(0, -hidden)),
                             CallFunc::create([this] { callKeyboardEnded(); })));
  visible_ = false;
  if (PreschoolKeyboardDelegate* d = reportTarget()) d->keyboardEnded();
}

void PreschoolKeyboard::showKeyboard(int cursor) {
  cursor_ = cursor;
  freshlyShown_ = true;
  stopAllActions();
  runAction(MoveTo::create(kShowSeconds, Vec2(0, 0)));
  visible_ = true;
  // Asked again before the second report: the first may end the delegate's life.
  if (PreschoolKeyboardDelegate* d = reportTarget()) d->keyboardInitiates();
  if (PreschoolKeyboardDelegate* d = reportTarget()) d->keyboardTyped(typed_, cursor_ - 1);
}

void PreschoolKeyboard::moveUp(float offset) {
  lift_ = offset;
  setType(numeric_);
  const Vec2 at(0, offset);
  panel_->setPosition(at);
  frame_->setPosition(at);
  letterKeys_->setPosition(at);
  numericKeys_->setPosition(at);
}

void PreschoolKeyboard::callKeyboardEnded() {
  if (visible_) return;
  if (PreschoolKeyboardDelegate* d = reportTarget()) d->keyboardEnded();
}

void PreschoolKeyboard::callTyped() {
  if (PreschoolKeyboardDelegate* d = reportTarget()) d->keyboardFinishes(typed_);
  hideKeyboard();
}

float PreschoolKeyboard::actualHeight() const { return numeric_ ? numericHeight_ : letterHeight_; }

void PreschoolKeyboard::clearTyped() {
  for (std::string& slot : typed_) slot.clear();
}

void PreschoolKeyboard::clearLastTyped() {
  for (std::size_t i = typed_.size(); i-- > 0;) {
    if (typed_[i].empty()) continue;
    --cursor_;
    typed_[i].clear();
    if (PreschoolKeyboardDelegate* d = reportTarget()) d->keyboardTyped(typed_, cursor_ - 1);
    return;
  }
}

bool PreschoolKeyboard::allSlotsFilled() const {
  for (const std::string& slot : typed_)
    if (slot.empty()) return false;
  return true;
}

void PreschoolKeyboard::onEnter() {
  Layer::onEnter();
  unregisterTouches();
  registerTouches(0, true);
}

void PreschoolKeyboard::onExit() {
  unregisterTouches();
  Layer::onExit();
}

PreschoolKey* PreschoolKeyboard::activeKey(int tag) const {
  Node* set = numeric_ ? numericKeys_.get() : letterKeys_.get();
  return set ? dynamic_cast<PreschoolKey*>(set->getChildByTag(tag)) : nullptr;
}

PreschoolKey* PreschoolKeyboard::releaseKeys(const Vec2* p) {
  PreschoolKey* hit = nullptr;
  for (int tag = kFirstKeyTag; tag <= kLastKeyTag; ++tag) {
    PreschoolKey* key = activeKey(tag);
    if (!key) break;
    key->touched(false);
    if (!hit && p && key->boundingBox().containsPoint(*p)) hit = key;
  }
  return hit;
}

bool PreschoolKeyboard::ccTouchBegan(Touch* touch, Event*) {
  const int slots = int(length_);
  if (cursor_ > 0 && cursor_ >= slots) return false;
  if (!visible_) return false;
  const Vec2 p = panel_->convertTouchToNodeSpace(touch);
  for (int tag = kFirstKeyTag; tag <= kLastKeyTag; ++tag) {
    PreschoolKey* key = activeKey(tag);
    if (!key) break;
    if (!key->boundingBox().containsPoint(p)) continue;
    // A press needs a slot to fill: none exists without slots or with the cursor off the list.
    if (cursor_ < 0 || cursor_ >= slots) return false;
    key->touched(true);
    return true;
  }
  // Not claimed either way, so a tap above the keyboard also reaches the nodes below it.
  if (p.y > getPosition().y + actualHeight()) hideKeyboard();
  return false;
}

void PreschoolKeyboard::ccTouchEnded(Touch* touch, Event*) {
  const Vec2 p = panel_->convertTouchToNodeSpace(touch);
  if (PreschoolKey* key = releaseKeys(&p)) {
    if (cursor_ >= 0 && std::size_t(cursor_) < typed_.size()) {
      typed_[std::size_t(cursor_)] = key->getName();
      if (PreschoolKeyboardDelegate* d = reportTarget()) d->keyboardTyped(typed_, cursor_);
      ++cursor_;
      freshlyShown_ = false;
    }
  }
  if (cursor_ >= int(length_)) {
    if (allSlotsFilled()) {
      if (PreschoolKeyboardDelegate* d = reportTarget()) d->keyboardFinishes(typed_);
    }
    hideKeyboard();
  }
}

void PreschoolKeyboard::ccTouchCancelled(Touch*, Event*) { releaseKeys(nullptr); }
