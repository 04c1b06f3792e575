#pragma once
// One key of the on-screen keyboard: a white rectangle with a black edge and the character it
// types drawn on it. The key's origin is its centre (its content size stays zero), so its
// position is the centre of the rectangle. It has no scene binding: the keyboard places it.
// A key given cap pictures shows them, stretched to its size, in place of the rectangles.

#include <string>

#include "engine/base/Geometry.h"
#include "source/layout/KivoNode.h"

namespace engine {
class Label;
class Texture;
}

class PreschoolKey : public KivoNode {
 public:
  static constexpr int kFaceTag = 1;
  static constexpr int kCapTag = 2;         // the idle cap picture, behind the face
  static constexpr int kPressedCapTag = 3;  // the pressed cap picture, shown while pressed
  static constexpr const char* kFaceFont = "SourceSansPro-Light.ttf";

  // A key typing `name`, `width` x `height` pixels, not pressed; null if it cannot be built.
  static PreschoolKey* create(const std::string& name, int width, int height);
  using KivoNode::init;
  bool init(const std::string& name, int width, int height);
  const char* className() const override { return "PreschoolKey"; }

  // (x - width / 2, y - height / 2, width, height) around the position, halves in whole pixels.
  engine::Rect boundingBox() const override;
  // Marks the key pressed or released; the face fades to opacity 100 or back to 255 in 0.5 s.
  virtual void touched(bool pressed);
  // The black edge, then the white face (half transparent while pressed); nothing of its own
  // once it has cap pictures.
  void draw(engine::Renderer& renderer, const engine::AffineTransform& world) override;

  // Shows `idle`, and `pressed` while pressed, in place of the rectangles, each drawn in nine
  // parts (the picture's corners a quarter of its shorter side) scaled so that they cover the
  // key. False, and the key keeps its rectangles, without an `idle` picture (null, or empty, or
  // a key of no size); without `pressed` the idle picture stays on while pressed. Called once.
  bool setCapPictures(engine::Texture* idle, engine::Texture* pressed);
  bool hasCapPictures() const { return getChildByTag(kCapTag) != nullptr; }

  const std::string& getName() const { return name_; }
  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  bool isPressed() const { return pressed_; }
  // The label child showing the character (tag 1); null when it could not be made.
  engine::Label* getFace() const;

 private:
  std::string name_;
  int width_ = 0, height_ = 0;
  bool pressed_ = false;
};
