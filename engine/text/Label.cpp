/*
 * Lays out a string, rasterizes it into coverage masks and composes those into a texture drawn as
 * one quad. Setters do as little as they can: relayout runs at once because it sets the content
 * size, while rasterDirty_ and composeDirty_ put off pixel work until getTexture. rasterize builds
 * the fill, stroke and shadow masks and marks composition as due; compose then colours them.
 * Without a stroke the fill is stored white and tinted when drawn, so a colour change costs no new
 * texture.
 */
#include "engine/text/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/base/JsonWriter.h"
#include "engine/render/Renderer.h"
#include "engine/text/FontCache.h"

namespace engine {
namespace {

// Larger textures are clipped: a runaway box must not ask for gigabytes.
constexpr int kMaxTextureSide = 8192;
constexpr float kMaxFontSize = 1024;
constexpr float kMaxEffectPixels = 256;

int pixelSizeOf(float fontSize) {
  // Written as a negated test so that NaN also gives 0. The font cache refuses size 0, so such a
  // label has no font and no lines; a size of 0.4 rounds to 0 and ends the same way.
  if (!(fontSize > 0)) return 0;
  return int(std::lround(std::min(fontSize, kMaxFontSize)));
}

int wrapWidthOf(float boxWidth) {
  if (!(boxWidth > 0)) return 0;
  // A box narrower than one pixel becomes 1, not 0, because 0 stands for a box without a width.
  return std::max(1, int(std::floor(std::min(boxWidth, float(kMaxTextureSide)))));
}

float clampEffect(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, kMaxEffectPixels) : 0; }

// Lines of `text` in `font` and the size of the block they make.
std::vector<TextLine> layoutLines(const Font& font, const std::string& text, int maxWidth,
                                  Size& size) {
  std::vector<TextLine> lines =
      wrapText(text, maxWidth, [&font](const std::string& line) { return font.textWidth(line); });
  int width = 0;
  for (const TextLine& line : lines) width = std::max(width, line.width);
  // The last line adds its full height and the ones before it a line skip each: 3 lines with skip
  // 24 and height 22 make 2 * 24 + 22 = 70.
  int height = lines.empty() ? 0 : int(lines.size() - 1) * font.lineSkip() + font.height();
  size = Size(float(width), float(height));
  return lines;
}

// Non-premultiplied "source over destination" of one colour with coverage `a` (0..1).
void over(float& r, float& g, float& b, float& a, Color3B c, float ca) {
  // Returning early also prevents a division by zero when both layers are transparent. For
  // example, white at 0.5 over black at 0.5 gives outA 0.75, keep 0.25 and a channel of 127.5 /
  // 0.75 = 170.
  if (ca <= 0) return;
  float outA = ca + a * (1 - ca);
  float keep = a * (1 - ca);
  r = (float(c.r) * ca + r * keep) / outA;
  g = (float(c.g) * ca + g * keep) / outA;
  b = (float(c.b) * ca + b * keep) / outA;
  a = outA;
}

uint8_t toByte(float v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
  return create(text, fontName, fontSize, Size(), TextHAlignment::Left, TextVAlignment::Top);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize,
                     const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  return createAutoreleased<Label>(text, fontName, fontSize, dimensions, hAlign, vAlign);
}

bool Label::init(const std::string& text, const std::string& fontName, float fontSize,
                 const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  text_ = text;
  fontName_ = fontName;
  fontSize_ = fontSize;
  dimensions_ = dimensions;
  hAlign_ = hAlign;
  vAlign_ = vAlign;
  relayout();
  return true;
}

Size Label::measureText(const std::string& text, const std::string& fontName, float fontSize,
                        float maxWidth) {
  Font* font = FontCache::instance().font(fontName, pixelSizeOf(fontSize));
  if (!font) return {};
  Size size;
  // The same layout code serves relayout, so measured sizes match those of a label with the same
  // width limit.
  layoutLines(*font, text, wrapWidthOf(maxWidth), size);
  return size;
}

// --- content ------------------------------------------------------------------------------------

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  relayout();
}

void Label::setFontName(const std::string& fontName) {
  if (fontName == fontName_) return;
  fontName_ = fontName;
  relayout();
}

void Label::setFontSize(float size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  relayout();
}

void Label::setDimensions(const Size& dimensions) {
  if (dimensions == dimensions_) return;
  dimensions_ = dimensions;
  relayout();
}

void Label::setHorizontalAlignment(TextHAlignment align) {
  if (align == hAlign_) return;
  hAlign_ = align;
  // Alignment shifts lines inside the box without changing wrapping or content size, so no
  // relayout is needed.
  rasterDirty_ = true;
}

void Label::setVerticalAlignment(TextVAlignment align) {
  if (align == vAlign_) return;
  vAlign_ = align;
  rasterDirty_ = true;
}

Font* Label::currentFont() const {
  return FontCache::instance().font(fontName_, pixelSizeOf(fontSize_));
}

