#include "source/shell/KivoDirector.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "engine/base/Ref.h"
#include "source/shell/KivoLayer.h"

using engine::Director;
using engine::Scene;

namespace {

void finishTop() {
  Scene* top = Director::instance().currentScene();
  if (auto* transition = dynamic_cast<engine::TransitionScene*>(top)) top = transition->inScene();
  if (!top) return;
  // Copies: a layer's willFinish may change the scene's children.
  const std::vector<engine::Node*> children = top->getChildren();
  std::vector<engine::RefPtr<KivoLayer>> layers;
  for (engine::Node* child : children)
    if (auto* layer = dynamic_cast<KivoLayer*>(child); layer && layer->haveWillFinish()) layers.emplace_back(layer);
  for (const engine::RefPtr<KivoLayer>& layer : layers) layer->willFinish();
}

}  // namespace

Scene* KivoDirector::previousScene() { return Director::instance().previousScene(); }

bool KivoDirector::popScene(Scene* next) {
  Director& director = Director::instance();
  // The engine would end the director on the last scene, and the application with it.
  if (director.getSceneCount() < 2) {
    engine::log("navigation: no scene below the top to go back to (%zu on the stack)",
                director.getSceneCount());
    return false;
  }
  finishTop();
  director.popScene(next);
  return true;
}

bool KivoDirector::popToRootScene() {
  Director& director = Director::instance();
  if (director.getSceneCount() < 2) return false;
  finishTop();
  director.popToRootScene();
  return true;
}

Scene* KivoDirector::currentScene() { return Director::instance().currentScene(); }

Scene* KivoDirector::rootScene() {
  Scene* root = Director::instance().rootScene();
  // A replace through a transition leaves the transition on the stack until it ends.
  if (auto* transition = dynamic_cast<engine::TransitionScene*>(root)) return transition->inScene();
  return root;
}

std::size_t KivoDirector::getSceneCount() { return Director::instance().getSceneCount(); }
