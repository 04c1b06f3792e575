/*
 * Turns touches into text held in typed_, with cursor_ naming the slot the next key fills. init
 * builds both key sets once, and setType then merely switches which one is visible and sizes the
 * panel and frame to it. A touch is claimed in ccTouchBegan when it lands on a key and a slot is
 * free; ccTouchEnded stores the character, reports it, moves the cursor and hides the keyboard
 * after the last slot. Reports go through reportTarget, and visible_ is updated before a show or
 * hide reports, so a delegate that asks sees the new state.
 */
#include "source/exercise/PreschoolKeyboard.h"

#include <algorithm>

#include <string>

#include "engine/actions/Actions.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "source/exercise/PreschoolKey.h"
#include "source/shell/Application.h"

using namespace engine;

namespace {
constexpr int kDigitKeys = 10;
constexpr int kKeysPerRow = 5;
// The black frame stands this much above the panel at creation, and this much after setType.
constexpr float kFrameEdgeAtCreation = 4;
constexpr float kFrameEdgeAfterType = 2;

// Integer part, truncated toward zero, of a geometry value.
double whole(double v) { return double(static_cast<long long>(v)); }

// The letter set, top row first: the accented letters where a French keyboard has its digits,
// then AZERTY, with the apostrophe and the hyphen that French words hold.
constexpr int kLetterColumns = 10;
// The place in the table fixes the tag, 100 + 10 * row + column: "a" is 110. The string is also
// the key's name, which is what goes into typed_.
const char* const kLetterRows[][kLetterColumns] = {
    {"é", "è", "ê", "ë", "à", "â", "î", "ï", "ô", "û"},
    {"a", "z", "e", "r", "t", "y", "u", "i", "o", "p"},
    {"q", "s", "d", "f", "g", "h", "j", "k", "l", "m"},
    {"w", "x", "c", "v", "b", "n", "ç", "ù", "'", "-"},
};
constexpr int kLetterRowCount = int(sizeof kLetterRows / sizeof kLetterRows[0]);
constexpr double kLetterSideMargin = 0.03;   // of W, at each side
constexpr double kLetterEndMargin = 0.04;    // of the set's height, at the top and the bottom
constexpr double kLetterKeyWidth = 0.92;     // of a column
constexpr double kLetterKeyHeight = 0.88;    // of a row
constexpr float kDesignFaceSize = 120;       // the digits' face, times scaleRatio
constexpr float kLetterFaceShare = 0.7f;     // of the key's height at most
// The 40 letters must fit the 60 tags from 100 to 159, since the touch loops stop at kLastKeyTag.
static_assert(kLetterRowCount * kLetterColumns <= PreschoolKeyboard::kLastKeyTag - PreschoolKeyboard::kFirstKeyTag + 1);
}  // namespace

PreschoolKeyboard* PreschoolKeyboard::create(bool numeric, int length) {
  return createAutoreleased<PreschoolKeyboard>(numeric, length);
}

bool PreschoolKeyboard::init(bool numeric, int length) {
  if (!Layer::init()) return false;
  // Read once: the key layout and both heights keep this size even if the frame changes later.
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
  // The other methods use the panel and the key sets without a null check, so a keyboard lacking
  // one must not come into being.
  if (!frame_ || !panel_ || !letterKeys_ || !numericKeys_) return false;
  frame_->setPosition(Vec2(0, 0));
  // Added before the panel, which covers it except for the strip at the top that forms the black
  // edge.
  addChild(frame_.get());
  setContentSize(Size(w, h * 0.5f));
  panel_->setPosition(Vec2(0, 0));
  addChild(panel_.get());
  addChild(letterKeys_.get());
  addChild(numericKeys_.get());
  letterKeys_->setVisible(!numeric_);
  numericKeys_->setVisible(numeric_);

  buildLetterKeys();
  buildNumericKeys();
  setPosition(Vec2(0, -h));
  return true;
}

