#pragma once
// The desktop sound backend on SDL_mixer (wav, ogg, mp3).
//
// The audio device opens on the first call that needs it (preload or play), not before, so a
// machine without a device still runs: the failed open logs one "sound off" line and every
// later call does nothing (volumes are still remembered). Effects are loaded once and kept
// (keyed by full path) until unloaded; music is one track held at a time. A name the resolver
// cannot find logs one line the first time and plays nothing.
//
// SDL_mixer's state is process-wide: keep one instance at a time.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/SoundEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlMixerSoundEngine final : public SoundEngine {
 public:
  // Full path of a sound's file, or empty when there is none.
  using Resolver = std::function<std::string(const std::string& name)>;

  struct Options {
    // Empty uses FileUtils::instance().fullPathForFilename.
    Resolver resolver;
    // SDL audio driver to use ("dummy" for headless runs); empty lets SDL choose, which honours
    // SDL_AUDIODRIVER.
    std::string audioDriver;
    int frequency = 44100;
    int channels = 16;
  };

  SdlMixerSoundEngine();
  explicit SdlMixerSoundEngine(Options options);
  ~SdlMixerSoundEngine() override;

  enum class DeviceState { NotOpened, Open, Off };
  DeviceState deviceState() const { return state_; }

  void preloadEffect(const std::string& name) override;
  void unloadEffect(const std::string& name) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void playBackgroundMusic(const std::string& name, bool loop) override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  bool isBackgroundMusicPlaying() const override;

 protected:
  unsigned startEffect(const std::string& name, bool loop) override;
  void haltMusic(bool releaseData) override;
  void applyEffectsVolume(float volume) override;
  void applyMusicVolume(float volume) override;

 private:
  bool ensureOpen();
  // Full path for `name`, or empty (logged once per name).
  std::string resolve(const std::string& name);
  Mix_Chunk* loadEffect(const std::string& name);
  void freeMusic();

  Options options_;
  DeviceState state_ = DeviceState::NotOpened;
  std::map<std::string, Mix_Chunk*> chunks_;  // by full path
  std::set<std::string> reportedMissing_;
  // The id of the play each channel was last given; 0 when none.
  std::vector<unsigned> channelIds_;
  unsigned nextId_ = 1;
  Mix_Music* music_ = nullptr;
  std::string musicPath_;
};

}  // namespace engine
