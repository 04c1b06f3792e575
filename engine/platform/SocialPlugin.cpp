#include "engine/platform/SocialPlugin.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {

void SocialPlugin::deliver(SocialCallback done, SocialAnswer answer) {
  if (!done) return;
  Director::instance().scheduler().performInMainThread(
      [done = std::move(done), answer = std::move(answer)] { done(answer); });
}

}  // namespace engine
