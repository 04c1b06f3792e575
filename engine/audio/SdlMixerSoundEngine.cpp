/*
 * Plays effects and music through SDL_mixer, opening the audio device on first need. Preloads and
 * plays go through ensureOpen, then resolve the name to a path and load the file; effects are
 * cached by path, while one music track is held at a time. If the device fails to open, the engine
 * stays silent and later calls do nothing. Each mixer channel has a slot in channelIds_ with the
 * id of its latest play, which is how stopEffect finds the channel for an id.
 */
#include "engine/audio/SdlMixerSoundEngine.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {
namespace {
// Scales 0..1 to the mixer's 0..128, so 0.5 becomes 64.
int mixVolume(float volume) { return int(std::lround(volume * MIX_MAX_VOLUME)); }
}  // namespace

SdlMixerSoundEngine::SdlMixerSoundEngine() : SdlMixerSoundEngine(Options{}) {}

SdlMixerSoundEngine::SdlMixerSoundEngine(Options options) : options_(std::move(options)) {
  if (!options_.resolver) {
    options_.resolver = [](const std::string& name) {
      return FileUtils::instance().fullPathForFilename(name);
    };
  }
  if (options_.channels < 1) options_.channels = 1;
  // A rate below 8000 is replaced by 44100, not raised to 8000.
  if (options_.frequency < 8000) options_.frequency = 44100;
}

SdlMixerSoundEngine::~SdlMixerSoundEngine() {
  // In the other states there is nothing to release: the device was never opened, or ensureOpen
  // already undid its partial start.
  if (state_ != DeviceState::Open) return;
  // Playback stops and sound data is freed while the mixer is still open; the device and the audio
  // subsystem close last.
  Mix_HaltChannel(-1);
  freeMusic();
  for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
  chunks_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerSoundEngine::ensureOpen() {
  if (state_ == DeviceState::Open) return true;
  // A failed start is final for this object, so later plays neither retry nor log it again.
  if (state_ == DeviceState::Off) return false;

  // The hint overrides SDL_AUDIODRIVER for this one start and is dropped again at once.
  if (!options_.audioDriver.empty())
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, options_.audioDriver.c_str(), SDL_HINT_OVERRIDE);
  int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (!options_.audioDriver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (started != 0) {
    log("sound off: no audio driver (%s)", SDL_GetError());
    state_ = DeviceState::Off;
    return false;
  }
  if (Mix_OpenAudio(options_.frequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log("sound off: the audio device did not open (%s)", Mix_GetError());
    // Balances the successful SDL_InitSubSystem above, since the destructor skips the Off state.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state_ = DeviceState::Off;
    return false;
  }
  // Wav needs no decoder; a missing ogg or mp3 decoder shows when such a file fails to load.
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  int channels = Mix_AllocateChannels(options_.channels);
  // One slot per channel the mixer really allocated; 0 means no play to stop.
  channelIds_.assign(std::size_t(channels > 0 ? channels : 0), 0);
  state_ = DeviceState::Open;
  // Volume changes made before opening did not reach the mixer, so the current values are applied
  // now.
  Mix_Volume(-1, mixVolume(getEffectsVolume()));
  Mix_VolumeMusic(mixVolume(getBackgroundMusicVolume()));
  return true;
}

std::string SdlMixerSoundEngine::resolve(const std::string& name) {
  std::string path = name.empty() ? std::string() : options_.resolver(name);
  // The insert succeeds once per name, so a missing file asked for repeatedly is logged a single
  // time.
  if (path.empty() && reportedMissing_.insert(name).second)
    log("sound: no file for '%s'", name.c_str());
  return path;
}

Mix_Chunk* SdlMixerSoundEngine::loadEffect(const std::string& name) {
  if (!ensureOpen()) return nullptr;
  std::string path = resolve(name);
  if (path.empty()) return nullptr;
  // Keyed by resolved path, so two names for the same file share one chunk. A failed load is not
  // stored and is tried again on the next call.
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk) {
    log("sound: could not load '%s' (%s)", name.c_str(), Mix_GetError());
    return nullptr;
  }
  chunks_.emplace(path, chunk);
  return chunk;
}

void SdlMixerSoundEngine::preloadEffect(const std::string& name) { loadEffect(name); }

void SdlMixerSoundEngine::unloadEffect(const std::string& name) {
  if (state_ != DeviceState::Open || name.empty()) return;
  // Calls the resolver directly, so unloading an unknown name is not reported as missing.
  auto it = chunks_.find(options_.resolver(name));
  if (it == chunks_.end()) return;
  for (std::size_t c = 0; c < channelIds_.size(); ++c) {
    // Channels that last played this chunk are halted and their ids cleared before its memory is
    // freed.
    if (Mix_GetChunk(int(c)) == it->second) {
      Mix_HaltChannel(int(c));
      channelIds_[c] = 0;
    }
  }
  Mix_FreeChunk(it->second);
  chunks_.erase(it);
}

unsigned SdlMixerSoundEngine::startEffect(const std::string& name, bool loop) {
  Mix_Chunk* chunk = loadEffect(name);
  if (!chunk) return 0;
  // Channel -1 picks a free one, and a loop count of -1 repeats endlessly. With every channel busy
  // the result is -1, and the caller gets id 0.
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0 || std::size_t(channel) >= channelIds_.size()) return 0;
  unsigned id = nextId_++;
  // Wraps past 0, which stands for no effect and marks empty slots.
  if (nextId_ == 0) nextId_ = 1;
  channelIds_[std::size_t(channel)] = id;
  return id;
}

