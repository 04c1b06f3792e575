#pragma once
// One piece of an exercise's answer area: a word of a text, a hole to fill, a button to tick, a
// label to drag, a box to drop labels into, a domino, a picture in a rounded mask, a line break.
// A question builds each from a field definition, a JSON array whose first element names the
// kind ("letter", "draglabel", "box", "image", ...) and whose further elements are its values
// (see PreschoolFieldDefinition.h). Built under the scene "question:field" / "field", without an
// immediate layout.
//
// Construction (what each kind shows: pictures for the normal, selected, right and wrong states,
// labels, sizes, layout entries) is in PreschoolField.cpp; touches, moves into, over and out of
// other fields, the rows of a container, links between connect items and the state switches are
// in PreschoolFieldInteraction.cpp.
//
// Child tags: 1 background, 2 state container (box kinds and "imagesound": the label), 3 box
// border, 4 drag line, 15 text label, 27 letter badge. In the state container: 1 selected,
// 2 correct, 3 wrong ("letter" puts its correct picture under 1 too). In the background: 1 and
// 2 the domino halves, 3 the "?" label, 16 the picture of an image label. In the letter badge:
// 24 disc, 25 good disc, 26 wrong disc, 27 selected disc.
//
// The delegate (the question) is held through a weak handle; once it is destroyed nothing
// reaches it. Names are copied. Move actions run on the field as actions, never through its
// setPosition, which records newPosition.

#include <array>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/io/PlistValue.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "source/exercise/PreschoolFieldDefinition.h"
#include "source/exercise/PreschoolFieldDelegate.h"
#include "source/layout/KivoNode.h"
#include "source/shell/KivoResumeDelegate.h"

class KivoLabelNode;
class SpriteContainer;

