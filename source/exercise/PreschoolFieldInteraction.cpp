// What an answer field does once built: claiming and following touches, moves into, over and
// out of other fields, the rows of a container, links between connect items, state switches.

#include "source/exercise/PreschoolField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/SpriteContainer.h"

using namespace engine;

namespace {

constexpr float kRadToDeg = float(180.0 / std::numbers::pi);

// A MoveTo that sets the node's own position: the field's setPosition would record every step
// as newPosition, which must stay where the field was placed.
class FieldMoveTo : public MoveTo {
 public:
  static FieldMoveTo* create(float duration, const Vec2& position) {
    return createAutoreleased<FieldMoveTo>(duration, position);
  }
  Action* clone() const override { return create(duration_, end_); }
  void update(float t) override {
    // The last step uses end_ itself, so rounding in start_ + delta_ * t cannot leave the field
    // slightly off its target.
    if (target_) target_->Node::setPosition(t >= 1 ? end_ : start_ + delta_ * t);
  }
};

// The rate ease-out: progress t becomes t^(1 / rate).
class RateEaseOut : public ActionInterval {
 public:
  static RateEaseOut* create(ActionInterval* action, float rate) {
    return createAutoreleased<RateEaseOut>(action, rate);
  }
  bool init(ActionInterval* action, float rate) {
    // The duration comes from the inner action, so there is nothing to build without one.
    if (!action) return false;
    inner_ = action;
    rate_ = rate;
    return initWithDuration(action->getDuration());
  }
  Action* clone() const override { return create(static_cast<ActionInterval*>(inner_->clone()), rate_); }
  void startWithTarget(Node* target) override {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
  }
  void stop() override {
    inner_->stop();
    ActionInterval::stop();
  }
  // A rate below 1 starts slowly instead: with 0.2 the exponent is 5, so half the time covers
  // about 3% of the way. The end is passed as exactly 1 so that the inner action lands on its
  // final value.
  void update(float t) override { inner_->update(t >= 1 ? 1.0f : float(std::pow(double(t), 1.0 / rate_))); }

 private:
  RefPtr<ActionInterval> inner_;
  float rate_ = 1;
};

// Every move of a field carries this tag: a new move, a re-layout or a finger picking the field
// up replaces the move under way, and nothing else (a resize, a fade, a turn) is stopped.
constexpr int kMoveTag = 0x4d56;

// A hole's resize to the width of the field dropped on it (resizeTo).
constexpr int kResizeTag = 0x525a;

void stopTagged(Node* node, int tag) {
  while (node->getActionByTag(tag)) node->stopActionByTag(tag);
}

void stopMoves(Node* node) { stopTagged(node, kMoveTag); }

// The tag goes on before the action runs, so the next stopMoves can find it. A null move still
// stops the one under way.
void runMove(Node* node, Action* move) {
  stopMoves(node);
  if (!move) return;
  move->setTag(kMoveTag);
  node->runAction(move);
}

ActionInterval* easedFade(float duration, uint8_t opacity) {
  return easeExponentialOut(FadeTo::create(duration, opacity));
}

// A holder runs its actions on its picture, so they are stopped there too.
void stopPicture(SpriteContainer* holder) {
  if (!holder) return;
  holder->stopAllActions();
  if (Sprite* plain = holder->getPlainSprite()) plain->stopAllActions();
  if (Node* frame = holder->getNineSliceSprite()) frame->stopAllActions();
  if (Sprite* tile = holder->getTileSprite()) tile->stopAllActions();
}

// Many of a field's parts are optional, so a null node is simply skipped here and in fadeEased.
void fade(Node* node, float duration, uint8_t opacity) {
  if (node) node->runAction(FadeTo::create(duration, opacity));
}

void fadeEased(Node* node, float duration, uint8_t opacity) {
  if (node) node->runAction(easedFade(duration, opacity));
}

void colourText(KivoLabelNode* label, const Color3B& colour) {
  if (label && label->textLabel()) label->textLabel()->setColor(colour);
}

// Field positions are in the parent's space, so the touch is converted to that space before the
// two are compared. Without a parent the raw location is used.
Vec2 inParent(const Node* node, const Touch* touch) {
  const Node* parent = node->getParent();
  return parent ? parent->convertTouchToNodeSpace(touch) : (touch ? touch->getLocation() : Vec2());
}

}  // namespace

