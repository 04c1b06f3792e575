/*
 * Exercises the engine double that logs sound calls instead of playing them, together with volume
 * clamping and the choice of the shared engine. The fixture installs its own recorder as the
 * shared engine, so application code that goes through SoundEngine::shared() lands in the very
 * object the test then queries. Results are read in two ways: as the ordered call log, and as
 * current state such as active effects, pause flags and the held track. The shared pointer goes
 * back to null at the end of each test that sets it.
 */
#include "engine/audio/RecordingSoundEngine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/ApplicationBase.h"

namespace engine {
namespace {

using Op = RecordingSoundEngine::Op;

class RecordingSoundEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { SoundEngine::setShared(&sound); }
  // The recorder dies with the fixture, so the shared pointer must be cleared first; otherwise a
  // later test calling shared() would reach a destroyed object.
  void TearDown() override { SoundEngine::setShared(nullptr); }
  RecordingSoundEngine sound;
};

// An application that does what the host expects on leaving and coming back.
class QuietInBackground : public ApplicationBase {
 public:
  bool applicationDidFinishLaunching(const char*) override {
    SoundEngine::shared().playBackgroundMusic("theme.ogg", true);
    return true;
  }
  void applicationDidEnterBackground() override {
    SoundEngine::shared().pauseBackgroundMusic();
    SoundEngine::shared().pauseAllEffects();
  }
  void applicationWillEnterForeground() override {
    SoundEngine::shared().resumeBackgroundMusic();
    SoundEngine::shared().resumeAllEffects();
  }
};

TEST_F(RecordingSoundEngineTest, BackgroundPausesMusicAndEffectsAndForegroundResumes) {
  QuietInBackground app;
  // The launch callback has to have run by the time this returns 0, because the theme it starts is
  // the track that the music checks below rely on.
  ASSERT_EQ(app.run(nullptr), 0);
  unsigned tick = sound.playEffect("tick.wav", true);

  app.applicationDidEnterBackground();
  EXPECT_TRUE(sound.isMusicPaused());
  EXPECT_TRUE(sound.isBackgroundMusicPlaying());  // paused still holds the track
  EXPECT_TRUE(sound.areEffectsPaused());
  EXPECT_EQ(sound.count(Op::PauseMusic), 1u);
  EXPECT_EQ(sound.count(Op::PauseAllEffects), 1u);

  app.applicationWillEnterForeground();
  EXPECT_FALSE(sound.isMusicPaused());
  EXPECT_FALSE(sound.areEffectsPaused());
  EXPECT_EQ(sound.musicName(), "theme.ogg");
  EXPECT_TRUE(sound.activeEffects().count(tick));
}

TEST_F(RecordingSoundEngineTest, RecordsEveryCallWithItsArguments) {
  sound.preloadEffect("a.wav");
  unsigned first = sound.playEffect("a.wav");
  unsigned second = sound.playEffect("b.wav", true);
  sound.stopEffect(first);
  sound.setEffectsVolume(0.5f);
  sound.playBackgroundMusic("m.mp3", false);
  sound.stopBackgroundMusic(true);

  // Seven calls give entries 0 to 6 in call order. A shorter log stops the test here, before the
  // indexing below could run past its end.
  ASSERT_EQ(sound.calls().size(), 7u);
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, first);
  const auto& c = sound.calls();
  EXPECT_EQ(c[0].op, Op::PreloadEffect);
  EXPECT_EQ(c[0].name, "a.wav");
  EXPECT_EQ(c[1].op, Op::PlayEffect);
  EXPECT_FALSE(c[1].flag);
  EXPECT_EQ(c[1].id, first);
  EXPECT_EQ(c[2].name, "b.wav");
  EXPECT_TRUE(c[2].flag);
  EXPECT_EQ(c[3].op, Op::StopEffect);
  EXPECT_EQ(c[3].id, first);
  EXPECT_FLOAT_EQ(c[4].volume, 0.5f);
  EXPECT_EQ(c[5].op, Op::PlayMusic);
  EXPECT_FALSE(c[5].flag);
  EXPECT_EQ(c[6].op, Op::StopMusic);
  EXPECT_TRUE(c[6].flag);

