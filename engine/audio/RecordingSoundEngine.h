#pragma once
// A sound engine that plays nothing and writes every call down, for tests: the calls in order
// with their arguments, and the state they leave (music playing or paused, effects paused,
// volumes, effects started and not stopped).

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/SoundEngine.h"

namespace engine {

class RecordingSoundEngine final : public SoundEngine {
 public:
  enum class Op {
    PreloadEffect,
    UnloadEffect,
    PlayEffect,
    StopEffect,
    StopAllEffects,
    PauseAllEffects,
    ResumeAllEffects,
    SetEffectsVolume,
    PlayMusic,
    StopMusic,
    PauseMusic,
    ResumeMusic,
    SetMusicVolume,
  };
  struct Call {
    Op op;
    std::string name{};  // effect or track name, where the call has one
    bool flag = false;   // loop for the plays, releaseData for StopMusic
    unsigned id = 0;     // the id given (PlayEffect) or asked to stop (StopEffect)
    float volume = 0;    // the clamped volume for the Set calls
  };

  void preloadEffect(const std::string& name) override;
  void unloadEffect(const std::string& name) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void playBackgroundMusic(const std::string& name, bool loop) override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  bool isBackgroundMusicPlaying() const override { return musicPlaying_; }

  const std::vector<Call>& calls() const { return calls_; }
  std::size_t count(Op op) const;
  // The latest call of that kind, or null.
  const Call* last(Op op) const;
  // Forgets the calls, keeps the state.
  void clearCalls() { calls_.clear(); }

  // Paused music still counts as playing (see isBackgroundMusicPlaying).
  bool isMusicPaused() const { return musicPaused_; }
  // The track of the last play; empty after a stop that released it.
  const std::string& musicName() const { return musicName_; }
  bool musicLoops() const { return musicLoop_; }
  bool areEffectsPaused() const { return effectsPaused_; }
  // Ids given by playEffect and not stopped since (plays never end on their own here).
  const std::set<unsigned>& activeEffects() const { return activeEffects_; }
  bool isPreloaded(const std::string& name) const { return preloaded_.count(name) > 0; }

  // Names that play as if their file were missing: playEffect gives 0, music does not start.
  void setMissing(const std::string& name) { missing_.insert(name); }

 protected:
  unsigned startEffect(const std::string& name, bool loop) override;
  void haltMusic(bool releaseData) override;
  void applyEffectsVolume(float volume) override;
  void applyMusicVolume(float volume) override;

 private:
  std::vector<Call> calls_;
  std::set<std::string> preloaded_;
  std::set<std::string> missing_;
  std::set<unsigned> activeEffects_;
  unsigned nextId_ = 1;
  bool effectsPaused_ = false;
  bool musicPlaying_ = false;
  bool musicPaused_ = false;
  bool musicLoop_ = false;
  std::string musicName_;
};

}  // namespace engine
