/*
 * Launches the application and holds the state that the launch fixes for the rest of the program.
 * applicationDidFinishLaunching profiles the frame, sets the resource folders, creates the layout
 * designer and shows the splash; runApplication later loads the course and brings in the home
 * scene. The order matters: applySearchPaths uses the folder name classifyDevice chose, and the
 * designer takes the design sizes set there. The background and foreground calls stop and restart
 * drawing and effects around a pause.
 */
#include "source/shell/Application.h"

#include <algorithm>
#include <cstdint>

#include "engine/actions/Transitions.h"
#include "engine/audio/SoundEngine.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/KivoResumeDelegate.h"
#include "source/shell/SplashScreen.h"
#include "source/timer/Home.h"

// resetState repeats these initial values by hand, so a change to one needs the same change there.
int Application::kivoEngineIsTablet = 1;
int Application::kivoEngineSize = 0;
std::string Application::kivoEngineDimensionDir = "phone-small";
bool Application::isWideScreen = false;
engine::Size Application::designSize;
engine::Size Application::designPositioningSize;
float Application::scaleRatio = 1.0f;
std::string Application::kivoPlatform = "android";
bool Application::isRanByNotification = false;
std::optional<std::string> Application::notificationPayload;
std::optional<std::string> Application::currentMp3;

namespace {
Application* theApplication = nullptr;
}

void Application::resetState() {
  kivoEngineIsTablet = 1;
  kivoEngineSize = 0;
  kivoEngineDimensionDir = "phone-small";
  isWideScreen = false;
  designSize = engine::Size();
  designPositioningSize = engine::Size();
  scaleRatio = 1.0f;
  kivoPlatform = "android";
  isRanByNotification = false;
  notificationPayload.reset();
  currentMp3.reset();
  resetCourseState();
}

Application* Application::instance() { return theApplication; }

Application::Application() { theApplication = this; }

Application::~Application() {
  // A later instance may have taken the pointer over; destroying the older one must not unregister
  // it.
  if (theApplication == this) theApplication = nullptr;
}

// --- launch -------------------------------------------------------------------------------------

void Application::classifyDevice(engine::Size frame, int dpi) {
  const float w = frame.width, h = frame.height;
  // A zero width would divide by zero; such a surface is simply not wide.
  isWideScreen = w > 0 && (h / w) < 0.6f;
  // The density limits separate tablets from dense phones: 1280 x 800 at 213 dpi is a tablet, 1920
  // x 1080 at 480 dpi fails both tests and is a phone.
  if (w >= 1024 && dpi <= 260) {
    kivoEngineIsTablet = 1;
  } else if (w >= 1920 && dpi <= 320) {
    kivoEngineIsTablet = 1;
  } else {
    kivoEngineIsTablet = 0;
  }
  designPositioningSize = kivoEngineIsTablet ? engine::Size(2048, 1536) : engine::Size(960, 640);
  if (kivoEngineIsTablet) {
    // Size 0 also stands for "phone-small", so the number needs kivoEngineIsTablet beside it to
    // identify the folder.
    kivoEngineSize = 0;
    kivoEngineDimensionDir = "tablet-small";
  } else if (h >= 640) {
    kivoEngineSize = 1;
    kivoEngineDimensionDir = "phone-medium";
  } else {
    kivoEngineSize = 0;
    kivoEngineDimensionDir = "phone-small";
  }
  designSize = engine::Size(2048, 1536);
  // The larger ratio makes the canvas cover the frame and overhang on the other axis. A 1280 x 720
  // frame gives max(0.625, 0.469) = 0.625, so the canvas becomes 960 high, 240 more than the
  // frame.
  scaleRatio = float(std::max(double(w) / 2048.0, double(h) / 1536.0));
}

void Application::applySearchPaths() {
  engine::FileUtils& files = engine::FileUtils::instance();
  files.setSearchPaths({"custom-" + kivoEngineDimensionDir, kivoEngineDimensionDir,
                        "custom-universal", "universal", "content", files.getWritablePath()});
}

void Application::setAppRuns() {
  engine::UserDefault& settings = engine::UserDefault::instance();
  settings.setIntegerForKey("appRuns", settings.getIntegerForKey("appRuns", 0) + 1);
}

bool Application::applicationDidFinishLaunching(const char* payload) {
  if (payload) {
    isRanByNotification = true;
    notificationPayload = std::string(payload);
  }
  // Saves killed mid-write leave their temporary files behind; nothing else ever removes them.
  engine::FileUtils::removeAtomicWriteLeftovers(engine::FileUtils::instance().getWritablePath());
  setAppRuns();
  engine::Director& director = engine::Director::instance();
  director.markHasView();
  director.setAnimationInterval(1.0 / 60);
  const engine::Size frame = director.getWinSize();
  classifyDevice(frame, engine::Device::getDPI());
  applySearchPaths();
  director.setContentScaleFactor(1);
  KivoDesigner::create(frame, designSize, designPositioningSize);
  director.runWithScene(SplashScreen::scene());
  director.drawScene();
  return true;
}

void Application::runApplication() {
  initiateDatabase();
  engine::SoundEngine::shared().setEffectsVolume(0.3f);
  engine::Director& director = engine::Director::instance();
  if (isRanByNotification) {
    // Home goes in first, without the fade, because the redirection may push a page on top of it
    // at once.
    director.replaceScene(Home::scene());
    loadNotificationRedirection();
  } else {
    director.replaceScene(engine::TransitionFade::create(0.5f, Home::scene()));
  }
}

void Application::applicationDidEnterBackground() {
  engine::SoundEngine& sound = engine::SoundEngine::shared();
  sound.pauseBackgroundMusic();
  sound.pauseAllEffects();
  engine::Director::instance().stopAnimation();
  // The system may end a background process without further notice, so the settings are written
  // out now.
  engine::UserDefault::instance().flush();
}

void Application::applicationWillEnterForeground() {
  engine::Director& director = engine::Director::instance();
  director.startAnimation();
  if (engine::Scene* running = director.getRunningScene()) {
    // A missing child and one that is no KivoResumeDelegate both give null here, and the scene is
    // left alone.
    if (auto* player = dynamic_cast<KivoResumeDelegate*>(running->getChildByTag(1))) player->resumeKivoNode();
  }
  // Spoken sounds stay paused: only the effects come back.
  engine::SoundEngine::shared().resumeAllEffects();
}

void Application::refreshHome() {
  engine::Scene* running = engine::Director::instance().getRunningScene();
  if (auto* home = dynamic_cast<Home*>(running ? running->getChildByTag(Home::kTag) : nullptr)) home->refresh();
}

std::size_t Application::writer(const char* data, std::size_t size, std::size_t count, std::string* text) {
  // Dividing tests for overflow without forming the product; the size is compared with 0 first to
  // keep the division valid.
  if (!text || (size != 0 && count > SIZE_MAX / size)) return 0;
  const std::size_t length = size * count;
  if (length > 0 && !data) return 0;
  text->append(data, length);
  return length;
}
