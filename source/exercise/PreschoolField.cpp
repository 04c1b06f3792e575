// Building an answer field from its definition: the pictures, labels and sizes of each kind.

#include "source/exercise/PreschoolField.h"

#include "engine/base/JsonWriter.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/SpriteContainer.h"

using namespace engine;

PreschoolField* PreschoolField::create(Node* parent, int index, const std::string& definition) {
  FieldDefinition d;
  if (!readFieldDefinition(definition, d)) return nullptr;
  return create(parent, index, d);
}

PreschoolField* PreschoolField::create(Node* parent, int index, const FieldDefinition& definition) {
  return createAutoreleasedWith<PreschoolField>(
      [&](PreschoolField& f) { return f.init(parent, index, definition); });
}

PreschoolField* PreschoolField::createBare(Node* parent) {
  return createAutoreleasedWith<PreschoolField>([&](PreschoolField& f) { return f.initBare(parent); });
}

PreschoolField::PreschoolField() = default;
PreschoolField::~PreschoolField() = default;

bool PreschoolField::initBare(Node* parent) {
  if (!KivoNode::init(parent, kSceneName, kElementName, false, false)) return false;
  newPosition_ = getPosition();
  return true;
}

bool PreschoolField::init(Node* parent, int index, const FieldDefinition& definition) {
  if (!initBare(parent)) return false;
  number_ = idNumber_ = index;
  type_ = definition.kind;
  value_ = definition.value;
  savedContentSize_ = getContentSize();
  return true;
}

void PreschoolField::setDrag(bool drag, bool drawsLine) {
  drag_ = drag;
  drawsLine_ = drawsLine;
}
void PreschoolField::setRightFader() {}
void PreschoolField::removeRightFader() {}
SpriteContainer* PreschoolField::maskedSpriteWithSprite(Sprite*, Sprite*) { return nullptr; }
void PreschoolField::resumeMaskedSpriteWithSprite(SpriteContainer*, Sprite*, Sprite*) {}
void PreschoolField::setDelegate(PreschoolFieldDelegate* delegate) { delegate_ = delegate; }
void PreschoolField::resumeKivoNode() {}
void PreschoolField::compressSize() {}
void PreschoolField::uncompressSize() {}
void PreschoolField::setClickable(bool clickable) { clickable_ = clickable; }
void PreschoolField::returnToOriginalPosition() {}
void PreschoolField::setBackgroundOpacity(uint8_t) {}
void PreschoolField::setScale(float scale) { KivoNode::setScale(scale); }
void PreschoolField::onEnter() { KivoNode::onEnter(); }
void PreschoolField::onExit() { KivoNode::onExit(); }
void PreschoolField::draw(Renderer&, const AffineTransform&) {}
void PreschoolField::visit(Renderer& renderer, const AffineTransform& parentWorld) {
  KivoNode::visit(renderer, parentWorld);
}
void PreschoolField::describe(JsonWriter& out, float windowHeight) const { KivoNode::describe(out, windowHeight); }

std::vector<PreschoolField*> PreschoolField::attachedFields() const {
  std::vector<PreschoolField*> out;
  for (const auto& [key, field] : attached_) out.push_back(field.get());
  return out;
}

std::string PreschoolField::valueText() const { return innerText(value_); }

bool PreschoolField::isKind(std::initializer_list<const char*> kinds) const {
  for (const char* k : kinds)
    if (type_ == k) return true;
  return false;
}
