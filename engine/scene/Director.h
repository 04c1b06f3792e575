#pragma once
// The director: the scene stack, the frame loop and the engine-wide services.
//
// Scene stack: push, pop, replace and pop-to-root change the stack at once; the running scene
// switches at the next frame's switch step. Without a transition the outgoing scene exits,
// then the incoming one enters and finishes entering, all at the switch. With a transition
// (a TransitionScene wrapping the incoming scene) the incoming scene enters when the
// transition starts; the outgoing scene exits and the incoming one finishes entering when the
// transition ends; touches are off meanwhile. Push keeps the outgoing scene (no cleanup);
// replace and pop clean it up.
//
// One frame, mainLoop(dt): queued touch events; scheduler tick (actions, per-frame updates,
// repeating callbacks, main-thread tasks); the pending scene switch; drawing of the running
// scene and then the notification node; draining of the autorelease pool.

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

class ActionManager;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TransitionScene;

class Director {
 public:
  static Director& instance();
  // Ends the run and puts every service back to its first state (used by tests and hosts).
  static void reset();

  // --- window ---------------------------------------------------------------------------------
  void setFrameSize(const Size& size) { frameSize_ = size; }
  Size getWinSize() const { return frameSize_; }
  Size getFrameSize() const { return frameSize_; }
  void setContentScaleFactor(float f) { contentScale_ = f; }
  float getContentScaleFactor() const { return contentScale_; }
  void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
  double getAnimationInterval() const { return animationInterval_; }
  // Not owned; null runs everything but drawing.
  void setRenderer(Renderer* renderer) { renderer_ = renderer; }
  Renderer* getRenderer() const { return renderer_; }
  // True once the host has given a drawing surface (see setRenderer / markHasView).
  bool hasView() const { return hasView_; }
  void markHasView() { hasView_ = true; }

  // --- scene stack ----------------------------------------------------------------------------
  void runWithScene(Scene* scene);
  void pushScene(Scene* scene);
  void replaceScene(Scene* scene);
  // Removes the top scene with cleanup; ends the director when none remain.
  void popScene();
  // As popScene, but switches to `next` (usually a transition wrapping the scene below).
  void popScene(Scene* next);
  // Keeps only the bottom scene.
  void popToRootScene();
  // The scene that is drawn now.
  Scene* getRunningScene() const { return running_.get(); }
  // The top of the stack (what will run after a pending switch); null when empty.
  Scene* currentScene() const;
  // The scene below the top, or null with fewer than two scenes.
  Scene* previousScene() const;
  // The bottom of the stack (where pop-to-root lands); null when empty.
  Scene* rootScene() const { return stack_.empty() ? nullptr : stack_.front().get(); }
  std::size_t getSceneCount() const { return stack_.size(); }
  // Cleans up every scene and stops the loop.
  void end();
  bool isEnded() const { return ended_; }

  // Drawn above the running scene every frame, transitions included. Retained.
  void setNotificationNode(Node* node);
  Node* getNotificationNode() const;

  // --- frame loop -----------------------------------------------------------------------------
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }
  void mainLoop(float dt);
  // One frame now, without advancing time: the pending switch and the drawing.
  void drawScene();
  uint64_t frameCount() const { return frames_; }
  // Draws the running scene and the notification node into `renderer`, changing nothing.
  void drawTo(Renderer& renderer);
  // Drawn last by every drawTo, window and offscreen alike (a host's stand-ins for native
  // views that lie above the frame); empty for none. Forgotten by reset().
  void setOverlayPainter(std::function<void(Renderer&)> painter) { overlayPainter_ = std::move(painter); }

  // --- input ----------------------------------------------------------------------------------
  // Queues a touch event for the next frame; `location` is in y-up window pixels.
  void queueTouch(TouchPhase phase, Vec2 location);
  // Dispatches at once (for tests).
  void dispatchTouch(TouchPhase phase, Vec2 location);

  Scheduler& scheduler() { return *scheduler_; }
  ActionManager& actionManager() { return *actionManager_; }
  TouchDispatcher& touchDispatcher() { return touchDispatcher_; }

  // Called by a transition when its time is up.
  void transitionFinished(TransitionScene* transition);

  ~Director();

 private:
  Director();
  void setNextScene();
  void draw();
  void processTouches();

  std::unique_ptr<ActionManager> actionManager_;
  std::unique_ptr<Scheduler> scheduler_;
  TouchDispatcher touchDispatcher_;
  Renderer* renderer_ = nullptr;

  std::vector<RefPtr<Scene>> stack_;
  RefPtr<Scene> running_;
  RefPtr<Scene> next_;
  RefPtr<Node> notificationNode_;
  bool sendCleanupToScene_ = false;

  Size frameSize_{1024, 768};
  float contentScale_ = 1;
  double animationInterval_ = 1.0 / 60;
  bool animating_ = true;
  bool ended_ = false;
  bool hasView_ = false;
  uint64_t frames_ = 0;
  std::function<void(Renderer&)> overlayPainter_;

  struct QueuedTouch {
    TouchPhase phase;
    Vec2 location;
  };
  std::vector<QueuedTouch> queuedTouches_;
  Touch touch_{0};
  bool touchDown_ = false;
};

}  // namespace engine
