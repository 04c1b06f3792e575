#pragma once
// The interval and instant actions. See Action.h for the timing rule.

#include <functional>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

// --- interval actions ---------------------------------------------------------------------------

class MoveTo : public ActionInterval {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  bool init(float duration, const Vec2& position);
  Action* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 end_, start_, delta_;
};

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  bool init(float duration, const Vec2& delta);
  Action* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  Vec2 delta_, start_;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  bool init(float duration, float scaleX, float scaleY);
  Action* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

// Multiplies the scale the target has when the action starts.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float factor);
  static ScaleBy* create(float duration, float factorX, float factorY);
  Action* clone() const override;
  void startWithTarget(Node* target) override;
};

// Interpolates literally from the current angle to the given one, without wrapping:
// 36000 degrees over 2900 s turns slowly and steadily.
class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float degrees);
  bool init(float duration, float degrees);
  Action* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float end_ = 0, start_ = 0;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float degrees);
  bool init(float duration, float degrees);
  Action* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float delta_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  bool init(float duration, uint8_t opacity);
  Action* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  uint8_t end_ = 255, start_ = 255;
};

// Fades to 255.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  Action* clone() const override;
};

// Fades to 0.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  Action* clone() const override;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  bool init(float duration) { return initWithDuration(duration); }
  Action* clone() const override;
  void update(float) override {}
};

// Runs its actions one after another.
class Sequence : public ActionInterval {
 public:
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  template <class... A>
  static Sequence* create(FiniteTimeAction* first, A*... rest) {
    return create(std::vector<FiniteTimeAction*>{first, rest...});
  }
  bool init(const std::vector<FiniteTimeAction*>& actions);
  Action* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  std::vector<RefPtr<FiniteTimeAction>> actions_;
  std::vector<double> starts_;  // start time of each action
  std::size_t current_ = 0;     // first action not yet finished
  bool currentStarted_ = false;
};

// Runs its actions side by side; lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  template <class... A>
  static Spawn* create(FiniteTimeAction* first, A*... rest) {
    return create(std::vector<FiniteTimeAction*>{first, rest...});
  }
  bool init(const std::vector<FiniteTimeAction*>& actions);
  Action* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  std::vector<RefPtr<FiniteTimeAction>> actions_;
  std::vector<bool> finished_;
};

// Runs its action `times` times; each loop restarts it from the target's current state.
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  bool init(FiniteTimeAction* action, unsigned times);
  Action* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  RefPtr<FiniteTimeAction> inner_;
  unsigned times_ = 1;
  unsigned done_ = 0;
};

// Runs its action again and again; each loop restarts it from the target's current state.
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(ActionInterval* action);
  bool init(ActionInterval* action);
  Action* clone() const override;
  bool isDone() const override { return false; }
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float) override {}
  ActionInterval* getInnerAction() const { return inner_.get(); }

 private:
  RefPtr<ActionInterval> inner_;
};

// Shows the frames of an animation on a target that can display sprite frames.
class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  bool init(Animation* animation);
  Action* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Animation* getAnimation() const { return animation_.get(); }

 private:
  RefPtr<Animation> animation_;
  RefPtr<SpriteFrame> original_;
  FrameDisplay* display_ = nullptr;
  int shown_ = -1;
};

// --- instant actions ----------------------------------------------------------------------------

class Show : public ActionInstant {
 public:
  static Show* create();
  bool init() { return true; }
  Action* clone() const override { return create(); }
  void update(float) override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  bool init() { return true; }
  Action* clone() const override { return create(); }
  void update(float) override;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& position);
  bool init(const Vec2& position);
  Action* clone() const override { return create(position_); }
  void update(float) override;

 private:
  Vec2 position_;
};

// Removes the target from its parent (with cleanup unless told otherwise).
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  bool init(bool cleanup);
  Action* clone() const override { return create(cleanup_); }
  void update(float) override;

 private:
  bool cleanup_ = true;
};

// Calls a function: without arguments, with the target, or with the target and a value.
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn);
  static CallFunc* createWithNode(std::function<void(Node*)> fn);
  static CallFunc* createWithNodeAndData(std::function<void(Node*, void*)> fn, void* data);
  bool init() { return true; }
  Action* clone() const override;
  void update(float) override;

 private:
  std::function<void()> plain_;
  std::function<void(Node*)> withNode_;
  std::function<void(Node*, void*)> withData_;
  void* data_ = nullptr;
};

}  // namespace engine
