// The library's entry points as the platform activity calls them: the load hook, and the
// static natives of the activity class (com.vorlix.lumaret.Ostrelin):
//   static native void nativeInit(int width, int height);  // surface size in pixels
//   static native int nativeLaunchCount();
//   static native void nativeSocialAnswer(long id, int status, String detail);  // any thread
// No C++ exception may cross into the VM, so each entry catches everything.

#include <jni.h>

#include <exception>

#include "engine/base/Log.h"
#include "engine/platform/PlatformBridge.h"
#include "hosts/android/JavaVm.h"
#include "hosts/android/JniPlatformBridge.h"
#include "hosts/android/JniText.h"
#include "source/shell/Entry.h"

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  android::setJavaVM(vm);
  // The class is looked up now because this thread's class loader is the one that loads the
  // library; a thread the engine starts later would only see the system's.
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK && env)
    android::activityClass(env);
  engine::PlatformBridge::setShared(&android::JniPlatformBridge::instance());
  return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
  if (&engine::PlatformBridge::shared() == &android::JniPlatformBridge::instance())
    engine::PlatformBridge::setShared(nullptr);
  android::setJavaVM(nullptr);
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_Ostrelin_nativeInit(JNIEnv* env, jclass cls,
                                                                  jint width, jint height) {
  android::rememberActivityClass(env, cls);
  try {
    shell::rendererInit(int(width), int(height));
  } catch (const std::exception& e) {
    engine::log("renderer initialisation failed: %s", e.what());
  } catch (...) {
    engine::log("renderer initialisation failed");
  }
}

JNIEXPORT jint JNICALL Java_com_vorlix_lumaret_Ostrelin_nativeLaunchCount(JNIEnv*, jclass) {
  try {
    return jint(shell::launchCount());
  } catch (...) {
    return 0;
  }
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_Ostrelin_nativeSocialAnswer(JNIEnv* env, jclass,
                                                                          jlong id, jint status,
                                                                          jstring detail) {
  try {
    android::JniPlatformBridge::instance().jniSocial().answer(
        id, status, android::stringFromJava(env, detail));
  } catch (...) {
    engine::log("social: an answer for request %lld was lost", static_cast<long long>(id));
  }
}

}  // extern "C"
