#pragma once
// Posting to social networks and sending mail through the platform's own screens.
//
// Every request answers exactly once through its callback, always later on the main thread
// (during a scheduler tick, never inside the request call), so a callback may safely change
// the scene. A callback that refers to a node should hold it (RefPtr) or check that it is
// still there.

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class SocialStatus : int {
  Done = 0,
  Cancelled = 1,      // the user backed out
  Failed = 2,         // the network or the service said no
  NotAvailable = 3,   // this device has no such service (the desktop)
};

struct SocialAnswer {
  SocialStatus status = SocialStatus::Failed;
  std::string detail;  // for the log; never shown as it is
};

using SocialCallback = std::function<void(const SocialAnswer& answer)>;

struct WallPost {
  std::string heading;
  std::string caption;
  std::string message;
  std::string description;
  std::string badgeIconUrl;  // picture beside the post
  std::string linkUrl;       // where a tap on the post leads (a deep link into the application)
};

class SocialPlugin {
 public:
  virtual ~SocialPlugin() = default;

  // Signs in to the network; `interactive` lets the platform show its sign-in screen when no
  // session is stored.
  virtual void logIn(bool interactive, SocialCallback done) = 0;
  virtual void postOnWall(const WallPost& post, SocialCallback done) = 0;
  // `picturePath` is a local file to attach; empty for none.
  virtual void tweet(const std::string& message, const std::string& picturePath,
                     SocialCallback done) = 0;
  virtual void sendEmail(const std::string& subject, const std::string& htmlBody,
                         const std::vector<std::string>& recipients, SocialCallback done) = 0;

  // Queues `done(answer)` for the next main-thread tick; a null callback is dropped.
  // Thread-safe.
  static void deliver(SocialCallback done, SocialAnswer answer);
};

}  // namespace engine
