#pragma once
// A node that shows a rectangle of a texture. The rectangle is in texture pixels with its
// origin at the picture's top-left corner; the content size is the rectangle's size. Colour
// and opacity tint the picture (vertex colour times texture) and stay with this node.
// Without a texture a sprite draws its content rectangle in its colour. The anchor starts at
// the centre. A rectangle reaching past a repeating texture (Texture::setRepeat) tiles it.

#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Sprite : public Node, public FrameDisplay {
 public:
  // No texture, zero size.
  static Sprite* create();
  // The whole picture of a file found through the TextureCache; null when it is missing or
  // broken (the cache logs why).
  static Sprite* create(const std::string& fileName);
  // The whole texture, or `rect` of it. Null for a null texture.
  static Sprite* createWithTexture(Texture* texture);
  static Sprite* createWithTexture(Texture* texture, const Rect& rect);
  // Null for a null frame or a frame without a texture.
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);

  bool init() override;
  bool initWithFile(const std::string& fileName);
  bool initWithTexture(Texture* texture);
  bool initWithTexture(Texture* texture, const Rect& rect);
  bool initWithSpriteFrame(SpriteFrame* frame);

  // Shows the whole of `texture` (null: no picture); the content size follows.
  void setTexture(Texture* texture);
  Texture* getTexture() const { return texture_.get(); }
  // Shows `rect` of the current texture; the content size becomes the rectangle's size.
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return rect_; }

  // Mirrors the picture inside the content rectangle (the node's box does not move).
  void setFlipX(bool flip) { flipX_ = flip; }
  void setFlipY(bool flip) { flipY_ = flip; }
  bool isFlipX() const { return flipX_; }
  bool isFlipY() const { return flipY_; }

  void setBlendMode(BlendMode blend) { blend_ = blend; }
  BlendMode getBlendMode() const { return blend_; }

  // FrameDisplay: texture, rectangle and content size come from the frame (null is ignored).
  void setDisplayFrame(SpriteFrame* frame) override;
  // The frame shown now (made on demand for a texture and rectangle set directly); null
  // without a texture.
  SpriteFrame* getDisplayFrame() const override;
  bool isFrameDisplayed(const SpriteFrame* frame) const;

  // uv rectangle of the texture rectangle, flips applied (origin at the top-left; a flipped
  // axis has a negative extent).
  Rect textureCoords() const;

  const char* className() const override { return "Sprite"; }
  void draw(Renderer& renderer, const AffineTransform& world) override;
  // Adds "texture": the file name part of the texture's name.
  void describe(JsonWriter& out, float windowHeight) const override;
  // The part of a texture's name after its last '/'; empty for no texture.
  static std::string textureFileName(const Texture* texture);

 protected:
  ~Sprite() override;

 private:
  RefPtr<Texture> texture_;
  Rect rect_;
  mutable RefPtr<SpriteFrame> frame_;  // the frame shown, when it matches texture_ and rect_
  bool flipX_ = false, flipY_ = false;
  BlendMode blend_ = BlendMode::Normal;
};

}  // namespace engine
