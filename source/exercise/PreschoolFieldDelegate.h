#pragma once
// What an answer field reports to its question. Every operation does nothing (touchEnded:
// answers false) unless overridden.
//
// Fields hold their delegate through a weak handle and never retain it: a question destroyed
// while a field still points to it is no longer called.

#include "engine/base/Geometry.h"
#include "engine/base/WeakRef.h"

namespace engine {
class Event;
class Node;
class Touch;
}  // namespace engine

class PreschoolFieldDelegate : public engine::WeakTarget {
 public:
  ~PreschoolFieldDelegate() override = default;

  // A touch on the field was claimed; `node` is the field.
  virtual void touchBegan(engine::Node* node, engine::Touch* touch, engine::Event* event) {
    (void)node, (void)touch, (void)event;
  }
  // A claimed touch ended on a draggable field; the field does not use the answer.
  virtual bool touchEnded(engine::Node* node, engine::Touch* touch, engine::Event* event) {
    (void)node, (void)touch, (void)event;
    return false;
  }
  // Every move of the finger while a draggable field (not a line-drawing one) is dragged:
  // `tag` is the field's tag, `offset` its grab offset.
  virtual void moveMe(int tag, engine::Touch* touch, const engine::Vec2& offset) {
    (void)tag, (void)touch, (void)offset;
  }
  // A field changed its width (adjustContentSize, restoreMe): lay the fields out again.
  virtual void renderPositions() {}
};
