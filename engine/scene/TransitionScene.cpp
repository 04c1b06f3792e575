/*
 * Runs a timed changeover between two scenes, both kept alive through RefPtrs. Entering starts a
 * TransitionProgress action, which feeds setProgress on each step and calls finish at the end;
 * finish resets both scenes and reports to the director. setOutgoing has to come before onEnter,
 * since entering already notifies the outgoing scene. Touch dispatch stays off from onEnter until
 * onExit.
 */
#include "engine/scene/TransitionScene.h"

#include "engine/actions/Action.h"
#include "engine/base/JsonWriter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

// Drives a transition's progress and finishes it when the time is up.
class TransitionProgress final : public ActionInterval {
 public:
  static TransitionProgress* create(float duration) {
    return createAutoreleasedWith<TransitionProgress>(
        [&](TransitionProgress& a) { return a.initWithDuration(duration); });
  }
  Action* clone() const override { return create(duration_); }
  void update(float t) override {
    // The cast is unchecked, so this action may run on a TransitionScene and no other node.
    auto* transition = static_cast<TransitionScene*>(target_);
    transition->setProgress(t);
    if (t >= 1) transition->finish();
  }
};

bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
  // Refusing a null incoming scene here is what lets later methods use in_ without a check, unlike
  // out_.
  if (!incoming || !Scene::init()) return false;
  duration_ = duration > 0 ? duration : 0;
  in_ = incoming;
  return true;
}

void TransitionScene::setOutgoing(Scene* outgoing, bool cleanupAtEnd) {
  // A scene replacing itself is treated as having no outgoing side; otherwise it would be entered,
  // exited and drawn twice.
  out_ = outgoing == in_.get() ? nullptr : outgoing;
  cleanupOutgoing_ = cleanupAtEnd;
}

void TransitionScene::onEnter() {
  Scene::onEnter();
  Director& d = Director::instance();
  d.touchDispatcher().setDispatchEvents(false);
  if (out_) out_->onExitTransitionDidStart();
  in_->onEnter();
  finished_ = false;
  setProgress(0);
  runAction(TransitionProgress::create(duration_));
}

void TransitionScene::onExit() {
  Scene::onExit();
  // The outgoing scene's onExit was held back until now, because it was still being drawn.
  if (out_) out_->onExit();
  in_->onEnterTransitionDidFinish();
  Director::instance().touchDispatcher().setDispatchEvents(true);
}

void TransitionScene::cleanup() {
  Scene::cleanup();
  if (out_ && cleanupOutgoing_) out_->cleanup();
}

void TransitionScene::setProgress(float p) { progress_ = p; }

void TransitionScene::resetScene(Scene* scene) {
  if (!scene) return;
  scene->setPosition(Vec2());
  scene->setScale(1);
  scene->setRotation(0);
  scene->setVisible(true);
}

void TransitionScene::finish() {
  // Makes a repeated call harmless: the director is told once per onEnter.
  if (finished_) return;
  finished_ = true;
  resetScene(in_.get());
  resetScene(out_.get());
  Director::instance().transitionFinished(this);
}

void TransitionScene::drawScenes(Renderer& renderer, const AffineTransform& world) {
  if (out_) out_->visit(renderer, world);
  in_->visit(renderer, world);
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentWorld) {
  if (!isVisible()) return;
  AffineTransform world = nodeToParentTransform().then(parentWorld);
  drawScenes(renderer, world);
  // Own children (a colour layer, for instance) go on top.
  for (Node* child : sortedChildren()) child->visit(renderer, world);
}

void TransitionScene::describe(JsonWriter& out, float windowHeight) const {
  Scene::describe(out, windowHeight);
  out.key("progress").value(double(progress_));
}

}  // namespace engine
