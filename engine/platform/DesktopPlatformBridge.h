#pragma once
// The desktop bridge: the browser through xdg-open, everything a phone has and the desktop
// lacks as one log line.
//
// openUrl starts "xdg-open <address>" without a shell (fork, execvp), detached (double fork,
// reaped at once) with its standard streams on /dev/null. Launching can be switched off with
// setLaunchEnabled(false) or LUMARET_NO_BROWSER=1 in the environment: accepted addresses are then
// logged and reported as opened, so tests and headless runs never start a browser.
//
// Web view: the desktop has none; the first address given after showWebView opens in the
// browser (subject to the same switch), later ones until removeWebView are only logged.
//
// Social plug-in: every request logs one line and answers NotAvailable on the next tick.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/PlatformBridge.h"

namespace engine {

class DesktopSocialPlugin final : public SocialPlugin {
 public:
  void logIn(bool interactive, SocialCallback done) override;
  void postOnWall(const WallPost& post, SocialCallback done) override;
  void tweet(const std::string& message, const std::string& picturePath,
             SocialCallback done) override;
  void sendEmail(const std::string& subject, const std::string& htmlBody,
                 const std::vector<std::string>& recipients, SocialCallback done) override;
};

class DesktopPlatformBridge final : public PlatformBridge {
 public:
  bool openUrl(const std::string& address) override;
  void showWebView(float x, float y, float width, float height) override;
  void updateWebViewUrl(const std::string& address) override;
  void removeWebView() override;
  void vibrate() override;
  // Through SDL_ShowSimpleMessageBox when a window is set, else as one log line.
  void showMessageBox(const std::string& title, const std::string& text) override;
  SocialPlugin& social() override { return social_; }

  // Overrides LUMARET_NO_BROWSER either way.
  void setLaunchEnabled(bool enabled) { launchEnabled_ = enabled; }
  // The set value, else false when LUMARET_NO_BROWSER is set to anything but "" or "0".
  bool isLaunchEnabled() const;

  // The host's SDL_Window (as void* so that this library need not know the host); null for
  // none. Not owned.
  void setWindow(void* sdlWindow) { window_ = sdlWindow; }

  // Every message box shown so far, (title, text), in order (the host's dump lists them).
  const std::vector<std::pair<std::string, std::string>>& messages() const { return messages_; }

 private:
  std::vector<std::pair<std::string, std::string>> messages_;
  std::optional<bool> launchEnabled_;
  void* window_ = nullptr;
  bool webViewShown_ = false;
  bool webViewOpened_ = false;
  DesktopSocialPlugin social_;
};

}  // namespace engine
