#pragma once
// A free-standing picture holder whose size is set in code. Plain mode shows one picture at its
// natural size (the container's content size), scaled by setPreferedSize. Nine-slice mode shows
// a stretchable frame; the cap insets are the picture's stretching rectangle, and their origin
// doubles as the horizontal and vertical margin around a preferred size. A tile file adds a
// repeating texture over the frame's middle (child tag 12, z 1), rebuilt on each content size.
// The mode is fixed at creation.
//
// Actions, opacity and flips go to the picture, never to the container: a move action moves
// the picture inside it. A missing picture file gives an empty picture of size 0 (as
// SureSprite does), so every form can be added to a scene; operations on a container without a
// picture do nothing.

#include <string>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/render/Texture.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

class SpriteContainer : public engine::Node {
 public:
  static constexpr int kTileTag = 12;
  static constexpr int kTileZ = 1;

  // Empty plain container, content size 0 x 0.
  static SpriteContainer* create();
  // Plain: the picture centred in a container of its size.
  static SpriteContainer* create(const std::string& fileName);
  // Nine-slice: the frame (anchor at its centre) in a container of its size.
  static SpriteContainer* create(const std::string& fileName, const engine::Rect& capInsets);
  // Nine-slice with the tile texture of `tileFile` repeated over the middle.
  static SpriteContainer* create(const std::string& fileName, const engine::Rect& capInsets,
                                 const std::string& tileFile);
  // Empty plain container, then setTexture(texture).
  static SpriteContainer* createWithTexture(engine::Texture* texture);

  bool init() override;
  bool initWithFile(const std::string& fileName);
  // An empty `tileFile` means no tiling.
  bool initWithNineSlice(const std::string& fileName, const engine::Rect& capInsets,
                         const std::string& tileFile);
  bool initWithTexture(engine::Texture* texture);
  const char* className() const override { return "SpriteContainer"; }

  // Nine-slice: the tile sprite runs a copy and the frame runs `action`; plain: the picture
  // runs it. Returns the action run, or null when there is no picture.
  engine::Action* runAction(engine::Action* action) override;
  // Stops what runAction started (on the picture, the frame and the tile) and the container's own.
  void stopAllActions() override;
  // Plain with a picture: the picture takes the anchor too and moves to its size times it.
  void setAnchorPoint(const engine::Vec2& anchor) override;
  // Nine-slice: frame and tile; plain: the picture.
  void setOpacity(uint8_t opacity) override;
  // Plain mode only.
  virtual void setFlipX(bool flip);
  virtual void setFlipY(bool flip);
  // Nine-slice: the frame becomes the size plus twice the margins, centred in itself, and the
  // container takes its size. Plain: the picture is scaled to the size; the container keeps the
  // picture's natural size (a zero side is not scaled).
  virtual void setPreferedSize(const engine::Size& size);
  // Nine-slice only: as above with the size divided by `scale` first (0 divides by nothing).
  virtual void setPreferedSize(const engine::Size& size, float scale);
  // Plain mode only: shows `texture` (an empty picture for null) centred in a container of its
  // size, in place of any picture shown before.
  virtual void setTexture(engine::Texture* texture);
  // The content size times the container's own scale (not the picture's).
  virtual engine::Size getScaledSize() const;
  // Sets the size and, with a tile texture, rebuilds the one tile sprite: the texture rectangle
  // (inset x, inset y, frame width - 2 inset x, frame height), never negative, at the frame's
  // centre.
  void setContentSize(const engine::Size& size) override;

  bool isNineSlice() const { return nineSlice_; }
  const engine::Rect& getCapInsets() const { return capInsets_; }
  engine::Sprite* getPlainSprite() const { return plain_.get(); }
  engine::NineSliceSprite* getNineSliceSprite() const { return frame_.get(); }
  engine::Sprite* getTileSprite() const { return tileSprite_.get(); }
  engine::Texture* getTileTexture() const { return tile_.get(); }

 private:
  engine::Rect capInsets_;
  engine::RefPtr<engine::Sprite> plain_;
  engine::RefPtr<engine::Texture> tile_;
  bool nineSlice_ = false;
  engine::RefPtr<engine::NineSliceSprite> frame_;
  engine::RefPtr<engine::Sprite> tileSprite_;
};
