#pragma once
// Touches for tests that press what the screen shows: a finger down and up at a window point,
// and the centre of a node's box in window space.

#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace testsupport {

inline void tapAt(engine::Vec2 at) {
  engine::Director::instance().dispatchTouch(engine::TouchPhase::Began, at);
  engine::Director::instance().dispatchTouch(engine::TouchPhase::Ended, at);
}

inline engine::Vec2 centreOf(const engine::Node* node) {
  const engine::Rect r = node->worldBoundingBox();
  return engine::Vec2(r.midX(), r.midY());
}

}  // namespace testsupport
