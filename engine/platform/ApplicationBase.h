#pragma once
// The application as the host sees it. The application derives from this class; the host
// creates it, calls run once, then tells it when it goes to the background and comes back.
//
// The newest instance is the current one (shared()); destroying it clears the pointer.

namespace engine {

class ApplicationBase {
 public:
  ApplicationBase();
  virtual ~ApplicationBase();
  ApplicationBase(const ApplicationBase&) = delete;
  ApplicationBase& operator=(const ApplicationBase&) = delete;

  // The current application, or null.
  static ApplicationBase* shared();

  // Sets up the first scene. `notificationPayload` is what a notification that started the
  // application carried, null when none. False when the application cannot start.
  virtual bool applicationDidFinishLaunching(const char* notificationPayload) = 0;
  // The application stops showing (pause sounds and timers here).
  virtual void applicationDidEnterBackground() {}
  // The application shows again.
  virtual void applicationWillEnterForeground() {}

  // Calls applicationDidFinishLaunching once: 0 when it answered true, 1 otherwise. Later calls
  // do not launch again and give the first answer.
  int run(const char* notificationPayload = nullptr);
  bool hasLaunched() const { return launched_; }

 private:
  bool launched_ = false;
  int result_ = 1;
};

}  // namespace engine
