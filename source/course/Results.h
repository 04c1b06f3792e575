#pragma once
// The overview of the four sections: on the background "main:bg" / "bg.jpg" (tag 1), a panel
// per section s = 1 to 4 (tags 10 to 13 in a list layer) showing "chapter-s.png", "TEMPS" with
// the section's time, "RÉPONSES CORRECTES" with its score and "TOTAL" with its answered count
// plus one (0 while nothing is answered). The panels are scaleRatio x 1100 wide and a 2.5th of
// the frame high; in a list as high as 1.2 panels each plus scaleRatio x 200, the first
// panel's centre 0.4 panels below the top and each next one 1.2 panels lower. A vertical
// scroll view (tag 2) as tall as the frame shows the list from its top, at x = half the frame
// width less 0.3 list widths.
//
// Buttons, with the layer as delegate: the menu button "main:menubutton" / "reset" (tag 3)
// erases every stored result and goes back; the arrow "navigation:back" / "qbackscroll"
// (tag 4) goes back. Back is the application's "navigation:back" / "back" command.
//
// While in the running scene the layer takes touches at priority 0 without swallowing them
// (they select nothing); on enter the menu overlay switches its view and back button off.

#include <string>

#include "engine/scene/Scene.h"
#include "source/shell/KivoLayer.h"
#include "source/widgets/KivoButtonDelegate.h"

namespace engine {
class ScrollView;
}

class Results : public KivoLayer, public KivoButtonDelegate {
 public:
  static constexpr int kLayerTag = 1;  // in its scene
  static constexpr int kBackgroundTag = 1;
  static constexpr int kScrollTag = 2;
  static constexpr int kResetTag = 3;
  static constexpr int kBackTag = 4;
  static constexpr int kFirstPanelTag = 10;
  static constexpr int kSectionCount = 4;
  static constexpr float kPanelDesignWidth = 1100;
  static constexpr float kListDesignMargin = 200;

  static engine::Scene* scene();
  static Results* create();
  bool init() override;
  const char* className() const override { return "Results"; }
  void onEnter() override;
  void onExit() override;
  // Claims every touch (without swallowing it) and does nothing with it.
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;

  // Erases every stored result (KivoResultsCounter::removeAll), then goes back.
  void resetQ();

  engine::ScrollView* getScrollView() const;
  // The list layer holding the panels (the scroll view's container), or null.
  engine::Node* getList() const;
};
