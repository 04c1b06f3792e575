/*
 * Draws a rectangle of a texture as one tinted quad. Creation goes through the init methods to
 * setTextureRect(), which keeps the content size equal to the rectangle and forgets the cached
 * frame. Whatever changes the texture or rectangle passes through it, so frame_ never describes an
 * older picture. draw() turns the rectangle into uv coordinates on each call, so flips need no
 * other update.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/JsonWriter.h"
#include "engine/render/TextureCache.h"

namespace engine {
std::string Sprite::textureFileName(const Texture* texture) {
  if (!texture) return {};
  const std::string& name = texture->name();
  std::size_t slash = name.find_last_of('/');
  // "ui/button.png" gives "button.png"; a name without a slash is returned whole.
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& fileName) {
  return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithFile(fileName); });
}

Sprite* Sprite::createWithTexture(Texture* texture) {
  return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
  return createAutoreleasedWith<Sprite>(
      [&](Sprite& s) { return s.initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite::~Sprite() = default;

bool Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint({0.5f, 0.5f});
  return true;
}

bool Sprite::initWithFile(const std::string& fileName) {
  Texture* texture = TextureCache::instance().addImage(fileName);
  return texture && initWithTexture(texture);
}

bool Sprite::initWithTexture(Texture* texture) {
  return texture && initWithTexture(texture, Rect(Vec2(), texture->size()));
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
  // The null test comes first, so a failed call leaves the sprite unchanged.
  if (!texture || !init()) return false;
  texture_ = texture;
  setTextureRect(rect);
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!frame || !frame->getTexture() || !init()) return false;
  setDisplayFrame(frame);
  return true;
}

void Sprite::setTexture(Texture* texture) {
  texture_ = texture;
  setTextureRect(texture ? Rect(Vec2(), texture->size()) : Rect());
}

void Sprite::setTextureRect(const Rect& rect) {
  rect_ = rect;
  // The cached frame may no longer match the new rectangle, so getDisplayFrame() has to build
  // another.
  frame_ = nullptr;
  setContentSize(rect.size);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
  if (!frame) return;
  texture_ = frame->getTexture();
  setTextureRect(frame->getRect());
  // Must come after setTextureRect(), which clears frame_.
  frame_ = frame;
}

SpriteFrame* Sprite::getDisplayFrame() const {
  if (!texture_) return nullptr;
  if (!frame_) frame_ = SpriteFrame::create(texture_.get(), rect_);
  return frame_.get();
}

// Compares texture and rectangle, not the pointer, so a different frame object showing the same
// area also matches.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
  return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_;
}

Rect Sprite::textureCoords() const {
  if (!texture_) return Rect(0, 0, 1, 1);
  const float w = float(texture_->width()), h = float(texture_->height());
  // For a 200x100 texture and a 100x50 rectangle at (50, 0), u runs from 0.25 to 0.75 and v from 0
  // to 0.5; flipX then gives u0 = 0.75 and width -0.5.
  float u0 = rect_.minX() / w, u1 = rect_.maxX() / w;
  float v0 = rect_.minY() / h, v1 = rect_.maxY() / h;
  if (flipX_) std::swap(u0, u1);
  if (flipY_) std::swap(v0, v1);
  return Rect(u0, v0, u1 - u0, v1 - v0);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world) {
  const Size& s = getContentSize();
  if (s.width <= 0 || s.height <= 0) return;
  renderer.drawQuad(world, Rect(0, 0, s.width, s.height), displayColor(), texture_.get(),
                    textureCoords(), blend_);
}

void Sprite::describe(JsonWriter& out, float windowHeight) const {
  Node::describe(out, windowHeight);
  out.key("texture").value(textureFileName(texture_.get()));
}

}  // namespace engine
