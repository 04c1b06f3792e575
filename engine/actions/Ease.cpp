/*
 * Turns linear progress into curved progress and hands it to a wrapped interval action. EaseAction
 * copies the inner action's duration, starts and stops it along with itself, and on update passes
 * on easeValue's result, so the inner action never sees the unshaped time.
 */
#include "engine/actions/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kBackOvershoot = 1.70158;
constexpr double kElasticPeriod = 0.3;

// Four parabolas of the same steepness, 7.5625 = 2.75 squared, whose pieces meet at height 1. At t
// = 1 / 2.75 the first gives 1, and the second gives 0.25 + 0.75 = 1 too.
double bounceOut(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}
}  // namespace

float easeValue(EaseCurve curve, float tf) {
  // Pins both ends, since some formulas miss them: ExponentialIn would give 2^-10, about 0.001, at
  // 0.
  if (tf <= 0) return 0;
  if (tf >= 1) return 1;
  const double t = tf;
  double v = t;
  switch (curve) {
    case EaseCurve::SineIn: v = 1 - std::cos(t * kPi / 2); break;
    case EaseCurve::SineOut: v = std::sin(t * kPi / 2); break;
    case EaseCurve::SineInOut: v = -0.5 * (std::cos(kPi * t) - 1); break;
    case EaseCurve::ExponentialIn: v = std::pow(2.0, 10 * (t - 1)); break;
    case EaseCurve::ExponentialOut: v = 1 - std::pow(2.0, -10 * t); break;
    case EaseCurve::ExponentialInOut:
      v = t < 0.5 ? 0.5 * std::pow(2.0, 10 * (2 * t - 1)) : 0.5 * (2 - std::pow(2.0, -10 * (2 * t - 1)));
      break;
    case EaseCurve::BounceIn: v = 1 - bounceOut(1 - t); break;
    case EaseCurve::BounceOut: v = bounceOut(t); break;
    case EaseCurve::BackIn: v = t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); break;
    case EaseCurve::BackOut: {
      double u = t - 1;
      v = u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
      break;
    }
    case EaseCurve::ElasticOut: {
      // A quarter-period shift puts the sine at -1 when t is 0, so the curve leaves from 1 - 1 =
      // 0.
      double s = kElasticPeriod / 4;
      v = std::pow(2.0, -10 * t) * std::sin((t - s) * 2 * kPi / kElasticPeriod) + 1;
      break;
    }
  }
  return float(v);
}

EaseAction* EaseAction::create(ActionInterval* action, EaseCurve curve) {
  return createAutoreleased<EaseAction>(action, curve);
}

bool EaseAction::init(ActionInterval* action, EaseCurve curve) {
  if (!action) return false;
  inner_ = action;
  curve_ = curve;
  return initWithDuration(action->getDuration());
}

Action* EaseAction::clone() const {
  // The inner action is cloned as well, so the copy does not share its running state.
  return create(static_cast<ActionInterval*>(inner_->clone()), curve_);
}

void EaseAction::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void EaseAction::stop() {
  inner_->stop();
  ActionInterval::stop();
}

void EaseAction::update(float t) { inner_->update(easeValue(curve_, t)); }

}  // namespace engine
