#pragma once
// A laid-out picture: a node whose element name is also its picture file, so a scene makes a
// picture by naming it and the scene file places and sizes it. The picture's natural size is
// written back as the element's size (KivoDesignerDimensions::setContentSize), the node is laid
// out from it, and the picture (z 10) sits at the node's centre scaled by the layout factors;
// the node's own scale stays 1.
//
// Rotating the node (directly or with a rotate action) turns the picture about its centre; the
// node itself keeps rotation 0, so its box never turns. Rotate actions start from the node's
// rotation, which reads 0.
//
// A missing picture logs "sprite doesnt exist: <element> <fill>" and leaves an empty, unplaced
// node whose sprite() is null; every operation on the picture then does nothing.

#include <string>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"
#include "source/layout/KivoNode.h"

class KivoSpriteNode : public KivoNode {
 public:
  static constexpr int kSpriteZ = 10;

  // `fill` chooses the layout's fill factor (KivoNode::positionElement). With `localized` the
  // file is the localised text of the element name (comment "image").
  static KivoSpriteNode* create(engine::Node* parent, const std::string& sceneName,
                                const std::string& elementName, bool fill, bool localized = false);
  bool init(engine::Node* parent, const std::string& sceneName, const std::string& elementName,
            bool fill, bool localized);
  const char* className() const override { return "KivoSpriteNode"; }

  // Turns the picture, not the node.
  void setRotation(float degrees) override;
  using KivoNode::setScale;

  virtual void setSpriteAnchorPoint(const engine::Vec2& anchor);
  // The picture; null when its file did not load.
  virtual engine::Sprite* sprite() const { return sprite_.get(); }
  // Stops the node's actions and the picture's.
  void stopAllActions() override;
  // The node's own scale; with `remember` also kept as the remembered scale.
  virtual void setScale(float scale, bool remember);
  float getRememberedScale() const { return rememberedScale_; }
  // The flicker of the styled label (KivoLabelNode::flicker) on the picture.
  virtual void glow(float period);
  // Moves the node down by `factor` times its height in `duration` s (exponential ease-in);
  // returns the action it runs.
  virtual engine::Action* fall(float duration, float factor);
  // On the picture: fade to `opacity1` in `fade1` s, wait `hold` s, fade to `opacity2` in
  // `fade2` s. Opacities are truncated into 0..255.
  virtual void opacity(float fade1, float opacity1, float hold, float fade2, float opacity2);

 private:
  float rememberedScale_ = 1.0f;
  engine::RefPtr<engine::Sprite> sprite_;
};
