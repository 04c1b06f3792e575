/*
 * Keeps the clock of timed actions and turns it into the progress value given to update().
 * Starting an action rewinds its clock, the first step then counts no time, and later steps add
 * their dt. An interval is not done before that first step, even at zero duration.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {
namespace {
// Absorbs the rounding of summed frame times (60 x 1/60 can fall short of 1 by an ulp).
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void Action::startWithTarget(Node* target) {
  originalTarget_ = target_ = target;
}

void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float duration) {
  duration_ = std::max(duration, 0.0f);
  return true;
}

bool ActionInterval::isDone() const {
  return !firstTick_ && elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  firstTick_ = true;
}

void ActionInterval::step(float dt) {
  if (firstTick_) {
    firstTick_ = false;
    elapsed_ = 0;
  } else {
    elapsed_ += dt;
  }
  // A zero duration goes straight to 1 and never reaches the division.
  float t = (duration_ <= 0 || elapsed_ + kTimeEpsilon >= duration_)
                ? 1.0f
                : float(std::clamp(elapsed_ / duration_, 0.0, 1.0));
  update(t);
}

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(float) {
  done_ = true;
  update(1);
}

}  // namespace engine
