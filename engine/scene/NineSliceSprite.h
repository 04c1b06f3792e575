#pragma once
// A picture drawn in nine parts so it stretches without blurring its border. The centre
// rectangle (picture pixels, origin at the top-left) splits the picture in 3 x 3: the corners
// keep their size, the top and bottom edges stretch across, the left and right edges stretch
// up, and the centre stretches both ways to fill the preferred size (the content size).
//
// A centre rectangle reaching past the picture is clamped to it, so no part ever has a negative
// size; parts of zero size are not drawn. A preferred size smaller than two corners shrinks the
// corners in proportion and leaves no room for the middle.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

class NineSliceSprite : public Node {
 public:
  // The picture of a file (through the TextureCache) with the middle third as the centre. A
  // missing or broken file gives an empty node: no texture, draws nothing (never null).
  static NineSliceSprite* create(const std::string& fileName);
  static NineSliceSprite* create(const std::string& fileName, const Rect& centre);
  // A null texture gives an empty node as above.
  static NineSliceSprite* createWithTexture(Texture* texture, const Rect& centre);

  bool init() override;
  bool initWithTexture(Texture* texture, const Rect& centre);

  Texture* getTexture() const { return texture_.get(); }
  // The centre as given; see centreInPicture() for the clamped one.
  void setCenterRect(const Rect& centre);
  const Rect& getCenterRect() const { return centre_; }
  Rect centreInPicture() const;

  // The size the picture is stretched to; the same as the content size (setting either sets
  // both). Negative sizes become zero. Starts as the picture's size.
  void setPreferredSize(const Size& size);
  const Size& getPreferredSize() const { return getContentSize(); }
  void setContentSize(const Size& size) override;

  void setBlendMode(BlendMode blend) { blend_ = blend; }
  BlendMode getBlendMode() const { return blend_; }

  // One drawn part: where it goes in the node's space (y-up) and which picture pixels it shows
  // (top-left origin).
  struct Slice {
    Rect local;
    Rect picture;
  };
  // The parts of non-zero size, bottom row first, left to right; empty without a texture.
  std::vector<Slice> slices() const;

  const char* className() const override { return "NineSliceSprite"; }
  void draw(Renderer& renderer, const AffineTransform& world) override;
  // Adds "texture" (the file name part, empty without one).
  void describe(JsonWriter& out, float windowHeight) const override;

 protected:
  ~NineSliceSprite() override;

 private:
  RefPtr<Texture> texture_;
  Rect centre_;
  BlendMode blend_ = BlendMode::Normal;
};

}  // namespace engine
