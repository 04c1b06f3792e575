// The probe library of the JVM test: natives of com.vorlix.lumaret.BridgeProbe that call the
// platform bridge and the application of the main library (linked dynamically, so there is
// one engine in the process and the bridge is the one its load hook installed).

#include <jni.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/PlatformBridge.h"
#include "engine/scene/Director.h"
#include "hosts/android/JniPlatformBridge.h"
#include "hosts/android/JniText.h"
#include "source/share/Vibrate.h"
#include "source/shell/Application.h"
#include "source/shell/KivoDirector.h"

namespace {

// Looked up on each call instead of being kept, so a native uses the bridge that is shared at that
// moment.
engine::PlatformBridge& bridge() { return engine::PlatformBridge::shared(); }

// The bytes of a Java byte array as they are (null gives an empty text).
std::string bytes(JNIEnv* env, jbyteArray array) {
  if (!array) return {};
  std::string out(std::size_t(env->GetArrayLength(array)), '\0');
  // Copies the raw bytes, so the text does not pass through JNI's modified UTF-8, which encodes
  // zero bytes and characters beyond the 16-bit range differently. A region copy also leaves
  // nothing to release.
  env->GetByteArrayRegion(array, 0, jsize(out.size()), reinterpret_cast<jbyte*>(out.data()));
  return out;
}

// Each element of a Java array of byte arrays.
std::vector<std::string> byteTexts(JNIEnv* env, jobjectArray array) {
  std::vector<std::string> out;
  if (!array) return out;
  for (jsize i = 0, n = env->GetArrayLength(array); i < n; ++i) {
    auto element = static_cast<jbyteArray>(env->GetObjectArrayElement(array, i));
    out.push_back(bytes(env, element));
    // Local references otherwise last until the native returns, so a long array could fill the
    // VM's local reference table.
    env->DeleteLocalRef(element);
  }
  return out;
}

// The social answers received so far, as "operation status detail".
std::mutex answersMutex;
// Filled by the callbacks from recordAs and emptied by takeSocialAnswers; both hold answersMutex
// while they touch it.
std::vector<std::string> answers;

engine::SocialCallback recordAs(std::string operation) {
  // The callback owns its copy of the operation name, because it may run after the native that
  // made the request has returned. An answer with status 0 and no detail to "tweet" is stored as
  // "tweet 0 " with the space kept at the end.
  return [operation = std::move(operation)](const engine::SocialAnswer& answer) {
    std::lock_guard lock(answersMutex);
    answers.push_back(operation + " " + std::to_string(int(answer.status)) + " " + answer.detail);
  };
}

}  // namespace

extern "C" {

// The VM finds these natives by their exported names, which spell out the Java package, class and
// method. Renaming either side alone makes the call fail with an UnsatisfiedLinkError. The pointer
// form of dynamic_cast gives null for another bridge type, so the answer is then false and nothing
// is thrown.
JNIEXPORT jboolean JNICALL Java_com_vorlix_lumaret_BridgeProbe_bridgeIsJni(JNIEnv*, jclass) {
  return dynamic_cast<android::JniPlatformBridge*>(&bridge()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_vibrate(JNIEnv*, jclass) {
  bridge().vibrate();
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_vibrateFromNativeThread(JNIEnv*,
                                                                                  jclass) {
  // A thread started by std::thread is not attached to the VM, so the bridge is called where no
  // JNIEnv exists yet. Joining makes the request finish before Java goes on, so its effect can be
  // checked right after the call.
  std::thread worker([] { bridge().vibrate(); });
  worker.join();
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_showWebView(JNIEnv*, jclass, jfloat x,
                                                                      jfloat y, jfloat width,
                                                                      jfloat height) {
  // The coordinates are handed over with their fractions; no rounding happens on this side.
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

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_socialLogIn(JNIEnv*, jclass,
                                                                      jboolean interactive) {
  // Only starts the request. The answer is collected separately through takeSocialAnswers, under
  // the name "logIn".
  bridge().social().logIn(interactive == JNI_TRUE, recordAs("logIn"));
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_socialPostOnWall(JNIEnv* env, jclass,
                                                                           jobjectArray texts) {
  std::vector<std::string> t = byteTexts(env, texts);
  // Makes the six indexes below valid for an array of any length: with two texts, t[2] to t[5] are
  // empty, and texts after the sixth are dropped. A null array gives six empty texts.
  t.resize(6);
  bridge().social().postOnWall(engine::WallPost{t[0], t[1], t[2], t[3], t[4], t[5]},
                               recordAs("postOnWall"));
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_socialTweet(JNIEnv* env, jclass,
                                                                      jbyteArray message,
                                                                      jbyteArray picture) {
  bridge().social().tweet(bytes(env, message), bytes(env, picture), recordAs("tweet"));
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_socialSendEmail(
    JNIEnv* env, jclass, jbyteArray subject, jbyteArray html, jobjectArray recipients) {
  // A null recipients array becomes an empty list, while a null element inside it becomes an empty
  // recipient.
  bridge().social().sendEmail(bytes(env, subject), bytes(env, html), byteTexts(env, recipients),
                              recordAs("sendEmail"));
}

JNIEXPORT jobjectArray JNICALL Java_com_vorlix_lumaret_BridgeProbe_takeSocialAnswers(JNIEnv* env,
                                                                                    jclass) {
  std::vector<std::string> taken;
  {
    std::lock_guard lock(answersMutex);
    // Swapping hands each answer out once and keeps the lock short: the Java strings are built
    // after it is released, so a callback on another thread does not wait for JNI calls.
    taken.swap(answers);
  }
  jclass stringClass = env->FindClass("java/lang/String");
  // A failed lookup leaves a Java exception pending, which is thrown when this native returns.
  if (!stringClass) return nullptr;
  jobjectArray out = env->NewObjectArray(jsize(taken.size()), stringClass, nullptr);
  // The test of out skips the loop when the array could not be allocated; null is then returned
  // with the exception pending.
  for (jsize i = 0; out && i < jsize(taken.size()); ++i) {
    jstring one = android::newJavaString(env, taken[std::size_t(i)]);
    env->SetObjectArrayElement(out, i, one);
    env->DeleteLocalRef(one);
  }
  return out;
}

// One frame of the application, as the platform's render loop would run it.
JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_tick(JNIEnv*, jclass) {
  // Passes the same step of 1/60 s on each call, however much real time lies between calls.
  engine::Director::instance().mainLoop(1.0f / 60.0f);
}

JNIEXPORT jboolean JNICALL Java_com_vorlix_lumaret_BridgeProbe_runCommand(JNIEnv* env, jclass,
                                                                         jbyteArray name) {
  return Application::runCommand(bytes(env, name), nullptr) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_vorlix_lumaret_BridgeProbe_sceneCount(JNIEnv*, jclass) {
  return jint(KivoDirector::getSceneCount());
}

JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_applicationVibrate(JNIEnv*, jclass) {
  // Goes through the application's own Vibrate class, whereas the vibrate native above calls the
  // bridge directly.
  Vibrate::vibrate();
}

// The device's back key.
JNIEXPORT void JNICALL Java_com_vorlix_lumaret_BridgeProbe_back(JNIEnv*, jclass) {
  // Calls the application's operation directly, so no key event is involved.
  Application::operationGoPrev();
}

}  // extern "C"