// Grows the list on demand and treats a negative row as row 0. The reference is valid only until a
// later call makes the vector grow.
int& PreschoolField::rowWidthAt(int row) {
  const std::size_t index = std::size_t(std::max(row, 0));
  if (index >= rowWidths_.size()) rowWidths_.resize(index + 1, 0);
  return rowWidths_[index];
}

// --- containers ----------------------------------------------------------------------------

Vec2 PreschoolField::addItem(PreschoolField* item, float) {
  // Holds the item for the whole call, whatever the changes to attached_ release.
  RefPtr<PreschoolField> keep(item);
  const std::string key = std::to_string(item->number_);
  // Entries are keyed by the item's number, so adding the same number again replaces its entry
  // instead of doubling it.
  std::erase_if(attached_, [&](const auto& entry) { return entry.first == key; });
  attached_.emplace_back(key, item);
  setCheck(true);

  const Vec2 at = getPosition();
  const Size box = getContentSize();
  const Size size = item->getContentSize();
  Vec2 p;
  float w = 0;
  // Labels fill rows from the left, each taking 90% of its width. In a box 200 wide, labels of 100
  // take 90: the second reaches 180 and fits, the third would reach 270 and opens the next row.
  if (item->isDragLabel()) {
    w = size.width * 0.9f;
    float r = float(rowWidthAt(row_));
    if (r + w > box.width && r > 0) {
      ++row_;
      r = 0;
    }
    // The x is the label's centre: the box's left edge, plus the width already used, plus half its
    // own. Row 0 lies height / 1.8 below the top edge and each further row one label height lower,
    // so labels 36 high sit 20 and 56 below it.
    p = Vec2(at.x - box.width * 0.5f + r + w * 0.5f,
             at.y + box.height * 0.5f - size.height / 1.8f - float(row_) * size.height);
  } else {
    // Pictures stay level with the container's centre and are placed from the left edge of its
    // picture, not of its content box.
    p = Vec2(at.x - pictureSize_.width * 0.5f + usedWidth_ + item->pictureSize_.width * 0.5f, at.y);
  }
  attachedCount_ = int(attached_.size());
  int& used = rowWidthAt(row_);
  used = int(float(used) + w);
  usedWidth_ += w;
  return p;
}

void PreschoolField::removeItem(PreschoolField* item, float) {
  RefPtr<PreschoolField> keep(item);
  const std::string key = std::to_string(item->number_);
  std::erase_if(attached_, [&](const auto& entry) { return entry.first == key; });
  attachedCount_ = int(attached_.size());
  // The last item to leave unchecks the container, the counterpart of setCheck(true) in addItem.
  if (attachedCount_ == 0) setCheck(false);
  // Only labels are laid out in rows, so a picture leaving needs no new layout.
  if (!item->isDragLabel()) return;

  // Drops the clip moveInside may have set for this box; outside it the label must show in full.
  item->clipRect_ = Rect();
  row_ = 0;
  // The remaining labels are placed again from row 0, so the old row widths must not count towards
  // the wrapping test.
  std::fill(rowWidths_.begin(), rowWidths_.end(), 0);
  const Vec2 at = getPosition();
  const Size box = getContentSize();
  for (PreschoolField* field : attachedFields()) {
    const Size size = field->getContentSize();
    const float w = size.width;
    float r = float(rowWidthAt(row_));
    // The same first-row rule as addItem: a label wider than the box still starts in row 0.
    if (r + w > box.width && r > 0) {
      ++row_;
      rowWidthAt(row_) = 0;
      r = 0;
    }
    // Goes through the field's own setPosition, so the new spot is also recorded as newPosition_.
    field->setPosition(Vec2(at.x - box.width * 0.5f + r + w * 0.5f,
                            at.y + box.height * 0.5f - size.height / 1.8f - float(row_) * size.height));
    int& used = rowWidthAt(row_);
    used = int(float(used) + w);
  }
}

// Forgets the attached items without touching them: their positions, their box_ and this field's
// check state stay as they are.
void PreschoolField::resetInsidePositions() {
  attachedCount_ = 0;
  usedWidth_ = 0;
  attached_.clear();
  row_ = 0;
  std::fill(rowWidths_.begin(), rowWidths_.end(), 0);
}

// beginTouch refreshes this value even for a touch that then misses the field.
Vec2 PreschoolField::getOriginalPosition() const { return touchStartPosition_; }

