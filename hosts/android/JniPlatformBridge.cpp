#include "hosts/android/JniPlatformBridge.h"

#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "hosts/android/JavaVm.h"
#include "hosts/android/JniText.h"

namespace android {
namespace {

constexpr const char* kGetActivity = "getJavaActivity";
constexpr const char* kGetActivitySignature = "()Ljava/lang/Object;";
constexpr const char* kStringArgument = "(Ljava/lang/String;)V";

// The activity object as a local reference, or null with one log line.
jobject activityObject(JNIEnv* env, const char* request) {
  jclass cls = activityClass(env);
  if (!cls) return nullptr;
  jmethodID get = env->GetStaticMethodID(cls, kGetActivity, kGetActivitySignature);
  if (!get) {
    env->ExceptionClear();  // NoSuchMethodError
    engine::log("android bridge: %s has no static %s%s; %s skipped", kActivityClass,
                kGetActivity, kGetActivitySignature, request);
    return nullptr;
  }
  jobject activity = env->CallStaticObjectMethod(cls, get);
  if (clearException(env, kGetActivity)) return nullptr;
  if (!activity)
    engine::log("android bridge: %s gave no activity; %s skipped", kGetActivity, request);
  return activity;
}

// Finds the activity and its method `name` with `signature`, then runs
// call(env, activity, method) inside a local frame, so that a thread attached here leaks no
// local references. False, with one log line, when any step fails or the call throws.
template <typename Call>
bool onActivity(const char* name, const char* signature, Call&& call) {
  if (!javaVM()) {
    engine::log("android bridge: no Java virtual machine; %s skipped", name);
    return false;
  }
  JNIEnv* env = currentEnv();
  if (!env) return false;
  // Calling into Java with an exception pending is not allowed, and it is not ours to clear.
  if (env->ExceptionCheck()) {
    engine::log("android bridge: a Java exception is pending; %s skipped", name);
    return false;
  }
  if (env->PushLocalFrame(8) != 0) {
    env->ExceptionClear();
    engine::log("android bridge: no room for local references; %s skipped", name);
    return false;
  }
  bool done = false;
  if (jobject activity = activityObject(env, name)) {
    jclass activityType = env->GetObjectClass(activity);
    jmethodID method = env->GetMethodID(activityType, name, signature);
    if (!method) {
      env->ExceptionClear();  // NoSuchMethodError
      engine::log("android bridge: the activity has no %s%s; skipped", name, signature);
    } else {
      done = call(env, activity, method);
      if (clearException(env, name)) done = false;
    }
  }
  env->PopLocalFrame(nullptr);
  return done;
}

// Calls the activity's `name`, which takes one string.
bool callWithText(const char* name, const std::string& text) {
  return onActivity(name, kStringArgument, [&](JNIEnv* env, jobject activity, jmethodID method) {
    jstring argument = newJavaString(env, text);
    if (!argument) return false;
    env->CallVoidMethod(activity, method, argument);
    return true;
  });
}

bool callPlain(const char* name) {
  return onActivity(name, "()V", [](JNIEnv* env, jobject activity, jmethodID method) {
    env->CallVoidMethod(activity, method);
    return true;
  });
}

void notAvailable(const char* what, engine::SocialCallback done) {
  engine::log("social: %s is not available on Android", what);
  engine::SocialPlugin::deliver(std::move(done),
                                {engine::SocialStatus::NotAvailable, "no social plug-in"});
}

}  // namespace

// --- social plug-in -----------------------------------------------------------------------------

void JniSocialPlugin::logIn(bool, engine::SocialCallback done) {
  notAvailable("log-in", std::move(done));
}

void JniSocialPlugin::postOnWall(const engine::WallPost&, engine::SocialCallback done) {
  notAvailable("posting on a wall", std::move(done));
}

void JniSocialPlugin::tweet(const std::string&, const std::string&, engine::SocialCallback done) {
  notAvailable("tweeting", std::move(done));
}

void JniSocialPlugin::sendEmail(const std::string&, const std::string&,
                                const std::vector<std::string>&, engine::SocialCallback done) {
  notAvailable("sending e-mail", std::move(done));
}

// --- bridge -------------------------------------------------------------------------------------

JniPlatformBridge& JniPlatformBridge::instance() {
  static JniPlatformBridge* bridge = new JniPlatformBridge();
  return *bridge;
}

jint JniPlatformBridge::toJavaInt(float value) {
  // A float outside the int range does not convert (undefined behaviour), so clamp first.
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<jint>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<jint>::min();
  return static_cast<jint>(value);
}

bool JniPlatformBridge::openUrl(const std::string& address) {
  if (!isOpenableAddress(address)) {
    engine::log("openUrl: refused an address that is not http, https or file (%zu characters)",
                address.size());
    return false;
  }
  return callWithText("openURL", address);
}

void JniPlatformBridge::showWebView(float x, float y, float width, float height) {
  onActivity("displayWebView", "(IIII)V", [&](JNIEnv* env, jobject activity, jmethodID method) {
    env->CallVoidMethod(activity, method, toJavaInt(x), toJavaInt(y), toJavaInt(width),
                        toJavaInt(height));
    return true;
  });
}

void JniPlatformBridge::updateWebViewUrl(const std::string& address) {
  if (!isOpenableAddress(address)) {
    engine::log("web view: refused an address that is not http, https or file");
    return;
  }
  callWithText("updateURL", address);
}

void JniPlatformBridge::removeWebView() { callPlain("removeWebView"); }

void JniPlatformBridge::vibrate() { callPlain("vibrate"); }

void JniPlatformBridge::showMessageBox(const std::string& title, const std::string& text) {
  bool shown = onActivity("showMessageBox", "(Ljava/lang/String;Ljava/lang/String;)V",
                          [&](JNIEnv* env, jobject activity, jmethodID method) {
                            jstring javaTitle = newJavaString(env, title);
                            jstring javaText = javaTitle ? newJavaString(env, text) : nullptr;
                            if (!javaText) return false;
                            env->CallVoidMethod(activity, method, javaTitle, javaText);
                            return true;
                          });
  if (!shown) engine::log("message box: %s: %s", title.c_str(), text.c_str());
}

}  // namespace android
