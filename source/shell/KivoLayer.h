#pragma once
// The framework's base of full-screen layers. Screens that must let go of something before the
// scene is popped (a web view, a running question) answer true to haveWillFinish() and override
// willFinish(); KivoDirector's pops call it on the leaving scene's layers that answer true.

#include "engine/scene/Scene.h"

class KivoLayer : public engine::Layer {
 public:
  static KivoLayer* create();
  const char* className() const override { return "KivoLayer"; }

  // Called before the layer's scene leaves the stack; nothing to do by default.
  virtual void willFinish() {}
  // Whether the pops should call willFinish() on this layer.
  virtual bool haveWillFinish() { return false; }

  // A new scene holding `layer` as its child with `tag`, as the screens' scene() make theirs;
  // null when either is missing.
  static engine::Scene* sceneWith(engine::Layer* layer, int tag = 1);
};
