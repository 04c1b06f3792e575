/*
 * Builds a text label, and optionally a pulsing glow copy of it, from a style looked up for the
 * scene element. Creation reads the style once into style_, and the font, size and colour getters
 * all work from it with fallbacks, so a bad style still gives readable text. The measuring methods
 * lay the current text out in a trial box, where a side of 0 means free, and compare or return the
 * result. Most methods use textLabel_ directly, so the object is usable only after init has
 * succeeded.
 */
#include "source/widgets/KivoLabelNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/actions/Actions.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "source/layout/KivoDesignerDimensions.h"
#include "source/shell/Application.h"

using namespace engine;

KivoLabelNode* KivoLabelNode::create(Node* parent, const std::string& sceneName,
                                     const std::string& elementName, const std::string& text,
                                     TextHAlignment hAlign, TextVAlignment vAlign) {
  return createAutoreleased<KivoLabelNode>(parent, sceneName, elementName, text, hAlign, vAlign);
}

bool KivoLabelNode::init(Node* parent, const std::string& sceneName, const std::string& elementName,
                         const std::string& text, TextHAlignment hAlign, TextVAlignment vAlign) {
  if (!KivoNode::init(parent, sceneName, elementName, false, false)) return false;
  // Has to come before the report and the label creation below: their getters read style_ and
  // would fall back to black and the default font while it is null.
  style_ = getNodeStyle();
  reportMalformedStyle();
  positionElement(false);

  const Size box = getContentSize();
  const std::string font = getKivoLabelFont();
  const float size = getKivoLabelFontSize();
  textLabel_ = Label::create(text, font, size, box, hAlign, vAlign);
  if (!textLabel_) return false;
  textLabel_->setColor(getKivoLabelColor());
  addChild(textLabel_.get(), kTextZ);
  textLabel_->setPosition(box.width * 0.5f, box.height * 0.5f);

  if (style_ && style_->objectForKey("glow")) {
    glowLabel_ = Label::create(text, font, size, box, hAlign, vAlign);
    if (!glowLabel_) return false;
    // The "glow" entry exists in this branch, so its own value is used and not "color"; a value
    // that is not an array gives black.
    const Color3B colour = getKivoLabelColor("glow", "color");
    glowLabel_->setColor(colour);
    addChild(glowLabel_.get(), kGlowZ);
    const float stroke = Application::scaleRatio * 8.0f;
    // The texture is made on first draw; the stroke is part of it from the start.
    glowLabel_->enableStroke(colour, stroke);
    glowLabel_->setOpacity(uint8_t(kGlowOpacity));
    const Vec2 at = textLabel_->getPosition();
    // Shifts the glow by half its stroke: with a scaleRatio of 0.5 the stroke is 4, so the glow
    // sits 2 to the right and 2 down.
    glowLabel_->setPosition(at.x + stroke * 0.5f, at.y - stroke * 0.5f);
    // Must follow the assignment of glowLabel_, since slowGlow animates the text label when there
    // is no glow label.
    slowGlow(1.0f);
  }
  return true;
}

void KivoLabelNode::reportMalformedStyle() const {
  std::string missing;
  auto add = [&missing](const char* what) {
    if (!missing.empty()) missing += ", ";
    missing += what;
  };
  if (!style_) {
    add("the style");
  } else {
    if (!style_->objectForKey("color")) add("\"color\"");
    if (!style_->objectForKey<PlistString>("font") || style_->valueForKey("font").empty()) add("\"font\"");
  }
  bool badSize = false;
  // Called only for its flag; the returned size is not needed. A missing style on a tablet also
  // raises the flag, so the test below requires a style to keep the log from listing both.
  designPoints(&badSize);
  if (badSize && style_) add("a \"size\" for this device");
  if (missing.empty()) return;
  log("label %s / %s: the scene file lacks %s; showing black text, the fallback font, size 32",
      sceneName_.c_str(), elementName_.c_str(), missing.c_str());
}

void KivoLabelNode::describe(JsonWriter& out, float windowHeight) const {
  KivoNode::describe(out, windowHeight);
  out.key("text").value(getString());
  // The colour the text shows in: the text label's.
  const Color3B c = textLabel_ ? textLabel_->getColor() : Color3B::black();
  out.key("color").beginArray().value(int(c.r)).value(int(c.g)).value(int(c.b)).endArray();
}

