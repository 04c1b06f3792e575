#include "source/shell/Entry.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "source/shell/Application.h"

namespace shell {
namespace {
int launches = 0;
// The one application lives as long as the process.
Application* application = nullptr;
}  // namespace

void rendererInit(int width, int height, const char* notificationPayload) {
  engine::Director& director = engine::Director::instance();
  // The application gives the director its view when it launches, so an application means a
  // view already exists.
  if (application) {
    // The drawing context was lost and made again: only what the renderer held comes back.
    engine::TextureCache::instance().reloadAll();
    engine::log("event_come_to_foreground");
    return;
  }
  director.setFrameSize(engine::Size(float(width), float(height)));
  application = new Application();
  ++launches;
  application->run(notificationPayload);
}

int launchCount() { return launches; }

}  // namespace shell