void Label::relayout() {
  // Cleared first so that a font that cannot be had leaves an empty layout, not the previous one.
  lines_.clear();
  lineSkip_ = 0;
  textSize_ = Size();
  if (Font* font = currentFont()) {
    lines_ = layoutLines(*font, text_, wrapWidthOf(dimensions_.width), textSize_);
    lineSkip_ = font->lineSkip();
  }
  Size box = dimensions_;
  // Each side is decided alone: a box of 200 x 0 around text 150 x 70 gives a content size of 200
  // x 70.
  setContentSize(Size(box.width > 0 ? box.width : textSize_.width,
                      box.height > 0 ? box.height : textSize_.height));
  rasterDirty_ = true;
}

// --- effects ------------------------------------------------------------------------------------

void Label::enableStroke(const Color3B& color, float width) {
  // The width is compared after rounding, so going from 2.1 to 2.3 redraws nothing. A new width
  // needs new glyph masks, a new colour just another composition.
  int px = int(std::lround(clampEffect(width)));
  if (px != strokeWidth_) {
    strokeWidth_ = px;
    rasterDirty_ = true;
  }
  if (color != strokeColor_) {
    strokeColor_ = color;
    composeDirty_ = true;
  }
}

void Label::disableStroke() { enableStroke(strokeColor_, 0); }

void Label::enableShadow(const Vec2& offset, float opacity, float blurRadius) {
  Vec2 o(std::isfinite(offset.x) ? std::clamp(offset.x, -kMaxEffectPixels, kMaxEffectPixels) : 0,
         std::isfinite(offset.y) ? std::clamp(offset.y, -kMaxEffectPixels, kMaxEffectPixels) : 0);
  float blur = clampEffect(blurRadius);
  // Offset and blur shape the shadow mask and the margins; opacity is applied in compose, so it
  // alone does not force rasterizing.
  if (!shadowEnabled_ || o != shadowOffset_ || blur != shadowBlur_) rasterDirty_ = true;
  float alpha = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 0;
  if (alpha != shadowOpacity_) composeDirty_ = true;
  shadowEnabled_ = true;
  shadowOffset_ = o;
  shadowBlur_ = blur;
  shadowOpacity_ = alpha;
}

void Label::disableShadow() {
  if (!shadowEnabled_) return;
  shadowEnabled_ = false;
  rasterDirty_ = true;
}

void Label::setColor(const Color3B& color) {
  if (color == getColor()) return;
  Node::setColor(color);
  // Only a baked fill (with a stroke) needs the texture again.
  if (isStrokeEnabled()) composeDirty_ = true;
}

// --- rendering ----------------------------------------------------------------------------------

void Label::rasterize() {
  rasterDirty_ = false;
  composeDirty_ = true;
  // Emptied before the early return below, so that a label with nothing to draw reaches compose
  // with an empty fillMask_ and loses its texture.
  fillMask_ = strokeMask_ = shadowMask_ = AlphaMask();
  padLeft_ = padTop_ = 0;
  const Size& content = getContentSize();
  int contentW = int(std::ceil(std::min(content.width, float(kMaxTextureSide))));
  int contentH = int(std::ceil(std::min(content.height, float(kMaxTextureSide))));
  Font* font = currentFont();
  if (!font || lines_.empty() || contentW <= 0 || contentH <= 0) return;
  Font* strokeFont = nullptr;
  int stroke = strokeWidth_;
  if (stroke > 0) {
    strokeFont = FontCache::instance().font(fontName_, pixelSizeOf(fontSize_), stroke);
    // Without the outlined font the stroke is dropped entirely, so no margin is reserved for it.
    if (!strokeFont) stroke = 0;
  }

  // Margins around the content box: the stroke on every side, then the shadow's shift and blur.
  int dx = 0, dy = 0, blur = 0;
  if (shadowEnabled_) {
    dx = int(std::lround(shadowOffset_.x));
    dy = int(std::lround(-shadowOffset_.y));  // pictures run downwards
    blur = int(std::ceil(shadowBlur_));
  }
  // With stroke 2, offset (3, -4) and blur 1, dx is 3 and dy is 4, so the margins are left 3,
  // right 2 + 3 + 1 = 6, top 3 and bottom 2 + 4 + 1 = 7.
  int padL = stroke + (shadowEnabled_ ? std::max(0, -dx) + blur : 0);
  int padR = stroke + (shadowEnabled_ ? std::max(0, dx) + blur : 0);
  int padT = stroke + (shadowEnabled_ ? std::max(0, -dy) + blur : 0);
  int padB = stroke + (shadowEnabled_ ? std::max(0, dy) + blur : 0);
  int width = std::min(contentW + padL + padR, kMaxTextureSide);
  int height = std::min(contentH + padT + padB, kMaxTextureSide);
  padLeft_ = padL;
  padTop_ = padT;

  int blockH = int(textSize_.height);
  int top = 0;
  if (dimensions_.height > 0) {
    // In a box 100 high, a block of 40 starts at 30 when centred and at 60 at the bottom. Text
    // taller than the box gives a negative start, so its first lines may fall outside the texture.
    if (vAlign_ == TextVAlignment::Center) top = (contentH - blockH) / 2;
    if (vAlign_ == TextVAlignment::Bottom) top = contentH - blockH;
  }
  fillMask_ = AlphaMask(width, height);
  if (strokeFont) strokeMask_ = AlphaMask(width, height);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const TextLine& line = lines_[i];
    int x = 0;
    if (hAlign_ == TextHAlignment::Center) x = (contentW - line.width) / 2;
    if (hAlign_ == TextHAlignment::Right) x = contentW - line.width;
    int y = top + int(i) * lineSkip_;
    // Lines wholly outside the texture (a box shorter than the text) are not rendered.
    if (padT + y - stroke >= height || padT + y + font->height() + stroke <= 0) continue;
    blitMax(fillMask_, font->renderLine(line.text), padL + x, padT + y);
    if (strokeFont) {
      // The outlined font puts its glyph origin `stroke` pixels right and down in its mask; moving
      // back by that amount centres the stroke on the fill.
      blitMax(strokeMask_, strokeFont->renderLine(line.text), padL + x - stroke,
              padT + y - stroke);
    }
  }

  if (shadowEnabled_) {
    // The shadow is cast by fill and stroke together, and is shifted before blurring so that the
    // margins have room for both.
    AlphaMask silhouette = fillMask_;
    if (!strokeMask_.empty()) blitMax(silhouette, strokeMask_, 0, 0);
    AlphaMask shifted(width, height);
    blitMax(shifted, silhouette, dx, dy);
    shadowMask_ = blurred(shifted, shadowBlur_);
  }
}

