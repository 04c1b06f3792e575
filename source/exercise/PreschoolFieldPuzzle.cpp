/*
 * Builds one puzzle piece and fits its picture to a place in the scene. Both create overloads end
 * in init, which turns the piece number into a place with placeIndex, reads that place's size
 * through placeSceneName and scales the picture to its width. Two pieces with the same place index
 * therefore get the same size, which is how a movable piece matches its base piece.
 */
#include "source/exercise/PreschoolFieldPuzzle.h"

#include <climits>
#include <cmath>

#include "engine/base/JsonWriter.h"
#include "source/layout/KivoDesigner.h"
#include "source/widgets/SpriteContainer.h"

using namespace engine;

PreschoolFieldPuzzle* PreschoolFieldPuzzle::create(int number, const std::string& definition, int pieceCount,
                                                   bool base) {
  FieldDefinition d;
  if (!readFieldDefinition(definition, d)) return nullptr;
  return create(number, d, pieceCount, base);
}

PreschoolFieldPuzzle* PreschoolFieldPuzzle::create(int number, const FieldDefinition& definition, int pieceCount,
                                                   bool base) {
  return createAutoreleasedWith<PreschoolFieldPuzzle>(
      [&](PreschoolFieldPuzzle& p) { return p.init(number, definition, pieceCount, base); });
}

// With 9 pieces, base pieces 0 to 8 give places 1 to 9, and movable pieces 9 to 17 give 1 to 9
// again. Nothing checks the range: movable piece 0 would give -8.
int PreschoolFieldPuzzle::placeIndex(int number, int pieceCount, bool base) {
  // In 64 bits: extreme numbers from data must not overflow.
  const long long n = base ? (long long)number + 1 : (long long)number + 1 - pieceCount;
  return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : int(n);
}

std::string PreschoolFieldPuzzle::placeSceneName(int place) {
  return "question:puzzle:A" + std::to_string(place);
}

bool PreschoolFieldPuzzle::init(int number, const FieldDefinition& definition, int pieceCount, bool base) {
  if (!initBare(nullptr)) return false;
  pieceCount_ = pieceCount;
  number_ = idNumber_ = number;
  const Size place = KivoDesigner::getNodeSize(placeSceneName(placeIndex(number, pieceCount, base)), kPlaceElement);

  // Course data names the picture; an absolute name would leave the content folders.
  const std::string name = innerText(definition.value);
  // An empty name, an absolute name or a failed load falls back to an empty container, so the
  // field still exists without its picture.
  SpriteContainer* picture = !name.empty() && name[0] != '/' ? SpriteContainer::create("content/" + name) : nullptr;
  if (!picture) picture = SpriteContainer::create();
  if (!picture) return false;
  background_ = picture;

  // A picture that did not load has width 0: it keeps scale 1.
  const float scale = place.width / picture->getContentSize().width;
  // A place 200 wide and a picture 400 wide give 0.5, applied to both axes, so the picture keeps
  // its proportions while the field takes the place's full size.
  insideValue_ = std::isfinite(scale) ? scale : 1.0f;
  picture->setScale(insideValue_);
  pictureSize_ = place;
  setContentSize(place);
  picture->setPosition(Vec2(0, 0));
  addChild(picture, 0, kBackgroundTag);
  backgroundPosition_ = picture->getPosition();
  savedContentSize_ = getContentSize();
  return true;
}

void PreschoolFieldPuzzle::describe(JsonWriter& out, float windowHeight) const {
  PreschoolField::describe(out, windowHeight);
  out.key("pieceCount").value(pieceCount_);
}

void PreschoolFieldPuzzle::moveOverAndAdjust(PreschoolField* box, float value, int index) {
  PreschoolField::moveOverAndAdjust(box, value, index);
  if (SpriteContainer* picture = getBackground()) {
    // After the base call, so that an action it starts on the picture is stopped too, and before
    // the opacity is set, or a running fade would overwrite it.
    picture->stopAllActions();
    picture->setOpacity(255);
  }
}
