#pragma once
// One finger (or the mouse) on the screen. Locations are in the y-up window space of the nodes.

#include "engine/base/Geometry.h"

namespace engine {

class Touch {
 public:
  explicit Touch(int id = 0) : id_(id) {}
  int getId() const { return id_; }
  Vec2 getLocation() const { return location_; }
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  Vec2 getDelta() const { return location_ - previous_; }

  void begin(Vec2 p) { start_ = previous_ = location_ = p; }
  void moveTo(Vec2 p) { previous_ = location_; location_ = p; }

 private:
  int id_;
  Vec2 location_, previous_, start_;
};

// Passed beside every touch; carries nothing yet.
class Event {};

}  // namespace engine