// A point exactly on the centre line counts as both before and after.
bool PreschoolField::pointBeforeBounds(const Vec2& point) const { return point.x <= insideBounds().midX(); }
bool PreschoolField::pointAfterBounds(const Vec2& point) const { return point.x >= insideBounds().midX(); }

// Takes over only the width; the height stays. The delegate is told even when node is null and
// nothing changed.
void PreschoolField::adjustContentSize(Node* node) {
  if (node) setContentSize(Size(node->getContentSize().width, getContentSize().height));
  if (PreschoolFieldDelegate* d = delegate_.get()) d->renderPositions();
}

// --- touches -------------------------------------------------------------------------------

bool PreschoolField::beginTouch(Touch* touch, Event* event) {
  const Scene* scene = Director::instance().getRunningScene();
  if (!scene || !scene->isVisible() || !getParent()) return false;
  // ccTouchEnded springs back to this spot. placed_ is cleared with it, so only a move made during
  // this touch can cancel the return.
  touchStartPosition_ = getPosition();
  placed_ = false;
  if (!touchInBounds(touch)) return false;
  if (isLetterKind()) {
    // No overlay means no keyboard shown.
    const CollegeMenu* menu = Application::getMenu();
    const PreschoolKeyboard* keyboard = menu ? menu->getKeyboard() : nullptr;
    // Letter fields refuse a new touch while the keyboard is up.
    if (keyboard && keyboard->isKeyboardVisible()) return false;
  }
  touching_ = true;
  if (PreschoolFieldDelegate* d = delegate_.get()) d->touchBegan(this, touch, event);
  // Taken after the delegate call, so a move made there is included. With the field at (100, 50)
  // and the finger at (90, 60) the offset is (10, -10); adding it to the finger's position gives
  // the field's.
  grabOffset_ = getPosition() - inParent(this, touch);
  return true;
}

// Runs the same checks and tells the delegate, even for a disabled field, but answers false so the
// touch is not claimed.
bool PreschoolField::ccTouchBeganEnabled(Touch* touch, Event* event) {
  beginTouch(touch, event);
  return false;
}

bool PreschoolField::ccTouchBegan(Touch* touch, Event* event) {
  // disabled_ is tested first, so a disabled field keeps its touchStartPosition_ and placed_
  // unchanged.
  if (disabled_ || !beginTouch(touch, event)) return false;
  // The finger holds the field now: a move still under way would pull it away.
  if (drag_ && !drawsLine_) stopMoves(this);
  if (touching_ && drawsLine_ && dragLine_) {
    Application::playClick();
    // A fade left from the previous touch would go on writing the opacity against the new one.
    stopPicture(dragLine_.get());
    if (connectionLine_) {
      stopPicture(connectionLine_.get());
      // The existing link is dimmed while a new line is drawn; ccTouchEnded brings it back to 255.
      connectionLine_->runAction(easedFade(0.5f, 100));
    }
    // The line starts with no length and ccTouchMoved stretches it to the finger.
    dragLine_->setPreferedSize(Size(0, dragLine_->getContentSize().height));
    dragLine_->runAction(easedFade(0.5f, 255));
  }
  return true;
}

void PreschoolField::ccTouchMoved(Touch* touch, Event*) {
  if (disabled_ || !drag_) return;
  const Vec2 p = inParent(this, touch);
  if (!drawsLine_) {
    // The field does not follow the finger by itself: it reports the move and leaves the
    // positioning to the delegate.
    if (PreschoolFieldDelegate* d = delegate_.get()) d->moveMe(getTag(), touch, grabOffset_);
  }
  if (!touching_ || !drawsLine_ || !dragLine_) return;
  const float x = getPosition().x;
  // The distance is horizontal and signed, negative when the finger is left of the starting point.
  const float d = getZOrder() == 2
                      ? (p.x - (x + getContentSize().width * dragLine_->getAnchorPoint().x)) / 1.5f
                      : p.x - x;
  // A line of x scale 0 shows no length whatever it is given.
  const float scaleX = dragLine_->getScaleX();
  // The preferred size applies before scaling, so it is divided by the scale: a distance of 150 at
  // scale 0.5 asks for 300.
  if (scaleX != 0) dragLine_->setPreferedSize(Size(d / scaleX, dragLine_->getContentSize().height));
  // The vector runs from the finger to the field. A finger straight to the right gives an angle of
  // 180 and a rotation of 0; one up and right at 45 degrees gives -135 and a rotation of 315.
  const Vec2 v = getPosition() - p;
  dragLine_->setRotation(180 - std::atan2(v.y, v.x) * kRadToDeg);
}

