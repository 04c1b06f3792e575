#pragma once
// The first scene: the splash picture on white, which hands over to the home scene as soon as
// it is shown.

#include "engine/scene/Scene.h"

class SplashScreen : public engine::LayerColor {
 public:
  static engine::Scene* scene();
  static SplashScreen* create();
  bool init() override;
  const char* className() const override { return "SplashScreen"; }
  void onEnter() override;

  virtual void runApplication();
  virtual void runSync();
  virtual void showLoading();
  virtual void runSplashRunover();
};
