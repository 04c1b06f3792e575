#pragma once
// What the application asks of the platform beyond drawing and sound: opening an address in
// the browser, an embedded web view, vibration, a native message box and the social plug-in.
//
// The host installs its bridge with setShared; until then the desktop bridge answers. Call
// from the main thread.

#include <string>
#include <string_view>

#include "engine/platform/SocialPlugin.h"

namespace engine {

class PlatformBridge {
 public:
  virtual ~PlatformBridge() = default;

  // The current bridge; the desktop one when none is set. Never null.
  static PlatformBridge& shared();
  // Not owned; null puts the desktop bridge back.
  static void setShared(PlatformBridge* bridge);

  // True for an address the bridge may hand to a browser: an http, https or file address
  // (scheme case-insensitive) with something after the colon and no control characters.
  static bool isOpenableAddress(std::string_view address);
  // The address cut before its query and fragment, which may carry tokens (for log lines).
  static std::string loggableAddress(std::string_view address);

  // Opens the address in the system browser. Other addresses ("javascript:", "data:", "") are
  // refused with one log line. True when the browser was asked to open it.
  virtual bool openUrl(const std::string& address) = 0;

  // An embedded web view over the given window rectangle (points, y-down from the top left).
  virtual void showWebView(float x, float y, float width, float height) = 0;
  // Loads `address` in the web view shown; same address rules as openUrl.
  virtual void updateWebViewUrl(const std::string& address) = 0;
  virtual void removeWebView() = 0;

  virtual void vibrate() = 0;
  // A modal message with one OK button.
  virtual void showMessageBox(const std::string& title, const std::string& text) = 0;

  virtual SocialPlugin& social() = 0;
};

}  // namespace engine
