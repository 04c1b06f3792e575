/*
 * Keeps the stack of scenes and runs the frame loop over the one on show. Stack calls edit stack_
 * at once but only note the wanted scene in next_; setNextScene, reached from mainLoop and
 * drawScene, later moves it into running_ and makes the enter and exit calls. end() is different:
 * it exits and cleans up immediately. A transition is itself a scene on the stack, and
 * transitionFinished puts its incoming scene in its place before the next switch discards it.
 */
#include "engine/scene/Director.h"

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TransitionScene.h"

namespace engine {
namespace {
// Never destroyed at exit: nodes that outlive main must still find a director.
Director* theDirector = nullptr;

TransitionScene* asTransition(Scene* s) { return dynamic_cast<TransitionScene*>(s); }
}  // namespace

Director& Director::instance() {
  if (!theDirector) theDirector = new Director();
  return *theDirector;
}

void Director::reset() {
  Director& d = instance();
  d.end();
  d.notificationNode_ = nullptr;
  d.touchDispatcher_.removeAllDelegates();
  d.actionManager_->removeAllActions();
  d.scheduler_->unscheduleAll();
  d.scheduler_->update(0);  // runs and drops queued main-thread tasks
  AutoreleasePool::current().drain();
  // Nothing refers to the old services any more.
  Director* fresh = new Director();
  Director* old = theDirector;
  // Swapped in before the old director is deleted: node destructors call Director::instance() and
  // must not reach one that is half destroyed.
  theDirector = fresh;
  delete old;
}

Director::Director()
    : actionManager_(std::make_unique<ActionManager>()), scheduler_(std::make_unique<Scheduler>()) {
  scheduler_->setActionManager(actionManager_.get());
}

Director::~Director() = default;

// --- scene stack --------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  if (running_ || !stack_.empty()) {
    log("runWithScene: a scene is already running; pushing instead");
  }
  pushScene(scene);
}

void Director::pushScene(Scene* scene) {
  if (!scene) return;
  // Pushing after end() starts the loop again.
  ended_ = false;
  // The covered scene stays on the stack and must keep its actions and callbacks, so the switch
  // only exits it.
  sendCleanupToScene_ = false;
  stack_.emplace_back(scene);
  next_ = scene;
}

void Director::replaceScene(Scene* scene) {
  if (!scene) return;
  if (stack_.empty()) {
    pushScene(scene);
    return;
  }
  sendCleanupToScene_ = true;
  // If the replaced scene is the one on show, running_ still retains it, so it lives until the
  // switch exits it.
  stack_.back() = scene;
  next_ = scene;
}

void Director::popScene() { popScene(nullptr); }

void Director::popScene(Scene* next) {
  if (stack_.empty()) return;
  stack_.pop_back();
  // With the last scene gone the run ends, and a `next` passed in is not used.
  if (stack_.empty()) {
    end();
    return;
  }
  sendCleanupToScene_ = true;
  next_ = next ? next : stack_.back().get();
}

void Director::popToRootScene() {
  if (stack_.size() <= 1) return;
  // Scenes above the root that are not running are cleaned up now; the running one exits and
  // is cleaned up at the switch.
  while (stack_.size() > 1) {
    RefPtr<Scene> s = stack_.back();
    stack_.pop_back();
    if (s != running_) s->cleanup();
  }
  sendCleanupToScene_ = true;
  next_ = stack_.back();
}

Scene* Director::currentScene() const { return stack_.empty() ? nullptr : stack_.back().get(); }

Scene* Director::previousScene() const {
  return stack_.size() < 2 ? nullptr : stack_[stack_.size() - 2].get();
}

void Director::end() {
  RefPtr<Scene> running = running_;
  next_ = nullptr;
  if (running) {
    running->onExitTransitionDidStart();
    running->onExit();
    running->cleanup();
    // A transition cut short leaves its incoming scene entered but on no stack.
    if (TransitionScene* t = asTransition(running.get())) {
      t->inScene()->onExit();
      t->inScene()->cleanup();
    }
  }
  for (auto& s : stack_)
    if (s != running) s->cleanup();
  stack_.clear();
  running_ = nullptr;
  ended_ = true;
  // Touches are off during a transition; one cut short here must not leave them off for the next
  // run.
  touchDispatcher_.setDispatchEvents(true);
}

