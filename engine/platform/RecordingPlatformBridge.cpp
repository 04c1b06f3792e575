/*
 * Turns each platform request into a Call appended to a list, so that a test can count or inspect
 * what was asked. Social requests that expect an answer also queue their callback under a mutex;
 * answerNext takes the oldest and hands it to deliver, which schedules it for the main thread. The
 * web view is imitated by a shown flag and an address, updated beside the recorded calls.
 */
#include "engine/platform/RecordingPlatformBridge.h"

#include <algorithm>

namespace engine {

// --- social plug-in -----------------------------------------------------------------------------

void RecordingSocialPlugin::record(Call call, SocialCallback done) {
  calls_.push_back(std::move(call));
  std::lock_guard lock(pendingMutex_);
  // A null callback is queued too: it counts as pending and uses up one answerNext, which returns
  // true although deliver then drops it. The lock covers this queue but not calls_, so requests
  // and reads of the recorded calls must stay on one thread.
  pending_.push_back(std::move(done));
}

void RecordingSocialPlugin::logIn(bool interactive, SocialCallback done) {
  Call call{Op::LogIn};
  call.interactive = interactive;
  record(std::move(call), std::move(done));
}

void RecordingSocialPlugin::postOnWall(const WallPost& post, SocialCallback done) {
  Call call{Op::PostOnWall};
  call.post = post;
  record(std::move(call), std::move(done));
}

void RecordingSocialPlugin::tweet(const std::string& message, const std::string& picturePath,
                                  SocialCallback done) {
  Call call{Op::Tweet};
  call.message = message;
  call.picturePath = picturePath;
  record(std::move(call), std::move(done));
}

void RecordingSocialPlugin::sendEmail(const std::string& subject, const std::string& htmlBody,
                                      const std::vector<std::string>& recipients,
                                      SocialCallback done) {
  Call call{Op::SendEmail};
  call.subject = subject;
  call.htmlBody = htmlBody;
  call.recipients = recipients;
  record(std::move(call), std::move(done));
}

// Has no callback to answer, so it bypasses record and leaves pendingCount unchanged.
Sprite* RecordingSocialPlugin::spriteFromPhoto(const std::string& path) {
  Call call{Op::SpriteFromPhoto};
  call.path = path;
  calls_.push_back(std::move(call));
  return SocialPlugin::spriteFromPhoto(path);
}

std::size_t RecordingSocialPlugin::count(Op op) const {
  return std::size_t(std::count_if(calls_.begin(), calls_.end(),
                                   [op](const Call& c) { return c.op == op; }));
}

std::size_t RecordingSocialPlugin::pendingCount() const {
  std::lock_guard lock(pendingMutex_);
  return pending_.size();
}

bool RecordingSocialPlugin::answerNext(SocialAnswer answer) {
  // The callback is moved out under the lock but passed on after its release, so the mutex is not
  // held while deliver queues the work. With a logIn and then a tweet waiting, the first answer
  // goes to the logIn.
  SocialCallback done;
  {
    std::lock_guard lock(pendingMutex_);
    if (pending_.empty()) return false;
    done = std::move(pending_.front());
    pending_.pop_front();
  }
  deliver(std::move(done), std::move(answer));
  return true;
}

// --- bridge -------------------------------------------------------------------------------------

bool RecordingPlatformBridge::openUrl(const std::string& address) {
  Call call{Op::OpenUrl, address};
  call.accepted = isOpenableAddress(address);
  calls_.push_back(call);
  return call.accepted;
}

void RecordingPlatformBridge::showWebView(float x, float y, float width, float height) {
  Call call{Op::ShowWebView};
  call.x = x;
  call.y = y;
  call.width = width;
  call.height = height;
  calls_.push_back(call);
  webViewShown_ = true;
}

void RecordingPlatformBridge::updateWebViewUrl(const std::string& address) {
  Call call{Op::UpdateWebViewUrl, address};
  call.accepted = isOpenableAddress(address);
  calls_.push_back(call);
  // The call is recorded either way, but a refused address, or one sent while no view is shown,
  // leaves the previous address in place.
  if (webViewShown_ && call.accepted) webViewUrl_ = address;
}

void RecordingPlatformBridge::removeWebView() {
  calls_.push_back({Op::RemoveWebView});
  webViewShown_ = false;
  webViewUrl_.clear();
}

void RecordingPlatformBridge::vibrate() { calls_.push_back({Op::Vibrate}); }

void RecordingPlatformBridge::showMessageBox(const std::string& title, const std::string& text) {
  Call call{Op::MessageBox};
  call.title = title;
  call.text = text;
  calls_.push_back(call);
}

std::size_t RecordingPlatformBridge::count(Op op) const {
  return std::size_t(std::count_if(calls_.begin(), calls_.end(),
                                   [op](const Call& c) { return c.op == op; }));
}

// Searches from the newest call back. The pointer refers into calls_, so the next recorded call or
// clearCalls may invalidate it.
const RecordingPlatformBridge::Call* RecordingPlatformBridge::last(Op op) const {
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->op == op) return &*it;
  return nullptr;
}

}  // namespace engine