void Label::compose() {
  composeDirty_ = false;
  if (fillMask_.empty()) {
    texture_.reset();
    return;
  }
  const int w = fillMask_.width, h = fillMask_.height;
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  const bool plain = strokeMask_.empty() && shadowMask_.empty();
  // With a stroke one tint could not colour fill and outline separately, so the fill colour is
  // baked in here.
  const Color3B fill = strokeMask_.empty() ? Color3B::white() : getColor();
  for (std::size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
    uint8_t* p = &rgba[i * 4];
    if (plain) {
      p[0] = p[1] = p[2] = 255;
      p[3] = fillMask_.alpha[i];
      continue;
    }
    float r = 0, g = 0, b = 0, a = 0;
    if (!shadowMask_.empty()) {
      // Layers are laid from the bottom up: shadow, stroke, fill. Changing the order would change
      // which one covers the others.
      over(r, g, b, a, Color3B::black(), float(shadowMask_.alpha[i]) / 255 * shadowOpacity_);
    }
    if (!strokeMask_.empty()) over(r, g, b, a, strokeColor_, float(strokeMask_.alpha[i]) / 255);
    over(r, g, b, a, fill, float(fillMask_.alpha[i]) / 255);
    p[0] = toByte(r);
    p[1] = toByte(g);
    p[2] = toByte(b);
    p[3] = toByte(a * 255);
  }
  // A texture of unchanged size is refilled in place, so its pointer stays the same.
  if (texture_ && texture_->width() == w && texture_->height() == h) {
    texture_->replacePixels(std::move(rgba));
  } else {
    texture_ = Texture::createWithPixels(w, h, std::move(rgba), "label");
  }
}

Texture* Label::getTexture() {
  // rasterize has to come first, since it sets composeDirty_ and supplies the masks compose reads.
  if (rasterDirty_) rasterize();
  if (composeDirty_) compose();
  return texture_.get();
}

Rect Label::getTextureRect() {
  Texture* texture = getTexture();
  if (!texture) return Rect(Vec2(), getContentSize());
  // Node coordinates run upwards, so the rectangle is measured down from the top margin. Content
  // 100 x 30 with left and top margins of 3 and a 109 x 40 texture gives x = -3 and y = 33 - 40 =
  // -7, the bottom margin.
  float top = getContentSize().height + float(padTop_);
  return Rect(float(-padLeft_), top - float(texture->height()), float(texture->width()),
              float(texture->height()));
}

void Label::draw(Renderer& renderer, const AffineTransform& world) {
  // Fetched before the colour is chosen, because this call may rebuild strokeMask_, which decides
  // the tint.
  Texture* texture = getTexture();
  if (!texture) return;
  // With a stroke the fill colour is already in the pixels.
  Color4B color = strokeMask_.empty() ? displayColor() : Color4B(Color3B::white(), getOpacity());
  renderer.drawQuad(world, getTextureRect(), color, texture);
}

void Label::describe(JsonWriter& out, float windowHeight) const {
  Node::describe(out, windowHeight);
  out.key("text").value(text_);
  out.key("font").value(fontName_);
  out.key("size").value(double(fontSize_));
}

}  // namespace engine