void SdlMixerSoundEngine::stopEffect(unsigned id) {
  // Id 0 must be turned away, as it would match every empty slot below.
  if (state_ != DeviceState::Open || id == 0) return;
  for (std::size_t c = 0; c < channelIds_.size(); ++c) {
    // A channel that has moved on to a newer play carries a newer id, so old ids are harmless.
    if (channelIds_[c] == id) {
      Mix_HaltChannel(int(c));
      channelIds_[c] = 0;
    }
  }
}

void SdlMixerSoundEngine::stopAllEffects() {
  if (state_ != DeviceState::Open) return;
  Mix_HaltChannel(-1);
  std::fill(channelIds_.begin(), channelIds_.end(), 0);
}

// Affects the effect channels alone; music has its own pause.
void SdlMixerSoundEngine::pauseAllEffects() {
  if (state_ == DeviceState::Open) Mix_Pause(-1);
}

void SdlMixerSoundEngine::resumeAllEffects() {
  if (state_ == DeviceState::Open) Mix_Resume(-1);
}

void SdlMixerSoundEngine::applyEffectsVolume(float volume) {
  if (state_ == DeviceState::Open) Mix_Volume(-1, mixVolume(volume));
}

void SdlMixerSoundEngine::freeMusic() {
  if (!music_) return;
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
  // Clearing the path makes the next play of the same track load it again instead of matching
  // music that is gone.
  musicPath_.clear();
}

void SdlMixerSoundEngine::playBackgroundMusic(const std::string& name, bool loop) {
  if (!ensureOpen()) return;
  std::string path = resolve(name);
  if (path.empty()) return;
  // Playing the loaded track again reuses its data and starts it anew.
  if (path != musicPath_) {
    // The old track is freed before the new one loads, so a failed load leaves no music at all.
    freeMusic();
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
      log("sound: could not load music '%s' (%s)", name.c_str(), Mix_GetError());
      return;
    }
    music_ = music;
    musicPath_ = path;
  }
  if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0)
    log("sound: could not play music '%s' (%s)", name.c_str(), Mix_GetError());
}

void SdlMixerSoundEngine::haltMusic(bool releaseData) {
  if (state_ != DeviceState::Open) return;
  Mix_HaltMusic();
  // Without release the track stays loaded, and playing it again needs no file access.
  if (releaseData) freeMusic();
}

void SdlMixerSoundEngine::pauseBackgroundMusic() {
  if (state_ == DeviceState::Open && music_) Mix_PauseMusic();
}

void SdlMixerSoundEngine::resumeBackgroundMusic() {
  if (state_ == DeviceState::Open && music_) Mix_ResumeMusic();
}

bool SdlMixerSoundEngine::isBackgroundMusicPlaying() const {
  // Paused music counts as playing, because Mix_PlayingMusic does not look at the pause state.
  return state_ == DeviceState::Open && music_ && Mix_PlayingMusic() != 0;
}

void SdlMixerSoundEngine::applyMusicVolume(float volume) {
  // Ignored while closed; ensureOpen applies the volume once the device opens.
  if (state_ == DeviceState::Open) Mix_VolumeMusic(mixVolume(volume));
}

}  // namespace engine
