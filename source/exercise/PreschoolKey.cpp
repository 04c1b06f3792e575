#include "source/exercise/PreschoolKey.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/text/Label.h"
#include "source/shell/Application.h"

using namespace engine;

namespace {
constexpr float kFaceFontSize = 120;
constexpr float kFadeSeconds = 0.5f;
constexpr uint8_t kPressedFaceOpacity = 100;
constexpr int kEdge = 2;  // black border around the white rectangle, in pixels
constexpr int kCapZ = -1;
// A cap's face stands this share of the key's height above the middle, over its lower lip.
constexpr float kCapFaceRaise = 0.03f;

// `texture` in nine parts, scaled so that its shorter side is the key's shorter side: the
// rounded corners keep the same share of every key, whatever its size and shape.
NineSliceSprite* makeCap(Texture* texture, int width, int height) {
  const float pw = float(texture->width()), ph = float(texture->height());
  const float corner = std::min(pw, ph) / 4;
  const Rect middle(corner, corner, pw - 2 * corner, ph - 2 * corner);
  NineSliceSprite* cap = NineSliceSprite::createWithTexture(texture, middle);
  if (!cap) return nullptr;
  const float k = float(std::min(width, height)) / std::min(pw, ph);
  cap->setPreferredSize(Size(float(width) / k, float(height) / k));
  cap->setScale(k);
  cap->setPosition(Vec2(0, 0));
  return cap;
}
}  // namespace

PreschoolKey* PreschoolKey::create(const std::string& name, int width, int height) {
  return createAutoreleased<PreschoolKey>(name, width, height);
}

bool PreschoolKey::init(const std::string& name, int width, int height) {
  // No scene binding: empty names give an empty dimension object and no layout.
  if (!KivoNode::init(nullptr, std::string(), std::string(), false, false)) return false;
  name_ = name;
  width_ = width;
  height_ = height;
  pressed_ = false;
  Label* face = Label::create(name_, kFaceFont, kFaceFontSize * Application::scaleRatio,
                              Size(float(width_), float(height_)), TextHAlignment::Center,
                              TextVAlignment::Center);
  if (face) {
    face->setColor(Color3B::black());
    face->setPosition(Vec2(0, 0));
    addChild(face, 0, kFaceTag);
  }
  return true;
}

Label* PreschoolKey::getFace() const { return dynamic_cast<Label*>(getChildByTag(kFaceTag)); }

Rect PreschoolKey::boundingBox() const {
  const Vec2& p = getPosition();
  return Rect(p.x - float(width_ / 2), p.y - float(height_ / 2), float(width_), float(height_));
}

bool PreschoolKey::setCapPictures(Texture* idle, Texture* pressed) {
  if (!idle || idle->width() <= 0 || idle->height() <= 0 || width_ <= 0 || height_ <= 0 || hasCapPictures())
    return false;
  NineSliceSprite* cap = makeCap(idle, width_, height_);
  if (!cap) return false;
  addChild(cap, kCapZ, kCapTag);
  if (Node* face = getChildByTag(kFaceTag)) face->setPosition(Vec2(0, float(height_) * kCapFaceRaise));
  if (pressed && pressed->width() > 0 && pressed->height() > 0) {
    if (NineSliceSprite* down = makeCap(pressed, width_, height_)) {
      down->setVisible(pressed_);
      addChild(down, kCapZ, kPressedCapTag);
    }
  }
  return true;
}

void PreschoolKey::touched(bool pressed) {
  pressed_ = pressed;
  if (Node* down = getChildByTag(kPressedCapTag)) {
    down->setVisible(pressed);
    if (Node* cap = getChildByTag(kCapTag)) cap->setVisible(!pressed);
    // The pressed cap's face sits lower, on its lip: the character goes down with it.
    if (Node* face = getChildByTag(kFaceTag)) face->setPosition(Vec2(0, pressed ? 0 : float(height_) * kCapFaceRaise));
  }
  if (Node* face = getChildByTag(kFaceTag)) {
    face->stopAllActions();
    face->runAction(FadeTo::create(kFadeSeconds, pressed ? kPressedFaceOpacity : 255));
  }
}

void PreschoolKey::draw(Renderer& renderer, const AffineTransform& world) {
  if (hasCapPictures()) return;
  const int hw = width_ / 2, hh = height_ / 2;
  const uint8_t opacity = getOpacity();
  const Rect edge(float(-kEdge - hw), float(-kEdge - hh), float(2 * (hw + kEdge)), float(2 * (hh + kEdge)));
  renderer.drawQuad(world, edge, Color4B(0, 0, 0, opacity));
  const uint8_t faceOpacity = pressed_ ? uint8_t((opacity * 128 + 127) / 255) : opacity;
  renderer.drawQuad(world, Rect(float(-hw), float(-hh), float(2 * hw), float(2 * hh)),
                    Color4B(255, 255, 255, faceOpacity));
}
