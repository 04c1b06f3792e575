#pragma once
// A text drawn with a TrueType font (see FontCache for how names become fonts).
//
// Layout is done at once by every setter that changes it, headless, so getContentSize() is
// right straight after setString. The content size is the measured text, or the dimensions box
// in each direction where the box gives one (width 0 = no wrapping, height 0 = as tall as the
// text). Lines follow wrapText's rules (TextLayout.h); a block of n lines is
// (n - 1) * lineSkip + font height tall. Text taller than a given box is clipped to it.
//
// Rendering to a texture happens on first draw or getTexture(), and again only when the text,
// font, size, box, alignment, stroke width or shadow geometry change. The glyphs are rendered
// white and tinted by the node's colour when drawn, so colour and opacity cost nothing. With a
// stroke the fill colour is baked into the texture instead (a tint would also tint the stroke);
// a colour or stroke-colour change then recomposes the texture from kept coverage masks
// without measuring or rasterising again. The stroke and shadow overhang the content box: the
// texture is larger than the content size by getTextureRect()'s margins.
//
// The anchor point starts at the centre. Without any font the label measures as zero (or its
// box) and draws nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextRaster.h"

namespace engine {

class Font;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
 public:
  static Label* create(const std::string& text, const std::string& fontName, float fontSize);
  // `dimensions` is the box the text is laid out and aligned in; 0 leaves a direction free.
  static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                       const Size& dimensions, TextHAlignment hAlign,
                       TextVAlignment vAlign = TextVAlignment::Top);
  using Node::init;
  bool init(const std::string& text, const std::string& fontName, float fontSize,
            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);

  // Size of `text` laid out as a label lays it out, wrapped at `maxWidth` when positive;
  // zero when no font can be found. Makes no node.
  static Size measureText(const std::string& text, const std::string& fontName, float fontSize,
                          float maxWidth = 0);

  // --- content --------------------------------------------------------------------------------
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setFontName(const std::string& fontName);
  const std::string& getFontName() const { return fontName_; }
  // Pixels; rounded to whole pixels for the font.
  void setFontSize(float size);
  float getFontSize() const { return fontSize_; }
  void setDimensions(const Size& dimensions);
  const Size& getDimensions() const { return dimensions_; }
  void setHorizontalAlignment(TextHAlignment align);
  TextHAlignment getHorizontalAlignment() const { return hAlign_; }
  void setVerticalAlignment(TextVAlignment align);
  TextVAlignment getVerticalAlignment() const { return vAlign_; }

  // --- effects --------------------------------------------------------------------------------
  // An outline `width` pixels wide (rounded; below half a pixel it is off) around the glyphs.
  void enableStroke(const Color3B& color, float width);
  void disableStroke();
  bool isStrokeEnabled() const { return strokeWidth_ > 0; }
  const Color3B& getStrokeColor() const { return strokeColor_; }
  int getStrokeWidth() const { return strokeWidth_; }
  // A black copy of the glyphs (and stroke) under them, moved by `offset` (y up), at `opacity`
  // 0..1, blurred by `blurRadius` pixels.
  void enableShadow(const Vec2& offset, float opacity, float blurRadius);
  void disableShadow();
  bool isShadowEnabled() const { return shadowEnabled_; }

  // --- layout results -------------------------------------------------------------------------
  // The lines as laid out, with their widths.
  const std::vector<TextLine>& getLines() const { return lines_; }
  // Baseline-to-baseline distance of the font; 0 without a font.
  float getLineHeight() const { return float(lineSkip_); }
  // The measured text alone, whatever the box.
  Size getTextSize() const { return textSize_; }

  // --- rendering ------------------------------------------------------------------------------
  // The rendered text, made now if needed; null when there is nothing to draw.
  Texture* getTexture();
  // Where the texture goes in the node's space (the content box plus stroke and shadow margins).
  Rect getTextureRect();

  void setColor(const Color3B& color) override;
  void draw(Renderer& renderer, const AffineTransform& world) override;
  const char* className() const override { return "Label"; }
  void describe(JsonWriter& out, float windowHeight) const override;

 private:
  Font* currentFont() const;
  void relayout();
  void rasterize();
  void compose();

  std::string text_;
  std::string fontName_;
  float fontSize_ = 0;
  Size dimensions_;
  TextHAlignment hAlign_ = TextHAlignment::Left;
  TextVAlignment vAlign_ = TextVAlignment::Top;
  Color3B strokeColor_ = Color3B::black();
  int strokeWidth_ = 0;
  bool shadowEnabled_ = false;
  Vec2 shadowOffset_;
  float shadowOpacity_ = 0;
  float shadowBlur_ = 0;

  std::vector<TextLine> lines_;
  int lineSkip_ = 0;
  Size textSize_;

  // Coverage in texture pixels, kept so colour changes only recompose.
  AlphaMask fillMask_, strokeMask_, shadowMask_;
  int padLeft_ = 0, padTop_ = 0;
  RefPtr<Texture> texture_;
  bool rasterDirty_ = true;
  bool composeDirty_ = true;
};

}  // namespace engine
