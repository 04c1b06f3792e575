#pragma once
// Scenes and layers: full-window nodes positioned by their bottom-left corner.

#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  const char* className() const override { return "Scene"; }
};

// A full-window node that can take touches. It registers with the director's touch dispatcher
// only when asked (registerTouches); it unregisters on exit and when destroyed.
class Layer : public Node, public TouchDelegate {
 public:
  static Layer* create();
  bool init() override;
  const char* className() const override { return "Layer"; }
  void onExit() override;

  void registerTouches(int priority = 0, bool swallows = true);
  void unregisterTouches();
};

// A layer filled with one colour; full-window size unless given another.
class LayerColor : public Layer {
 public:
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  bool initWithColor(const Color4B& color);
  bool initWithColor(const Color4B& color, float width, float height);
  const char* className() const override { return "LayerColor"; }
  void draw(Renderer& renderer, const AffineTransform& world) override;
  void describe(JsonWriter& out, float windowHeight) const override;

  void setBlendMode(BlendMode blend) { blend_ = blend; }

 private:
  BlendMode blend_ = BlendMode::Normal;
};

}  // namespace engine