// --- style --------------------------------------------------------------------------------------

Color3B KivoLabelNode::colorOf(const PlistValue* value) {
  const PlistArray* parts = plistCast<PlistArray>(value);
  if (!parts) return Color3B::black();
  auto part = [parts](std::size_t i) -> uint8_t {
    const PlistValue* v = parts->objectAtIndex(i);
    // Only the low eight bits count: 300 shows as 44, -1 as 255.
    return v ? uint8_t(uint64_t(v->intValue()) & 0xFF) : 0;
  };
  return Color3B{part(0), part(1), part(2)};
}

Color3B KivoLabelNode::getKivoLabelColor(const std::string& name, const std::string& fallback) const {
  if (!style_) return Color3B::black();
  const PlistValue* v = style_->objectForKey(name);
  // An empty fallback name means there is none, which is how the plain "color" lookup ends in
  // black.
  if (!v && !fallback.empty()) v = style_->objectForKey(fallback);
  return colorOf(v);
}

Color3B KivoLabelNode::getKivoLabelColor() const { return getKivoLabelColor("color", std::string()); }
Color3B KivoLabelNode::getKivoLabelColorOn() const { return getKivoLabelColor("coloron", "color"); }
Color3B KivoLabelNode::getKivoLabelColorGood() const { return getKivoLabelColor("colorgood", "color"); }

std::string KivoLabelNode::getKivoLabelFont() const {
  std::string font = style_ ? style_->valueForKey("font") : std::string();
  return font.empty() ? std::string(kFallbackFont) : font;
}

// A tablet borrows the "phone" entry when its own is absent, but a phone does not borrow "tablet".
// With only "phone" 20 both get 20; with only "tablet" 40 a phone gets 32, and that is not
// reported as malformed.
float KivoLabelNode::designPoints(bool* malformed) const {
  const bool tablet = Application::kivoEngineIsTablet != 0;
  const PlistDictionary* sizes = style_ ? style_->dictionaryForKey("size") : nullptr;
  const PlistValue* entry = nullptr;
  if (sizes) {
    entry = sizes->objectForKey(tablet ? "tablet" : "phone");
    if (!entry && tablet) entry = sizes->objectForKey("phone");
  }
  // A phone without its entry uses 32 by rule; a tablet without either entry is malformed.
  if (!entry) {
    if (malformed) *malformed = tablet;
    return kFallbackSize;
  }
  const double v = entry->doubleValue();
  // A size that reads as no size (a text without a number, 0, negative) would hide the text.
  if (!(v > 0) || !std::isfinite(v)) {
    if (malformed) *malformed = true;
    return kFallbackSize;
  }
  return float(v);
}

float KivoLabelNode::getKivoLabelFontSize() const {
  // The fit factor; a zero canvas or window leaves the size unscaled.
  const float fit = KivoDesignerDimensions::fitOf(KivoDesignerDimensions::axisFactorsFor(getDesignSize()));
  return designPoints() * fit;
}

// --- state --------------------------------------------------------------------------------------

const std::string& KivoLabelNode::getString() const { return textLabel_->getString(); }

void KivoLabelNode::setLabelAnchorPoint(const Vec2& anchor) { textLabel_->setAnchorPoint(anchor); }

void KivoLabelNode::changeTapState(bool pressed) {
  textLabel_->setColor(pressed ? getKivoLabelColorOn() : getKivoLabelColor());
}

// --- measuring ----------------------------------------------------------------------------------

Size KivoLabelNode::measureInBox(float fontSize, Size box) const {
  // What a throw-away label in this box would report as its content size: the box where it
  // gives a side, the laid-out text elsewhere (alignment does not change the size).
  const Size text = Label::measureText(textLabel_->getString(), textLabel_->getFontName(), fontSize,
                                       box.width);
  return Size(box.width > 0 ? box.width : text.width, box.height > 0 ? box.height : text.height);
}

// The free side is passed as 0, so measureInBox returns the text's own extent there and not the
// box's. The comparison is strict: a label 200 wide fits text 180 wide, but not text exactly 200
// wide.
bool KivoLabelNode::isFitted(bool horizontal) const {
  const Size node = getKivoSize();
  const float fontSize = textLabel_->getFontSize();
  if (horizontal) return textLabel_->getContentSize().width > measureInBox(fontSize, Size(0, node.height)).width;
  return textLabel_->getContentSize().height > measureInBox(fontSize, Size(node.width, 0)).height;
}