void Director::setNotificationNode(Node* node) { notificationNode_ = node; }
Node* Director::getNotificationNode() const { return notificationNode_.get(); }

void Director::transitionFinished(TransitionScene* transition) {
  if (!transition) return;
  Scene* incoming = transition->inScene();
  if (!stack_.empty() && stack_.back() == transition) stack_.back() = incoming;
  // The second test covers a transition that finishes before it was switched in: its incoming
  // scene then runs directly.
  if (running_ == transition || next_ == transition) next_ = incoming;
}

void Director::setNextScene() {
  RefPtr<Scene> prev = running_;
  RefPtr<Scene> next = next_;
  next_ = nullptr;
  TransitionScene* prevT = asTransition(prev.get());
  TransitionScene* nextT = asTransition(next.get());

  if (prev && !nextT) {
    prev->onExitTransitionDidStart();
    prev->onExit();
    // A finished transition always goes; it cleans up its outgoing scene if it was told to.
    if (sendCleanupToScene_ || prevT) prev->cleanup();
  }
  if (nextT) {
    // A transition started on top of another takes over the other's incoming scene.
    Scene* outgoing = prevT ? prevT->inScene() : prev.get();
    // If A is going to B through one transition when a second starts, B is the second's outgoing
    // scene. The cleanup choice is handed over too, because the outgoing scene leaves only when
    // that transition ends.
    nextT->setOutgoing(outgoing, sendCleanupToScene_);
    if (prevT) {
      prevT->onExit();
      prevT->cleanup();
    }
  }
  running_ = next;
  // A transition that ran its course has already entered its incoming scene, which must not get
  // the enter calls again.
  bool alreadyEntered = prevT && !nextT && prevT->inScene() == next.get();
  if (running_ && !alreadyEntered) {
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
  }
}

// --- frame loop ---------------------------------------------------------------------------------

void Director::queueTouch(TouchPhase phase, Vec2 location) { queuedTouches_.push_back({phase, location}); }

void Director::dispatchTouch(TouchPhase phase, Vec2 location) {
  switch (phase) {
    case TouchPhase::Began:
      // A second Began closes the first touch, so delegates see Began, Cancelled, Began, Ended
      // rather than two open touches.
      if (touchDown_) touchDispatcher_.dispatch(TouchPhase::Cancelled, &touch_);
      touch_.begin(location);
      touchDown_ = true;
      break;
    case TouchPhase::Moved:
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      if (!touchDown_) return;
      touch_.moveTo(location);
      if (phase != TouchPhase::Moved) touchDown_ = false;
      break;
  }
  touchDispatcher_.dispatch(phase, &touch_);
}

void Director::processTouches() {
  std::vector<QueuedTouch> events;
  // Taken out first: a touch queued by a handler waits for the next frame and does not disturb the
  // loop below.
  events.swap(queuedTouches_);
  for (const QueuedTouch& e : events) dispatchTouch(e.phase, e.location);
}

void Director::mainLoop(float dt) {
  // Answers come in at frame time, also while drawing is paused, so that nothing waits on them.
  if (!ended_) {
    if (HttpClient* http = HttpClient::existing()) http->deliver();
  }
  if (!animating_ || ended_) {
    AutoreleasePool::current().drain();
    return;
  }
  processTouches();
  scheduler_->update(dt);
  // Comes after the tick, so a scene asked for by a touch or callback of this frame is also drawn
  // in this frame.
  if (next_) setNextScene();
  draw();
  ++frames_;
  AutoreleasePool::current().drain();
}

// Works while animation is stopped too; queued touches stay queued.
void Director::drawScene() {
  if (ended_) return;
  if (next_) setNextScene();
  draw();
  ++frames_;
  AutoreleasePool::current().drain();
}

void Director::draw() {
  if (renderer_) drawTo(*renderer_);
}

void Director::drawTo(Renderer& renderer) {
  renderer.beginFrame(frameSize_);
  AffineTransform identity;
  // Both visits start from identity, so the notification node ignores whatever transform the scene
  // has.
  if (running_) running_->visit(renderer, identity);
  if (notificationNode_) notificationNode_->visit(renderer, identity);
  if (overlayPainter_) overlayPainter_(renderer);
  renderer.endFrame();
}

}  // namespace engine