class PreschoolField : public KivoNode,
                       public engine::TouchDelegate,
                       public KivoResumeDelegate,
                       public engine::WeakTarget {
 public:
  // Child tags.
  static constexpr int kBackgroundTag = 1, kStateTag = 2, kBorderTag = 3, kDragLineTag = 4;
  static constexpr int kLabelTag = 15, kBadgeTag = 27;
  static constexpr int kSelectedTag = 1, kCorrectTag = 2, kWrongTag = 3;
  static constexpr int kHalfATag = 1, kHalfBTag = 2, kQuestionMarkTag = 3, kImageLabelPictureTag = 16;
  static constexpr int kDiscTag = 24, kGoodDiscTag = 25, kBadDiscTag = 26, kSelectedDiscTag = 27;
  static constexpr int kRows = 12;  // rows of attached fields at the start; more are added as needed
  static constexpr const char* kSceneName = "question:field";
  static constexpr const char* kElementName = "field";

  // A field built from `definition`, laid out in `parent` (the caller adds it); null when the
  // definition cannot be built (fewer than two elements; a domino or imagesound without its
  // element 2) or the node cannot be made. `index` becomes number and idNumber.
  static PreschoolField* create(engine::Node* parent, int index, const std::string& definition);
  static PreschoolField* create(engine::Node* parent, int index, const FieldDefinition& definition);
  // The bare field: creation values, no kind, no value, no pictures (the puzzle piece).
  static PreschoolField* createBare(engine::Node* parent);

  PreschoolField();
  ~PreschoolField() override;
  const char* className() const override { return "PreschoolField"; }
  using KivoNode::init;
  bool initBare(engine::Node* parent);
  bool init(engine::Node* parent, int index, const FieldDefinition& definition);

  // --- construction helpers ------------------------------------------------------------------
  virtual void setDrag(bool drag, bool drawsLine);
  virtual void setRightFader();
  virtual void removeRightFader();
  // `picture` drawn through the transparency of `mask`: a new picture holder (upright), placed
  // at the mask's position; the positions of both are kept.
  virtual SpriteContainer* maskedSpriteWithSprite(engine::Sprite* picture, engine::Sprite* mask);
  // The same into an existing holder (after a lost drawing context).
  virtual void resumeMaskedSpriteWithSprite(SpriteContainer* target, engine::Sprite* picture, engine::Sprite* mask);
  // Not retained; null clears.
  virtual void setDelegate(PreschoolFieldDelegate* delegate);
  void resumeKivoNode() override;
  virtual void compressSize();
  virtual void uncompressSize();

  // --- containers ----------------------------------------------------------------------------
  // Attaches `item`; the point where it must go. `width` is not used.
  virtual engine::Vec2 addItem(PreschoolField* item, float width);
  virtual void removeItem(PreschoolField* item, float width);
  virtual void resetInsidePositions();
  virtual engine::Vec2 getOriginalPosition() const;
  virtual bool pointBeforeBounds(const engine::Vec2& point) const;
  virtual bool pointAfterBounds(const engine::Vec2& point) const;
  // Content size = (node's width, own height), then the delegate lays the fields out again.
  virtual void adjustContentSize(engine::Node* node);

  // --- touches -------------------------------------------------------------------------------
  // Steps of a claim without the disabled test and without a line start; claims nothing.
  virtual bool ccTouchBeganEnabled(engine::Touch* touch, engine::Event* event);
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;
  void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;

  // --- moves ---------------------------------------------------------------------------------
  virtual void moveOver(PreschoolField* box, float value, int index);
  virtual void moveOverAndAdjust(PreschoolField* box, float value, int index);
  virtual void moveInside(PreschoolField* box, float value, int index);
  virtual void moveLeft(float distance);
  virtual void moveTo(float x, bool force);
  virtual void moveToXY(const engine::Vec2& point, bool force);
  virtual void moveToLastPosition();

  // --- geometry ------------------------------------------------------------------------------
  virtual bool ccTouchInBounds(engine::Touch* touch, engine::Event* event);
  virtual bool touchInBounds(engine::Touch* touch) const;
  virtual bool touchBeforeBounds(engine::Touch* touch) const;
  virtual bool touchBeforeBounds(const PreschoolField* field) const;
  virtual bool touchAfterBounds(engine::Touch* touch) const;
  virtual bool touchAfterBounds(const PreschoolField* field) const;
  // The field's bounding box in its parent's coordinates.
  virtual engine::Rect insideBounds() const;

  // --- states --------------------------------------------------------------------------------
  virtual bool getCheck() const { return check_; }
  virtual bool getCorrect() const { return correct_; }
  virtual void setCheck(bool check);
  virtual void setCorrect(bool correct);
  virtual void setClickable(bool clickable);
  virtual void setDisabled(bool disabled);
  virtual bool getFreeMode() const { return freeMode_; }
  virtual void setFreeMode(bool freeMode) { freeMode_ = freeMode; }
  virtual void returnToOriginalPosition();
  // The value as stored (a JSON text: a string keeps its quotes).
  virtual void setValue(const std::string& value);
  virtual const std::string& getType() const { return type_; }
  virtual void setBackgroundOpacity(uint8_t opacity);
  virtual int getIdNumber() const { return idNumber_; }
  virtual void setCovalue(PreschoolField* partner);
  virtual void setCovalue(PreschoolField* partner, bool draw);
  virtual bool getIsCentered() const { return isCentered_; }
  virtual void moveOut(const engine::Vec2& point);
  virtual void moveOut(const engine::Vec2& point, bool stay);
  // A strip from `from` turned towards `to`, as high as the texture, repeating along its length.
  virtual void drawLineFrom(engine::Renderer& renderer, const engine::AffineTransform& world, const engine::Vec2& from,
                            const engine::Vec2& to, engine::Texture* texture, float width, bool repeat);
  // The direction of `vector` in degrees (x = 0: 0, 90 or -90; x < 0, y = 0: -180).
  virtual float degree(const engine::Vec2& vector) const;
  virtual engine::Vec2 getNewPosition() const { return newPosition_; }
  // Records newPosition too.
  void setPosition(const engine::Vec2& position) override;
  using engine::Node::setPosition;
  virtual void setPositionWithAnimation(const engine::Vec2& position);
  virtual void resizeTo(PreschoolField* item);
  virtual void restoreMe();

  // A scale that is not finite becomes 1.
  void setScale(float scale) override;
  // Registers for touches (priority 0, swallowing what it claims) while clickable.
  void onEnter() override;
  void onExit() override;
  // Draws nothing of its own.
  void draw(engine::Renderer& renderer, const engine::AffineTransform& world) override;
  // Clipped to clipRect (offset by the field's position, through the parent's transform) when set.
  void visit(engine::Renderer& renderer, const engine::AffineTransform& parentWorld) override;
  // Adds the field's state to a dump.
  void describe(engine::JsonWriter& out, float windowHeight) const override;

  // --- accessors (tests, the question, the dump) ---------------------------------------------
  int getNumber() const { return number_; }
  int getSlotNumber() const { return slotNumber_; }
  void setSlotNumber(int slot) { slotNumber_ = slot; }
  const std::string& getValue() const { return value_; }
  bool isDisabled() const { return disabled_; }
  bool isDrag() const { return drag_; }
  bool drawsLine() const { return drawsLine_; }
  bool isTouching() const { return touching_; }
  bool isPlaced() const { return placed_; }
  void setPlaced(bool placed) { placed_ = placed; }
  bool isClickable() const { return clickable_; }
  bool keepsBackground() const { return keepsBackground_; }
  // Whether setCorrect has run (the dump's "correct" is null until then).
  bool isJudged() const { return judged_; }
  float getInsideValue() const { return insideValue_; }
  const engine::Size& getPictureSize() const { return pictureSize_; }
  const engine::Size& getSavedContentSize() const { return savedContentSize_; }
  const engine::Vec2& getBackgroundPosition() const { return backgroundPosition_; }
  const engine::Vec2& getGrabOffset() const { return grabOffset_; }
  const engine::Rect& getClipRect() const { return clipRect_; }
  void setClipRect(const engine::Rect& rect) { clipRect_ = rect; }
  PreschoolField* getBox() const { return box_.get(); }
  PreschoolField* getCovalue() const { return covalue_.get(); }
  int getAttachedCount() const { return attachedCount_; }
  int getValuedCount() const { return valuedCount_; }
  float getUsedWidth() const { return usedWidth_; }
  int getRow() const { return row_; }
  const std::vector<int>& getRowWidths() const { return rowWidths_; }
  // The attached fields in the order they were attached.
  std::vector<PreschoolField*> attachedFields() const;
  PreschoolFieldDelegate* getDelegate() const { return delegate_.get(); }
  SpriteContainer* getBackground() const { return background_.get(); }
  SpriteContainer* getStateContainer() const { return stateContainer_.get(); }
  SpriteContainer* getSelectedPicture() const { return selectedPicture_.get(); }
  SpriteContainer* getCorrectPicture() const { return correctPicture_.get(); }
  SpriteContainer* getBadPicture() const { return badPicture_.get(); }
  SpriteContainer* getDragLine() const { return dragLine_.get(); }
  SpriteContainer* getConnectionLine() const { return connectionLine_.get(); }
  KivoLabelNode* getLabel() const { return label_.get(); }
  KivoLabelNode* getLetterLabel() const { return letterLabel_.get(); }
  engine::Sprite* getMask() const { return mask_.get(); }
  engine::Sprite* getMaskedPicture() const { return maskedPicture_.get(); }
  engine::Sprite* getCircle() const { return circle_.get(); }
  engine::Sprite* getGoodCircle() const { return goodCircle_.get(); }
  engine::Sprite* getBadCircle() const { return badCircle_.get(); }
  engine::Sprite* getSelectedCircle() const { return selectedCircle_.get(); }
  engine::LayerColor* getNeutralLayer() const { return neutralLayer_.get(); }
  engine::LayerColor* getYellowLayer() const { return yellowLayer_.get(); }
  engine::LayerColor* getGreenLayer() const { return greenLayer_.get(); }
  engine::LayerColor* getRedLayer() const { return redLayer_.get(); }
  // The connection line's picture name ("line-2.png"), empty without one.
  const std::string& getConnectionLinePicture() const { return connectionLinePicture_; }

 protected:
  // Construction of each kind (PreschoolField.cpp).
  void buildPlaceholder();
  void buildNewline();
  void buildDragPlaceholder();
  void buildEmpty();
  void buildImgword();
  void buildWord();
  void buildDomino(const FieldDefinition& definition);
  void buildKeysholder();
  void buildLabel();
  void buildBox();
  void buildImagesound(const FieldDefinition& definition);
  void buildPictureAnswer();
  // The value's picture through "mask.png", scaled to cover the mask or to fit inside it, as
  // the background; false (nothing built) when either picture is missing.
  bool buildMaskedPicture(bool cover);
  // The value without its first and last character.
  std::string valueText() const;
  bool isKind(std::initializer_list<const char*> kinds) const;

  // Members, in the order the field's data lists them.
  engine::Rect clipRect_;
  engine::Size pictureSize_;
  engine::Vec2 grabOffset_;
  engine::Vec2 touchStartPosition_;
  float insideValue_ = 0;
  engine::WeakPtr<PreschoolField> covalue_;
  engine::WeakPtr<PreschoolField> box_;
  bool placed_ = false;
  int number_ = 0;
  int slotNumber_ = -1;
  int attachedCount_ = 0;
  int valuedCount_ = 0;
  std::string value_;
  bool disabled_ = false;
  bool drag_ = false;
  bool freeMode_ = false;
  bool drawsLine_ = false;
  bool touching_ = false;
  float usedWidth_ = 0;
  engine::RefPtr<SpriteContainer> background_;
  engine::RefPtr<SpriteContainer> dragLine_;
  engine::RefPtr<SpriteContainer> connectionLine_;
  engine::RefPtr<engine::Sprite> circle_, goodCircle_, badCircle_, selectedCircle_;
  engine::RefPtr<KivoLabelNode> letterLabel_;
  engine::Vec2 newPosition_;
  engine::Size savedContentSize_;
  bool check_ = false;
  engine::RefPtr<KivoLabelNode> label_;
  // Attached fields by number (decimal text), kept in the order they were attached.
  std::vector<std::pair<std::string, engine::RefPtr<PreschoolField>>> attached_;
  std::vector<int> rowWidths_ = std::vector<int>(kRows, 0);
  int row_ = 0;
  engine::RefPtr<engine::LayerColor> neutralLayer_, yellowLayer_, greenLayer_, redLayer_;
  engine::RefPtr<SpriteContainer> stateContainer_;
  engine::RefPtr<SpriteContainer> selectedPicture_;
  engine::RefPtr<SpriteContainer> correctPicture_;
  engine::RefPtr<SpriteContainer> badPicture_;
  bool keepsBackground_ = false;
  bool isCentered_ = false;
  engine::RefPtr<engine::Sprite> mask_;
  engine::RefPtr<engine::Sprite> maskedPicture_;
  bool correct_ = false;
  bool judged_ = false;
  bool clickable_ = true;
  std::string type_;
  int idNumber_ = 0;
  engine::Vec2 backgroundPosition_;
  engine::WeakPtr<PreschoolFieldDelegate> delegate_;
  std::string connectionLinePicture_;

  // Interaction helpers
 private:
  // The width used in `row`; the list grows to hold it.
  int& rowWidthAt(int row);
  // The claim steps shared by ccTouchBegan and ccTouchBeganEnabled (all but the disabled test
  // and the line start); false when the touch is not the field's.
  bool beginTouch(engine::Touch* touch, engine::Event* event);
  bool isDragLabel() const { return isKind({"draglabel", "draglabelsmall"}); }
  bool isLetterKind() const { return isKind({"letter", "keysholder", "keysholderbig"}); }
};
