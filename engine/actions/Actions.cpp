/*
 * Implements the concrete actions: tweens of position, scale, rotation and opacity, composites
 * that run other actions, frame animation, and instant changes and callbacks. A tween records the
 * target's state in startWithTarget and computes each later state from that record and t, so
 * startWithTarget must come before update. Sequence, Spawn and Repeat drive their inner actions
 * through update() with a local progress, while RepeatForever steps its inner action's own clock.
 * An inner update can stop the whole composite, which clears target_, so the composites test
 * target_ after such a call before they go on.
 */
#include "engine/actions/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {
// Progress arrives as a rounded float, so a boundary may be missed by a hair. Sequence applies
// this tolerance in seconds, Repeat in loops.
constexpr double kEps = 1e-6;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// The copies are autoreleased, so the composite built from this list must take its own references
// before the pool drains.
std::vector<FiniteTimeAction*> cloneAll(const std::vector<RefPtr<FiniteTimeAction>>& list) {
  std::vector<FiniteTimeAction*> out;
  out.reserve(list.size());
  for (const auto& a : list) out.push_back(static_cast<FiniteTimeAction*>(a->clone()));
  return out;
}
}  // namespace

// --- MoveTo / MoveBy ----------------------------------------------------------------------------

MoveTo* MoveTo::create(float d, const Vec2& p) { return createAutoreleased<MoveTo>(d, p); }
bool MoveTo::init(float d, const Vec2& p) {
  end_ = p;
  return initWithDuration(d);
}
Action* MoveTo::clone() const { return create(duration_, end_); }
void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
  delta_ = end_ - start_;
}
void MoveTo::update(float t) {
  if (!target_) return;
  // The end is set from end_ itself, since start_ + delta_ can miss it by float rounding.
  target_->setPosition(t >= 1 ? end_ : start_ + delta_ * t);
}

MoveBy* MoveBy::create(float d, const Vec2& delta) { return createAutoreleased<MoveBy>(d, delta); }
bool MoveBy::init(float d, const Vec2& delta) {
  delta_ = delta;
  return initWithDuration(d);
}
Action* MoveBy::clone() const { return create(duration_, delta_); }
void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
}
void MoveBy::update(float t) {
  // Each update writes a position counted from start_, so a move made by something else while this
  // runs is overwritten.
  if (target_) target_->setPosition(start_ + delta_ * t);
}

// --- ScaleTo / ScaleBy --------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float d, float s) { return createAutoreleased<ScaleTo>(d, s, s); }
ScaleTo* ScaleTo::create(float d, float sx, float sy) { return createAutoreleased<ScaleTo>(d, sx, sy); }
bool ScaleTo::init(float d, float sx, float sy) {
  endX_ = sx;
  endY_ = sy;
  return initWithDuration(d);
}
Action* ScaleTo::clone() const { return create(duration_, endX_, endY_); }
void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
  deltaX_ = endX_ - startX_;
  deltaY_ = endY_ - startY_;
}
void ScaleTo::update(float t) {
  if (!target_) return;
  // The end is start plus delta rather than endX_, because ScaleBy keeps factors in endX_ and
  // endY_ and relies on the same start and delta fields.
  float x = t >= 1 ? startX_ + deltaX_ : startX_ + deltaX_ * t;
  float y = t >= 1 ? startY_ + deltaY_ : startY_ + deltaY_ * t;
  if (x == y) {
    target_->setScale(x);
  } else {
    target_->setScaleX(x);
    target_->setScaleY(y);
  }
}

ScaleBy* ScaleBy::create(float d, float f) { return create(d, f, f); }
ScaleBy* ScaleBy::create(float d, float fx, float fy) {
  return createAutoreleased<ScaleBy>(d, fx, fy);
}
Action* ScaleBy::clone() const { return create(duration_, endX_, endY_); }
// A node at scale 2 with factor 1.5 gets a delta of 2 * 1.5 - 2 = 1 and ends at scale 3.
void ScaleBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
  // endX_ / endY_ hold the factors; the deltas give the end scale.
  deltaX_ = startX_ * endX_ - startX_;
  deltaY_ = startY_ * endY_ - startY_;
}

