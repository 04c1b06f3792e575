/*
 * Cuts a picture into a 3 x 3 grid and draws each cell as its own quad. The create functions lead
 * to initWithTexture, which sets the texture, the centre and a starting size; at each draw,
 * slices() combines the clamped centre with the content size to get the cells. The cells are not
 * cached, so a new centre or size shows at the next draw.
 */
#include "engine/scene/NineSliceSprite.h"

#include <algorithm>

#include "engine/base/JsonWriter.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {
Rect middleThird(const Texture* t) {
  if (!t) return Rect();
  const float w = float(t->width()), h = float(t->height());
  // A 30 x 60 picture gives a centre at (10, 20) of size 10 x 20.
  return Rect(w / 3, h / 3, w / 3, h / 3);
}

// Sizes of the three bands along one axis: `before` and `after` the centre (picture pixels)
// fitted into `length`.
struct Bands {
  float first, middle, last;
};
// Borders of 10 and 20 in a length of 100 give 10, 70, 20. In a length of 15 the factor is 0.5,
// giving 5, 0, 10; the last band is the remainder, so the three fill the length.
Bands fit(float before, float after, float length) {
  if (before + after <= length) return {before, length - before - after, after};
  // Corners larger than the room: shrink both in proportion, nothing in the middle.
  float f = before + after > 0 ? length / (before + after) : 0;
  return {before * f, 0, length - before * f};
}
}  // namespace

NineSliceSprite* NineSliceSprite::create(const std::string& fileName) {
  Texture* texture = TextureCache::instance().addImage(fileName);
  return createWithTexture(texture, middleThird(texture));
}

NineSliceSprite* NineSliceSprite::create(const std::string& fileName, const Rect& centre) {
  return createWithTexture(TextureCache::instance().addImage(fileName), centre);
}

NineSliceSprite* NineSliceSprite::createWithTexture(Texture* texture, const Rect& centre) {
  return createAutoreleasedWith<NineSliceSprite>(
      [&](NineSliceSprite& node) { return node.initWithTexture(texture, centre); });
}

NineSliceSprite::~NineSliceSprite() = default;

bool NineSliceSprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint({0.5f, 0.5f});
  return true;
}

bool NineSliceSprite::initWithTexture(Texture* texture, const Rect& centre) {
  if (!init()) return false;
  texture_ = texture;
  centre_ = centre;
  setPreferredSize(texture ? texture->size() : Size());
  return true;
}

void NineSliceSprite::setCenterRect(const Rect& centre) { centre_ = centre; }

Rect NineSliceSprite::centreInPicture() const {
  if (!texture_) return Rect();
  const float w = float(texture_->width()), h = float(texture_->height());
  // Also orders a rectangle given with a negative extent.
  float x0 = std::min(centre_.minX(), centre_.maxX()), x1 = std::max(centre_.minX(), centre_.maxX());
  float y0 = std::min(centre_.minY(), centre_.maxY()), y1 = std::max(centre_.minY(), centre_.maxY());
  // The lower edge is clamped first and then bounds the upper one, so the extent cannot turn
  // negative. In a picture 30 wide, a centre from -5 to 45 becomes 0 to 30, and one from 40 to 50
  // becomes empty at 30.
  x0 = std::clamp(x0, 0.0f, w);
  x1 = std::clamp(x1, x0, w);
  y0 = std::clamp(y0, 0.0f, h);
  y1 = std::clamp(y1, y0, h);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

void NineSliceSprite::setPreferredSize(const Size& size) { setContentSize(size); }

void NineSliceSprite::setContentSize(const Size& size) {
  // Both size setters end here, so no negative length reaches fit().
  Node::setContentSize(Size(std::max(size.width, 0.0f), std::max(size.height, 0.0f)));
}

std::vector<NineSliceSprite::Slice> NineSliceSprite::slices() const {
  std::vector<Slice> out;
  if (!texture_) return out;
  const float w = float(texture_->width()), h = float(texture_->height());
  const Rect c = centreInPicture();
  const Size& size = getContentSize();
  // Picture columns left..right and rows top..bottom.
  const float px[4] = {0, c.minX(), c.maxX(), w};
  const float py[4] = {0, c.minY(), c.maxY(), h};
  Bands cols = fit(c.minX(), w - c.maxX(), size.width);
  // Rows on screen run bottom-up: the bottom band shows the picture's bottom rows.
  Bands rows = fit(h - c.maxY(), c.minY(), size.height);
  // For a 30 x 30 picture with the centre at (10, 10) of size 10 x 10 and a content size of 100 x
  // 50, lx is 0, 10, 90, 100 and ly is 0, 10, 40, 50.
  const float lx[4] = {0, cols.first, cols.first + cols.middle, size.width};
  const float ly[4] = {0, rows.first, rows.first + rows.middle, size.height};
  for (int row = 0; row < 3; ++row) {   // on screen, bottom first
    // In that example screen row 0 takes picture row 2, which is y 20 to 30.
    const int pictureRow = 2 - row;     // in the picture, top first
    for (int col = 0; col < 3; ++col) {
      Rect local(lx[col], ly[row], lx[col + 1] - lx[col], ly[row + 1] - ly[row]);
      Rect picture(px[col], py[pictureRow], px[col + 1] - px[col],
                   py[pictureRow + 1] - py[pictureRow]);
      // Shrunk corners leave the middle band at zero, and its cells are dropped here.
      if (local.size.width <= 0 || local.size.height <= 0) continue;
      out.push_back({local, picture});
    }
  }
  return out;
}

void NineSliceSprite::draw(Renderer& renderer, const AffineTransform& world) {
  if (!texture_) return;
  const float w = float(texture_->width()), h = float(texture_->height());
  const Color4B color = displayColor();
  for (const Slice& s : slices()) {
    // Pixels become fractions of the picture: columns 10 to 20 of 30 start at 1/3 and are 1/3
    // wide.
    Rect uv(s.picture.minX() / w, s.picture.minY() / h, s.picture.size.width / w,
            s.picture.size.height / h);
    renderer.drawQuad(world, s.local, color, texture_.get(), uv, blend_);
  }
}

void NineSliceSprite::describe(JsonWriter& out, float windowHeight) const {
  Node::describe(out, windowHeight);
  out.key("texture").value(Sprite::textureFileName(texture_.get()));
}

}  // namespace engine
