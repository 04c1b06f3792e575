/*
 * Sets up full-window nodes and a coloured rectangle layer on top of them. Both init() methods
 * take the window size from the Director and switch positioning to the bottom-left corner, and
 * LayerColor runs Layer::init() before applying its own colour and size. Touch registration goes
 * through the Director's dispatcher, with the layer itself as the delegate.
 */
#include "engine/scene/Scene.h"

#include "engine/base/JsonWriter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
  setIgnoreAnchorPointForPosition(true);
  // The anchor still sets the pivot for scale and rotation: in an 800x600 window it lies at (400,
  // 300), while position (0, 0) keeps the corner at the origin.
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::instance().getWinSize());
  return true;
}

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::instance().getWinSize());
  return true;
}

void Layer::onExit() {
  unregisterTouches();
  Node::onExit();
}

void Layer::registerTouches(int priority, bool swallows) {
  Director::instance().touchDispatcher().addTargetedDelegate(this, priority, swallows);
}

void Layer::unregisterTouches() { Director::instance().touchDispatcher().removeDelegate(this); }

LayerColor* LayerColor::create(const Color4B& color) {
  return createAutoreleasedWith<LayerColor>(
      [&](LayerColor& layer) { return layer.initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float w, float h) {
  return createAutoreleasedWith<LayerColor>(
      [&](LayerColor& layer) { return layer.initWithColor(color, w, h); });
}

bool LayerColor::initWithColor(const Color4B& color) {
  Size win = Director::instance().getWinSize();
  return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float w, float h) {
  if (!Layer::init()) return false;
  // Alpha is kept apart as the node's opacity; displayColor() joins the two again when drawing.
  setColor(color.rgb());
  setOpacity(color.a);
  // Must follow Layer::init(), which sets the window size.
  setContentSize(Size(w, h));
  return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& world) {
  const Size& s = getContentSize();
  if (s.width <= 0 || s.height <= 0) return;
  renderer.drawQuad(world, Rect(0, 0, s.width, s.height), displayColor(), nullptr,
                    Rect(0, 0, 1, 1), blend_);
}

void LayerColor::describe(JsonWriter& out, float windowHeight) const {
  Layer::describe(out, windowHeight);
  const Color3B& c = getColor();
  out.key("color").beginArray().value(int(c.r)).value(int(c.g)).value(int(c.b)).endArray();
}

}  // namespace engine
