#pragma once
// What a button (KivoButton, KivoMenuButton) reports to the object that took over its presses.
// Every operation receives the button's element name, the touch and its event (both null for a
// press made in code); every one does nothing (isEnabled: answers true) unless overridden.
//
// Buttons hold their delegate through a weak handle and never retain it: a delegate destroyed
// while a button still points to it is no longer called, and the button then ignores touches.

#include <string>

#include "engine/base/WeakRef.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class KivoButtonDelegate : public engine::WeakTarget {
 public:
  ~KivoButtonDelegate() override = default;

  // Asked at touch begin, before anything changes; false makes the button ignore the touch.
  virtual bool isEnabled(const std::string& name) {
    (void)name;
    return true;
  }
  // A touch was accepted and the pictures have started to cross-fade.
  virtual void kivoButtonTouchBegan(const std::string& name, engine::Touch* touch, engine::Event* event) {
    (void)name, (void)touch, (void)event;
  }
  // The end of every accepted touch of a push button, after touchFinished.
  virtual void kivoButtonTouchEnded(const std::string& name, engine::Touch* touch, engine::Event* event) {
    (void)name, (void)touch, (void)event;
  }
  // The press: the end of an accepted touch of a push button.
  virtual void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) {
    (void)name, (void)touch, (void)event;
  }
};
