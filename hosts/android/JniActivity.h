#pragma once
// Calls on the platform activity: the object that the activity class's static
// getJavaActivity() returns. Shared by the bridge and the social plug-in.

#include <jni.h>

#include <string>

#include "engine/base/Log.h"
#include "hosts/android/JavaVm.h"

namespace android {

// The activity object as a local reference, or null with one log line naming `request`.
jobject activityObject(JNIEnv* env, const char* request);

// Finds the activity and its method `name` with `signature`, then runs
// call(env, activity, method) inside a local frame, so that a thread attached here leaks no
// local references. False, with one log line, when any step fails or the call throws.
// `call` answers false when it could not make the call (it logs why).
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
  // Room for the activity, its class and the widest call's arguments (six texts); the
  // checker warns about a frame that outgrows what was asked for.
  if (env->PushLocalFrame(16) != 0) {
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

// The activity's `name` taking one string, and the one taking nothing.
bool callWithText(const char* name, const std::string& text);
bool callPlain(const char* name);

}  // namespace android
