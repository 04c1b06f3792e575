/*
 * Checks how the application starts on a given screen: the surface size and dpi select a device
 * class, the class selects the resource folders, and the launch leads from the splash to the home
 * scene. The profile cases call the classification directly and read the static fields of
 * Application that it fills. The launch tests set the surface first, start the application and
 * then step the Director by hand, so that each transition can be examined at a known frame.
 * Application, Director, FileUtils and UserDefault hold state shared by the whole process, which
 * is why the order of calls matters throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/RecordingSoundEngine.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/render/ImageLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionScene.h"
#include "source/shell/Application.h"
#include "source/shell/Entry.h"
#include "source/shell/KivoResumeDelegate.h"
#include "source/shell/SplashScreen.h"
#include "source/timer/Home.h"
#include "support/AppFixture.h"

using namespace engine;

namespace {

// One surface with its expected class. A sizeClass of 0 goes with the "-small" folders and 1 with
// "-medium". The expected scaleRatio is the larger of w / 2048 and h / 1536: 1023 x 768 gives
// max(0.4995, 0.5) = 0.5.
struct ProfileCase {
  const char* name;
  int w, h, dpi;
  int tablet, sizeClass;
  const char* dir;
  bool wide;
  float scaleRatio;
};

class DeviceProfile : public testsupport::AppTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(DeviceProfile, ClassifiesTheSurface) {
  const ProfileCase& c = GetParam();
  Application::classifyDevice(Size(float(c.w), float(c.h)), c.dpi);
  EXPECT_EQ(Application::kivoEngineIsTablet, c.tablet);
  EXPECT_EQ(Application::kivoEngineSize, c.sizeClass);
  EXPECT_EQ(Application::kivoEngineDimensionDir, c.dir);
  EXPECT_EQ(Application::isWideScreen, c.wide);
  EXPECT_FLOAT_EQ(Application::scaleRatio, c.scaleRatio);
  EXPECT_EQ(Application::designSize, Size(2048, 1536));
  // The design size is the same for every device, but positions are laid out on 960 x 640 for
  // phones and on 2048 x 1536 for tablets.
  EXPECT_EQ(Application::designPositioningSize, c.tablet ? Size(2048, 1536) : Size(960, 640));
}

// Most cases stand in pairs on either side of a limit: 320 and 321 dpi at 1920 x 1200, 260 and 261
// dpi at 1280 x 800, height 640 and 639. Wide means a height to width ratio strictly below 0.6, so
// 800 x 480, exactly 0.6, is not wide. The zero surface must give a scale of 0. The names become
// test names, where only letters, digits and underscores are allowed, hence "0_6".
INSTANTIATE_TEST_SUITE_P(
    Surfaces, DeviceProfile,
    ::testing::Values(
        ProfileCase{"wideTablet1024x600", 1024, 600, 160, 1, 0, "tablet-small", true, 0.5f},
        ProfileCase{"fullHdPhone", 1920, 1080, 440, 0, 1, "phone-medium", true, 0.9375f},
        ProfileCase{"hdTabletAt320", 1920, 1200, 320, 1, 0, "tablet-small", false, 0.9375f},
        ProfileCase{"hdAt321IsAPhone", 1920, 1200, 321, 0, 1, "phone-medium", false, 0.9375f},
        ProfileCase{"dpi261IsAPhone", 1280, 800, 261, 0, 1, "phone-medium", false, 0.625f},
        ProfileCase{"dpi260IsATablet", 1280, 800, 260, 1, 0, "tablet-small", false, 0.625f},
        ProfileCase{"width1023IsAPhone", 1023, 768, 160, 0, 1, "phone-medium", false, 0.5f},
        ProfileCase{"phone960x640", 960, 640, 240, 0, 1, "phone-medium", false, 0.46875f},
        ProfileCase{"height639IsSmall", 960, 639, 240, 0, 0, "phone-small", false, 0.46875f},
        ProfileCase{"ratioExactly0_6", 800, 480, 240, 0, 0, "phone-small", false, 0.390625f},
        ProfileCase{"zeroSurface", 0, 0, 160, 0, 0, "phone-small", false, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

using StartupTest = testsupport::AppTest;

// The device must be classified first, because the two leading folders are built from its class.
TEST_F(StartupTest, SearchPathsHaveSixEntriesWithTheWritableDirectoryLastAndFirstMatchWins) {
  Application::classifyDevice(Size(960, 640), 240);
  Application::applySearchPaths();
  const auto& paths = FileUtils::instance().getSearchPaths();
  ASSERT_EQ(paths, (std::vector<std::string>{"custom-phone-medium", "phone-medium", "custom-universal",
                                             "universal", "content", writable}));
  // The files are added from low to high priority, so each new copy has to take over from the one
  // found before. The writable copy exists from the start and must not win.
  writeContent("universal/a.txt", "universal");
  writeContent("content/a.txt", "content");
  writeWritable("a.txt", "writable");
  EXPECT_EQ(FileUtils::instance().getStringFromFile("a.txt"), "universal");
  writeContent("phone-medium/a.txt", "size class");
  EXPECT_EQ(FileUtils::instance().getStringFromFile("a.txt"), "size class");
  writeContent("custom-phone-medium/a.txt", "custom");
  EXPECT_EQ(FileUtils::instance().getStringFromFile("a.txt"), "custom");
  // The last folder is reached only when none of the content folders has the name.
  writeWritable("only-here.txt", "downloaded");
  EXPECT_EQ(FileUtils::instance().getStringFromFile("only-here.txt"), "downloaded");
}

// A small opaque PNG at the given size.
void writePicture(const std::string& path, int w, int h) {
  // Four bytes per pixel, as savePng is given raw RGBA data. The sizes are widened before
  // multiplying so that the product is not computed in int.
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 200);
  testsupport::AppTest::write(path, "");
  ASSERT_TRUE(ImageLoader::savePng(w, h, px.data(), path));
}

class LaunchTest : public testsupport::AppTest {
 protected:
  // The surface is set before the start because the splash is laid out during the launch itself. A
  // failed ASSERT here returns from this helper only, not from the calling test.
  void launch(int w, int h, int dpi) {
    Device::setDPI(dpi);
    Director::instance().setFrameSize(Size(float(w), float(h)));
    ASSERT_TRUE(app.applicationDidFinishLaunching(nullptr));
  }
  Scene* running() { return Director::instance().getRunningScene(); }
  // A fixed step of 1/60 s makes the progress of fades depend on the number of frames and not on
  // the speed of the machine.
  void frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().mainLoop(1.0f / 60);
  }
  Application app;
};

// The picture must exist before the launch. It is scaled by the smaller ratio, min(2, 1.5) = 1.5,
// so its 480 x 320 become 720 x 480: the full height is used and 120 stay free on each side of the
// centre.
TEST_F(LaunchTest, SplashShowsItsPictureFittedThenFadesToTheHomeScene) {
  writePicture(content + "universal/Default@2x.png", 480, 320);
  launch(960, 480, 240);  // a wide phone
  EXPECT_EQ(UserDefault::instance().getIntegerForKey("appRuns", 0), 1);
  ASSERT_NE(running(), nullptr);
  auto* splash = dynamic_cast<SplashScreen*>(running()->getChildren().at(0));
  ASSERT_NE(splash, nullptr) << "the splash is drawn at once";
  EXPECT_EQ(splash->getColor(), Color3B::white());
  ASSERT_EQ(splash->getChildrenCount(), 1u);
  Node* picture = splash->getChildren()[0];
  EXPECT_FLOAT_EQ(picture->getScale(), 1.5f) << "min(960 / 480, 480 / 320)";
  EXPECT_EQ(picture->getPosition(), Vec2(480, 240));
  EXPECT_FLOAT_EQ(sound.getEffectsVolume(), 0.3f);

  frames(1);
  EXPECT_NE(dynamic_cast<TransitionScene*>(running()), nullptr) << "a fade to the home scene";
  // Together with the frame above this makes 32, a little over half a second, by which time the
  // fade has ended. The single scene left shows that home replaced the splash and was not pushed
  // over it.
  frames(31);
  ASSERT_NE(running(), nullptr);
  EXPECT_NE(dynamic_cast<Home*>(running()->getChildByTag(Home::kTag)), nullptr);
  EXPECT_EQ(Director::instance().getSceneCount(), 1u);
}

TEST_F(LaunchTest, LeftoversOfInterruptedSavesAreSweptAtLaunchAndNothingElse) {
  // Only the first name has both the leading dot and a suffix of six characters. The other two
  // each miss one of these and must keep their content.
  writeWritable(".dbc.plist.tmp-Q7x2Lm", "half a save");
  writeWritable(".dbc.plist.tmp-Q7x2L", "a look-alike");
  writeWritable("dbc.plist.tmp-Q7x2Lm", "not hidden");
  std::vector<std::string> lines;
  setLogSink([&](const std::string& line) { lines.push_back(line); });
  launch(1024, 768, 160);
  // The sink holds a reference to the local list, so it is removed before the list goes out of
  // scope.
  setLogSink({});
  EXPECT_FALSE(FileUtils::instance().isFileExist(writable + ".dbc.plist.tmp-Q7x2Lm"));
  EXPECT_EQ(FileUtils::instance().getStringFromFile(writable + ".dbc.plist.tmp-Q7x2L"), "a look-alike");
  EXPECT_EQ(FileUtils::instance().getStringFromFile(writable + "dbc.plist.tmp-Q7x2Lm"), "not hidden");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("leftover") != std::string::npos; }),
            1);
}

// No picture is written here, so the launch has to succeed and leave the splash without a child.
TEST_F(LaunchTest, AMissingSplashPictureLeavesThePlainSplash) {
  launch(1024, 768, 160);
  auto* splash = dynamic_cast<SplashScreen*>(running()->getChildren().at(0));
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->getChildrenCount(), 0u);
}

TEST_F(LaunchTest, ANotificationPayloadGoesStraightToHomeWithoutAFade) {
  // The launch helper is not used because it passes no payload.
  Director::instance().setFrameSize(Size(1024, 768));
  ASSERT_TRUE(app.applicationDidFinishLaunching("{\"element\":\"info\"}"));
  EXPECT_TRUE(Application::isRanByNotification);
  EXPECT_EQ(Application::notificationPayload, "{\"element\":\"info\"}");
  frames(1);
  // In a launch without a payload this same first frame would already be running the fade.
  EXPECT_EQ(dynamic_cast<TransitionScene*>(running()), nullptr);
  // Home at the bottom, the page the payload names over it.
  ASSERT_EQ(Director::instance().getSceneCount(), 2u);
  // The page named by the payload is the running scene, so home has to be looked up through the
  // root scene.
  EXPECT_NE(Director::instance().rootScene()->getChildByTag(Home::kTag), nullptr);
}

TEST_F(LaunchTest, BackgroundPausesEverythingAndForegroundResumesOnlyEffectsAndThePlayer) {
  launch(1024, 768, 160);
  // The splash test needs 32 frames to reach home; 40 make sure that the player below is added to
  // the home scene and not to a passing transition.
  frames(40);
  // The player is both a node and a delegate. Its only link to the application is the running
  // scene, so that is where the return to the foreground has to find it.
  struct Player : Layer, KivoResumeDelegate {
    int resumed = 0;
    void resumeKivoNode() override { ++resumed; }
  };
  auto* player = createAutoreleased<Player>();
  running()->addChild(player, 0, 1);
  // The launch may have recorded calls of its own; clearing them makes the counts below exact.
  sound.clearCalls();

  app.applicationDidEnterBackground();
  EXPECT_FALSE(Director::instance().isAnimating());
  EXPECT_EQ(sound.count(RecordingSoundEngine::Op::PauseMusic), 1u);
  EXPECT_EQ(sound.count(RecordingSoundEngine::Op::PauseAllEffects), 1u);

  app.applicationWillEnterForeground();
  EXPECT_TRUE(Director::instance().isAnimating());
  EXPECT_EQ(sound.count(RecordingSoundEngine::Op::ResumeAllEffects), 1u);
  EXPECT_EQ(sound.count(RecordingSoundEngine::Op::ResumeMusic), 0u) << "spoken sounds stay paused";
  EXPECT_EQ(player->resumed, 1);
}

TEST_F(LaunchTest, SecondRendererInitialisationOnlyReloads) {
  Director::instance().setFrameSize(Size(800, 600));
  // The process-wide entry: the first call launches, the second only reloads.
  const int before = shell::launchCount();
  shell::rendererInit(800, 600);
  const int afterFirst = shell::launchCount();
  shell::rendererInit(640, 480);
  EXPECT_EQ(shell::launchCount(), afterFirst);
  // The launch count belongs to the process, so an earlier call elsewhere in the same run may
  // already have used up the one launch. The difference is then 0, otherwise 1, and appRuns must
  // agree with it in both cases.
  EXPECT_LE(afterFirst - before, 1);
  EXPECT_EQ(UserDefault::instance().getIntegerForKey("appRuns", 0), afterFirst - before);
  EXPECT_EQ(Director::instance().getWinSize(), Size(800, 600)) << "nothing is set up again";
}

}  // namespace
