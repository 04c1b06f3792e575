#pragma once
// The scene-stack operations the navigation relies on, over the engine's director. Unlike the
// engine's plain pop, which ends the director when it removes the last scene, every pop here
// first checks that a scene remains below the top and otherwise refuses with one log line.
// A pop that goes ahead first calls willFinish() on the layers of the top scene (the incoming
// scene of a transition still running there) that answer haveWillFinish(); the scenes below
// the top have already left the screen when they were covered.

#include <cstddef>

namespace engine {
class Scene;
}

class KivoDirector {
 public:
  // The scene just below the top of the stack, or null with fewer than two scenes.
  static engine::Scene* previousScene();
  // Removes the top scene (cleaning it up) and runs `next`, usually a transition wrapping
  // previousScene(); null runs the scene below as it is. False, and nothing changes, when no
  // scene would remain.
  static bool popScene(engine::Scene* next = nullptr);
  // Keeps only the bottom scene. False when there was nothing above it.
  static bool popToRootScene();
  // The top of the stack (what runs after a pending switch), or null when the stack is empty.
  static engine::Scene* currentScene();
  // The bottom scene (the home scene), seen through a transition still bringing it in; null
  // when the stack is empty.
  static engine::Scene* rootScene();
  static std::size_t getSceneCount();
};
