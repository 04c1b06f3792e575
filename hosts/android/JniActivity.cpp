/*
 * Reaches the platform activity through its class's static getter and wraps the two plainest
 * calls, one string and no argument. activityObject runs inside onActivity's local frame, so the
 * references it makes go when that frame is popped. callWithText and callPlain supply just the
 * signature and the JNI call itself.
 */
#include "hosts/android/JniActivity.h"

#include "hosts/android/JniText.h"

namespace android {
namespace {

constexpr const char* kGetActivity = "getJavaActivity";
constexpr const char* kGetActivitySignature = "()Ljava/lang/Object;";

}  // namespace

jobject activityObject(JNIEnv* env, const char* request) {
  jclass cls = activityClass(env);
  if (!cls) return nullptr;
  jmethodID get = env->GetStaticMethodID(cls, kGetActivity, kGetActivitySignature);
  if (!get) {
    env->ExceptionClear();  // NoSuchMethodError
    engine::log("android bridge: %s has no static %s%s; %s skipped", kActivityClass, kGetActivity,
                kGetActivitySignature, request);
    return nullptr;
  }
  jobject activity = env->CallStaticObjectMethod(cls, get);
  // The getter is Java code and can throw; its result is of no use then, so the exception is dealt
  // with before the null test.
  if (clearException(env, kGetActivity)) return nullptr;
  if (!activity)
    engine::log("android bridge: %s gave no activity; %s skipped", kGetActivity, request);
  return activity;
}

bool callWithText(const char* name, const std::string& text) {
  return onActivity(name, "(Ljava/lang/String;)V",
                    [&](JNIEnv* env, jobject activity, jmethodID method) {
                      jstring argument = newJavaString(env, text);
                      // newJavaString has already logged the reason, so false is enough here.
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

}  // namespace android
