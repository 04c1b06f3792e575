/*
 * Builds a demo scene from code: a plain background, a turning ring whose pixels are computed
 * here, and a title that fades in and out. Positions and sizes come from the window size, so the
 * layout follows the window. Both animations end where they began, so their endless repeats show
 * no jump.
 */
#include "hosts/desktop/DemoScene.h"

#include <cmath>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"

namespace host {

using namespace engine;

namespace {
// A soft-edged ring drawn in code, so the demo needs no picture file.
Texture* ringTexture(int size) {
  // Four bytes a pixel, RGBA; the size_t casts keep the product out of int arithmetic.
  std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
  const float c = (size - 1) * 0.5f, outer = size * 0.48f, inner = size * 0.30f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(x - c, y - c);
      // Alpha is the distance to the nearer edge, cut to 0..1, which softens each edge over one
      // pixel. At size 256 the radii are 76.8 and 122.88, so d = 122.38 gives 0.5.
      float a = std::clamp(std::min(outer - d, d - inner), 0.0f, 1.0f);
      uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
      p[0] = uint8_t(230 - 100 * y / size);
      p[1] = uint8_t(90 + 120 * x / size);
      p[2] = 160;
      p[3] = uint8_t(a * 255);
    }
  return Texture::createWithPixels(size, size, std::move(px), "demo-ring");
}
}  // namespace

Scene* createDemoScene() {
  const Size win = Director::instance().getWinSize();
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(250, 246, 240, 255)), 0, 1);

  Sprite* ring = Sprite::createWithTexture(ringTexture(256));
  ring->setPosition(win.width * 0.5f, win.height * 0.55f);
  // The texture is 256 wide, so the ring spans half the shorter side: a side of 768 gives scale
  // 1.5 and a width of 384.
  ring->setScale(std::min(win.width, win.height) / 512.0f);
  ring->runAction(RepeatForever::create(RotateBy::create(6, 360)));
  scene->addChild(ring, 1, 2);

  Label* title = Label::create("Lumaret — zażółć gęślą jaźń", "DejaVuSans.ttf",
                               std::max(16.0f, win.height / 16));
  title->setColor(Color3B{60, 50, 70});
  title->setPosition(win.width * 0.5f, win.height * 0.15f);
  title->runAction(RepeatForever::create(Sequence::create(
      easeSineInOut(FadeTo::create(1.5f, 120)), easeSineInOut(FadeTo::create(1.5f, 255)))));
  scene->addChild(title, 1, 3);
  return scene;
}

}  // namespace host
