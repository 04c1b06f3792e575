#pragma once
// The styled text widget: a laid-out node holding one text label that fills its box (z 10, at
// the box's centre). Font, size, colours and an optional glow are not passed in: they come
// from the node's style in the scene file (the element's "Style" entry, else "*"), so a scene
// names the element and gives the text. Scenes change the text through textLabel().
//
// Style keys:
//  "color", "coloron", "colorgood", "glow"  arrays of red, green, blue; each part is read as an
//                                           integer of which the low byte counts (300 -> 44);
//                                           missing parts read 0
//  "font"                                   a font name or file for the text engine
//  "size"                                   {"tablet", "phone"}: design points, scaled by the
//                                           fit of the design canvas to the window
// A style that is missing, has no "color" or no "font", or (on a tablet) a "size" with neither
// entry is malformed scene data: the label shows black text in the fallback font at size 32
// before scaling, and says so in one log line at creation naming the scene and element.
//
// With "glow" a second label (z 11) draws the same text stroked in the glow colour, a little
// right of and below the text, half transparent, pulsing (slowGlow(1)) from creation on.

#include <string>

#include "engine/actions/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/io/PlistValue.h"
#include "engine/text/Label.h"
#include "source/layout/KivoNode.h"

class KivoLabelNode : public KivoNode {
 public:
  static constexpr int kTextZ = 10;
  static constexpr int kGlowZ = 11;
  static constexpr const char* kFallbackFont = "DejaVuSans.ttf";
  static constexpr float kFallbackSize = 32;
  static constexpr float kGlowOpacity = 123;

  // Parent, scene and element name bind the node to the scene file (the parent is where the
  // node will be placed; the caller adds it). Left and vertically centred unless told.
  static KivoLabelNode* create(engine::Node* parent, const std::string& sceneName,
                               const std::string& elementName, const std::string& text,
                               engine::TextHAlignment hAlign = engine::TextHAlignment::Left,
                               engine::TextVAlignment vAlign = engine::TextVAlignment::Center);
  bool init(engine::Node* parent, const std::string& sceneName, const std::string& elementName,
            const std::string& text, engine::TextHAlignment hAlign, engine::TextVAlignment vAlign);
  const char* className() const override { return "KivoLabelNode"; }
  // Adds "text": what the label shows.
  void describe(engine::JsonWriter& out, float windowHeight) const override;

  // The label that shows the text; the glow label, or null without "glow" in the style.
  engine::Label* textLabel() const { return textLabel_.get(); }
  engine::Label* glowLabel() const { return glowLabel_.get(); }
  // The style read at creation; null when the scene file has none for this node.
  engine::PlistDictionary* getStyle() const { return style_.get(); }

  // Anchor of the text label, not of the node.
  virtual void setLabelAnchorPoint(const engine::Vec2& anchor);
  // A hook for subclasses that recolour themselves; does nothing here.
  virtual void updateCol() {}
  // The colour stored under `name`, else under `fallback`; black when neither is there.
  virtual engine::Color3B getKivoLabelColor(const std::string& name, const std::string& fallback) const;
  // The text in the "coloron" colour while pressed, in "color" otherwise.
  virtual void changeTapState(bool pressed);

  // Whether the text fits the node: horizontal, the node is wider than the text's natural
  // lines; otherwise, the node is taller than the text wrapped at the node's width.
  virtual bool isFitted(bool horizontal) const;
  // The size the text needs in the node's height less twice the vertical inset (insets.origin.y
  // times scale), divided by scale. With no arguments: no inset, scale 1.
  virtual engine::Size getPreferedSize() const;
  virtual engine::Size getPreferedSize(const engine::Rect& insets, float scale) const;
  // The size the text needs wrapped in the node's width less twice the horizontal inset
  // (insets.origin.x times scale); not divided by scale.
  virtual engine::Size getPreferedSizeVertical(const engine::Rect& insets, float scale) const;
  // Shrinks the text label's font one point at a time, down to its size / 1.3 at most, until
  // the text wrapped at the box's width is no taller than the box. A text that fits keeps its
  // size; one that never fits keeps its size too.
  virtual void refitLabelSize();

  virtual const std::string& getString() const;
  // The style's "font", or the fallback font.
  virtual std::string getKivoLabelFont() const;
  // The style's size for this device class, scaled by the fit of the design canvas.
  virtual float getKivoLabelFontSize() const;
  virtual engine::Color3B getKivoLabelColor() const;
  virtual engine::Color3B getKivoLabelColorOn() const;
  virtual engine::Color3B getKivoLabelColorGood() const;

  // A flicker of the text label, repeated forever (see flicker()).
  virtual void glow(float period);
  // A slow pulse of the glow label (of the text label when there is none), repeated forever:
  // fades to 60, 80, 20, 110, 40, 90, each over `period` seconds.
  virtual void slowGlow(float period);
  // Stops the node's own actions and the text label's; the glow label's keep running.
  void stopAllActions() override;

  // The flicker shared with the picture widgets, repeated forever: wait period / 3; fade to 200
  // in 0.1 s, to 255 in 0.1 s; wait period; to 160 in 0.1 s, to 255 in 0.1 s; wait period / 2;
  // to 100 in 0.1 s, to 255 in 0.05 s.
  static engine::Action* flicker(float period);
  // The colour of a style value: an array of three parts as above; black when not an array.
  static engine::Color3B colorOf(const engine::PlistValue* value);

 private:
  // The style's size entry for this device class in design points; 32 when there is none.
  float designPoints(bool* malformed = nullptr) const;
  // The size a label of the current text, font and `fontSize` takes in `box` (0: free).
  engine::Size measureInBox(float fontSize, engine::Size box) const;
  void reportMalformedStyle() const;

  engine::RefPtr<engine::Label> textLabel_;
  engine::RefPtr<engine::Label> glowLabel_;
  engine::RefPtr<engine::PlistDictionary> style_;
};
