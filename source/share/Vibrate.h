#pragma once
// A short vibration of the device, through the platform bridge (the desktop logs it).

class Vibrate {
 public:
  static void vibrate();
};
