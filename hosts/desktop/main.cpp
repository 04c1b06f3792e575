// The desktop host: the application in a real SDL window (the mouse is one finger), or
// headless for scripted runs, screenshots and inspection.

#include <SDL2/SDL.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SdlMixerSoundEngine.h"
#include "engine/audio/SoundEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/ApplicationBase.h"
#include "engine/platform/DesktopPlatformBridge.h"
#include "engine/platform/Device.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/EditBox.h"
#include "hosts/desktop/HeadlessRunner.h"
#include "hosts/desktop/HostOptions.h"
#include "hosts/desktop/LaunchActions.h"
#include "hosts/desktop/WebViewPlace.h"
#include "source/shell/Application.h"
#include "source/shell/Entry.h"
#include "source/timer/Home.h"

namespace {

using namespace engine;

// The application's own background and foreground handling.
void toBackground() {
  // Without an application instance the call does nothing, so a focus event or a script step that
  // comes too early or too late is harmless here.
  if (Application* app = Application::instance()) app->applicationDidEnterBackground();
}
void toForeground() {
  if (Application* app = Application::instance()) app->applicationWillEnterForeground();
}

// Answers still on their way must find no call-back into a scene graph being torn down.
void dropRequests() {
  if (HttpClient* http = HttpClient::existing()) http->reset();
}

// What the platform would hand the launch: the --notification payload, or none.
const char* launchPayload(const host::HostOptions& o) {
  // The flag, not the text, decides: an empty payload that was given still counts as a
  // notification. The pointer leads into the options' own string, so the options must outlive its
  // use; main keeps them until the run returns.
  return o.hasNotification ? o.notification.c_str() : nullptr;
}

// An option left empty keeps what is there already: the resource root falls back to the directory
// fixed at build time, while the writable path and the terms address are not touched at all.
void setUpFiles(const host::HostOptions& o) {
  FileUtils& files = FileUtils::instance();
  files.setResourceRoot(o.contentDir.empty() ? std::string(LUMARET_CONTENT_DIR) : o.contentDir);
  if (!o.dataDir.empty()) files.setWritablePath(o.dataDir);
  if (!o.termsAddress.empty()) Home::setTermsAddress(o.termsAddress);
}

// Works out the launch classification for the given size and prints it as one JSON object. No
// window, bridge or director is set up for it.
void printProfile(const host::HostOptions& o) {
  // Classification and search paths come first, because the fields printed below are read from the
  // state these two calls leave behind.
  Application::classifyDevice(Size(float(o.width), float(o.height)), Device::getDPI());
  Application::applySearchPaths();
  JsonWriter w;
  w.beginObject();
  w.key("width").value(o.width).key("height").value(o.height).key("dpi").value(Device::getDPI());
  w.key("kivoEngineIsTablet").value(Application::kivoEngineIsTablet);
  w.key("kivoEngineSize").value(Application::kivoEngineSize);
  w.key("kivoEngineDimensionDir").value(Application::kivoEngineDimensionDir);
  w.key("isWideScreen").value(Application::isWideScreen);
  w.key("designSize").beginArray().value(double(Application::designSize.width))
      .value(double(Application::designSize.height)).endArray();
  w.key("designPositioningSize").beginArray().value(double(Application::designPositioningSize.width))
      .value(double(Application::designPositioningSize.height)).endArray();
  w.key("scaleRatio").value(double(Application::scaleRatio));
  w.key("kivoPlatform").value(Application::kivoPlatform);
  w.key("isRanByNotification").value(Application::isRanByNotification);
  w.key("kivoAppTotalToWin").value(Application::kivoAppTotalToWin);
  w.key("kivoAppScorePerItem").value(Application::kivoAppScorePerItem);
  w.key("language").value(Device::getLanguageNumber());
  w.key("searchPaths").beginArray();
  for (const std::string& p : FileUtils::instance().getSearchPaths()) w.value(p);
  w.endArray();
  w.key("writablePath").value(FileUtils::instance().getWritablePath());
  w.endObject();
  std::cout << w.str() << std::endl;
}

// Runs the application under a clock that is moved by hand, with a script from a file or from
// standard input. Every way out after the set-up passes through the teardown at the end, since
// shared pointers lead to locals of this function.
int runHeadless(const host::HostOptions& o) {
  // Without a given start time the system clock is read once, here; from then on time is what the
  // manual clock says.
  ManualClock clock(o.hasNow ? o.now : double(SystemClock().now()));
  Clock::setCurrent(&clock);
  DesktopPlatformBridge bridge;
  bridge.setHeadless(true);
  PlatformBridge::setShared(&bridge);
  Director& director = Director::instance();
  // Screenshots show the web view's place as the window does.
  host::WebViewPlace place;
  // The painter refers to place, so place has to stay until the director has been reset.
  director.setOverlayPainter(place.painter());
  shell::rendererInit(o.width, o.height, launchPayload(o));

  std::unique_ptr<SdlRenderer> offscreen;
  host::HeadlessRunner::Hooks hooks;
  hooks.screenshot = [&](const std::string& file) {
    // The offscreen renderer is made for the first screenshot and kept for the later ones, so a
    // run without screenshots never needs it. If making it fails, that screenshot reports false
    // and the next one tries again.
    if (!offscreen) offscreen = SdlRenderer::createOffscreen(o.width, o.height);
    if (!offscreen) return false;
    director.drawTo(*offscreen);
    return offscreen->savePng(file);
  };
  hooks.background = toBackground;
  hooks.foreground = toForeground;
  hooks.notify = [](const std::string& payload) {
    if (Application* app = Application::instance()) app->receivedNotification(payload.c_str());
  };
  hooks.open = host::openTarget;
  hooks.command = host::runNamedCommand;
  hooks.updateContent = [] { Application::getAppDatabase(); };
  host::LaunchActions actions(o.hasOpen, o.open, o.commands, o.updateContent);
  bool actionsFailed = false;
  // A failed launch action is printed and remembered, but does not stop the script; the exit
  // status takes it into account after the run.
  hooks.afterFrame = [&] {
    std::string error;
    if (!actions.poll(error)) {
      std::cerr << "lumaret: " << error << std::endl;
      actionsFailed = true;
    }
  };
  host::HeadlessRunner runner(clock, hooks, std::cout, std::cerr);

  int status;
  if (o.scriptFile.empty()) {
    status = runner.run(std::cin);
  } else {
    std::ifstream script(o.scriptFile);
    if (script) {
      status = runner.run(script);
    } else {
      // Still through the teardown below: the director and the shared bridge refer to locals.
      std::cerr << "cannot read the script " << o.scriptFile << std::endl;
      status = 2;
    }
  }
  // A status the runner set itself wins: 0 with a failed action becomes 2, while 1 stays 1.
  if (actionsFailed && status == 0) status = 2;
  // The order matters: first no answer can call back, then the scene goes, then the overlay's
  // nodes, and only then the renderer whose textures they may hold. The shared bridge and clock
  // are unset last, before the locals they point to are destroyed.
  dropRequests();
  Director::reset();
  place.clear();
  offscreen.reset();
  UserDefault::instance().flush();
  PlatformBridge::setShared(nullptr);
  Clock::setCurrent(nullptr);
  return status;
}

// Returns 1 when SDL, the window or its renderer cannot be had, and 0 after a normal end. A failed
// launch action is printed but leaves the status at 0.
int runWindow(const host::HostOptions& o) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << "lumaret: no display to open a window (" << SDL_GetError()
              << "); try --headless" << std::endl;
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Lumaret", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        o.width, o.height, SDL_WINDOW_ALLOW_HIGHDPI);
  // A null window skips the renderer, so both failures end in the one branch below, which destroys
  // the window only if there is one.
  std::unique_ptr<SdlRenderer> renderer = window ? SdlRenderer::createForWindow(window) : nullptr;
  if (!renderer) {
    std::cerr << "lumaret: cannot open a window: " << SDL_GetError() << std::endl;
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  DesktopPlatformBridge bridge;
  bridge.setWindow(window);
  PlatformBridge::setShared(&bridge);
  SdlMixerSoundEngine sound;
  SoundEngine::setShared(&sound);

  Director& director = Director::instance();
  director.setRenderer(renderer.get());
  host::WebViewPlace place;
  director.setOverlayPainter(place.painter());
  shell::rendererInit(o.width, o.height, launchPayload(o));

  host::LaunchActions actions(o.hasOpen, o.open, o.commands, o.updateContent);
  // Taken after the launch, so that the time spent loading does not count towards the first frame.
  Uint64 last = SDL_GetPerformanceCounter();
  // True while the left button is held. Motion without it is no touch, and a release without a
  // press seen here is ignored.
  bool down = false;
  host::WebViewTouchGate gate;  // the web view takes the touches that begin on it
  // Text input (and an input method's window) only while an edit box has focus; SDL starts
  // with it on.
  SDL_StopTextInput();
  const EditBox* typingIn = nullptr;
  while (!director.isEnded()) {
    SDL_Event e;
    // In the background nothing runs: wait for the next event instead of spinning.
    bool got = director.isAnimating() ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, 200);
    // Empties the event queue before the frame is run. The later polls do not wait, and a wait
    // that timed out skips the loop, so the end of the director is noticed within about 200 ms
    // even without events.
    while (got) {
      // SDL counts y downwards and the director upwards: with a height of 960, a mouse y of 100
      // becomes 860. The gate takes the unflipped value.
      const float h = float(o.height);
      switch (e.type) {
        case SDL_QUIT:
          director.end();
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT) {
            // Set even when the gate keeps the touch, because its moves and its release must still
            // reach the gate.
            down = true;
            if (gate.pass(TouchPhase::Began, float(e.button.x), float(e.button.y)))
              director.queueTouch(TouchPhase::Began, {float(e.button.x), h - float(e.button.y)});
          }
          break;
        case SDL_MOUSEMOTION:
          if (down && gate.pass(TouchPhase::Moved, float(e.motion.x), float(e.motion.y)))
            director.queueTouch(TouchPhase::Moved, {float(e.motion.x), h - float(e.motion.y)});
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT && down) {
            down = false;
            if (gate.pass(TouchPhase::Ended, float(e.button.x), float(e.button.y)))
              director.queueTouch(TouchPhase::Ended, {float(e.button.x), h - float(e.button.y)});
          }
          break;
        case SDL_TEXTINPUT:
          EditBox::insertText(e.text.text);
          break;
        case SDL_KEYDOWN:
          // The edit box's keys, and Escape as the device's back key.
          if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && !e.key.repeat) {
            host::pressBackKey();
          } else if (e.key.keysym.sym == SDLK_BACKSPACE) {
            // Unlike the back and return keys, backspace accepts key repeats, so holding it goes
            // on deleting.
            EditBox::deleteBackward();
          } else if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && !e.key.repeat) {
            EditBox::pressReturn();
          }
          break;
        case SDL_WINDOWEVENT:
          // Losing the window's focus stands for the device going to the background, and regaining
          // it for the return.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) toBackground();
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) toForeground();
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          // After a reset the textures' contents can no longer be relied on. The renderer's copies
          // go first, then the cache loads its textures again.
          renderer->dropTextureCopies();
          TextureCache::instance().reloadAll();
          break;
        default:
          break;
      }
      got = SDL_PollEvent(&e);
    }
    Uint64 now = SDL_GetPerformanceCounter();
    // Ticks divided by ticks per second give seconds: 3,000,000 ticks at 10,000,000 a second are
    // 0.3 s, which the limit below cuts to 0.1.
    double dt = double(now - last) / double(SDL_GetPerformanceFrequency());
    last = now;
    if (dt > 0.1) dt = 0.1;  // after a stall, do not jump ahead
    director.mainLoop(float(dt));
    std::string error;
    if (!actions.poll(error)) std::cerr << "lumaret: " << error << std::endl;
    // The focus is compared with that of the last frame, so SDL is called only when it has
    // changed.
    if (const EditBox* box = EditBox::focused(); box != typingIn) {
      if (box) {
        // The input method's window goes under the box (window pixels, top-left origin).
        const Rect r = box->worldBoundingBox();
        // The box's upper edge is its largest y, which becomes the top in SDL's coordinates: with
        // a height of 960 and maxY of 740, the top is 220.
        SDL_Rect at{int(r.minX()), int(float(o.height) - r.maxY()), int(r.size.width), int(r.size.height)};
        SDL_SetTextInputRect(&at);
        // When the focus goes straight from one box to another, text input is already on and only
        // the rectangle moves.
        if (!typingIn) SDL_StartTextInput();
      } else {
        SDL_StopTextInput();
      }
      typingIn = box;  // only compared, never used: the box may be gone by the next frame
    }
  }
  // Requests go before the scene they could call back into, and the settings are written once the
  // scene can no longer change them.
  dropRequests();
  Director::reset();
  place.clear();  // its label's texture goes before the renderer
  UserDefault::instance().flush();
  SoundEngine::setShared(nullptr);
  PlatformBridge::setShared(nullptr);
  // The renderer belongs to the window, so it is released before the window is destroyed and SDL
  // is shut down.
  renderer.reset();
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace

// Checks the options before anything is started; a bad one ends the program with status 2.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  host::HostOptions options;
  std::string error;
  if (!host::parseHostOptions(args, options, error)) {
    std::cerr << "lumaret: " << error << std::endl;
    return 2;
  }
  if (options.help) {
    std::cout << host::hostUsage();
    return 0;
  }
  // Names are checked up front, so a mistyped command ends here instead of failing in the middle
  // of a run.
  for (const std::string& name : options.commands) {
    if (!host::isNamedCommand(name)) {
      std::cerr << "lumaret: --command: no press command '" << name << "'" << std::endl;
      return 2;
    }
  }
  // Has to come before the profile and the launch, which classify the device by this value.
  Device::setDPI(options.dpi);
  setUpFiles(options);
  if (!host::applyServiceOptions(options, error)) {
    std::cerr << "lumaret: " << error << std::endl;
    return 2;
  }
  if (options.profile) {
    printProfile(options);
    return 0;
  }
  return options.headless ? runHeadless(options) : runWindow(options);
}