void PreschoolField::ccTouchEnded(Touch* touch, Event* event) {
  // Comes before the disabled check, so a field disabled during the touch still hides its drag
  // line and restores the link.
  if (touching_ && drawsLine_ && dragLine_) {
    stopPicture(dragLine_.get());
    dragLine_->runAction(easedFade(0.5f, 0));
    if (connectionLine_) {
      stopPicture(connectionLine_.get());
      connectionLine_->runAction(easedFade(0.5f, 255));
    }
  }
  touching_ = false;
  if (disabled_ || !drag_) return;
  PreschoolFieldDelegate* d = delegate_.get();
  // Without a delegate nobody can place the field, and it stays where it was released.
  if (!d) return;
  d->touchEnded(this, touch, event);
  // A move called from touchEnded sets placed_; if none did, the drop was not taken and the field
  // bounces back.
  if (!placed_) runMove(this, easeBounceOut(FieldMoveTo::create(0.6f, touchStartPosition_)));
  placed_ = false;
}

void PreschoolField::ccTouchCancelled(Touch*, Event*) { touching_ = false; }

// --- moves ---------------------------------------------------------------------------------

void PreschoolField::moveOver(PreschoolField* box, float, int) {
  const float w = pictureSize_.width * insideValue_ * 0.5f;
  placed_ = true;
  // The old container lets go before the new one adds, so the field is counted in one at a time.
  // Dropping it on the same box removes it and adds it again.
  if (RefPtr<PreschoolField> old = box_.get()) old->removeItem(this, w);
  box_ = box;
  box->addItem(this, w);
  // The field covers the box's centre, so the spot addItem returns is not used.
  setPosition(box->getPosition());
  setRotation(0);
}

void PreschoolField::moveOverAndAdjust(PreschoolField* box, float, int) {
  const float w = pictureSize_.width * insideValue_ * 0.5f;
  placed_ = true;
  if (RefPtr<PreschoolField> old = box_.get()) old->removeItem(this, w);
  // Saves the box's size for restoreMe, starts its resize and also starts this field's move, which
  // is why no move is run here.
  box->resizeTo(this);
  box_ = box;
  box->addItem(this, w);
  setRotation(0);
  // Inside the box the field shows without its own background; moveOut fades it in again and
  // restores the text colour.
  if (background_) background_->runAction(easedFade(0.5f, 0));
  if (label_) colourText(label_.get(), label_->getKivoLabelColorOn());
}

void PreschoolField::moveInside(PreschoolField* box, float value, int) {
  // Kept because moveOut later derives a width from it.
  insideValue_ = value;
  placed_ = true;
  if (RefPtr<PreschoolField> old = box_.get()) old->removeItem(this, 0);
  box_ = box;
  const Vec2 p = box->addItem(this, 0);
  const Size size = getContentSize();
  const float boxWidth = box->getContentSize().width;
  // A label wider than its box is clipped to 95% of the box's width, measured from the label's
  // centre. For a box 200 wide the clip runs from -100 to 90.
  if (isDragLabel() && size.width > boxWidth)
    clipRect_ = Rect(-boxWidth * 0.5f, -size.height * 0.5f, boxWidth * 0.95f, size.height);
  // The turn apart from the move: a move replaced early must not leave the field askew.
  runMove(this, RateEaseOut::create(FieldMoveTo::create(0.3f, p), 0.2f));
  runAction(RotateTo::create(0.4f, 360));
  // addItem has already counted this field, so each later arrival gets a higher z order and lies
  // on top.
  setZOrder(box->attachedCount_);
  if (value > 0) ++box->valuedCount_;
}

// The distance counts from the current position, so a call during another move starts from
// wherever the field has got to.
void PreschoolField::moveLeft(float distance) {
  if (disabled_) return;
  placed_ = true;
  const Vec2 at = getPosition();
  runMove(this, easeBackOut(FieldMoveTo::create(0.5f, Vec2(at.x - distance, at.y))));
}

void PreschoolField::moveTo(float x, bool force) {
  if (disabled_ && !force) return;
  placed_ = true;
  // Only x is given; y comes from the start of the last touch, which brings a dragged field back
  // to the height it was picked up from.
  runMove(this, easeBackOut(FieldMoveTo::create(0.5f, Vec2(x, touchStartPosition_.y))));
}