  EXPECT_TRUE(sound.isPreloaded("a.wav"));
  EXPECT_EQ(sound.activeEffects(), std::set<unsigned>{second});
  EXPECT_FALSE(sound.isBackgroundMusicPlaying());
  EXPECT_EQ(sound.musicName(), "");  // released
}

TEST_F(RecordingSoundEngineTest, PauseWithoutMusicLeavesNothingPausedAndStopEndsPause) {
  sound.pauseBackgroundMusic();
  // With no track held there is nothing to pause, so the flag must not stick and make the next
  // track look paused.
  EXPECT_FALSE(sound.isMusicPaused());

  sound.playBackgroundMusic("m.ogg", true);
  sound.pauseBackgroundMusic();
  sound.stopBackgroundMusic();
  EXPECT_FALSE(sound.isMusicPaused());
  EXPECT_FALSE(sound.isBackgroundMusicPlaying());
  EXPECT_EQ(sound.musicName(), "m.ogg");  // kept: stop without release
}

TEST_F(RecordingSoundEngineTest, MissingNamesPlayNothing) {
  sound.setMissing("gone.wav");
  // Id 0 is the answer for "nothing was started", so callers can tell a failed play from a real
  // one.
  EXPECT_EQ(sound.playEffect("gone.wav"), 0u);
  sound.playBackgroundMusic("gone.wav", true);
  EXPECT_FALSE(sound.isBackgroundMusicPlaying());
  EXPECT_TRUE(sound.activeEffects().empty());
}

TEST(SoundEngineVolume, ClampsIntoZeroToOne) {
  // NAN has its own row because comparisons with it are false, so a clamp built from them could
  // let it through; it must end at 0. INFINITY goes to 1, just as 7 does.
  struct Case {
    float in, out;
  } cases[] = {{-1, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {7, 1}, {NAN, 0}, {INFINITY, 1}};
  RecordingSoundEngine sound;
  for (const Case& c : cases) {
    sound.setEffectsVolume(c.in);
    sound.setBackgroundMusicVolume(c.in);
    EXPECT_FLOAT_EQ(sound.getEffectsVolume(), c.out) << c.in;
    EXPECT_FLOAT_EQ(sound.getBackgroundMusicVolume(), c.out) << c.in;
    // The log must hold the clamped value, not the argument: setting 7 is recorded as 1.
    EXPECT_FLOAT_EQ(sound.last(Op::SetEffectsVolume)->volume, c.out) << c.in;
    EXPECT_FLOAT_EQ(sound.last(Op::SetMusicVolume)->volume, c.out) << c.in;
  }
}

TEST(SoundEngineShared, DefaultsToASilentEngineAndFollowsSetShared) {
  SoundEngine::setShared(nullptr);
  SoundEngine& silent = SoundEngine::shared();
  EXPECT_NE(dynamic_cast<SilentSoundEngine*>(&silent), nullptr);
  EXPECT_EQ(silent.playEffect("x.wav"), 0u);
  silent.setEffectsVolume(0.3f);
  EXPECT_FLOAT_EQ(silent.getEffectsVolume(), 0.3f);
  // The same silent engine comes back at the end of this test, so it outlives it; the volume is
  // put back to 1 so that 0.3 does not leak into other tests.
  silent.setEffectsVolume(1);

  RecordingSoundEngine recording;
  SoundEngine::setShared(&recording);
  EXPECT_EQ(&SoundEngine::shared(), &recording);
  SoundEngine::setShared(nullptr);
  EXPECT_EQ(&SoundEngine::shared(), &silent);
}

}  // namespace
}  // namespace engine