// --- RotateTo / RotateBy ------------------------------------------------------------------------

RotateTo* RotateTo::create(float d, float deg) { return createAutoreleased<RotateTo>(d, deg); }
bool RotateTo::init(float d, float deg) {
  end_ = deg;
  return initWithDuration(d);
}
Action* RotateTo::clone() const { return create(duration_, end_); }
void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}
void RotateTo::update(float t) {
  // The angle is interpolated as a plain number, not by the shorter way round: from 350 to 10 the
  // node turns back through 340 degrees.
  if (target_) target_->setRotation(t >= 1 ? end_ : lerp(start_, end_, t));
}

RotateBy* RotateBy::create(float d, float deg) { return createAutoreleased<RotateBy>(d, deg); }
bool RotateBy::init(float d, float deg) {
  delta_ = deg;
  return initWithDuration(d);
}
Action* RotateBy::clone() const { return create(duration_, delta_); }
void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}
void RotateBy::update(float t) {
  if (target_) target_->setRotation(start_ + delta_ * t);
}

// --- fades --------------------------------------------------------------------------------------

FadeTo* FadeTo::create(float d, uint8_t o) { return createAutoreleased<FadeTo>(d, o); }
bool FadeTo::init(float d, uint8_t o) {
  end_ = o;
  return initWithDuration(d);
}
Action* FadeTo::clone() const { return create(duration_, end_); }
void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getOpacity();
}
void FadeTo::update(float t) {
  if (!target_) return;
  float v = t >= 1 ? float(end_) : lerp(float(start_), float(end_), t);
  // Rounded, not cut off: halfway from 255 to 0 is 127.5, which becomes 128. The clamp keeps the
  // value within a byte before the cast.
  target_->setOpacity(uint8_t(std::clamp(std::lround(v), 0L, 255L)));
}

FadeIn* FadeIn::create(float d) { return createAutoreleased<FadeIn>(d, uint8_t(255)); }
// Goes through FadeIn's own create, so the copy is a FadeIn too; the end opacity is fixed there
// and needs no passing on.
Action* FadeIn::clone() const { return create(duration_); }

FadeOut* FadeOut::create(float d) { return createAutoreleased<FadeOut>(d, uint8_t(0)); }
Action* FadeOut::clone() const { return create(duration_); }

DelayTime* DelayTime::create(float d) { return createAutoreleased<DelayTime>(d); }
Action* DelayTime::clone() const { return create(duration_); }

// --- Sequence -----------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  return createAutoreleased<Sequence>(actions);
}

// Null entries are skipped. starts_ holds each step's start time, in parallel with actions_:
// durations 1, 0 and 2 give starts 0, 1, 1 and a total of 3.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
  double total = 0;
  for (FiniteTimeAction* a : actions) {
    if (!a) continue;
    actions_.emplace_back(a);
    starts_.push_back(total);
    total += a->getDuration();
  }
  return initWithDuration(float(total));
}

Action* Sequence::clone() const { return create(cloneAll(actions_)); }

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = 0;
  currentStarted_ = false;
}

// At most one step is running: those before current_ were stopped as they finished, and those
// after it have not been started.
void Sequence::stop() {
  if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}

// One update may finish several steps. With durations 1, 0 and 2, t = 0.5 gives now = 1.5: the
// first two steps are completed in order, then the third starts and gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
  const double now = t >= 1 ? double(duration_) : double(t) * duration_;
  while (target_ && current_ < actions_.size()) {
    FiniteTimeAction* a = actions_[current_].get();
    const double start = starts_[current_];
    const double d = a->getDuration();
    if (!currentStarted_) {
      // At t = 1 this wait is skipped, so rounding cannot keep a last step from running.
      if (t < 1 && now + kEps < start) break;
      a->startWithTarget(target_);
      currentStarted_ = true;
    }
    if (t >= 1 || now + kEps >= start + d) {
      // current_ still names this step while it updates, so a stop() called from inside it reaches
      // the step through Sequence::stop.
      a->update(1);
      if (!target_) return;  // the step stopped this sequence
      a->stop();
      ++current_;
      currentStarted_ = false;
      continue;
    }
    // d is above zero here, as a step of zero length is completed by the branch above.
    a->update(float((now - start) / d));
    break;
  }
}

