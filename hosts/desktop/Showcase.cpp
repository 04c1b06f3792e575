/*
 * Builds two scenes that show widgets on a fixed backdrop, sized from the window as it is at the
 * call. showcaseScene picks the builder by name: widgets() places a sample of each widget on one
 * layer, and alert() opens a modal alert over a half-width layer. The widgets scene also draws the
 * root scene into a texture and shows it blurred, so its content depends on which scene is at the
 * bottom when it is built.
 */
#include "hosts/desktop/Showcase.h"

#include "engine/render/RenderTexture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "source/shell/KivoDirector.h"
#include "source/widgets/AWTextureFilter.h"
#include "source/widgets/DVLabel.h"
#include "source/widgets/DairyTextField.h"
#include "source/widgets/DrawCircleSprite.h"
#include "source/widgets/JACModalAlert.h"
#include "source/widgets/KivoLoadingBar.h"
#include "source/widgets/KivoLoadingIndicator.h"
#include "source/widgets/WindEffect.h"

using engine::Color3B;
using engine::Color4B;
using engine::Director;
using engine::LayerColor;
using engine::Scene;
using engine::Size;
using engine::Vec2;

namespace host {
namespace {

constexpr const char* kFont = "Fonts/SourceSansPro-Semibold.ttf";
// Mid-tone, so both the dark wind and the white texts show.
constexpr Color4B kBackdrop{104, 114, 138, 255};

// What the bottom scene shows, blurred, at 0.4 of the window's size.
engine::Sprite* blurredHome(Size window) {
  Scene* home = KivoDirector::rootScene();
  // A side below 1 would become 0 in the int conversion and ask for an empty texture. Null here
  // only means that the showcase goes without the picture.
  if (!home || window.width < 1 || window.height < 1) return nullptr;
  engine::RefPtr<engine::RenderTexture> target(engine::RenderTexture::create(int(window.width), int(window.height)));
  if (!target) return nullptr;
  // What is visited between begin and end goes into the texture and not to the window. The blur
  // has to wait for end(), when the picture is complete.
  target->begin();
  target->visit(home);
  target->end();
  // The blur works on the texture itself: the same one is then given to the sprite.
  AWTextureFilter::blur(target->getTexture(), 6);
  engine::Sprite* picture = engine::Sprite::createWithTexture(target->getTexture());
  if (picture) picture->setScale(0.4f);
  return picture;
}

Scene* widgets(Size w) {
  Scene* scene = Scene::create();
  LayerColor* layer = LayerColor::create(kBackdrop, w.width, w.height);
  scene->addChild(layer);

  // The indicator is a full-window picture: first, under everything else.
  KivoLoadingIndicator* indicator = KivoLoadingIndicator::create();
  // Children are added at the same level, so the order of the addChild calls in this function
  // decides what covers what.
  layer->addChild(indicator);
  indicator->show();

  // Three bars at x = W/2: 1.2 % (too short to show), 40 % then 70 %, full.
  const Size full(w.width * 0.8f, 40);
  // Each row is drawn in two steps. Only the middle bar changes between them; the others repeat
  // their value to fill the row.
  const float fractions[3][2] = {{0.012f, 0.012f}, {0.4f, 0.7f}, {1.0f, 1.0f}};
  for (int i = 0; i < 3; ++i) {
    KivoLoadingBar* bar = KivoLoadingBar::create(1);
    if (!bar) continue;
    // The bars stand at 0.9, 0.82 and 0.74 of the window's height, from the top down.
    bar->setPosition(Vec2(w.width * 0.5f, w.height * (0.9f - 0.08f * float(i))));
    layer->addChild(bar);
    for (const float f : fractions[i]) bar->drawRect(f, full);
  }

  // A widget whose create returns null is left out, and the rest of the showcase is still built.
  if (DrawCircleSprite* ring = DrawCircleSprite::create(Vec2(w.width / 4, w.height / 4), "", 0.125f, 0.15f * w.height,
                                                        0.6f, 30))
    layer->addChild(ring);
  if (WindEffect* wind = WindEffect::create(12)) layer->addChild(wind);
  if (DairyTextField* field = DairyTextField::create(12, 0.08f * w.height)) {
    field->setText("Lumaret");
    layer->addChild(field);
  }
  layer->addChild(DVLabel::create("Lumaret", kFont, 0.07f * w.height, Color3B{255, 255, 255},
                                  Vec2(w.width * 0.05f, w.height * 0.6f), 160, Color3B{20, 16, 30}, Vec2(4, -4)));
  // Called before the new scene is returned, so the picture cannot contain the showcase itself. In
  // a window of 1000 by 600 it is placed at (750, 180) and scaled to 400 by 240.
  if (engine::Sprite* home = blurredHome(w)) {
    home->setPosition(Vec2(w.width * 0.75f, w.height * 0.3f));
    layer->addChild(home);
  }
  return scene;
}

Scene* alert(Size w) {
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(kBackdrop, w.width, w.height));
  LayerColor* half = LayerColor::create(Color4B{92, 72, 96, 255}, w.width * 0.5f, w.height);
  scene->addChild(half);
  // The alert is given the half-width layer and not the scene, which shows how the long message
  // fits a host narrower than the window.
  JACModalAlert::PopupOnLayer(half,
                              "Vos réponses restent sur cet appareil. Pour les retrouver ailleurs, notez vos "
                              "résultats avant de changer de téléphone ou de tablette.",
                              "D'accord.", nullptr, nullptr);
  return scene;
}

}  // namespace

const std::vector<std::string>& showcaseNames() {
  static const std::vector<std::string> names = {"widgets", "alert"};
  return names;
}

// `error` is written only for an unknown name.
Scene* showcaseScene(const std::string& name, std::string& error) {
  const Size window = Director::instance().getWinSize();
  if (name == "widgets") return widgets(window);
  if (name == "alert") return alert(window);
  error = "no showcase '" + name + "' (widgets, alert)";
  return nullptr;
}

}  // namespace host
