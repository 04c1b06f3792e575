/*
 * Declares the curve function and the action that applies it to another interval action. An
 * EaseAction holds one inner action and stands in for it, forwarding start, stop and progress. The
 * inline helpers at the end each fix one curve and go through EaseAction::create.
 */
#pragma once
// Eases: reshape an interval action's progress 0..1 with a curve. Every curve gives 0 at 0 and
// 1 at 1; back and elastic overshoot in between.

#include "engine/actions/Action.h"

namespace engine {

enum class EaseCurve {
  SineIn, SineOut, SineInOut,
  ExponentialIn, ExponentialOut, ExponentialInOut,
  BounceIn, BounceOut,
  BackIn, BackOut,
  ElasticOut,
};

// The curve's value at t.
float easeValue(EaseCurve curve, float t);

class EaseAction : public ActionInterval {
 public:
  static EaseAction* create(ActionInterval* action, EaseCurve curve);
  // Fails on a null action. The duration is read from the action here, once, so a later change to
  // the inner one does not carry over.
  bool init(ActionInterval* action, EaseCurve curve);
  Action* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  // The inner action can receive values outside 0..1: BackIn at 0.5 gives 0.25 * (1.35079 -
  // 1.70158), about -0.088.
  void update(float t) override;
  ActionInterval* getInnerAction() const { return inner_.get(); }
  EaseCurve getCurve() const { return curve_; }

 private:
  // Started, updated and stopped by this action, and referenced for as long as this action holds
  // it.
  RefPtr<ActionInterval> inner_;
  EaseCurve curve_ = EaseCurve::SineIn;
};

inline EaseAction* easeSineIn(ActionInterval* a) { return EaseAction::create(a, EaseCurve::SineIn); }
inline EaseAction* easeSineOut(ActionInterval* a) { return EaseAction::create(a, EaseCurve::SineOut); }
inline EaseAction* easeSineInOut(ActionInterval* a) { return EaseAction::create(a, EaseCurve::SineInOut); }
inline EaseAction* easeExponentialIn(ActionInterval* a) { return EaseAction::create(a, EaseCurve::ExponentialIn); }
inline EaseAction* easeExponentialOut(ActionInterval* a) { return EaseAction::create(a, EaseCurve::ExponentialOut); }
inline EaseAction* easeExponentialInOut(ActionInterval* a) { return EaseAction::create(a, EaseCurve::ExponentialInOut); }
inline EaseAction* easeBounceIn(ActionInterval* a) { return EaseAction::create(a, EaseCurve::BounceIn); }
inline EaseAction* easeBounceOut(ActionInterval* a) { return EaseAction::create(a, EaseCurve::BounceOut); }
inline EaseAction* easeBackIn(ActionInterval* a) { return EaseAction::create(a, EaseCurve::BackIn); }
inline EaseAction* easeBackOut(ActionInterval* a) { return EaseAction::create(a, EaseCurve::BackOut); }
inline EaseAction* easeElasticOut(ActionInterval* a) { return EaseAction::create(a, EaseCurve::ElasticOut); }

}  // namespace engine
