/*
 * Keeps one event listener as a raw pointer paired with a weak token that the listener owns, and
 * passes answers to requests on to the main thread. Events run at once on the thread that calls
 * emitEvent, while answers wait in the scheduler until it runs them.
 */
#include "engine/platform/SocialPlugin.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Sprite.h"

namespace engine {

Sprite* SocialPlugin::spriteFromPhoto(const std::string& path) {
  if (Sprite* sprite = Sprite::create(path)) return sprite;
  return Sprite::create();
}

void SocialPlugin::setEventListener(SocialEventListener* listener) {
  listener_ = listener;
  // A null listener leaves an empty token, which reads as expired just like that of a destroyed
  // listener.
  listenerAlive_ = listener ? listener->alive_ : std::shared_ptr<int>();
}

void SocialPlugin::removeEventListener(const SocialEventListener* listener) {
  if (listener && listener == eventListener()) setEventListener(nullptr);
}

SocialEventListener* SocialPlugin::eventListener() const {
  return listenerAlive_.expired() ? nullptr : listener_;
}

bool SocialPlugin::emitEvent(const std::function<void(SocialEventListener&)>& event) {
  SocialEventListener* listener = eventListener();
  if (!listener || !event) return false;
  event(*listener);
  return true;
}

void SocialPlugin::deliver(SocialCallback done, SocialAnswer answer) {
  if (!done) return;
  Director::instance().scheduler().performInMainThread(
      [done = std::move(done), answer = std::move(answer)] { done(answer); });
}

}  // namespace engine
