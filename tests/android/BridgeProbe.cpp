// The probe library of the JVM test: natives of com.vorlix.lumaret.BridgeProbe that call the
// platform bridge of the main library (linked dynamically, so there is one engine in the
// process and the bridge is the one its load hook installed).

#include <jni.h>

#include <string>
#include <thread>

#include "engine/platform/PlatformBridge.h"
#include "hosts/android/JniPlatformBridge.h"

namespace {

engine::PlatformBridge& bridge() { return engine::PlatformBridge::shared(); }

// The bytes of a Java byte array as they are (null gives an empty text).
std::string bytes(JNIEnv* env, jbyteArray array) {
  if (!array) return {};
  std::string out(std::size_t(env->GetArrayLength(array)), '\0');
  env->GetByteArrayRegion(array, 0, jsize(out.size()), reinterpret_cast<jbyte*>(out.data()));
  return out;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_vorlix_lumaret_BridgeProbe_bridgeIsJni(JNIEnv*, jclass) {
  return dynamic_cast<android::JniPlatformBridge*>(&bridge()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_vibrate(JNIEnv*, jclass) {
  bridge().vibrate();
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_vibrateFromNativeThread(JNIEnv*,
                                                                                  jclass) {
  std::thread worker([] { bridge().vibrate(); });
  worker.join();
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_showWebView(JNIEnv*, jclass, jfloat x,
                                                                      jfloat y, jfloat width,
                                                                      jfloat height) {
  bridge().showWebView(x, y, width, height);
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_updateWebViewUrl(JNIEnv* env, jclass,
                                                                           jbyteArray address) {
  bridge().updateWebViewUrl(bytes(env, address));
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_removeWebView(JNIEnv*, jclass) {
  bridge().removeWebView();
}

JNIEXPORT jboolean JNICALL Java_com_vorlix_lumaret_BridgeProbe_openUrl(JNIEnv* env, jclass,
                                                                      jbyteArray address) {
  return bridge().openUrl(bytes(env, address)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_showMessageBox(JNIEnv* env, jclass,
                                                                         jbyteArray title,
                                                                         jbyteArray text) {
  bridge().showMessageBox(bytes(env, title), bytes(env, text));
}

}  // extern "C"
