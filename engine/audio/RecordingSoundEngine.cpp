/*
 * Logs sound calls with their arguments and updates a small model of what would be playing,
 * without touching a device. Names marked missing are logged like others but fail: they are not
 * preloaded, get no effect id and start no music. Queries read either the log or the model, and
 * the two are independent, so clearing the log leaves the model as it was.
 */
#include "engine/audio/RecordingSoundEngine.h"

#include <algorithm>

namespace engine {

std::size_t RecordingSoundEngine::count(Op op) const {
  return std::size_t(std::count_if(calls_.begin(), calls_.end(),
                                   [op](const Call& c) { return c.op == op; }));
}

// Searches from the newest call back. The pointer goes into the log's vector, so a further
// recorded call or clearCalls can invalidate it.
const RecordingSoundEngine::Call* RecordingSoundEngine::last(Op op) const {
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->op == op) return &*it;
  return nullptr;
}

void RecordingSoundEngine::preloadEffect(const std::string& name) {
  calls_.push_back({Op::PreloadEffect, name});
  if (!missing_.count(name)) preloaded_.insert(name);
}

void RecordingSoundEngine::unloadEffect(const std::string& name) {
  calls_.push_back({Op::UnloadEffect, name});
  preloaded_.erase(name);
}

unsigned RecordingSoundEngine::startEffect(const std::string& name, bool loop) {
  unsigned id = 0;
  if (!missing_.count(name)) {
    id = nextId_++;
    // Skips 0 when the counter wraps, because 0 means the effect did not start.
    if (nextId_ == 0) nextId_ = 1;
    activeEffects_.insert(id);
  }
  // Logged after the id is chosen, so the entry carries it; a missing effect is logged with id 0.
  calls_.push_back({Op::PlayEffect, name, loop, id});
  return id;
}

void RecordingSoundEngine::stopEffect(unsigned id) {
  calls_.push_back({Op::StopEffect, {}, false, id});
  activeEffects_.erase(id);
}

void RecordingSoundEngine::stopAllEffects() {
  calls_.push_back({Op::StopAllEffects});
  activeEffects_.clear();
}

void RecordingSoundEngine::pauseAllEffects() {
  calls_.push_back({Op::PauseAllEffects});
  effectsPaused_ = true;
}

void RecordingSoundEngine::resumeAllEffects() {
  calls_.push_back({Op::ResumeAllEffects});
  effectsPaused_ = false;
}

// Volumes leave a trace in the log alone; no field here keeps them.
void RecordingSoundEngine::applyEffectsVolume(float volume) {
  calls_.push_back({Op::SetEffectsVolume, {}, false, 0, volume});
}

void RecordingSoundEngine::playBackgroundMusic(const std::string& name, bool loop) {
  calls_.push_back({Op::PlayMusic, name, loop});
  bool found = !missing_.count(name);
  // A missing track also ends whatever was playing and clears its name.
  musicPlaying_ = found;
  musicPaused_ = false;
  musicLoop_ = found && loop;
  musicName_ = found ? name : std::string();
}

void RecordingSoundEngine::haltMusic(bool releaseData) {
  calls_.push_back({Op::StopMusic, {}, releaseData});
  musicPlaying_ = false;
  musicPaused_ = false;
  // Without release the name stays, though the music counts as stopped.
  if (releaseData) musicName_.clear();
}

void RecordingSoundEngine::pauseBackgroundMusic() {
  calls_.push_back({Op::PauseMusic});
  // Pausing while nothing plays is logged but changes no state.
  if (musicPlaying_) musicPaused_ = true;
}

void RecordingSoundEngine::resumeBackgroundMusic() {
  calls_.push_back({Op::ResumeMusic});
  musicPaused_ = false;
}

void RecordingSoundEngine::applyMusicVolume(float volume) {
  calls_.push_back({Op::SetMusicVolume, {}, false, 0, volume});
}

}  // namespace engine
