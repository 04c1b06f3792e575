#pragma once
// The sound interface the application plays through: short effects on many channels and one
// background-music channel. Hosts pick a backend (SDL_mixer on the desktop, a recording one in
// tests) and make it current with setShared; until then a silent engine answers.
//
// Names are resource names, found by the backend (through FileUtils for SDL_mixer). Volumes run
// from 0 to 1; anything outside (NaN included) is clamped. Call from the main thread only.

#include <string>

namespace engine {

class SoundEngine {
 public:
  virtual ~SoundEngine() = default;

  // The current engine; a silent one when none is set. Never null.
  static SoundEngine& shared();
  // Not owned; null puts the silent engine back. The caller keeps `engine` alive while current.
  static void setShared(SoundEngine* engine);

  // 0..1; NaN gives 0.
  static float clampVolume(float volume);

  // --- effects --------------------------------------------------------------------------------
  // Loads the effect now so that its first play does not wait for the file.
  virtual void preloadEffect(const std::string& name) = 0;
  // Forgets a loaded effect, stopping every channel that plays it.
  virtual void unloadEffect(const std::string& name) = 0;
  // Starts the effect (again and again with `loop`); the id names this one play for stopEffect.
  // 0 when nothing plays (sound off, file missing, no free channel).
  unsigned playEffect(const std::string& name, bool loop = false) { return startEffect(name, loop); }
  // Stops one play; an id that has finished or was never given is ignored.
  virtual void stopEffect(unsigned id) = 0;
  virtual void stopAllEffects() = 0;
  // Pauses every effect playing now; resume picks them up where they were.
  virtual void pauseAllEffects() = 0;
  virtual void resumeAllEffects() = 0;
  // Applies to effects playing now and to later ones.
  void setEffectsVolume(float volume);
  float getEffectsVolume() const { return effectsVolume_; }

  // --- background music -----------------------------------------------------------------------
  // Starts `name` from its beginning, replacing whatever the channel played.
  virtual void playBackgroundMusic(const std::string& name, bool loop) = 0;
  // `releaseData` also frees the loaded track; otherwise a later play of it starts at once.
  void stopBackgroundMusic(bool releaseData = false) { haltMusic(releaseData); }
  virtual void pauseBackgroundMusic() = 0;
  virtual void resumeBackgroundMusic() = 0;
  // True from play until stop or the end of a track that does not loop; a paused track counts.
  virtual bool isBackgroundMusicPlaying() const = 0;
  void setBackgroundMusicVolume(float volume);
  float getBackgroundMusicVolume() const { return musicVolume_; }

 protected:
  SoundEngine() = default;
  SoundEngine(const SoundEngine&) = delete;
  SoundEngine& operator=(const SoundEngine&) = delete;

  virtual unsigned startEffect(const std::string& name, bool loop) = 0;
  virtual void haltMusic(bool releaseData) = 0;
  // Called with the clamped value after it is stored.
  virtual void applyEffectsVolume(float volume) = 0;
  virtual void applyMusicVolume(float volume) = 0;

 private:
  float effectsVolume_ = 1;
  float musicVolume_ = 1;
};

// Plays nothing; remembers the volumes. The default current engine.
class SilentSoundEngine final : public SoundEngine {
 public:
  void preloadEffect(const std::string&) override {}
  void unloadEffect(const std::string&) override {}
  void stopEffect(unsigned) override {}
  void stopAllEffects() override {}
  void pauseAllEffects() override {}
  void resumeAllEffects() override {}
  void playBackgroundMusic(const std::string&, bool) override {}
  void pauseBackgroundMusic() override {}
  void resumeBackgroundMusic() override {}
  bool isBackgroundMusicPlaying() const override { return false; }

 protected:
  unsigned startEffect(const std::string&, bool) override { return 0; }
  void haltMusic(bool) override {}
  void applyEffectsVolume(float) override {}
  void applyMusicVolume(float) override {}
};

}  // namespace engine
