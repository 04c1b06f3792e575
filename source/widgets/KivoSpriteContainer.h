#pragma once
// The laid-out form of SpriteContainer: a node bound to the scene file that holds a plain
// picture or a nine-slice frame named by its element name (no tiling). The mode is fixed at
// creation. A missing picture file gives an empty picture of size 0, as SureSprite does.

#include <string>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/render/Texture.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "source/layout/KivoNode.h"

class KivoSpriteContainer : public KivoNode {
 public:
  static constexpr const char* kEmptyElement = "sprite0";

  // No picture, element "sprite0", laid out with positionElement(false).
  static KivoSpriteContainer* create(engine::Node* parent, const std::string& sceneName);
  // The plain picture of the element's file: its size goes to the layout dimensions, the node
  // is laid out, and the picture sits at the node's centre scaled by the horizontal layout scale.
  static KivoSpriteContainer* create(engine::Node* parent, const std::string& sceneName,
                                     const std::string& elementName);
  // The element's file as a nine-slice frame (anchor at its centre, at the node's origin); the
  // node takes its size, then is laid out.
  static KivoSpriteContainer* create(engine::Node* parent, const std::string& sceneName,
                                     const std::string& elementName, const engine::Rect& capInsets);
  // The first form, then setTexture(texture).
  static KivoSpriteContainer* createWithTexture(engine::Node* parent, const std::string& sceneName,
                                                engine::Texture* texture);

  bool init(engine::Node* parent, const std::string& sceneName);
  bool init(engine::Node* parent, const std::string& sceneName, const std::string& elementName);
  bool init(engine::Node* parent, const std::string& sceneName, const std::string& elementName,
            const engine::Rect& capInsets);
  const char* className() const override { return "KivoSpriteContainer"; }

  // As SpriteContainer's, without a tile sprite.
  engine::Action* runAction(engine::Action* action) override;
  void setOpacity(uint8_t opacity) override;
  virtual void setFlipX(bool flip);
  virtual void setFlipY(bool flip);
  // Nine-slice mode only: the frame becomes the size plus twice the margins (the cap insets'
  // origin), centred in itself, and the node takes its size.
  virtual void setPreferedSize(const engine::Size& size);
  // Plain mode only: a picture of `texture` (an empty one for null) with anchor at its centre,
  // left at the node's origin, in place of any earlier one; the node takes its size.
  virtual void setTexture(engine::Texture* texture);

  bool isNineSlice() const { return nineSlice_; }
  const engine::Rect& getCapInsets() const { return capInsets_; }
  engine::Sprite* getPlainSprite() const { return plain_.get(); }
  engine::NineSliceSprite* getNineSliceSprite() const { return frame_.get(); }

 private:
  engine::RefPtr<engine::Sprite> plain_;
  engine::RefPtr<engine::NineSliceSprite> frame_;
  bool nineSlice_ = false;
  engine::Rect capInsets_;
};
