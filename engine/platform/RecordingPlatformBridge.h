#pragma once
// A bridge for tests: every call is written down with its arguments, nothing reaches the
// system. openUrl and updateWebViewUrl give the same verdict as the desktop (isOpenableAddress)
// without logging. The social plug-in keeps each request's callback until the test answers it;
// the answer then arrives, like a real one, at the next main-thread tick. Its events are played
// with emitEvent (SocialPlugin), at once; the sprite from a photo is written down and then made
// as the base plug-in makes it.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/PlatformBridge.h"

namespace engine {

class RecordingSocialPlugin final : public SocialPlugin {
 public:
  enum class Op { LogIn, PostOnWall, Tweet, SendEmail, SpriteFromPhoto };
  struct Call {
    Op op;
    bool interactive = false;  // LogIn
    WallPost post{};           // PostOnWall
    std::string message{};     // Tweet
    std::string picturePath{};  // Tweet
    std::string subject{};     // SendEmail
    std::string htmlBody{};    // SendEmail
    std::vector<std::string> recipients{};  // SendEmail
    std::string path{};        // SpriteFromPhoto
  };

  void logIn(bool interactive, SocialCallback done) override;
  void postOnWall(const WallPost& post, SocialCallback done) override;
  void tweet(const std::string& message, const std::string& picturePath,
             SocialCallback done) override;
  void sendEmail(const std::string& subject, const std::string& htmlBody,
                 const std::vector<std::string>& recipients, SocialCallback done) override;
  Sprite* spriteFromPhoto(const std::string& path) override;

  const std::vector<Call>& calls() const { return calls_; }
  std::size_t count(Op op) const;
  void clearCalls() { calls_.clear(); }

  // Requests not answered yet. Thread-safe.
  std::size_t pendingCount() const;
  // Answers the oldest waiting request; its callback runs at the next tick. False when none
  // waits. Thread-safe, so a test can answer from another thread as a platform would.
  bool answerNext(SocialAnswer answer);

 private:
  void record(Call call, SocialCallback done);

  std::vector<Call> calls_;
  mutable std::mutex pendingMutex_;
  std::deque<SocialCallback> pending_;
};

class RecordingPlatformBridge final : public PlatformBridge {
 public:
  enum class Op { OpenUrl, ShowWebView, UpdateWebViewUrl, RemoveWebView, Vibrate, MessageBox };
  struct Call {
    Op op;
    std::string address{};  // OpenUrl, UpdateWebViewUrl
    bool accepted = false;  // OpenUrl, UpdateWebViewUrl: the address passed the check
    float x = 0, y = 0, width = 0, height = 0;  // ShowWebView
    std::string title{}, text{};  // MessageBox
  };

  bool openUrl(const std::string& address) override;
  void showWebView(float x, float y, float width, float height) override;
  void updateWebViewUrl(const std::string& address) override;
  void removeWebView() override;
  void vibrate() override;
  void showMessageBox(const std::string& title, const std::string& text) override;
  SocialPlugin& social() override { return social_; }
  RecordingSocialPlugin& recordingSocial() { return social_; }

  const std::vector<Call>& calls() const { return calls_; }
  std::size_t count(Op op) const;
  // The latest call of that kind, or null.
  const Call* last(Op op) const;
  void clearCalls() { calls_.clear(); }

  bool isWebViewShown() const { return webViewShown_; }
  // The last accepted address loaded while shown; empty after removal.
  const std::string& webViewUrl() const { return webViewUrl_; }

 private:
  std::vector<Call> calls_;
  bool webViewShown_ = false;
  std::string webViewUrl_;
  RecordingSocialPlugin social_;
};

}  // namespace engine
