/*
 * Passes a vibration request straight to the shared platform bridge.
 */
#include "source/share/Vibrate.h"

#include "engine/platform/PlatformBridge.h"

void Vibrate::vibrate() { engine::PlatformBridge::shared().vibrate(); }
