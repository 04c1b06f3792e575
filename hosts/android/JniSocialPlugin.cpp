/*
 * Sends social requests to the Java activity and matches the answers, which come back later, to
 * the callbacks that wait for them. Each operation goes through request, which stores the callback
 * under a fresh id, makes the call and, if that fails, answers the callback itself. Java's answers
 * enter through answer. Both ends claim the callback with take, so whichever comes first settles
 * the request and the other finds nothing.
 */
#include "hosts/android/JniSocialPlugin.h"

#include <limits>

#include "engine/base/Log.h"
#include "hosts/android/JniActivity.h"
#include "hosts/android/JniText.h"

namespace android {

engine::SocialStatus JniSocialPlugin::statusFromJava(jint status) {
  switch (status) {
    // The case labels are cast from the enum, so the numbers follow SocialStatus; the Java side
    // has to send the same values.
    case jint(engine::SocialStatus::Done):
      return engine::SocialStatus::Done;
    case jint(engine::SocialStatus::Cancelled):
      return engine::SocialStatus::Cancelled;
    case jint(engine::SocialStatus::NotAvailable):
      return engine::SocialStatus::NotAvailable;
    default:
      return engine::SocialStatus::Failed;
  }
}

// Ids start at 1 and go up by one under the lock, so two requests never share one and a late
// answer cannot hit a newer request.
jlong JniSocialPlugin::remember(engine::SocialCallback done) {
  std::lock_guard lock(mutex_);
  const jlong id = nextId_++;
  waiting_.emplace(id, std::move(done));
  return id;
}

// Finding and erasing happen under one lock, so of two threads answering the same id just one gets
// the callback. The lock is released on return, before anything is delivered, so a callback that
// starts a new request does not meet a held mutex.
engine::SocialCallback JniSocialPlugin::take(jlong id) {
  std::lock_guard lock(mutex_);
  auto found = waiting_.find(id);
  if (found == waiting_.end()) return {};
  engine::SocialCallback done = std::move(found->second);
  waiting_.erase(found);
  // A null callback still waited; answer with something callable so the caller can tell.
  if (!done) return [](const engine::SocialAnswer&) {};
  return done;
}

bool JniSocialPlugin::answer(jlong id, jint status, std::string detail) {
  engine::SocialCallback done = take(id);
  if (!done) {
    engine::log("social: an answer for request %lld, which nothing waits for; dropped",
                static_cast<long long>(id));
    return false;
  }
  // The status and text go to the callback through deliver, not by a direct call, because this may
  // be running on any Java thread.
  deliver(std::move(done), {statusFromJava(status), std::move(detail)});
  return true;
}

template <typename Call>
void JniSocialPlugin::request(const char* name, const char* signature, engine::SocialCallback done,
                              Call&& call) {
  // The callback must be stored before the call: Java may answer from inside the method, or from
  // another thread before it returns, and that answer has to find the id.
  const jlong id = remember(std::move(done));
  bool found = false;
  const bool sent =
      onActivity(name, signature, [&](JNIEnv* env, jobject activity, jmethodID method) {
        // Set once the activity's method is known to exist. It separates a call that went wrong
        // (Failed) from an activity that has no such method or could not be reached
        // (NotAvailable). A text that cannot be converted counts as Failed.
        found = true;
        return call(env, activity, method, id);
      });
  if (sent) return;
  // Java may have answered before it threw; then that answer stands.
  if (engine::SocialCallback left = take(id)) {
    if (found)
      deliver(std::move(left), {engine::SocialStatus::Failed, std::string(name) + " failed"});
    else
      deliver(std::move(left), {engine::SocialStatus::NotAvailable, "no social plug-in"});
  }
}

void JniSocialPlugin::logIn(bool interactive, engine::SocialCallback done) {
  request("socialLogIn", "(ZJ)V", std::move(done),
          [&](JNIEnv* env, jobject activity, jmethodID method, jlong id) {
            // CallVoidMethod does not check its arguments against the signature, so their order
            // and width must match (ZJ)V: a jboolean, then the 64-bit id.
            env->CallVoidMethod(activity, method, jboolean(interactive ? JNI_TRUE : JNI_FALSE), id);
            return true;
          });
}

void JniSocialPlugin::postOnWall(const engine::WallPost& post, engine::SocialCallback done) {
  request("socialPostOnWall",
          "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
          "Ljava/lang/String;Ljava/lang/String;J)V",
          std::move(done), [&](JNIEnv* env, jobject activity, jmethodID method, jlong id) {
            // This order is the order of the Java parameters. All six have the same type, so a
            // swap would go unnoticed by the compiler and the VM alike.
            const std::string* texts[] = {&post.heading,     &post.caption,      &post.message,
                                          &post.description, &post.badgeIconUrl, &post.linkUrl};
            jstring java[6] = {};
            for (int i = 0; i < 6; ++i)
              if (!(java[i] = newJavaString(env, *texts[i]))) return false;
            env->CallVoidMethod(activity, method, java[0], java[1], java[2], java[3], java[4],
                                java[5], id);
            return true;
          });
}

void JniSocialPlugin::tweet(const std::string& message, const std::string& picturePath,
                            engine::SocialCallback done) {
  request("socialTweet", "(Ljava/lang/String;Ljava/lang/String;J)V", std::move(done),
          [&](JNIEnv* env, jobject activity, jmethodID method, jlong id) {
            jstring javaMessage = newJavaString(env, message);
            if (!javaMessage) return false;
            jstring picture = nullptr;  // none
            // An empty path reaches Java as null; only a path that is given but cannot be
            // converted stops the call.
            if (!picturePath.empty() && !(picture = newJavaString(env, picturePath))) return false;
            env->CallVoidMethod(activity, method, javaMessage, picture, id);
            return true;
          });
}

void JniSocialPlugin::sendEmail(const std::string& subject, const std::string& htmlBody,
                                const std::vector<std::string>& recipients,
                                engine::SocialCallback done) {
  request("socialSendEmail", "(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;J)V",
          std::move(done), [&](JNIEnv* env, jobject activity, jmethodID method, jlong id) {
            jstring javaSubject = newJavaString(env, subject);
            jstring javaBody = javaSubject ? newJavaString(env, htmlBody) : nullptr;
            if (!javaBody) return false;
            jclass stringClass = env->FindClass("java/lang/String");
            if (!stringClass) return false;  // the frame's caller clears the error
            // jsize is a signed 32-bit type, so a larger count would not survive the casts below.
            if (recipients.size() > std::size_t(std::numeric_limits<jsize>::max())) return false;
            // The slots start out null and the loop fills each one. With no recipients Java gets
            // an array of length zero, not null.
            jobjectArray list = env->NewObjectArray(jsize(recipients.size()), stringClass, nullptr);
            if (!list) return false;
            for (std::size_t i = 0; i < recipients.size(); ++i) {
              jstring one = newJavaString(env, recipients[i]);
              if (!one) return false;
              env->SetObjectArrayElement(list, jsize(i), one);
              // However many recipients, the frame holds one at a time.
              env->DeleteLocalRef(one);
            }
            env->CallVoidMethod(activity, method, javaSubject, javaBody, list, id);
            return true;
          });
}

}  // namespace android
