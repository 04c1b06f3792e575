/*
 * Makes a scene with one white layer, fits a picture into the window and starts the application
 * from onEnter(). The hand-over depends on the layer entering the scene, not on what it shows, so
 * a missing picture does not stop it.
 */
#include "source/shell/SplashScreen.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "source/shell/Application.h"

using namespace engine;

Scene* SplashScreen::scene() {
  Scene* s = Scene::create();
  if (SplashScreen* layer = SplashScreen::create()) s->addChild(layer);
  return s;
}

SplashScreen* SplashScreen::create() { return createAutoreleased<SplashScreen>(); }

bool SplashScreen::init() {
  if (!initWithColor(Color4B(255, 255, 255, 255))) {
    log("no color");
    // True keeps the layer alive without its picture, so onEnter() still runs.
    return true;
  }
  showLoading();
  return true;
}

void SplashScreen::showLoading() {
  const char* file = Application::kivoEngineIsTablet ? "Default@2x~ipad.png" : "Default@2x.png";
  Sprite* picture = Sprite::create(file);
  if (!picture) return;
  const Size win = Director::instance().getWinSize();
  const Size pic = picture->getContentSize();
  // The smaller ratio shows the whole picture: 500 x 500 in a 1000 x 500 window gives min(2, 1) =
  // 1, with white at the sides. The size check avoids dividing by zero.
  if (pic.width > 0 && pic.height > 0) picture->setScale(std::min(win.width / pic.width, win.height / pic.height));
  picture->setPosition(win.width * 0.5f, win.height * 0.5f);
  addChild(picture);
}

void SplashScreen::onEnter() {
  LayerColor::onEnter();
  runApplication();
}

void SplashScreen::runApplication() { Application::runApplication(); }

void SplashScreen::runSync() {
  log("run sync!");
  log("page sync is not connected yet");
}

void SplashScreen::runSplashRunover() { Application::runApplication(); }
