#pragma once
// Posting to social networks and sending mail through the platform's own screens.
//
// Every request answers exactly once through its callback, always later on the main thread
// (during a scheduler tick, never inside the request call), so a callback may safely change
// the scene. A callback that refers to a node should hold it (RefPtr) or check that it is
// still there.
//
// Besides the answers, the plug-in reports events of its own (a session opened, a photo of the
// user arrived, ...) to one listener, which it does not own: a destroyed listener is noticed and
// gets nothing, so a page that leaves need not trust its own clean-up.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Sprite;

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

// The seven events of the plug-in, as the share page answers them. Statuses are the plug-in's
// own codes; `code` of a photo post is the service's HTTP response code.
class SocialEventListener {
 public:
  SocialEventListener() = default;
  // A copy is another listener: a plug-in holding the original does not send to the copy.
  SocialEventListener(const SocialEventListener&) {}
  SocialEventListener& operator=(const SocialEventListener&) { return *this; }
  virtual ~SocialEventListener() = default;

  virtual void fbSessionCallback(int status) { (void)status; }
  virtual void fbMessageCallback(int status, const std::string& text) { (void)status, (void)text; }
  virtual void fbPageLikeCallback(int status) { (void)status; }
  // `path`: a local file holding the user's photo.
  virtual void fbUserPhotoCallback(const std::string& path) { (void)path; }
  virtual void fbSendRequestCallback(int status) { (void)status; }
  virtual void fbPostPhotoCallback(int code, const std::string& text) { (void)code, (void)text; }
  virtual void fbIncomingRequestCallback(int status) { (void)status; }

 private:
  friend class SocialPlugin;
  // Plug-ins hold it weakly: it expires with the listener.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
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

  // A sprite showing the picture at `path` (autoreleased, anchor at the centre); an empty sprite
  // (no texture, zero size) when the file does not load. Never null unless the engine cannot
  // make a node.
  virtual Sprite* spriteFromPhoto(const std::string& path);

  // Events go to `listener` from now on (null: to nobody), until it is destroyed or replaced.
  // Not owned. This and the next three: main thread only.
  void setEventListener(SocialEventListener* listener);
  // Stops the events only when `listener` is the one they go to, so a page that leaves does not
  // cut off the page that took its place.
  void removeEventListener(const SocialEventListener* listener);
  // The listener, or null when none is set or it has been destroyed since.
  SocialEventListener* eventListener() const;
  // Runs `event` on the listener now; false (nothing run) when there is none. Hosts call it on
  // the main thread with the platform's event; tests call it to play one.
  bool emitEvent(const std::function<void(SocialEventListener&)>& event);

  // Queues `done(answer)` for the next main-thread tick; a null callback is dropped.
  // Thread-safe.
  static void deliver(SocialCallback done, SocialAnswer answer);

 private:
  SocialEventListener* listener_ = nullptr;
  std::weak_ptr<int> listenerAlive_;
};

}  // namespace engine
