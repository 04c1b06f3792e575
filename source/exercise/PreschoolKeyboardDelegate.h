#pragma once
// What the on-screen keyboard reports to the question that types on it. Every operation does
// nothing unless overridden. `typed` is the keyboard's own list of slot texts (an empty text
// is an unfilled slot), valid for the duration of the call.
//
// The keyboard holds its delegate through a weak handle: a delegate destroyed while the
// keyboard still points to it is simply no longer called.

#include <string>
#include <vector>

#include "engine/base/WeakRef.h"

class PreschoolKeyboardDelegate : public engine::WeakTarget {
 public:
  ~PreschoolKeyboardDelegate() override = default;

  // The last slot was filled and none is empty (before the keyboard hides); also on callTyped.
  virtual void keyboardFinishes(const std::vector<std::string>& typed) { (void)typed; }
  // A slot changed or the keyboard was shown; `index` is the slot just filled, or the slot
  // before the cursor after showing and clearing (-1 when the cursor is at the first slot).
  virtual void keyboardTyped(const std::vector<std::string>& typed, int index) {
    (void)typed;
    (void)index;
  }
  // The keyboard starts to hide, and again when its hiding slide has ended.
  virtual void keyboardEnded() {}
  // The keyboard is shown.
  virtual void keyboardInitiates() {}
};
