/*
 * Tracks the newest application instance through one file-level pointer and lets each instance
 * launch once.
 */
#include "engine/platform/ApplicationBase.h"

#include "engine/base/Log.h"

namespace engine {
namespace {
ApplicationBase* current = nullptr;
}  // namespace

ApplicationBase::ApplicationBase() { current = this; }

ApplicationBase::~ApplicationBase() {
  if (current == this) current = nullptr;
}

ApplicationBase* ApplicationBase::shared() { return current; }

int ApplicationBase::run(const char* notificationPayload) {
  if (launched_) {
    log("run: the application has already launched");
    return result_;
  }
  // Set before the launch, so a nested run() made from inside it returns the initial 1 instead of
  // launching again.
  launched_ = true;
  result_ = applicationDidFinishLaunching(notificationPayload) ? 0 : 1;
  return result_;
}

}  // namespace engine
