#pragma once
// Base of the scene transitions. A transition is a scene that wraps the incoming scene and,
// for its duration, draws it together with the outgoing one according to its progress 0..1.
// The director hands it the outgoing scene when it starts running.

#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
 public:
  bool initWithDuration(float duration, Scene* incoming);
  const char* className() const override { return "TransitionScene"; }

  Scene* inScene() const { return in_.get(); }
  Scene* outScene() const { return out_.get(); }
  float getDuration() const { return duration_; }
  float getProgress() const { return progress_; }

  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  void visit(Renderer& renderer, const AffineTransform& parentWorld) override;
  void describe(JsonWriter& out, float windowHeight) const override;

  // Called by the director as the transition starts: the scene it replaces, and whether that
  // scene is cleaned up at the end (false for a push).
  void setOutgoing(Scene* outgoing, bool cleanupAtEnd);
  // Called when the time is up: puts both scenes back to rest and tells the director.
  void finish();

 protected:
  // Progress moves from 0 to 1 over the duration; subclasses place the scenes from it.
  virtual void setProgress(float progress);
  // Draws both scenes; by default the outgoing scene first, the incoming one on top.
  virtual void drawScenes(Renderer& renderer, const AffineTransform& world);
  static void resetScene(Scene* scene);

 private:
  RefPtr<Scene> in_;
  RefPtr<Scene> out_;
  float duration_ = 0;
  float progress_ = 0;
  bool cleanupOutgoing_ = true;
  bool finished_ = false;
  friend class TransitionProgress;
};

}  // namespace engine
