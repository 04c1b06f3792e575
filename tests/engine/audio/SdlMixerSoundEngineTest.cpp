/*
 * Drives the SDL_mixer engine against real wav files written to a temporary folder, first with no
 * usable audio driver and then on SDL's dummy driver. Each test builds an engine whose resolver
 * looks only in that folder, makes calls on it, and compares the returned ids and states with what
 * SDL_mixer itself reports and with the captured log lines. The device opens lazily, so what a
 * test calls first decides when opening happens. The last test leaves the resolver out and goes
 * through the FileUtils search paths instead.
 */
#include "engine/audio/SdlMixerSoundEngine.h"

#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>

#include "engine/io/FileUtils.h"
#include "engine/platform/MediaTestSupport.h"

namespace engine {
namespace {

using media_test::LogCapture;
using media_test::ScopedEnv;
using media_test::TempDir;

// A name that SDL has no driver for, so opening the audio device fails on any machine, with or
// without sound hardware.
constexpr const char* kNoDriver = "lumaret-no-such-driver";

// A mono 16-bit PCM wav of quiet noise, `samples` long at 22050 Hz.
void writeWav(const std::string& path, uint32_t samples) {
  std::string out;
  // Wav numbers are little-endian, so the low byte goes out first: 22050 is 0x5622 and is written
  // as 22 56 00 00.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(char(v));
    out.push_back(char(v >> 8));
  };
  // Two bytes per mono sample, so 2205 samples make 4410 data bytes. The RIFF size is then 4446:
  // the 36 covers "WAVE" (4), the whole fmt chunk (24) and the data chunk's header (8).
  uint32_t dataBytes = samples * 2;
  out += "RIFF", u32(36 + dataBytes), out += "WAVE";
  // The comma operators run left to right, which keeps the fields in file order: chunk size 16,
  // PCM, one channel, sample rate, 44100 bytes per second, 2 bytes per frame, 16 bits per sample.
  out += "fmt ", u32(16), u16(1), u16(1), u32(22050), u32(22050 * 2), u16(2), u16(16);
  out += "data", u32(dataBytes);
  // Samples run 0, 37, 10, 47 and so on, never above 63 out of a possible 32767.
  for (uint32_t i = 0; i < samples; ++i) u16(uint16_t((i * 37) % 64));
  std::ofstream(path, std::ios::binary) << out;
}

SdlMixerSoundEngine::Resolver resolverIn(const TempDir& dir) {
  std::string root = dir.path();
  // The folder path is captured by value, so the resolver does not depend on the TempDir reference
  // staying valid. An empty string tells the engine that the file was not found.
  return [root](const std::string& name) {
    std::string path = root + "/" + name;
    return std::ifstream(path).good() ? path : std::string();
  };
}

// --- without a usable audio driver ----------------------------------------------------------------

// Both ways a host can end up without a device: its own option, or SDL_AUDIODRIVER.
enum class NoDeviceBy { Option, Environment };

// GoogleTest finds this by argument-dependent lookup, so it must stay in the enum's namespace;
// without it a failing case would show the parameter as a bare value.
void PrintTo(NoDeviceBy by, std::ostream* out) {
  *out << (by == NoDeviceBy::Option ? "option" : "environment");
}

class SdlMixerWithoutDevice : public ::testing::TestWithParam<NoDeviceBy> {};

TEST_P(SdlMixerWithoutDevice, OpensLazilyLogsOnceAndThenDoesNothing) {
  TempDir dir;
  writeWav(dir.file("tap.wav"), 2205);
  bool byEnv = GetParam() == NoDeviceBy::Environment;
  // Only one of the two routes names the bad driver in each run. The variable has to be in place
  // before the first play, since that is when the engine opens the device.
  ScopedEnv driver("SDL_AUDIODRIVER", byEnv ? std::optional<std::string>(kNoDriver) : std::nullopt);
  LogCapture logs;

  SdlMixerSoundEngine::Options options;
  options.resolver = resolverIn(dir);
  if (!byEnv) options.audioDriver = kNoDriver;
  SdlMixerSoundEngine sound(options);

  // Nothing that can wait for a device opens it.
  sound.setEffectsVolume(0.4f);
  sound.pauseAllEffects();
  sound.stopBackgroundMusic(true);
  EXPECT_EQ(sound.deviceState(), SdlMixerSoundEngine::DeviceState::NotOpened);

  // Starting a sound cannot wait, so this call tries to open the device. The attempt fails, the
  // state turns to Off, and the single log line counted below is written.
  EXPECT_EQ(sound.playEffect("tap.wav"), 0u);
  EXPECT_EQ(sound.deviceState(), SdlMixerSoundEngine::DeviceState::Off);
  sound.preloadEffect("tap.wav");
  EXPECT_EQ(sound.playEffect("missing.wav", true), 0u);
  sound.stopEffect(1);
  sound.unloadEffect("tap.wav");
  sound.playBackgroundMusic("tap.wav", true);
  sound.pauseBackgroundMusic();
  sound.resumeBackgroundMusic();
  EXPECT_FALSE(sound.isBackgroundMusicPlaying());
  sound.setBackgroundMusicVolume(2);

  // One line for the whole sequence: once sound is off, neither the later calls nor the missing
  // file may add another.
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_NE(logs.lines[0].find("sound off"), std::string::npos) << logs.lines[0];
  // Volumes are kept without a device: 0.4 from before the failed opening, and the 2 clamped to 1.
  EXPECT_FLOAT_EQ(sound.getEffectsVolume(), 0.4f);
  EXPECT_FLOAT_EQ(sound.getBackgroundMusicVolume(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SdlMixerWithoutDevice,
                         ::testing::Values(NoDeviceBy::Option, NoDeviceBy::Environment));

// --- on SDL's dummy driver, which mixes without a device ------------------------------------------

class SdlMixerOnDummyDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // folder.
    ASSERT_FALSE(dir.path().empty());
    // 22050 samples last one second at 22050 Hz, long enough for a play to be still running when
    // it is checked.
    writeWav(dir.file("tap.wav"), 22050);
    writeWav(dir.file("theme.wav"), 22050);
    std::ofstream(dir.file("broken.wav")) << "this is not a sound";
  }
  std::unique_ptr<SdlMixerSoundEngine> makeSound(int channels = 16) {
    SdlMixerSoundEngine::Options options;
    options.resolver = resolverIn(dir);
    options.audioDriver = "dummy";
    options.channels = channels;
    return std::make_unique<SdlMixerSoundEngine>(options);
  }

  TempDir dir;
  LogCapture logs;
};

TEST_F(SdlMixerOnDummyDriver, MissingOrBrokenFilePlaysNothingAndLogsOneLine) {
  auto sound = makeSound();
  EXPECT_EQ(sound->playEffect("nowhere.wav"), 0u);
  // The open state shows that the 0 above came from the missing file and not from a failed device.
  ASSERT_EQ(sound->deviceState(), SdlMixerSoundEngine::DeviceState::Open);
  sound->preloadEffect("nowhere.wav");
  sound->playBackgroundMusic("nowhere.wav", true);
  EXPECT_FALSE(sound->isBackgroundMusicPlaying());
  // Three requests for the same missing name share one line, so a game asking for it every frame
  // does not flood the log.
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_TRUE(logs.any("nowhere.wav"));

  logs.lines.clear();
  EXPECT_EQ(sound->playEffect("broken.wav"), 0u);
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_TRUE(logs.any("could not load"));
  // Channel -1 asks SDL_mixer about all channels at once and gives the number in use.
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlMixerOnDummyDriver, EachPlayHasItsOwnIdAndStopEndsOnlyThatPlay) {
  auto sound = makeSound();
  unsigned a = sound->playEffect("tap.wav", true);
  unsigned b = sound->playEffect("tap.wav", true);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(Mix_Playing(-1), 2);

  sound->stopEffect(a);
  EXPECT_EQ(Mix_Playing(-1), 1);
  // A second stop of the same play, the null id and an id never handed out must all leave b
  // playing.
  sound->stopEffect(a);
  sound->stopEffect(0);
  sound->stopEffect(b + 100);
  EXPECT_EQ(Mix_Playing(-1), 1);

  sound->pauseAllEffects();
  EXPECT_EQ(Mix_Paused(-1), 1);
  sound->resumeAllEffects();
  EXPECT_EQ(Mix_Paused(-1), 0);

  sound->stopAllEffects();
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_TRUE(logs.lines.empty());
}

TEST_F(SdlMixerOnDummyDriver, StaleIdLeavesANewerPlayOnTheSameChannelAlone) {
  // With a single channel the second play must land on the channel the first one used, so an id
  // has to identify the play and not just the channel.
  auto sound = makeSound(1);
  unsigned old = sound->playEffect("tap.wav", true);
  sound->stopEffect(old);
  unsigned current = sound->playEffect("tap.wav", true);
  ASSERT_NE(current, 0u);
  EXPECT_EQ(sound->playEffect("tap.wav"), 0u);  // the only channel is busy

  sound->stopEffect(old);
  EXPECT_EQ(Mix_Playing(0), 1);
  sound->stopEffect(current);
  EXPECT_EQ(Mix_Playing(0), 0);
}

TEST_F(SdlMixerOnDummyDriver, UnloadStopsThePlaysOfThatEffectOnly) {
  writeWav(dir.file("other.wav"), 22050);
  auto sound = makeSound();
  sound->preloadEffect("tap.wav");
  sound->playEffect("tap.wav", true);
  sound->playEffect("other.wav", true);
  sound->unloadEffect("tap.wav");
  // Two loops were running; only the one from the unloaded file ends.
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_NE(sound->playEffect("tap.wav", true), 0u);  // loads again
}

TEST_F(SdlMixerOnDummyDriver, VolumesSetBeforeTheOpenApplyOnceOpen) {
  auto sound = makeSound();
  sound->setEffectsVolume(0.5f);
  sound->setBackgroundMusicVolume(0.25f);
  // Preloading is the first call here that needs the device, so it opens it, and the volumes set
  // earlier must reach the mixer now. MIX_MAX_VOLUME is 128, so 0.5 becomes 64 and 0.25 becomes
  // 32; passing -1 reads a volume without changing it.
  sound->preloadEffect("tap.wav");
  EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);
  sound->setEffectsVolume(0);
  EXPECT_EQ(Mix_Volume(0, -1), 0);
}

