#pragma once
// The platform bridge over JNI: every request becomes a call on the platform activity, the
// object that the activity class's static getJavaActivity() returns.
//
// Activity methods used (Java signatures):
//   vibrate()V                          displayWebView(IIII)V   x, y, width, height
//   updateURL(Ljava/lang/String;)V      removeWebView()V
//   openURL(Ljava/lang/String;)V        showMessageBox(Ljava/lang/String;Ljava/lang/String;)V
//                                       title, then text
// A missing class, activity or method, or a Java exception thrown by the call, is cleared and
// logged in one line, and the request is skipped: nothing is left pending for the Java caller.
// Any thread may call; one the VM does not know is attached (see JavaVm.h). Without a VM every
// request logs one line and does nothing.
//
// The social plug-in goes to the activity as well (see JniSocialPlugin.h); README.md here says
// what the activity owes the library.

#include <jni.h>

#include <string>

#include "engine/platform/PlatformBridge.h"
#include "hosts/android/JniSocialPlugin.h"

namespace android {

class JniPlatformBridge final : public engine::PlatformBridge {
 public:
  // The process's bridge; never destroyed (it may be asked for while statics are torn down).
  static JniPlatformBridge& instance();

  // Refuses (one log line, false) what isOpenableAddress refuses; true when the activity's
  // openURL ran without throwing.
  bool openUrl(const std::string& address) override;
  // The rectangle goes to Java truncated to whole pixels (see toJavaInt).
  void showWebView(float x, float y, float width, float height) override;
  // Same address rules as openUrl; a refused address does not reach Java.
  void updateWebViewUrl(const std::string& address) override;
  void removeWebView() override;
  void vibrate() override;
  // Logged (title and text) when the activity has no showMessageBox.
  void showMessageBox(const std::string& title, const std::string& text) override;
  engine::SocialPlugin& social() override { return social_; }
  // The same plug-in, for the native that carries Java's answers.
  JniSocialPlugin& jniSocial() { return social_; }

  // `value` truncated toward zero; NaN gives 0, values beyond the int range the nearest end.
  static jint toJavaInt(float value);

 private:
  JniSocialPlugin social_;
};

}  // namespace android
