// The click effects, the spoken sounds of the exercises and the sound switch. Spoken sounds go
// on the background-music channel, so a new one always replaces the one before.

#include "engine/audio/SoundEngine.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "source/shell/Application.h"
#include "source/shell/KivoSoundSwitchDelegate.h"

namespace {
constexpr const char* kSoundOnKey = "soundOn";
constexpr float kEffectsVolumeOn = 0.3f;
constexpr float kMusicVolumeOn = 1.0f;
}  // namespace

void Application::playClick() { engine::SoundEngine::shared().playEffect("ClickLink.mp3"); }

void Application::playMove() { engine::SoundEngine::shared().playEffect("ClickMove.mp3"); }

void Application::playSound(const std::string& name) {
  engine::SoundEngine& sound = engine::SoundEngine::shared();
  if (currentMp3) sound.stopBackgroundMusic(true);
  std::string path = "content/" + name;
  engine::log("Play %s", path.c_str());
  sound.playBackgroundMusic(path, false);
  currentMp3 = path;
  engine::log("sound volume %f", double(sound.getBackgroundMusicVolume()));
}

void Application::stopSound() {
  if (!currentMp3) return;
  engine::SoundEngine::shared().stopBackgroundMusic(true);
  currentMp3.reset();
}

void Application::clearSound() { stopSound(); }

std::string Application::soundIconText(bool on) {
  return on ? "\xEF\x80\xA8" /* U+F028 */ : "\xE2\x81\x9F" /* U+205F */;
}

bool Application::isSoundOn() { return engine::UserDefault::instance().getIntegerForKey(kSoundOnKey, 1) != 0; }

void Application::operationToogleSound(KivoSoundSwitchDelegate* shown, bool toggle) {
  int on = isSoundOn();
  if (toggle) on = !on;
  engine::UserDefault::instance().setIntegerForKey(kSoundOnKey, on);

  // The sound button shows the switch's new state; a command run without a button has none.
  if (shown) shown->soundSwitchChanged(on != 0);

  engine::SoundEngine& sound = engine::SoundEngine::shared();
  sound.setEffectsVolume(on ? kEffectsVolumeOn : 0.0f);
  sound.setBackgroundMusicVolume(on ? kMusicVolumeOn : 0.0f);
}
