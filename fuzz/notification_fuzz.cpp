// Notification payloads come from outside the application: any bytes, any size. The
// redirection parses them, opens at most what "element" names, and leaves the flag, the payload
// and a scene on the stack in place whatever they hold.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/shell/Application.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    engine::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)ready;
  engine::Director& director = engine::Director::instance();
  // Two scenes, so that "home" has something to pop.
  while (director.getSceneCount() < 2) director.pushScene(engine::Scene::create());
  director.drawScene();

  const std::string payload(reinterpret_cast<const char*>(data), size);
  Application::isRanByNotification = true;
  Application::notificationPayload = payload;
  Application::loadNotificationRedirection();

  if (!Application::isRanByNotification || Application::notificationPayload != payload) __builtin_trap();
  if (director.getSceneCount() < 1 || director.isEnded()) __builtin_trap();
  director.drawScene();  // the switch runs and the pool drains
  return 0;
}
