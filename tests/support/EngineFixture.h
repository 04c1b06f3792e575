#pragma once
// Starts every engine test from a clean director, scheduler, action manager and pool.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace testsupport {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Director::reset();
    director().setFrameSize(engine::Size(480, 320));
    director().setRenderer(&renderer);
  }
  void TearDown() override {
    engine::Director::reset();
    engine::AutoreleasePool::current().drain();
  }
  static engine::Director& director() { return engine::Director::instance(); }
  // Advances `frames` frames of `dt` seconds each.
  void step(int frames = 1, float dt = 1.0f / 60) {
    for (int i = 0; i < frames; ++i) director().mainLoop(dt);
  }
  // A running scene, entered at once.
  engine::Scene* runScene() {
    engine::Scene* s = engine::Scene::create();
    director().runWithScene(s);
    step(1, 0);
    return s;
  }

  engine::RecordingRenderer renderer;
};

}  // namespace testsupport
