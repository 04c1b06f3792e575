/*
 * Turns a scene entry into a node's size, position and layout scale, then moves the node around
 * that result. setSceneName binds the node to its dictionary through dimensions_, and
 * positionElement reads everything from there, so binding has to come first. The position it
 * computes is kept in laidOut_, which the slide methods leave alone so that moveBack can return to
 * it. Wobble and hover share one slot, looping_, and stop its previous holder before starting; the
 * other endless animations bypass that slot, so stopWobble does not end them.
 */
#include "source/layout/KivoNode.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/io/TextReading.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/layout/KivoDesigner.h"
#include "source/layout/KivoPointFloat.h"
#include "source/shell/Application.h"
#include "source/shell/Localization.h"

using namespace engine;

KivoNode* KivoNode::create(Node* parent, const std::string& sceneName, const std::string& elementName,
                           bool position, bool stretch) {
  return createAutoreleased<KivoNode>(parent, sceneName, elementName, position, stretch);
}

bool KivoNode::init(Node* parent, const std::string& sceneName, const std::string& elementName,
                    bool position, bool stretch) {
  if (!Node::init()) return false;
  // The centre anchor is what positionElement's clamps rely on: they keep half a node's size free
  // on either side of the position.
  setAnchorPoint(Vec2(0.5f, 0.5f));
  // Must precede positionElement, which reads dimensions_ and elementName_. Without the `position`
  // flag the node is bound but not laid out, and laidOut_ keeps its default.
  setSceneName(parent, sceneName, elementName);
  if (position) positionElement(false, true, stretch);
  return true;
}

KivoNode::~KivoNode() = default;

