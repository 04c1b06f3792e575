#pragma once
// A push button made of a title label over a nine-slice background, sized to the title plus a
// margin on each side. A second background may stand in while the button is highlighted (held
// down). Handlers are bound to events; a touch-down handler runs as the finger lands.
//
// The button takes touches while it and its ancestors are visible and it is enabled, at
// kTouchPriority (below 0) and swallowing, so it wins over the priority-0 claims of the screen
// under it. The anchor is the centre.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

namespace engine {

enum class ControlState { Normal, Highlighted };
enum class ControlEvent { TouchDown, TouchUpInside, TouchUpOutside, TouchCancel };

class ControlButton : public Node, public TouchDelegate {
 public:
  static constexpr int kTouchPriority = -128;
  static constexpr float kMarginH = 24, kMarginV = 12;
  static constexpr int kBackgroundZ = 0, kTitleZ = 1;

  // Either may be null: no title measures as zero, no background draws nothing.
  static ControlButton* create(Label* title, NineSliceSprite* background);
  using Node::init;
  bool init(Label* title, NineSliceSprite* background);
  const char* className() const override { return "ControlButton"; }
  // Adds "title" (the title's text), "enabled" and "highlighted".
  void describe(JsonWriter& out, float windowHeight) const override;

  Label* getTitleLabel() const { return title_.get(); }
  // The background shown in `state`; the highlighted one falls back to the normal one.
  void setBackgroundSpriteForState(NineSliceSprite* sprite, ControlState state);
  NineSliceSprite* getBackgroundSpriteForState(ControlState state) const;

  // Size: the title's plus the margins; every background is stretched to it.
  void needsLayout();

  using Handler = std::function<void(ControlButton*)>;
  void addHandler(ControlEvent event, Handler handler);
  void removeHandlers(ControlEvent event);

  // A disabled button claims no touch and runs no handler; a touch held ends unhighlighted.
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  bool isHighlighted() const { return highlighted_; }

  bool ccTouchBegan(Touch* touch, Event* event) override;
  void ccTouchMoved(Touch* touch, Event* event) override;
  void ccTouchEnded(Touch* touch, Event* event) override;
  void ccTouchCancelled(Touch* touch, Event* event) override;
  void onEnter() override;
  void onExit() override;

 protected:
  ~ControlButton() override;

 private:
  void setHighlighted(bool on);
  void send(ControlEvent event);
  bool hits(const Touch* touch) const;

  RefPtr<Label> title_;
  RefPtr<NineSliceSprite> normal_, highlightedSprite_;
  std::vector<std::pair<ControlEvent, Handler>> handlers_;
  bool enabled_ = true;
  bool highlighted_ = false;
  int touchId_ = -1;
};

}  // namespace engine
