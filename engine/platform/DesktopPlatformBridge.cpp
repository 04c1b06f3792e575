/*
 * Serves the application's platform requests on the desktop: it starts the browser as a separate
 * process, shows message boxes through SDL, and records what was asked. Web view addresses and
 * direct requests both pass through openUrl(), which checks the address, then the launch switch,
 * and only then forks. The web view keeps a flag saying whether its first address has been opened;
 * showing or removing the view resets it. Social requests are recorded first and then answered
 * through SocialPlugin::deliver().
 */
#include "engine/platform/DesktopPlatformBridge.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {
namespace {
constexpr const char* kBrowserLauncher = "xdg-open";

// True when PATH holds an executable launcher; execvp would find the same one.
bool launcherInstalled() {
  const char* pathEnv = std::getenv("PATH");
  std::string path = pathEnv && *pathEnv ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // With <=, a trailing colon still yields its empty entry: "/bin:" has size 5, and the second
  // pass starts at 5. An empty entry stands for the current directory, hence the ".".
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string candidate = end > start ? path.substr(start, end - start) : std::string(".");
    candidate.append("/").append(kBrowserLauncher);
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Starts "xdg-open <address>" detached: the middle child forks the launcher and exits at once,
// so it is reaped here and the launcher belongs to init. An exec failure comes back through a
// close-on-exec pipe, which stays empty when the exec works.
bool launchBrowser(const std::string& address) {
  if (!launcherInstalled()) {
    log("openUrl: %s is not installed; cannot open the address", kBrowserLauncher);
    return false;
  }
  int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) {
    log("openUrl: cannot open /dev/null (%s)", std::strerror(errno));
    return false;
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    log("openUrl: cannot make a pipe (%s)", std::strerror(errno));
    close(devNull);
    return false;
  }
  // Everything the children use is made before the fork: after a fork in a threaded process
  // they must not allocate.
  std::string program = kBrowserLauncher;
  std::string argument = address;
  // The address is one argv entry and no shell parses it, so spaces or & in it have no special
  // meaning. The pointers refer to the two local strings, which must outlive the exec.
  char* argv[] = {program.data(), argument.data(), nullptr};

  pid_t middle = fork();
  if (middle < 0) {
    log("openUrl: fork failed (%s)", std::strerror(errno));
    close(devNull);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (middle == 0) {
    pid_t launcher = fork();
    if (launcher != 0) {
      if (launcher < 0) {
        int err = errno;
        (void)!write(report[1], &err, sizeof err);
      }
      // _exit skips the exit handlers and stdio buffers copied from the parent, which would
      // otherwise run or be flushed twice. The status is 0 even when the second fork failed,
      // because that error travels through the pipe.
      _exit(0);
    }
    // A session of its own detaches the launcher from the terminal, so a Ctrl-C meant for the
    // application does not reach it.
    setsid();
    // The copies dup2 makes do not inherit close-on-exec, so the standard streams stay open in the
    // launcher while devNull itself closes.
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execvp(argv[0], argv);
    int err = errno;
    (void)!write(report[1], &err, sizeof err);
    _exit(127);
  }

  // The parent must close its write end before reading, or the read below would never see end of
  // file after a successful exec.
  close(report[1]);
  close(devNull);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t got;
  // Blocks until the launcher's exec settles: 0 bytes when the exec closed the last write end, a
  // whole int holding errno when a fork or exec failed.
  while ((got = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got == ssize_t(sizeof err)) {
    log("openUrl: could not start %s (%s)", kBrowserLauncher, std::strerror(err));
    return false;
  }
  // Success means the launcher program started, not that a browser showed the address.
  return true;
}

void notAvailable(const char* what, SocialCallback done) {
  log("social: %s is not available on this device", what);
  SocialPlugin::deliver(std::move(done),
                        {SocialStatus::NotAvailable, "not available on this device"});
}
}  // namespace

// --- social plug-in -----------------------------------------------------------------------------

void DesktopSocialPlugin::logIn(bool interactive, SocialCallback done) {
  // Fields an operation does not have stay nullopt, so a recorded `interactive` of false differs
  // from one that does not apply.
  calls_.push_back({"logIn", {}, interactive, std::nullopt});
  notAvailable("log-in", std::move(done));
}

void DesktopSocialPlugin::postOnWall(const WallPost& post, SocialCallback done) {
  calls_.push_back({"postOnWall",
                    {{"heading", post.heading},
                     {"caption", post.caption},
                     {"message", post.message},
                     {"description", post.description},
                     {"badgeIconUrl", post.badgeIconUrl},
                     {"linkUrl", post.linkUrl}},
                    std::nullopt,
                    std::nullopt});
  notAvailable("posting on a wall", std::move(done));
}

void DesktopSocialPlugin::tweet(const std::string& message, const std::string& picturePath,
                                SocialCallback done) {
  calls_.push_back({"tweet", {{"message", message}, {"picturePath", picturePath}}, std::nullopt,
                    std::nullopt});
  notAvailable("tweeting", std::move(done));
}

void DesktopSocialPlugin::sendEmail(const std::string& subject, const std::string& htmlBody,
                                    const std::vector<std::string>& recipients, SocialCallback done) {
  // The list is stored even when empty, which keeps "no recipients given" apart from the nullopt
  // of the other operations.
  calls_.push_back({"sendEmail", {{"subject", subject}, {"htmlBody", htmlBody}}, std::nullopt,
                    recipients});
  notAvailable("sending e-mail", std::move(done));
}

// --- bridge -------------------------------------------------------------------------------------

bool DesktopPlatformBridge::isLaunchEnabled() const {
  if (headless_) return false;
  // Tests whether a value was set, not the value itself: an explicit false is returned here and
  // does not fall through to the environment.
  if (launchEnabled_) return *launchEnabled_;
  const char* off = std::getenv("LUMARET_NO_BROWSER");
  return !off || !*off || std::strcmp(off, "0") == 0;
}

bool DesktopPlatformBridge::openUrl(const std::string& address) {
  // Checked ahead of the launch switch, so a refused address gives false whether or not launching
  // is on.
  if (!isOpenableAddress(address)) {
    log("openUrl: refused an address that is not http, https or file (%zu characters)",
        address.size());
    return false;
  }
  if (!isLaunchEnabled()) {
    log("openUrl: launching is off; would open %s", loggableAddress(address).c_str());
    opened_.push_back(address);
    return true;
  }
  if (!launchBrowser(address)) return false;
  // Reached only after a successful start, so a failed launch leaves no entry in opened_.
  opened_.push_back(address);
  return true;
}

void DesktopPlatformBridge::showWebView(float x, float y, float width, float height) {
  log("web view: shown at %g,%g size %gx%g; the desktop opens its address in the browser",
      double(x), double(y), double(width), double(height));
  // Replaces any view already shown and empties its address, so the next address opens in the
  // browser again.
  webView_ = DesktopWebView{x, y, width, height, {}};
  webViewOpened_ = false;
}

void DesktopPlatformBridge::updateWebViewUrl(const std::string& address) {
  if (!webView_) {
    log("web view: none is shown; address ignored");
    return;
  }
  if (!isOpenableAddress(address)) {
    // openUrl refuses it with its own line while nothing is open yet.
    if (webViewOpened_) log("web view: refused an address that is not http, https or file");
    else openUrl(address);
    return;
  }
  // Stored before the launch, so webView() reports the address even if the browser cannot be
  // started.
  webView_->address = address;
  if (webViewOpened_) {
    log("web view: now at %s", loggableAddress(address).c_str());
    return;
  }
  // A failed launch leaves the flag false, and the next address tries again. With launching off,
  // openUrl() returns true, so later addresses are only logged.
  webViewOpened_ = openUrl(address);
}

bool DesktopPlatformBridge::webViewCovers(float x, float y) const {
  if (!webView_) return false;
  const DesktopWebView& v = *webView_;
  return x >= v.x && x <= v.x + v.width && y >= v.y && y <= v.y + v.height;
}

void DesktopPlatformBridge::removeWebView() {
  webView_.reset();
  webViewOpened_ = false;
}

void DesktopPlatformBridge::vibrate() {
  ++vibrations_;
  log("vibrate: the desktop cannot vibrate (%d so far)", vibrations_);
}

void DesktopPlatformBridge::showMessageBox(const std::string& title, const std::string& text) {
  // Recorded first because SDL's box blocks until it is dismissed. SDL returns 0 on success; on
  // failure the text still reaches the log below.
  messages_.emplace_back(title, text);
  if (window_ && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                                          static_cast<SDL_Window*>(window_)) == 0)
    return;
  log("message box: %s: %s", title.c_str(), text.c_str());
}

}  // namespace engine
