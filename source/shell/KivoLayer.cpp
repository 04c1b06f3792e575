/*
 * Makes the plain layer and wraps a given layer in a new scene at z-order 0.
 */
#include "source/shell/KivoLayer.h"

KivoLayer* KivoLayer::create() { return engine::createAutoreleased<KivoLayer>(); }

engine::Scene* KivoLayer::sceneWith(engine::Layer* layer, int tag) {
  engine::Scene* scene = engine::Scene::create();
  if (!scene || !layer) return nullptr;
  scene->addChild(layer, 0, tag);
  return scene;
}
