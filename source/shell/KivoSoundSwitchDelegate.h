#pragma once
// What shows the sound switch's state (the menu button's icon). The shell owns the switch and
// tells whatever node was pressed, without knowing what kind of widget it is.

class KivoSoundSwitchDelegate {
 public:
  virtual ~KivoSoundSwitchDelegate() = default;
  // The switch is now `on` (true: sounds play).
  virtual void soundSwitchChanged(bool /*on*/) {}
};
