#pragma once
// The size rules of one laid-out element, bound to its scene dictionary (which it keeps alive,
// so a reload of the scene file never frees what a live node still reads).

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"

namespace engine {
class Node;
}

class KivoDesignerDimensions : public engine::Ref {
 public:
  static KivoDesignerDimensions* create(engine::Node* parent, engine::PlistDictionary* scene,
                                        const std::string& elementName);
  bool init(engine::Node* parent, engine::PlistDictionary* scene, const std::string& elementName);

  // The scene's default size text: "Size#narrowphone" on a phone that is not wide, when present,
  // else "Size"; empty when the scene has neither (or no scene).
  static std::string getSize(const engine::PlistDictionary* scene);
  // The scene's design canvas: a valid "ScaleSize", else the application's design size.
  static engine::Size designCanvas(const engine::PlistDictionary* scene);
  // min / max of the per-axis factors from the canvas to the window; 1 when either side is zero.
  static float fitFactor(const engine::PlistDictionary* scene);
  static float fillFactor(const engine::PlistDictionary* scene);
  static engine::Vec2 axisFactors(const engine::PlistDictionary* scene);
  // The per-axis factors of a known canvas (what axisFactors computes after finding it).
  static engine::Vec2 axisFactorsFor(engine::Size canvas);
  static float fitOf(engine::Vec2 axis);
  static float fillOf(engine::Vec2 axis);
  // The element's stored size: its "Sizes" entry when not 0 x 0, else the scene's default size,
  // else 0 x 0.
  static engine::Size elementSize(const engine::PlistDictionary* scene, const std::string& element);

  // The fit factor of the scene.
  virtual float getScale() const;
  virtual bool isStretched() const;
  // Records a measured on-screen size in the scene dictionary (memory only); `scaled` divides
  // by the fit factor first.
  virtual void setContentSize(const engine::Size& size);
  virtual void setContentSize(const engine::Size& size, bool scaled);

  // Values nothing in the system sets; they read zero.
  virtual double getHeight() const { return height_; }
  virtual double getWidth() const { return width_; }
  virtual double getOriginalHeight() const { return originalHeight_; }
  virtual double getOriginalWidth() const { return originalWidth_; }
  virtual engine::Vec2 getRatio() const { return ratio_; }
  virtual engine::Vec2 getScaleRatio() const { return scaleRatio_; }
  virtual engine::Vec2 getPosition() const { return engine::Vec2(float(posX_), float(posY_)); }
  virtual engine::Vec2 getFullScale() const { return fullScale_; }
  virtual engine::Vec2 getMoveVector() const { return moveVector_; }
  virtual engine::Vec2 getOriginalPosition() const { return originalPosition_; }

  engine::Node* getParent() const { return parent_; }
  engine::PlistDictionary* getSceneDictionary() const { return scene_.get(); }
  const std::string& getElementName() const { return element_; }

 private:
  engine::Node* parent_ = nullptr;  // not retained: the parent outlives its children's layout
  engine::RefPtr<engine::PlistDictionary> scene_;
  std::string element_;
  double posX_ = 0, posY_ = 0, width_ = 0, height_ = 0, originalWidth_ = 0, originalHeight_ = 0;
  engine::Vec2 originalPosition_, scaleRatio_, ratio_, moveVector_, fullScale_;
};
