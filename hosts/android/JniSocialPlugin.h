#pragma once
// The social plug-in over JNI: each request becomes a call on the platform activity, which
// answers later, from any thread, through the activity class's static native
//   nativeSocialAnswer(JILjava/lang/String;)V   request id, SocialStatus as int, detail
//
// Activity methods used (Java signatures; the request id always comes last):
//   socialLogIn(ZJ)V                            interactive
//   socialPostOnWall(Ljava/lang/String; x6 J)V  heading, caption, message, description,
//                                               badge icon address, link address
//   socialTweet(Ljava/lang/String;Ljava/lang/String;J)V
//                                               message, picture path (null for none)
//   socialSendEmail(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;J)V
//                                               subject, HTML body, recipients
// An activity without the method answers NotAvailable; a method that throws, Failed. Either
// answer, like Java's, reaches the callback on the next main-thread tick. An answer for an
// id that is unknown or already answered is logged and dropped.

#include <jni.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/SocialPlugin.h"

namespace android {

class JniSocialPlugin final : public engine::SocialPlugin {
 public:
  void logIn(bool interactive, engine::SocialCallback done) override;
  void postOnWall(const engine::WallPost& post, engine::SocialCallback done) override;
  void tweet(const std::string& message, const std::string& picturePath,
             engine::SocialCallback done) override;
  void sendEmail(const std::string& subject, const std::string& htmlBody,
                 const std::vector<std::string>& recipients, engine::SocialCallback done) override;

  // Java's answer to request `id`; false (one log line) when no request waits for it.
  // Thread-safe.
  bool answer(jlong id, jint status, std::string detail);

  // A status from Java: the SocialStatus values as they are; any other number is Failed.
  static engine::SocialStatus statusFromJava(jint status);

 private:
  jlong remember(engine::SocialCallback done);
  // The callback waiting for `id`, which stops waiting; null when none waits.
  engine::SocialCallback take(jlong id);
  // Remembers `done` under a new id and runs call(env, activity, method, id) on the
  // activity's `name`; answers `done` itself when that does not reach Java.
  template <typename Call>
  void request(const char* name, const char* signature, engine::SocialCallback done, Call&& call);

  std::mutex mutex_;
  jlong nextId_ = 1;                                           // guarded by mutex_
  std::unordered_map<jlong, engine::SocialCallback> waiting_;  // guarded by mutex_
};

}  // namespace android
