#include "source/timer/Home.h"

using namespace engine;

Scene* Home::scene() {
  Scene* s = Scene::create();
  if (Home* layer = Home::create()) s->addChild(layer, 0, kTag);
  return s;
}

Home* Home::create() { return createAutoreleased<Home>(); }

bool Home::init() {
  if (!Layer::init()) return false;
  addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
  return true;
}