Size KivoLabelNode::getPreferedSize() const { return getPreferedSize(Rect(), 1.0f); }

namespace {
// A zero or broken scale leaves sizes as they are.
float usableScale(float scale) { return scale != 0 && std::isfinite(scale) ? scale : 1.0f; }
}  // namespace

// The inset is multiplied by scale before it is subtracted, and the result is divided by scale.
// With a node height of 100, an inset of 10 and scale 2, the text is measured in a height of 60
// and the returned height is 30. If the insets use up the whole height, the 0 that remains counts
// as free and the text's own height is returned instead.
Size KivoLabelNode::getPreferedSize(const Rect& insets, float scale) const {
  const float s = usableScale(scale);
  const Size node = getKivoSize();
  const float height = std::max(0.0f, node.height - insets.origin.y * s * 2);
  const Size m = measureInBox(textLabel_->getFontSize(), Size(0, height));
  return Size(m.width / s, m.height / s);
}

Size KivoLabelNode::getPreferedSizeVertical(const Rect& insets, float scale) const {
  const float s = usableScale(scale);
  const Size node = getKivoSize();
  // A node 200 wide with an inset of 10 at scale 2 wraps at 160. When the insets leave nothing,
  // the width of 0 means the text is measured without wrapping.
  const float width = std::max(0.0f, node.width - insets.origin.x * s * 2);
  return measureInBox(textLabel_->getFontSize(), Size(width, 0));
}

void KivoLabelNode::refitLabelSize() {
  const Size box = textLabel_->getDimensions();
  // The height is left free so that the measurement gives the height of the wrapped text; passing
  // the box's height would return that same height and every size would seem to fit.
  const Size trial(box.width, 0);
  auto fits = [&](float size) {
    const Size m = measureInBox(size, trial);
    return (box.width == 0 || box.width >= m.width) && box.height >= m.height;
  };
  const float current = textLabel_->getFontSize();
  if (!(current > 0) || fits(current)) return;
  // The lower limit is truncated to a whole point and is at least 1. From size 40 the limit is 30,
  // so 39 down to 30 are tried; from 40.5 the loop starts at 40, which has not been tried yet, and
  // stops at 31.
  const int floor = std::max(1, int(current / 1.3f));
  for (int s = int(current); s >= floor; --s) {
    if (float(s) == current) continue;  // tried above
    if (fits(float(s))) {
      textLabel_->setFontSize(float(s));
      return;
    }
  }
}

// --- animations ---------------------------------------------------------------------------------

Action* KivoLabelNode::flicker(float period) {
  // One round lasts period x 11/6 plus 0.55 s of fades, so a period of 3 repeats every 6.05 s.
  // Each dip returns to 255, so the waits are spent at full opacity.
  return RepeatForever::create(Sequence::create(
      DelayTime::create(period / 3), FadeTo::create(0.1f, 200), FadeTo::create(0.1f, 255),
      DelayTime::create(period), FadeTo::create(0.1f, 160), FadeTo::create(0.1f, 255),
      DelayTime::create(period * 0.5f), FadeTo::create(0.1f, 100), FadeTo::create(0.05f, 255)));
}

void KivoLabelNode::glow(float period) { textLabel_->runAction(flicker(period)); }

void KivoLabelNode::slowGlow(float period) {
  Label* target = glowLabel_ ? glowLabel_.get() : textLabel_.get();
  // One round takes six periods and starts its first fade from the 90 where the last one ended, so
  // the pulse has no jump. The opacity stays well below 255, which also holds for the text label
  // when it is the target.
  target->runAction(RepeatForever::create(Sequence::create(
      FadeTo::create(period, 60), FadeTo::create(period, 80), FadeTo::create(period, 20),
      FadeTo::create(period, 110), FadeTo::create(period, 40), FadeTo::create(period, 90))));
}

void KivoLabelNode::stopAllActions() {
  Node::stopAllActions();
  // The label is a separate node with its own actions, so stopping this node's does not end a
  // flicker. Opacity is not reset here: text stopped in mid-fade needs it set by the caller.
  textLabel_->stopAllActions();
}
