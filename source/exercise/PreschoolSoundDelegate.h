#pragma once
// What the sound area reports to the question that replays its spoken instruction. Does
// nothing unless overridden.
//
// The sound area holds its delegate through a weak handle: a delegate destroyed while the area
// still points to it is simply no longer called.

#include "engine/base/WeakRef.h"

class PreschoolSoundDelegate : public engine::WeakTarget {
 public:
  ~PreschoolSoundDelegate() override = default;

  // A touch began on the visible sound area.
  virtual void soundTapped() {}
};