// Takes the text between the first "{" and the first "}" and ignores what lies outside them. "{1,
// 2,}" gives "1", " 2" and "", while "{{1,2}}" fails because a brace is left inside. Parts are
// appended, so a vector that already holds entries keeps them.
bool KivoNode::splitWithKivo(std::string_view text, std::vector<std::string>& parts) {
  if (text.empty()) return false;
  const std::size_t open = text.find('{'), close = text.find('}');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  std::string_view inner = text.substr(open + 1, close - open - 1);
  if (inner.empty() || inner.find_first_of("{}") != std::string_view::npos) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = inner.find(',', start);
    parts.emplace_back(inner.substr(start, comma == std::string_view::npos ? inner.npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return true;
}

namespace {
// splitWithKivo's rule for a text of exactly two parts, without allocating.
bool splitPair(std::string_view text, std::string_view (&parts)[2]) {
  const std::size_t open = text.find('{'), close = text.find('}');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  const std::string_view inner = text.substr(open + 1, close - open - 1);
  if (inner.empty() || inner.find_first_of("{}") != std::string_view::npos) return false;
  const std::size_t comma = inner.find(',');
  // Exactly one comma is allowed: "{1,2,3}" fails here, though splitWithKivo accepts it. The
  // resulting views point into `text`, which must outlive them.
  if (comma == std::string_view::npos || inner.find(',', comma + 1) != std::string_view::npos) return false;
  parts[0] = inner.substr(0, comma);
  parts[1] = inner.substr(comma + 1);
  return true;
}
}  // namespace

void KivoNode::setSceneName(Node* parent, const std::string& sceneName, const std::string& elementName) {
  // Our own copies: callers may pass texts that do not outlive this node.
  sceneName_ = sceneName;
  elementName_ = elementName;
  dimensions_ = KivoDesigner::getNodeDimensions(parent, sceneName_, elementName_);
}

Size KivoNode::getDesignSize() const {
  return KivoDesignerDimensions::designCanvas(dimensions_ ? dimensions_->getSceneDictionary() : nullptr);
}

PlistDictionary* KivoNode::getNodeStyle() const {
  PlistDictionary* scene = dimensions_ ? dimensions_->getSceneDictionary() : nullptr;
  PlistDictionary* styles = scene ? scene->dictionaryForKey("Style") : nullptr;
  if (!styles) return nullptr;
  // The element's own style replaces the "*" style as a whole; keys it lacks are not filled in
  // from "*".
  if (PlistDictionary* own = styles->dictionaryForKey(elementName_)) return own;
  return styles->dictionaryForKey("*");
}

void KivoNode::positionElement(bool fill) { positionElement(fill, true); }
void KivoNode::positionElement(bool fill, bool scaleSize) { positionElement(fill, scaleSize, false); }

// Works in a fixed order: pick the scale, size the node, resolve percentages, fill in zero sizes,
// clamp, then flip y. Clamping needs the final size, and the flip must come last because the texts
// count y from the top edge.
void KivoNode::positionElement(bool fill, bool scaleSize, bool stretch) {
  PlistDictionary* scene = dimensions_ ? dimensions_->getSceneDictionary() : nullptr;
  const Size c = getDesignSize();
  const Size win = Director::instance().getWinSize();
  Size p;
  // The parent comes from dimensions_, not from the node tree, so the layout works before the node
  // is added as a child. A parent of zero size is replaced by the window.
  if (dimensions_ && dimensions_->getParent()) p = dimensions_->getParent()->getContentSize();
  if (p.isZero()) p = win;

  // The position entry and the device class's text in it.
  const PlistDictionary* entry = KivoDesigner::positionEntry(scene, elementName_);
  const PlistString* given = KivoDesigner::positionString(entry);
  // The two coordinates as views into the entry's text (no copies: this runs for every node).
  const std::string_view text = given ? std::string_view(given->value()) : std::string_view("{0,0}");
  std::string_view parts[2];
  const bool pair = splitPair(text, parts);

  const Size s = KivoDesignerDimensions::elementSize(scene, elementName_);
  const Vec2 axis = KivoDesignerDimensions::axisFactorsFor(c);
  const float fit = KivoDesignerDimensions::fitOf(axis);
  const float fillF = KivoDesignerDimensions::fillOf(axis);
  // Example: canvas 480 x 320, window 960 x 480, stored size 100 x 40. Fitting gives 150 x 60,
  // filling 200 x 80, and filling with "overscaley" 200 x 60. When scaleSize is false the size
  // stays 100 x 40, but the layout scales are still set.
  Size z = s;
  if (!fill) {
    layoutScaleX_ = layoutScaleY_ = fit;
    // Only the presence of "overscaley" matters; its value is not read.
    if (scaleSize) z = Size(fit * s.width, fit * s.height);
  } else if (!entry || !entry->objectForKey("overscaley")) {
    layoutScaleX_ = layoutScaleY_ = fillF;
    if (scaleSize) z = Size(fillF * s.width, fillF * s.height);
  } else {
    layoutScaleX_ = fillF;
    layoutScaleY_ = fit;
    if (scaleSize) z = Size(fillF * s.width, fit * s.height);
  }
  const bool stretched = stretch || (dimensions_ && dimensions_->isStretched());
  // Stretching can only enlarge. In that same window a 480 x 320 element fits at 720 x 480; its
  // width then grows to 960, and its height is already 480.
  if (stretched && c.width > 0 && c.height > 0) {
    z.width = float(std::max(double(z.width), double(win.width / c.width) * s.width));
    z.height = float(std::max(double(z.height), double(win.height / c.height) * s.height));
  }

  KivoPointFloat x, y;
  // Plain numbers are used as parent pixels without the fit factor; percentages are taken of the
  // parent, so 50 percent of a 300 wide parent is 150. A text that is not a pair leaves x and y at
  // KivoPointFloat's defaults.
  if (pair) {
    x = KivoPointFloat(parts[0]);
    y = KivoPointFloat(parts[1]);
    if (x.percent) x.value = x.value / 100 * p.width;
    if (y.percent) y.value = y.value / 100 * p.height;
  }
  // A side still zero takes the parent's length on that axis, so an element without any size
  // covers its parent.
  if (z.width == 0) z.width = p.width;
  if (z.height == 0) z.height = p.height;
  z.width = std::max(z.width, 0.0f);
  z.height = std::max(z.height, 0.0f);

  // In a 300 wide parent a 100 wide node is held between 50 and 250. The high clamp runs second
  // and wins when the node is too wide: at 400 wide, x ends at 100 and the right edges meet.
  if (x.clampLow && x.value < z.width * 0.5f) x.value = z.width * 0.5f;
  if (x.clampHigh && x.value > p.width - z.width * 0.5f) x.value = p.width - z.width * 0.5f;
  if (y.clampLow && y.value < z.height * 0.5f) y.value = z.height * 0.5f;
  if (y.clampHigh && y.value > p.height - z.height * 0.5f) y.value = p.height - z.height * 0.5f;

  setContentSize(z);
  // Converts from the top edge to the bottom: in a 200 high parent, y 30 becomes 170.
  laidOut_ = Vec2(x.value, p.height - y.value);
  setPosition(laidOut_);
}

// Works by writing the text where positionElement looks for it, laying out, and undoing the write.
// The init `stretch` flag is not carried over; only the scene's own "Stretch" setting counts here.
void KivoNode::setKivoPosition(const std::string& positionText) {
  PlistDictionary* scene = dimensions_ ? dimensions_->getSceneDictionary() : nullptr;
  if (!scene) {
    // No scene to borrow an entry from: lay out in a scratch one that nothing else reads.
    RefPtr<PlistDictionary> scratch = PlistDictionary::create();
    RefPtr<PlistDictionary> positions = PlistDictionary::create();
    RefPtr<PlistDictionary> entry = PlistDictionary::create();
    entry->setString(Application::kivoEngineIsTablet ? "tablet" : "phone", positionText);
    positions->setObject(entry.get(), elementName_);
    scratch->setObject(positions.get(), "Positions");
    // Holds the real dimensions while the scratch ones take their place. The scratch scene has no
    // sizes, so the node takes its parent's size, or the window's.
    RefPtr<KivoDesignerDimensions> saved = dimensions_;
    dimensions_ = KivoDesignerDimensions::create(saved ? saved->getParent() : nullptr, scratch.get(),
                                                 elementName_);
    positionElement(false);
    dimensions_ = saved;
    return;
  }
  const char* key = Application::kivoEngineIsTablet ? "tablet" : "phone";
  RefPtr<PlistDictionary> positions = scene->dictionaryForKey("Positions");
  const bool hadPositions = positions != nullptr;
  if (!positions) {
    positions = PlistDictionary::create();
    scene->setObject(positions.get(), "Positions");
  }
  // An element placed by "*" gets a temporary entry of its own, so the shared "*" entry is never
  // written.
  RefPtr<PlistDictionary> entry = positions->dictionaryForKey(elementName_);
  const bool hadEntry = entry != nullptr;
  if (!entry) {
    entry = PlistDictionary::create();
    positions->setObject(entry.get(), elementName_);
  }
  // Holds the old value across the overwrite so that it can be put back.
  RefPtr<PlistValue> previous = entry->objectForKey(key);
  entry->setString(key, positionText);
  positionElement(false);
  // Leave the scene file as it was.
  if (previous) {
    entry->setObject(previous.get(), key);
  } else {
    entry->removeObjectForKey(key);
  }
  // Containers added above are removed again; otherwise an empty entry would go on hiding "*" from
  // this element.
  if (!hadEntry) positions->removeObjectForKey(elementName_);
  if (!hadPositions) scene->removeObjectForKey("Positions");
}

void KivoNode::setKivoPosition() {
  // Moves the node without updating laidOut_, so moveBack still returns to the last layout.
  if (dimensions_) setPosition(dimensions_->getPosition());
}

void KivoNode::setKivoScalex(bool full) {
  if (!dimensions_) return;
  if (full) {
    Vec2 r = KivoDesigner::getFullScaleRatio();
    // The larger ratio covers the screen on both axes; the branch below takes the smaller one.
    float f = std::max(r.x, r.y);
    if (f > 0 && std::isfinite(f)) setScale(f);
  } else {
    // The dimension object's sizes are never measured; a zero divisor leaves the ratios at 1.
    const double ow = dimensions_->getOriginalWidth(), oh = dimensions_->getOriginalHeight();
    if (ow != 0) widthRatio_ = dimensions_->getWidth() / ow;
    if (oh != 0) heightRatio_ = dimensions_->getHeight() / oh;
    const double f = std::min(widthRatio_, heightRatio_);
    if (f > 0 && std::isfinite(f)) setScale(float(f));
  }
  // Both branches end by moving the node to the dimension object's position; laidOut_ is not
  // changed.
  kivoPosition_ = dimensions_->getPosition();
  setPosition(kivoPosition_);
}

void KivoNode::kivoScaleFromDesingSize() {
  if (!dimensions_) return;
  const double w = dimensions_->getWidth(), h = dimensions_->getHeight();
  if (w > 0 && h > 0) setContentSize(Size(float(w), float(h)));
  // A zero ratio would hide the node; it leaves the scale alone.
  const float ratio = dimensions_->getRatio().y;
  if (ratio > 0 && std::isfinite(ratio)) setScale(ratio);
  // The move is relative, so repeated calls add up.
  setPosition(getPosition() + dimensions_->getMoveVector());
}

Size KivoNode::getScaledSize() const {
  return Size(getContentSize().width * getScaleX(), getContentSize().height * getScaleY());
}

Rect KivoNode::kivoBoundingBox() const { return kivoBoundingBox(1); }

// The factor grows the box from its lower left corner, not its centre: a 100 x 40 node centred at
// (50,20) with factor 2 gives (0,0,200,80). The node's scale and rotation are not applied.
Rect KivoNode::kivoBoundingBox(float factor) const {
  const Size s = getContentSize();
  const Vec2 p = getPosition(), a = getAnchorPoint();
  return Rect(p.x - s.width * a.x, p.y - s.height * a.y, s.width * factor, s.height * factor);
}

Vec2 KivoNode::pointFromKivoString(const std::string& text) const {
  std::vector<std::string> parts;
  // Parts after the second are ignored; fewer than two give the zero vector.
  if (!splitWithKivo(text, parts) || parts.size() < 2) return Vec2();
  return Vec2(float(textToDouble(parts[0])), float(textToDouble(parts[1])));
}

// --- slides -------------------------------------------------------------------------------------

void KivoNode::positionLeft() { setPosition(-getContentSize().width, getPosition().y); }
// Places the node one full width beyond the window's edge. With a centre anchor, a 100 wide node
// in a 960 wide window sits at 1060, its left edge at 1010.
void KivoNode::positionRight() {
  setPosition(Director::instance().getWinSize().width + getContentSize().width, getPosition().y);
}
void KivoNode::positionAbove() {
  setPosition(getPosition().x, Director::instance().getWinSize().height + getContentSize().height);
}
void KivoNode::positionBelow() { setPosition(getPosition().x, -getContentSize().height); }

// Restores both axes, whichever slide method moved the node.
void KivoNode::moveBack(float duration) { runAction(easeExponentialOut(MoveTo::create(duration, laidOut_))); }

// --- endless animations -------------------------------------------------------------------------

void KivoNode::runLooping(Action* action) {
  // Holds one action only, so callers run stopWobble first; an earlier loop would otherwise be out
  // of its reach.
  looping_ = action;
  runAction(action);
}

// looping_ is kept after the stop, so each later call starts another half-second turn to
// savedRotation_.
void KivoNode::stopWobble() {
  if (!looping_) return;
  stopAction(looping_.get());
  runAction(RotateTo::create(0.5f, savedRotation_));
}

void KivoNode::wobble() { wobble(kivoRandomFloat(-2, 2) < 0); }
void KivoNode::wobbleV() { wobble(); }

// Swings to one side, back to r, to the other side, then to just off r. With r at 10 and u1 at
// -2.5 the first target is 7.5, or 12.5 when reversed. The random values are drawn once per call,
// so the loop repeats unchanged.
void KivoNode::wobble(bool reverse) {
  const float r = getRotation();
  // Set before stopWobble, whose closing turn then aims at the current angle instead of an earlier
  // wobble's.
  savedRotation_ = r;
  const float c = reverse ? -1.0f : 1.0f;
  const float u1 = kivoRandomFloat(-2.9f, -2.2f);
  const float d = kivoRandomFloat(1, 1.9f);
  const float u2 = kivoRandomFloat(2.1f, 2.6f);
  const float u3 = kivoRandomFloat(0.1f, 0.3f);
  stopWobble();
  runLooping(RepeatForever::create(Sequence::create(
      RotateTo::create(1.5f, r + u1 * c), RotateTo::create(d, r), RotateTo::create(1.3f, r + u2 * c),
      RotateTo::create(1.5f, r + u3 * c))));
}

// Both targets are fixed from the position at the time of the call. For a height of 200 and e at
// 1, the node moves between 3 below and 1.4 above that position.
void KivoNode::hover() {
  const float e = kivoRandomFloat(-1, 1) > 0 ? 1.0f : -1.0f;
  const Vec2 p = getPosition();
  const float h = getContentSize().height;
  const float d1 = kivoRandomFloat(1.7f, 2), d2 = kivoRandomFloat(1.7f, 2);
  stopWobble();
  runLooping(RepeatForever::create(Sequence::create(
      easeSineOut(MoveTo::create(d1, Vec2(p.x, p.y - h * 0.015f * e))),
      easeSineIn(MoveTo::create(d2, Vec2(p.x, p.y + h * 0.007f * e))))));
}

// One cycle lasts twice `duration`. The angles are absolute, so a rotation the node had before is
// lost.
void KivoNode::moveOnWind(float duration, float) {
  runAction(RepeatForever::create(Sequence::create(RotateTo::create(duration * 0.5f, -3),
                                                   RotateTo::create(duration * 0.5f, 2),
                                                   RotateTo::create(duration, 0))));
}

void KivoNode::compressY(float delay, float duration) { compressY(delay, duration, 0); }

void KivoNode::compressY(float delay, float duration, float factor) {
  // The x scale is the base for both axes, so a node with a different y scale comes back with the
  // two equal. With delay 1 and duration 0.5 a cycle takes 1 + 0.5 + 0.4 = 1.9 s.
  const float s = getScaleX();
  // Shorter than 0.1 s, the way back would have a negative duration.
  const float back = duration < 0.1f ? 0.0f : duration - 0.1f;
  runAction(RepeatForever::create(Sequence::create(DelayTime::create(delay),
                                                   ScaleTo::create(duration, s, factor * s),
                                                   ScaleTo::create(back, s, s))));
}

void KivoNode::scaleTo(bool pulse, bool) {
  if (pulse) {
    // The targets are absolute scales, 0.7 and 1, whatever the node's scale was before.
    runAction(RepeatForever::create(Sequence::create(easeExponentialOut(ScaleTo::create(1, 0.7f)),
                                                     easeExponentialOut(ScaleTo::create(1, 1.0f)))));
  } else {
    runAction(ScaleTo::create(0.5f, 1.0f));
  }
}

// --- debug box ----------------------------------------------------------------------------------

void KivoNode::setDebugBox(const Color4B& colour) {
  // An existing box is only moved back to the origin; it keeps its old size and colour.
  if (Node* box = getChildByTag(kDebugBoxTag)) {
    box->setPosition(Vec2());
    return;
  }
  const Size s = getContentSize();
  LayerColor* box = LayerColor::create(colour, s.width, s.height);
  box->setPosition(Vec2());
  addChild(box, 0, kDebugBoxTag);
}

void KivoNode::updateDebugBox(const Color4B& colour) {
  // The old box has to go first, or setDebugBox would find it and return without using the new
  // colour or the current size.
  removeChildByTag(kDebugBoxTag);
  setDebugBox(colour);
}
