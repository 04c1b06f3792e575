/*
 * Turns the engine's platform requests into calls on the Java activity, by way of onActivity and
 * its two short forms. Addresses are checked before any JNI work, and rectangles are cut to Java
 * ints on the way.
 */
#include "hosts/android/JniPlatformBridge.h"

#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "hosts/android/JniActivity.h"
#include "hosts/android/JniText.h"

namespace android {

JniPlatformBridge& JniPlatformBridge::instance() {
  // Initialising a function-local static is thread-safe, so a first use from several threads at
  // once still builds one bridge.
  static JniPlatformBridge* bridge = new JniPlatformBridge();
  return *bridge;
}

jint JniPlatformBridge::toJavaInt(float value) {
  // A float outside the int range does not convert (undefined behaviour), so clamp first.
  if (std::isnan(value)) return 0;
  // The bound is 2^31, which a float holds exactly; 2147483647 has no float of its own and would
  // round up to it. Hence >= here. Inside the range the cast drops the fraction: 12.9 gives 12,
  // -12.9 gives -12.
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
                            // The second string is made only after the first succeeded, so testing
                            // javaText covers both.
                            jstring javaText = javaTitle ? newJavaString(env, text) : nullptr;
                            if (!javaText) return false;
                            env->CallVoidMethod(activity, method, javaTitle, javaText);
                            return true;
                          });
  // Every failure ends up here, not just a missing method: no VM, a string that could not be made
  // or an exception also leaves the text in the log.
  if (!shown) engine::log("message box: %s: %s", title.c_str(), text.c_str());
}

}  // namespace android