void PreschoolField::moveToXY(const Vec2& point, bool force) {
  if (disabled_ && !force) return;
  placed_ = true;
  runMove(this, easeBackOut(FieldMoveTo::create(0.5f, point)));
}

void PreschoolField::moveToLastPosition() {
  // Runs for a disabled field too, since there is no check here.
  runMove(this, easeBounceOut(FieldMoveTo::create(0.6f, touchStartPosition_)));
  placed_ = false;
}

void PreschoolField::moveOut(const Vec2& point) { moveOut(point, false); }

void PreschoolField::moveOut(const Vec2& point, bool stay) {
  const float w = insideValue_ * pictureSize_.width * 0.5f;
  placed_ = true;
  if (RefPtr<PreschoolField> old = box_.get()) {
    old->removeItem(this, 2 * w);
    // Cleared before restoreMe, because that makes the delegate lay the fields out and this one
    // must already count as outside the box.
    box_ = nullptr;
    old->restoreMe();
  }
  box_ = nullptr;
  if (label_) colourText(label_.get(), label_->getKivoLabelColor());
  fade(background_.get(), 0.5f, 255);
  // With stay the links to the box are undone but the field is left in place, for a caller that
  // moves it itself.
  if (!stay) runMove(this, easeBackOut(FieldMoveTo::create(0.5f, point)));
}

// --- geometry ------------------------------------------------------------------------------

bool PreschoolField::ccTouchInBounds(Touch*, Event*) { return false; }

// The background's box decides what can be touched, not the content size, and a field without a
// background takes no touches. Both box and point are in this field's own space.
bool PreschoolField::touchInBounds(Touch* touch) const {
  const Node* background = getChildByTag(kBackgroundTag);
  return background && background->boundingBox().containsPoint(convertTouchToNodeSpace(touch));
}

// A location in the field's own space against a centre in its parent's; nothing calls these.
bool PreschoolField::touchBeforeBounds(Touch* touch) const {
  return convertTouchToNodeSpace(touch).x <= insideBounds().midX();
}
bool PreschoolField::touchAfterBounds(Touch* touch) const {
  return convertTouchToNodeSpace(touch).x >= insideBounds().midX();
}
bool PreschoolField::touchBeforeBounds(const PreschoolField* field) const {
  return field->insideBounds().midX() <= insideBounds().midX();
}
bool PreschoolField::touchAfterBounds(const PreschoolField* field) const {
  return field->insideBounds().midX() >= insideBounds().midX();
}

// The box is in the parent's space, so centres compare correctly between fields of the same
// parent.
Rect PreschoolField::insideBounds() const { return boundingBox(); }

// --- states --------------------------------------------------------------------------------

void PreschoolField::setCheck(bool check) {
  // Containers call this for each item added, so an unchanged state must not start the fades
  // again.
  if (check == check_) return;
  check_ = check;
  if (isKind({"longlabel"})) {
    fade(circle_.get(), 0.5f, check ? 0 : 255);
    fade(selectedCircle_.get(), 0.5f, check ? 255 : 0);
  }
  if (!keepsBackground_) fade(background_.get(), 0.5f, check ? 0 : 255);
  fade(selectedPicture_.get(), 0.5f, check ? 255 : 0);
  if (label_) colourText(label_.get(), check ? label_->getKivoLabelColorOn() : label_->getKivoLabelColor());
  Label* text = label_ ? label_->textLabel() : nullptr;
  // A checked letter blinks, fading out in 0.5 s and back in 0.9 s until unchecked. The blink
  // never ends by itself, so it is stopped first and the text then returns to full opacity.
  if (isLetterKind() && text) {
    text->stopAllActions();
    if (check)
      text->runAction(RepeatForever::create(Sequence::create(easedFade(0.5f, 0), easedFade(0.9f, 255))));
    else
      text->runAction(easedFade(0.5f, 255));
  }
  if (isKind({"domino"})) {
    // From and back to where the field was placed: every field shares the laid-out spot.
    stopAllActions();
    // FieldMoveTo leaves newPosition_ alone, so repeated checking does not add up: the piece rises
    // by 40 times the scale ratio and returns to the same spot.
    const Vec2 to = check ? newPosition_ + Vec2(0, 40 * Application::scaleRatio) : newPosition_;
    runAction(easeExponentialOut(FieldMoveTo::create(0.5f, to)));
  }
  if (check) {
    if (neutralLayer_) neutralLayer_->stopAllActions();
    if (yellowLayer_) yellowLayer_->stopAllActions();
  }
  fadeEased(neutralLayer_.get(), 0.9f, check ? 0 : 150);
  fadeEased(yellowLayer_.get(), 0.9f, check ? 50 : 0);
}