PreschoolKeyboard::~PreschoolKeyboard() = default;

// Lays out the digits in two centred rows, rounding to whole pixels at each step. For a frame of
// 1000 x 600 the set is 200 high, the pitch 180 x 76.5 and a key 162 x 68. The first row's centre
// is 107 raised by half a key to 141, the second's is 64.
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
      // One pitch left of the first column, because the step at the end of the loop adds a pitch
      // again: -40 becomes 140 in the example above.
      x = whole(startX - pitchX);
      y = whole(y - pitchY);
    }
    x = whole(x + pitchX);
  }
}

// Divides the area inside the margins into a 10 x 4 grid and centres a key in each cell. For a
// frame of 1000 x 600 the set is 300 high, a cell 94 x 69 and a key 86 x 60; the row centres run
// from 253 at the top down to 46.
void PreschoolKeyboard::buildLetterKeys() {
  const double w = frameWidth_, height = letterHeight_;
  const double sideMargin = w * kLetterSideMargin, endMargin = height * kLetterEndMargin;
  const double pitchX = (w - 2 * sideMargin) / kLetterColumns;
  const double pitchY = (height - 2 * endMargin) / kLetterRowCount;
  const int keyWidth = int(whole(pitchX * kLetterKeyWidth));
  const int keyHeight = int(whole(pitchY * kLetterKeyHeight));
  // A key 60 high limits the character to 42, however large scaleRatio is.
  const float faceSize = std::min(kDesignFaceSize * Application::scaleRatio, float(keyHeight) * kLetterFaceShare);
  // Loaded once for the 40 keys: a missing picture is one log line, not one per key.
  engine::TextureCache& cache = engine::TextureCache::instance();
  Texture* cap = cache.addImage(kLetterCap);
  Texture* pressedCap = cap ? cache.addImage(kLetterCapPressed) : nullptr;

  int tag = kFirstKeyTag;
  for (int row = 0; row < kLetterRowCount; ++row) {
    const double y = whole(height - endMargin - pitchY * (row + 0.5));
    for (int column = 0; column < kLetterColumns; ++column, ++tag) {
      PreschoolKey* key = PreschoolKey::create(kLetterRows[row][column], keyWidth, keyHeight);
      if (!key) continue;
      // The result can be ignored: without a usable picture the key goes on drawing its
      // rectangles.
      key->setCapPictures(cap, pressedCap);
      if (Label* face = key->getFace()) face->setFontSize(faceSize);
      key->setPosition(Vec2(float(whole(sideMargin + pitchX * (column + 0.5))), float(y)));
      letterKeys_->addChild(key, 0, tag);
    }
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

// What was typed is lost. If the cursor lies beyond the new end, say 5 with 2 slots, presses are
// refused until showKeyboard gives it a valid slot.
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
  // Also drops a slide still under way, together with the final report of an earlier hide.
  stopAllActions();
  // Low enough that the black edge above the panel leaves the screen too.
  const float frameTop = frame_ ? frame_->getPosition().y + frame_->getContentSize().height : 0;
  // For a frame height of 600 the layer is 300 high and the frame 304 at creation, so it sinks to
  // -304. A lift of 100 puts the frame's top at 402 after setType for letters, and it sinks that
  // far.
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
  // With the cursor at 0 the slot reported is -1, meaning that no slot precedes it, so a delegate
  // must not index with it unchecked.
  if (PreschoolKeyboardDelegate* d = reportTarget()) d->keyboardTyped(typed_, cursor_ - 1);
}

// Panel and key sets must share one position: touches are converted to the panel's space and
// compared with key boxes in their set's space.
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

// Unlike the end of a key press, this hands the slots over even when some are empty.
void PreschoolKeyboard::callTyped() {
  if (PreschoolKeyboardDelegate* d = reportTarget()) d->keyboardFinishes(typed_);
  hideKeyboard();
}

float PreschoolKeyboard::actualHeight() const { return numeric_ ? numericHeight_ : letterHeight_; }

void PreschoolKeyboard::clearTyped() {
  for (std::string& slot : typed_) slot.clear();
}

// Searches from the end, so gaps are skipped: with "a", "b" and an empty slot and the cursor at 2,
// "b" goes, the cursor becomes 1 and slot 0 is reported.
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

void PreschoolKeyboard::visit(Renderer& renderer, const AffineTransform& parentWorld) {
  const float frameTop = frame_ ? frame_->getPosition().y + frame_->getContentSize().height : 0;
  const Rect local(0, 0, getContentSize().width, std::max(getContentSize().height, frameTop));
  // The frame's top counts as well, so the edge stays drawn during a slide: with a frame 304 high,
  // drawing stops once the layer is at -304.
  if (nodeToParentTransform().then(parentWorld).applyToRect(local).maxY() <= 0) return;
  Layer::visit(renderer, parentWorld);
}

void PreschoolKeyboard::onEnter() {
  Layer::onEnter();
  // Leaves the dispatcher first, so that entering again does not register the layer twice.
  unregisterTouches();
  registerTouches(0, true);
}

void PreschoolKeyboard::onExit() {
  unregisterTouches();
  Layer::onExit();
}

PreschoolKey* PreschoolKeyboard::activeKey(int tag) const {
  // Both sets number their keys from 100, so a tag means nothing without the active set.
  Node* set = numeric_ ? numericKeys_.get() : letterKeys_.get();
  return set ? dynamic_cast<PreschoolKey*>(set->getChildByTag(tag)) : nullptr;
}

PreschoolKey* PreschoolKeyboard::releaseKeys(const Vec2* p) {
  PreschoolKey* hit = nullptr;
  for (int tag = kFirstKeyTag; tag <= kLastKeyTag; ++tag) {
    PreschoolKey* key = activeKey(tag);
    // Tags have no gaps in a complete set, so the first missing one ends it: 110 for the digits.
    if (!key) break;
    key->touched(false);
    // The loop goes on after a hit, because the remaining keys must be released too.
    if (!hit && p && key->boundingBox().containsPoint(*p)) hit = key;
  }
  return hit;
}

bool PreschoolKeyboard::ccTouchBegan(Touch* touch, Event*) {
  const int slots = int(length_);
  // Once the slots are used up, even a tap above the keyboard is ignored here. A cursor of 0
  // passes, so a keyboard without slots can still be hidden by such a tap.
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

// The key under the lifted finger counts, not the one first pressed: sliding from one key to
// another types the second, and lifting between keys types nothing.
void PreschoolKeyboard::ccTouchEnded(Touch* touch, Event*) {
  const Vec2 p = panel_->convertTouchToNodeSpace(touch);
  if (PreschoolKey* key = releaseKeys(&p)) {
    if (cursor_ >= 0 && std::size_t(cursor_) < typed_.size()) {
      typed_[std::size_t(cursor_)] = key->getName();
      // Sent before the cursor moves on, so getCursor still gives the slot just filled while the
      // delegate handles it.
      if (PreschoolKeyboardDelegate* d = reportTarget()) d->keyboardTyped(typed_, cursor_);
      ++cursor_;
      freshlyShown_ = false;
    }
  }
  if (cursor_ >= int(length_)) {
    // Slots before the starting cursor may be empty: shown at 2 of 3 with nothing typed, one press
    // hides the keyboard without keyboardFinishes.
    if (allSlotsFilled()) {
      if (PreschoolKeyboardDelegate* d = reportTarget()) d->keyboardFinishes(typed_);
    }
    hideKeyboard();
  }
}

// Without a point no key can be hit, so the pressed look is cleared and nothing is typed.
void PreschoolKeyboard::ccTouchCancelled(Touch*, Event*) { releaseKeys(nullptr); }