// --- Spawn --------------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createAutoreleased<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
  float longest = 0;
  for (FiniteTimeAction* a : actions) {
    if (!a) continue;
    actions_.emplace_back(a);
    longest = std::max(longest, a->getDuration());
  }
  return initWithDuration(longest);
}

Action* Spawn::clone() const { return create(cloneAll(actions_)); }

// All the inner actions start together, before any of them has updated, so relative ones read the
// same initial state.
void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  finished_.assign(actions_.size(), false);
  for (auto& a : actions_) a->startWithTarget(target);
}

// finished_ is empty until the first start, hence the size check. Marking everything finished
// keeps a second stop from reaching the inner actions again.
void Spawn::stop() {
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
  finished_.assign(actions_.size(), true);
  ActionInterval::stop();
}

void Spawn::update(float t) {
  for (std::size_t i = 0; i < actions_.size() && target_; ++i) {
    if (finished_[i]) continue;
    const float d = actions_[i]->getDuration();
    // Rescales progress to the inner action's own length: in a Spawn of 4 seconds, a 1-second
    // action at t = 0.125 is at 0.5, and from t = 0.25 on it is held at 1.
    float local = (t >= 1 || d <= 0) ? 1.0f : std::min(1.0f, float(double(t) * duration_ / d));
    actions_[i]->update(local);
    if (!target_) return;
    if (local >= 1) {
      // A finished action is skipped from now on, so it no longer writes to the node while longer
      // ones run.
      finished_[i] = true;
      actions_[i]->stop();
    }
  }
}

// --- Repeat / RepeatForever ---------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return createAutoreleased<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
  if (!action) return false;
  inner_ = action;
  times_ = times;
  return initWithDuration(action->getDuration() * float(times));
}

Action* Repeat::clone() const {
  return create(static_cast<FiniteTimeAction*>(inner_->clone()), times_);
}

// While done_ < times_, the inner action is started and not yet stopped; stop() and update() rely
// on this. With zero times it is not started at all.
void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  done_ = 0;
  if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
  if (done_ < times_) inner_->stop();
  done_ = times_;
  ActionInterval::stop();
}

void Repeat::update(float t) {
  // For 3 times at t = 0.5, loops is 1.5: the first pass completes one loop and restarts the inner
  // action, the second gives it 1.5 - 1 = 0.5. A zero total duration runs all the loops in one
  // update.
  const double loops = (t >= 1 || duration_ <= 0) ? double(times_) : double(t) * times_;
  while (target_ && done_ < times_) {
    const double local = loops - done_;
    if (local + kEps >= 1) {
      inner_->update(1);
      if (!target_) return;
      inner_->stop();
      // Restarting makes a relative action go on from where the last loop ended: a MoveBy of 10
      // repeated 3 times ends 30 away. After the last loop it stays stopped.
      if (++done_ < times_) inner_->startWithTarget(target_);
      continue;
    }
    inner_->update(float(local));
    break;
  }
}

RepeatForever* RepeatForever::create(ActionInterval* action) { return createAutoreleased<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
  if (!action) return false;
  inner_ = action;
  return initWithDuration(action->getDuration());
}

Action* RepeatForever::clone() const {
  return create(static_cast<ActionInterval*>(inner_->clone()));
}

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void RepeatForever::stop() {
  inner_->stop();
  ActionInterval::stop();
}

// The inner action's clock decides when a loop ends; this action's own elapsed time is not
// advanced here.
void RepeatForever::step(float dt) {
  inner_->step(dt);
  if (!target_) return;
  if (inner_->isDone()) {
    // Carry the overshoot into the next loop, which starts from the target's current state.
    double overshoot = std::max(0.0, inner_->getElapsed() - inner_->getDuration());
    inner_->stop();
    inner_->startWithTarget(target_);
    // The first step after a start counts no time, so step(0) uses it up; otherwise the overshoot
    // would be lost. A 1-second loop that reached 1.05 resumes at 0.05.
    inner_->step(0);
    if (target_ && overshoot > 0) inner_->step(float(overshoot));
  }
}