void PreschoolField::setCorrect(bool correct) {
  correct_ = correct;
  judged_ = true;
  if (!keepsBackground_) fade(background_.get(), 0.9f, 0);
  fade(correct ? correctPicture_.get() : badPicture_.get(), 0.5f, 255);
  if (isKind({"longlabel"})) {
    fade(circle_.get(), 0.5f, 0);
    fade(selectedCircle_.get(), 0.5f, 0);
    fade(correct ? goodCircle_.get() : badCircle_.get(), 0.5f, 255);
  }
  if (label_) colourText(label_.get(), correct ? label_->getKivoLabelColorGood() : Color3B{226, 0, 85});
  // Only the layer for this verdict is shown. Fades left by setCheck are stopped first, as they
  // would write the same opacity at the same time.
  LayerColor* shown = correct ? greenLayer_.get() : redLayer_.get();
  for (LayerColor* layer : {neutralLayer_.get(), yellowLayer_.get(), shown})
    if (layer) layer->stopAllActions();
  fadeEased(neutralLayer_.get(), 0.9f, 0);
  fadeEased(yellowLayer_.get(), 0.9f, 0);
  fadeEased(shown, 0.9f, 50);
}

void PreschoolField::setDisabled(bool disabled) {
  disabled_ = disabled;
  // Disabling a domino also stops whatever its two halves are running; enabling it does not start
  // that again.
  if (!disabled || !isKind({"domino"}) || !background_) return;
  for (int tag : {kHalfATag, kHalfBTag})
    if (Node* half = background_->getChildByTag(tag)) half->stopAllActions();
}

void PreschoolField::setValue(const std::string& value) {
  // Stored for every kind, but only letter fields show it as text.
  value_ = value;
  if (!isLetterKind() || !label_ || !label_->textLabel()) return;
  // The question gives the typed text itself; an empty slot keeps asking.
  label_->textLabel()->setString(value.empty() ? "?" : value);
}

// --- connect items -------------------------------------------------------------------------

void PreschoolField::setCovalue(PreschoolField* partner) { setCovalue(partner, false); }

void PreschoolField::setCovalue(PreschoolField* partner, bool draw) {
  // The old link goes first, so a null partner simply clears it and draw = false leaves a partner
  // with no line.
  covalue_ = nullptr;
  if (connectionLine_) {
    removeChild(connectionLine_.get());
    connectionLine_ = nullptr;
    connectionLinePicture_.clear();
  }
  covalue_ = partner;
  const bool right = isKind({"labelRight", "imglabelRight"});
  if (!partner || !draw || !(right || isKind({"labelLeft", "imglabelLeft"}))) return;

  const Vec2 at = getPosition();
  const Vec2 other = partner->getPosition();
  const Size size = getContentSize();
  // A field of no height would divide by zero: its partner counts as level.
  const int n = size.height > 0 ? int((other.y - at.y) / size.height) : 0;
  const int k = std::abs(n) % 3 + 1;
  connectionLinePicture_ = "line-" + std::to_string(k) + ".png";
  connectionLine_ = SpriteContainer::create(connectionLinePicture_);
  if (!connectionLine_) {
    // The name is kept only while a line exists, so it is cleared when the picture cannot be
    // created.
    connectionLinePicture_.clear();
    return;
  }
  // A level partner counts as upward and is flipped too.
  if (n >= 0) connectionLine_->setFlipY(true);
  Vec2 anchor;
  // The right column mirrors the left: the picture is flipped and the anchor's x is 1 - 0.065.
  if (right) {
    connectionLine_->setFlipX(true);
    anchor = Vec2(0.935f, k == 1 || n < 0 ? 1.0f : 0.43f);
  } else {
    anchor = Vec2(0.065f, k == 1 || n < 0 ? 1.0f : k == 3 ? 0.25f : 0.43f);
  }
  connectionLine_->setAnchorPoint(anchor);
  const float s = getLayoutScaleX();
  connectionLine_->setScale(s);
  // The gap less half a width and 26% of a width. For a left item 110 wide with its partner 400 to
  // the right, 400 - 55 - 28.6 is 316.4, cut to 316.
  const float length = std::abs(std::trunc(other.x - at.x - size.width * 0.5f - size.width * 0.065f * 4));
  // Divided by the scale as in ccTouchMoved, unless the scale is 0.
  connectionLine_->setPreferedSize(Size(s != 0 ? length / s : length, connectionLine_->getContentSize().height));
  // Starts the line near the side facing the partner: 93.5% across a left item, 6.5% across a
  // right one.
  connectionLine_->setPosition(size.width * (1 - anchor.x), size.height);
  addChild(connectionLine_.get());
}

