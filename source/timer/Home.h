#pragma once
// The home scene: the contraction timer. For now an empty screen under its layer (tag 100).

#include "engine/scene/Scene.h"

class Home : public engine::Layer {
 public:
  static constexpr int kTag = 100;
  static engine::Scene* scene();
  static Home* create();
  bool init() override;
  const char* className() const override { return "Home"; }
};
