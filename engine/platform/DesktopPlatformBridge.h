#pragma once
// The desktop bridge: the browser through xdg-open, everything a phone has and the desktop
// lacks as one log line, and a memory of what was asked for the host's dump.
//
// openUrl starts "xdg-open <address>" without a shell (fork, execvp), detached (double fork,
// reaped at once) with its standard streams on /dev/null. Launching can be switched off with
// setLaunchEnabled(false) or LUMARET_NO_BROWSER=1 in the environment, and is always off once
// setHeadless(true): accepted addresses are then logged and reported as opened, so tests and
// headless runs never start a browser.
//
// Web view: the desktop has none; the host draws its place. The first address given after
// showWebView opens in the browser (subject to the same switch), later ones until removeWebView
// are only logged.
//
// Social plug-in: every request is recorded, logs one line and answers NotAvailable on the next
// tick.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/PlatformBridge.h"

namespace engine {

// One request to the social plug-in, its arguments under their names in SocialPlugin.h.
struct SocialCall {
  std::string op;  // "logIn", "postOnWall", "tweet" or "sendEmail"
  std::vector<std::pair<std::string, std::string>> texts;  // the text arguments, in order
  std::optional<bool> interactive;                         // logIn
  std::optional<std::vector<std::string>> recipients;      // sendEmail
};

class DesktopSocialPlugin final : public SocialPlugin {
 public:
  void logIn(bool interactive, SocialCallback done) override;
  void postOnWall(const WallPost& post, SocialCallback done) override;
  void tweet(const std::string& message, const std::string& picturePath,
             SocialCallback done) override;
  void sendEmail(const std::string& subject, const std::string& htmlBody,
                 const std::vector<std::string>& recipients, SocialCallback done) override;

  const std::vector<SocialCall>& calls() const { return calls_; }

 private:
  std::vector<SocialCall> calls_;
};

// The web view the application asked for: window pixels, y-down from the top left.
struct DesktopWebView {
  float x = 0, y = 0, width = 0, height = 0;
  std::string address;  // the last openable address given since it was shown; "" before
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
  // False when headless; else the set value, else false when LUMARET_NO_BROWSER is set to
  // anything but "" or "0".
  bool isLaunchEnabled() const;
  // A run without a window never starts a browser, whatever else says.
  void setHeadless(bool headless) { headless_ = headless; }
  bool isHeadless() const { return headless_; }

  // The host's SDL_Window (as void* so that this library need not know the host); null for
  // none. Not owned.
  void setWindow(void* sdlWindow) { window_ = sdlWindow; }

  // Every message box shown so far, (title, text), in order (the host's dump lists them).
  const std::vector<std::pair<std::string, std::string>>& messages() const { return messages_; }
  // The web view shown now; empty when none is.
  const std::optional<DesktopWebView>& webView() const { return webView_; }
  // True when a web view is shown and holds the window point (pixels, y-down), edges included.
  bool webViewCovers(float x, float y) const;
  // Every address openUrl accepted (the web view's among them), in order.
  const std::vector<std::string>& opened() const { return opened_; }
  int vibrations() const { return vibrations_; }
  const std::vector<SocialCall>& socialCalls() const { return social_.calls(); }

 private:
  std::vector<std::pair<std::string, std::string>> messages_;
  std::vector<std::string> opened_;
  std::optional<bool> launchEnabled_;
  bool headless_ = false;
  void* window_ = nullptr;
  std::optional<DesktopWebView> webView_;
  bool webViewOpened_ = false;
  int vibrations_ = 0;
  DesktopSocialPlugin social_;
};

}  // namespace engine