TEST_F(SdlMixerOnDummyDriver, MusicPlaysPausesRestartsAndStops) {
  auto sound = makeSound();
  sound->playBackgroundMusic("theme.wav", true);
  EXPECT_TRUE(sound->isBackgroundMusicPlaying());

  sound->pauseBackgroundMusic();
  // A paused track still counts as playing; only Mix_PausedMusic tells the two apart.
  EXPECT_TRUE(sound->isBackgroundMusicPlaying());
  EXPECT_EQ(Mix_PausedMusic(), 1);
  sound->resumeBackgroundMusic();
  EXPECT_EQ(Mix_PausedMusic(), 0);

  // A new play while paused must sound, not stay paused.
  sound->pauseBackgroundMusic();
  sound->playBackgroundMusic("theme.wav", true);
  EXPECT_EQ(Mix_PausedMusic(), 0);
  EXPECT_TRUE(sound->isBackgroundMusicPlaying());

  sound->stopBackgroundMusic();
  EXPECT_FALSE(sound->isBackgroundMusicPlaying());
  sound->playBackgroundMusic("theme.wav", true);
  EXPECT_TRUE(sound->isBackgroundMusicPlaying());
  sound->stopBackgroundMusic(true);
  EXPECT_FALSE(sound->isBackgroundMusicPlaying());
  sound->resumeBackgroundMusic();  // nothing held: stays quiet
  EXPECT_FALSE(sound->isBackgroundMusicPlaying());
  EXPECT_TRUE(logs.lines.empty());
}

TEST_F(SdlMixerOnDummyDriver, FindsFilesThroughFileUtilsWhenNoResolverIsGiven) {
  FileUtils::instance().setSearchPaths({dir.path()});
  SdlMixerSoundEngine::Options options;
  options.audioDriver = "dummy";
  {
    // The inner scope destroys the engine before FileUtils is reset, because without a resolver of
    // its own it finds files through that instance.
    SdlMixerSoundEngine sound(options);
    EXPECT_NE(sound.playEffect("tap.wav"), 0u);
    EXPECT_EQ(sound.playEffect("absent.wav"), 0u);
  }
  FileUtils::reset();
}

}  // namespace
}  // namespace engine
