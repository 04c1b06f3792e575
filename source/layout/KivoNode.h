#pragma once
// The base of every node that places itself from the scene file. Bound to a scene name and an
// element name, it takes its position, size and layout scale from the store, keeps the
// position it was laid out at (so animations can move it away and back), and carries a few
// endless animations and a debug box (child tag 555).
//
// Position texts are in the parent's pixels (or percent of the parent), counted from the
// parent's left and top edges; sizes are design units scaled to the screen.

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Color.h"
#include "engine/io/PlistValue.h"
#include "engine/scene/Node.h"
#include "source/layout/KivoDesignerDimensions.h"

class KivoNode : public engine::Node {
 public:
  static constexpr int kDebugBoxTag = 555;

  static KivoNode* create(engine::Node* parent, const std::string& sceneName,
                          const std::string& elementName, bool position, bool stretch = false);
  bool init(engine::Node* parent, const std::string& sceneName, const std::string& elementName,
            bool position, bool stretch);
  ~KivoNode() override;
  const char* className() const override { return "KivoNode"; }

  // Splits the brace text "{a,b,...}" into its parts (untrimmed, empty ones kept); false when
  // the text has no well-formed braces.
  static bool splitWithKivo(std::string_view text, std::vector<std::string>& parts);

  virtual void setSceneName(engine::Node* parent, const std::string& sceneName,
                            const std::string& elementName);
  virtual void setKivoPosition();
  // Lays the node out once at `positionText`, leaving the scene file's entry as it was.
  virtual void setKivoPosition(const std::string& positionText);
  virtual engine::Vec2 getKivoPosition() const { return kivoPosition_; }
  virtual void positionElement(bool fill);
  virtual void positionElement(bool fill, bool scaleSize);
  virtual void positionElement(bool fill, bool scaleSize, bool stretch);
  virtual void setKivoScalex(bool full);
  virtual engine::Size getScaledSize() const;
  virtual void stopWobble();
  virtual void wobble();
  virtual void wobble(bool reverse);
  virtual void compressY(float delay, float duration);
  virtual void compressY(float delay, float duration, float factor);
  virtual void moveOnWind(float duration, float unused);
  virtual void hover();
  virtual void setDebugBox(const engine::Color4B& colour);
  virtual void positionAbove();
  virtual void positionLeft();
  virtual void positionRight();
  virtual void positionBelow();
  virtual void moveBack(float duration);
  virtual void kivoScaleFromDesingSize();
  virtual engine::Rect kivoBoundingBox() const;
  virtual engine::Rect kivoBoundingBox(float factor) const;
  virtual engine::Size getKivoSize() const { return getContentSize(); }
  virtual void scaleTo(bool pulse, bool unused);
  virtual engine::Vec2 pointFromKivoString(const std::string& text) const;
  virtual void wobbleV();
  virtual void updateDebugBox(const engine::Color4B& colour);
  // The element's "Style" entry, else the scene's "*" entry; null when neither.
  virtual engine::PlistDictionary* getNodeStyle() const;
  virtual engine::Size getDesignSize() const;

  const std::string& layoutSceneName() const override { return sceneName_; }
  const std::string& layoutElementName() const override { return elementName_; }

  KivoDesignerDimensions* getDimensions() const { return dimensions_.get(); }
  float getLayoutScaleX() const { return layoutScaleX_; }
  float getLayoutScaleY() const { return layoutScaleY_; }
  engine::Vec2 getLaidOutPosition() const { return laidOut_; }
  engine::Action* getLoopingAction() const { return looping_.get(); }

 protected:
  // Makes `action` the looping action (owned, so stopping it twice is safe) and runs it.
  void runLooping(engine::Action* action);

  engine::RefPtr<KivoDesignerDimensions> dimensions_;
  float layoutScaleX_ = 1, layoutScaleY_ = 1;
  engine::Vec2 laidOut_;
  float savedRotation_ = 0;
  engine::RefPtr<engine::Action> looping_;
  double widthRatio_ = 1, heightRatio_ = 1;
  std::string sceneName_, elementName_;
  engine::Vec2 kivoPosition_;
};
