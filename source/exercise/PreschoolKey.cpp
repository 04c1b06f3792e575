#include "source/exercise/PreschoolKey.h"

#include "engine/actions/Actions.h"
#include "engine/render/Renderer.h"
#include "engine/text/Label.h"
#include "source/shell/Application.h"

using namespace engine;

namespace {
constexpr float kFaceFontSize = 120;
constexpr float kFadeSeconds = 0.5f;
constexpr uint8_t kPressedFaceOpacity = 100;
constexpr int kEdge = 2;  // black border around the white rectangle, in pixels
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

void PreschoolKey::touched(bool pressed) {
  pressed_ = pressed;
  if (Node* face = getChildByTag(kFaceTag)) {
    face->stopAllActions();
    face->runAction(FadeTo::create(kFadeSeconds, pressed ? kPressedFaceOpacity : 255));
  }
}

void PreschoolKey::draw(Renderer& renderer, const AffineTransform& world) {
  const int hw = width_ / 2, hh = height_ / 2;
  const uint8_t opacity = getOpacity();
  const Rect edge(float(-kEdge - hw), float(-kEdge - hh), float(2 * (hw + kEdge)), float(2 * (hh + kEdge)));
  renderer.drawQuad(world, edge, Color4B(0, 0, 0, opacity));
  const uint8_t faceOpacity = pressed_ ? uint8_t((opacity * 128 + 127) / 255) : opacity;
  renderer.drawQuad(world, Rect(float(-hw), float(-hh), float(2 * hw), float(2 * hh)),
                    Color4B(255, 255, 255, faceOpacity));
}