// --- Animate ------------------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) { return createAutoreleased<Animate>(animation); }

bool Animate::init(Animation* animation) {
  if (!animation) return false;
  animation_ = animation;
  return initWithDuration(animation->getDuration());
}

// The copy shares the same Animation object; only the playing state is its own.
Action* Animate::clone() const { return create(animation_.get()); }

// A target that is not a FrameDisplay is logged and left alone, yet the action still takes its
// full duration. shown_ = -1 matches no frame, so the first update sets one.
void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  display_ = dynamic_cast<FrameDisplay*>(target);
  if (!display_) log("Animate: the target cannot show sprite frames");
  original_ = display_ ? display_->getDisplayFrame() : nullptr;
  shown_ = -1;
}

// Clearing display_ makes a second stop harmless to the frame: the original is not put back again.
void Animate::stop() {
  if (display_ && animation_->getRestoreOriginalFrame() && original_)
    display_->setDisplayFrame(original_.get());
  display_ = nullptr;
  ActionInterval::stop();
}

void Animate::update(float t) {
  const auto& frames = animation_->getFrames();
  if (!display_ || frames.empty()) return;
  const std::size_t n = frames.size();
  // The last frame is the default for t = 1, where the formula below would wrap to the first. With
  // 4 frames and 2 loops, t = 0.625 gives position 5 and so frame 1, but t = 1 would give 8 % 4 =
  // 0.
  std::size_t index = n - 1;
  if (t < 1) {
    double pos = double(t) * animation_->getLoops() * double(n);
    index = std::size_t(std::floor(pos)) % n;
  }
  if (int(index) != shown_) {
    shown_ = int(index);
    display_->setDisplayFrame(frames[index].get());
  }
}

// --- instant actions ----------------------------------------------------------------------------

Show* Show::create() { return createAutoreleased<Show>(); }
void Show::update(float) {
  if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return createAutoreleased<Hide>(); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}

Place* Place::create(const Vec2& p) { return createAutoreleased<Place>(p); }
// No duration is set, so it stays 0 and a Sequence gives this action no time of its own.
bool Place::init(const Vec2& p) {
  position_ = p;
  return true;
}
void Place::update(float) {
  if (target_) target_->setPosition(position_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return createAutoreleased<RemoveSelf>(cleanup); }
bool RemoveSelf::init(bool cleanup) {
  cleanup_ = cleanup;
  return true;
}
void RemoveSelf::update(float) {
  if (target_) target_->removeFromParent(cleanup_);
}

// Each factory fills one of the three callback slots, and update() calls the first that is not
// empty. If the given function is empty, nothing is called.
CallFunc* CallFunc::create(std::function<void()> fn) {
  CallFunc* a = createAutoreleased<CallFunc>();
  a->plain_ = std::move(fn);
  return a;
}
CallFunc* CallFunc::createWithNode(std::function<void(Node*)> fn) {
  CallFunc* a = createAutoreleased<CallFunc>();
  a->withNode_ = std::move(fn);
  return a;
}
// data is kept as a bare pointer and handed back as it is; the caller must keep what it points to
// alive for as long as the action or a clone may run.
CallFunc* CallFunc::createWithNodeAndData(std::function<void(Node*, void*)> fn, void* data) {
  CallFunc* a = createAutoreleased<CallFunc>();
  a->withData_ = std::move(fn);
  a->data_ = data;
  return a;
}
// The function objects are copied with their captures, but data_ still points to the same object
// as in the source action.
Action* CallFunc::clone() const {
  CallFunc* a = createAutoreleased<CallFunc>();
  a->plain_ = plain_;
  a->withNode_ = withNode_;
  a->withData_ = withData_;
  a->data_ = data_;
  return a;
}
void CallFunc::update(float) {
  if (plain_) {
    plain_();
  } else if (withNode_) {
    withNode_(target_);
  } else if (withData_) {
    withData_(target_, data_);
  }
}

}  // namespace engine
