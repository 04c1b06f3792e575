// What an answer field does once built: claiming and following touches, moves into, over and
// out of other fields, the rows of a container, links between connect items, state switches.

#include "source/exercise/PreschoolField.h"

#include <cmath>

using namespace engine;

Vec2 PreschoolField::addItem(PreschoolField*, float) { return Vec2(); }
void PreschoolField::removeItem(PreschoolField*, float) {}
void PreschoolField::resetInsidePositions() {}
Vec2 PreschoolField::getOriginalPosition() const { return touchStartPosition_; }
bool PreschoolField::pointBeforeBounds(const Vec2&) const { return false; }
bool PreschoolField::pointAfterBounds(const Vec2&) const { return false; }
void PreschoolField::adjustContentSize(Node*) {}
bool PreschoolField::ccTouchBeganEnabled(Touch*, Event*) { return false; }
bool PreschoolField::ccTouchBegan(Touch*, Event*) { return false; }
void PreschoolField::ccTouchEnded(Touch*, Event*) {}
void PreschoolField::ccTouchCancelled(Touch*, Event*) { touching_ = false; }
void PreschoolField::ccTouchMoved(Touch*, Event*) {}
void PreschoolField::moveOver(PreschoolField*, float, int) {}
void PreschoolField::moveOverAndAdjust(PreschoolField*, float, int) {}
void PreschoolField::moveInside(PreschoolField*, float, int) {}
void PreschoolField::moveLeft(float) {}
void PreschoolField::moveTo(float, bool) {}
void PreschoolField::moveToXY(const Vec2&, bool) {}
void PreschoolField::moveToLastPosition() {}
bool PreschoolField::ccTouchInBounds(Touch*, Event*) { return false; }
bool PreschoolField::touchInBounds(Touch*) const { return false; }
bool PreschoolField::touchBeforeBounds(Touch*) const { return false; }
bool PreschoolField::touchBeforeBounds(const PreschoolField*) const { return false; }
bool PreschoolField::touchAfterBounds(Touch*) const { return false; }
bool PreschoolField::touchAfterBounds(const PreschoolField*) const { return false; }
Rect PreschoolField::insideBounds() const { return boundingBox(); }
void PreschoolField::setCheck(bool check) { check_ = check; }
void PreschoolField::setCorrect(bool correct) {
  correct_ = correct;
  judged_ = true;
}
void PreschoolField::setDisabled(bool disabled) { disabled_ = disabled; }
void PreschoolField::setValue(const std::string& value) { value_ = value; }
void PreschoolField::setCovalue(PreschoolField* partner) { setCovalue(partner, false); }
void PreschoolField::setCovalue(PreschoolField* partner, bool) { covalue_ = partner; }
void PreschoolField::moveOut(const Vec2& point) { moveOut(point, false); }
void PreschoolField::moveOut(const Vec2&, bool) {}
void PreschoolField::drawLineFrom(Renderer&, const AffineTransform&, const Vec2&, const Vec2&, Texture*, float, bool) {}
float PreschoolField::degree(const Vec2&) const { return 0; }
void PreschoolField::setPosition(const Vec2& position) {
  newPosition_ = position;
  KivoNode::setPosition(position);
}
void PreschoolField::setPositionWithAnimation(const Vec2& position) { newPosition_ = position; }
void PreschoolField::resizeTo(PreschoolField*) {}
void PreschoolField::restoreMe() {}
