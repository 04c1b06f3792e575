#pragma once
// Actions: changes of a node over time, in the usual tween model.
//
// Timing rule, used by every action:
//  - elapsed time starts at 0 on the first update after runAction (that update's dt is not
//    counted); later updates add their dt;
//  - an interval action of duration d maps elapsed / d to 0..1 (an ease reshapes that value);
//    it ends on the update where elapsed >= d, and that update sets its exact end value;
//  - an instant action fires on its first update; at the head of a Sequence it fires on the
//    first update after runAction.
// Composite actions (Sequence, Spawn, Repeat) start each inner action when its turn comes, so
// relative actions read the target's state at that moment. Actions change their target
// through the node's virtual setters.

#include <functional>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  // A fresh copy, autoreleased, not started.
  virtual Action* clone() const = 0;
  virtual bool isDone() const = 0;
  virtual void startWithTarget(Node* target);
  // Ends the action early or at its end; the target is forgotten.
  virtual void stop();
  // Advances by dt seconds.
  virtual void step(float dt) = 0;
  // Sets the state at progress t (0..1).
  virtual void update(float t) = 0;

  Node* getTarget() const { return target_; }
  Node* getOriginalTarget() const { return originalTarget_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Action() = default;
  Node* target_ = nullptr;
  Node* originalTarget_ = nullptr;
  int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }

 protected:
  float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
 public:
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  double getElapsed() const { return elapsed_; }

 protected:
  bool initWithDuration(float duration);
  double elapsed_ = 0;
  bool firstTick_ = true;
};

class ActionInstant : public FiniteTimeAction {
 public:
  bool isDone() const override { return done_; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;

 protected:
  bool done_ = false;
};

}  // namespace engine
