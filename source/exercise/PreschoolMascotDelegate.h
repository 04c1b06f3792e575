#pragma once
// What a mascot is told about the learner's answers (and the share page it may open). Every
// operation does nothing unless overridden.
//
// Holders keep a mascot delegate through a weak handle: a delegate destroyed while something
// still points to it is simply no longer called.

#include "engine/base/WeakRef.h"

class PreschoolMascotDelegate : public engine::WeakTarget {
 public:
  ~PreschoolMascotDelegate() override = default;

  virtual void mascotNeutral() {}
  virtual void mascotSad() {}
  virtual void mascotHappy() {}
  virtual void showShare() {}
};