// --- lines ---------------------------------------------------------------------------------

void PreschoolField::drawLineFrom(Renderer& renderer, const AffineTransform& world, const Vec2& from,
                                  const Vec2& to, Texture* texture, float width, bool repeat) {
  if (!texture) return;
  const float distance = from.distance(to);
  // With repeat the quad is first made width long and then stretched to the distance: width 100.7
  // over 300 gives a length of 100 and a scale of 3. Otherwise the quad is as long as the distance
  // and is not scaled.
  const float length = repeat ? std::trunc(width) : distance;
  // Also keeps the division by length below from meeting zero.
  if (length <= 0) return;
  const float height = float(texture->height());
  // The texture coordinate is length / texture width and can pass 1: a line of 300 with a texture
  // 64 wide needs about 4.7 copies.
  texture->setRepeat(true);
  AffineTransform m = AffineTransform::scaling(repeat ? distance / length : 1.0f, 1.0f)
                          .then(AffineTransform::rotationDegrees(-degree(to - from)))
                          .then(AffineTransform::translation(from.x, from.y))
                          .then(world);
  renderer.drawQuad(m, Rect(0, -height * 0.5f, length, height), displayColor(), texture,
                    Rect(0, 0, length / float(texture->width()), 1));
}

// Angle in degrees, with x = 0 handled apart to avoid dividing by it. atan covers only the right
// half, so 180 is added on the left: (-1, 1) gives 135 and (-1, -1) gives 225. Straight left gives
// -180 and a zero vector 0.
float PreschoolField::degree(const Vec2& vector) const {
  if (vector.x == 0) return vector.y == 0 ? 0.0f : vector.y > 0 ? 90.0f : -90.0f;
  if (vector.x < 0 && vector.y == 0) return -180.0f;
  const float a = std::atan(vector.y / vector.x) * kRadToDeg;
  return vector.x < 0 ? a + 180 : a;
}

// --- positions and sizes -------------------------------------------------------------------

void PreschoolField::setPosition(const Vec2& position) {
  // Records where the field belongs; setCheck and resizeTo aim at this spot, not at where an
  // animation has brought the field.
  newPosition_ = position;
  KivoNode::setPosition(position);
}

void PreschoolField::setPositionWithAnimation(const Vec2& position) {
  // Set at once, not when the move ends, so anything reading it meanwhile already aims at the new
  // place.
  newPosition_ = position;
  // Only the move: a placeholder's resize under way must still end in its new width.
  runMove(this, easeExponentialIn(FieldMoveTo::create(0.5f, position)));
}

void PreschoolField::resizeTo(PreschoolField* item) {
  // Must be read before the resize changes the width, since restoreMe returns to it.
  savedContentSize_ = getContentSize();
  WeakPtr<PreschoolField> resized(item);
  stopTagged(this, kResizeTag);
  // The width is taken over only after the 0.5 s fade, from the item's size at that moment.
  Action* resize = Sequence::create(easedFade(0.5f, 0), CallFunc::create([this, resized] {
                                      // An item destroyed meanwhile gives no width.
                                      if (PreschoolField* f = resized.get()) adjustContentSize(f);
                                    }));
  resize->setTag(kResizeTag);
  runAction(resize);
  // Aims at this field's laid-out spot, which holds even if the field itself is still moving
  // there.
  runMove(item, easeExponentialOut(FieldMoveTo::create(0.5f, newPosition_)));
}

void PreschoolField::restoreMe() {
  // Left before its resize ended: the width of the field that has gone must not come after.
  stopTagged(this, kResizeTag);
  fade(background_.get(), 0.5f, 255);
  // Only the width is restored; the height stays as it is now.
  setContentSize(Size(savedContentSize_.width, getContentSize().height));
  if (PreschoolFieldDelegate* d = delegate_.get()) d->renderPositions();
}
