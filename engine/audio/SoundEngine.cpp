/*
 * Keeps the process-wide current engine and the shared volume handling: a setter clamps, stores,
 * then passes the stored value to the backend's apply hook, so getter and backend see the same
 * number.
 */
#include "engine/audio/SoundEngine.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
SoundEngine* current = nullptr;

SoundEngine& silent() {
  // Never destroyed: sounds may be asked for while statics are torn down.
  static SilentSoundEngine* engine = new SilentSoundEngine();
  return *engine;
}
}  // namespace

SoundEngine& SoundEngine::shared() { return current ? *current : silent(); }

void SoundEngine::setShared(SoundEngine* engine) { current = engine; }

float SoundEngine::clampVolume(float volume) {
  // Needed because NaN fails both of std::clamp's comparisons and would come back unchanged.
  if (std::isnan(volume)) return 0;
  return std::clamp(volume, 0.0f, 1.0f);
}

void SoundEngine::setEffectsVolume(float volume) {
  effectsVolume_ = clampVolume(volume);
  applyEffectsVolume(effectsVolume_);
}

void SoundEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = clampVolume(volume);
  applyMusicVolume(musicVolume_);
}

}  // namespace engine
