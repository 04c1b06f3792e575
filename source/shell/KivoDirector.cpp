#include "source/shell/KivoDirector.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"

using engine::Director;
using engine::Scene;

Scene* KivoDirector::previousScene() { return Director::instance().previousScene(); }

bool KivoDirector::popScene(Scene* next) {
  Director& director = Director::instance();
  // The engine would end the director on the last scene, and the application with it.
  if (director.getSceneCount() < 2) {
    engine::log("navigation: no scene below the top to go back to (%zu on the stack)",
                director.getSceneCount());
    return false;
  }
  director.popScene(next);
  return true;
}

bool KivoDirector::popToRootScene() {
  Director& director = Director::instance();
  if (director.getSceneCount() < 2) return false;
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
