#pragma once
// Scene transitions. Each wraps the incoming scene; hand it to the director's push, replace or
// pop. On the desktop they draw as named; headless only their timing matters.

#include "engine/base/Color.h"
#include "engine/scene/TransitionScene.h"

namespace engine {

class LayerColor;

// The outgoing scene fades into a colour during the first half, the incoming one out of it
// during the second.
class TransitionFade : public TransitionScene {
 public:
  static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::black());
  bool init(float duration, Scene* scene, const Color3B& color);
  const char* className() const override { return "TransitionFade"; }

 protected:
  void setProgress(float p) override;
  void drawScenes(Renderer& renderer, const AffineTransform& world) override;

 private:
  RefPtr<LayerColor> veil_;
};

// The incoming scene appears over the outgoing one.
class TransitionCrossFade : public TransitionScene {
 public:
  static TransitionCrossFade* create(float duration, Scene* scene);
  const char* className() const override { return "TransitionCrossFade"; }

 protected:
  void drawScenes(Renderer& renderer, const AffineTransform& world) override;
};

// The incoming scene moves in over the outgoing one (from the left or from the right); with
// `push` the outgoing scene slides out the other side (a slide-in).
class TransitionMoveIn : public TransitionScene {
 public:
  enum class From { Left, Right };
  static TransitionMoveIn* create(float duration, Scene* scene, From from, bool push = false);
  bool init(float duration, Scene* scene, From from, bool push);
  const char* className() const override { return "TransitionMoveIn"; }

 protected:
  void setProgress(float p) override;

 private:
  From from_ = From::Left;
  bool push_ = false;
};

inline TransitionMoveIn* transitionMoveInL(float d, Scene* s) {
  return TransitionMoveIn::create(d, s, TransitionMoveIn::From::Left);
}
inline TransitionMoveIn* transitionMoveInR(float d, Scene* s) {
  return TransitionMoveIn::create(d, s, TransitionMoveIn::From::Right);
}
inline TransitionMoveIn* transitionSlideInL(float d, Scene* s) {
  return TransitionMoveIn::create(d, s, TransitionMoveIn::From::Left, true);
}
inline TransitionMoveIn* transitionSlideInR(float d, Scene* s) {
  return TransitionMoveIn::create(d, s, TransitionMoveIn::From::Right, true);
}

// A page turn drawn as a wipe: forward uncovers the incoming scene from the right edge
// leftwards; backward lays the incoming scene down from the left edge.
class TransitionPageTurn : public TransitionScene {
 public:
  static TransitionPageTurn* create(float duration, Scene* scene, bool backwards);
  bool init(float duration, Scene* scene, bool backwards);
  const char* className() const override { return "TransitionPageTurn"; }

 protected:
  void drawScenes(Renderer& renderer, const AffineTransform& world) override;

 private:
  bool backwards_ = false;
};

}  // namespace engine
