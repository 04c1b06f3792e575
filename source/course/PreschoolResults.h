#pragma once
// A fixed results page: on the background "main:bg" / "bg.jpg" (tag 1), the menu button
// "main:menubutton" / "reset" (tag 3) and the two level pictures "results:levels" /
// "level1.png" and "level2.png" (tag 10 each), each holding a grade badge "results:buttons" /
// "results-c.png" (tag 11) with its letter ("results:buttons" / "label"): "C" on the first,
// "B" on the second. On enter the menu overlay switches its view off.
//
// As button delegate: "backhome" runs the "navigation:back" / "backhome" command, any other
// name the "main:menubutton" command of that name.

#include <string>

#include "engine/scene/Scene.h"
#include "source/shell/KivoLayer.h"
#include "source/widgets/KivoButtonDelegate.h"

class PreschoolResults : public KivoLayer, public KivoButtonDelegate {
 public:
  static constexpr int kLayerTag = 1;  // in its scene
  static constexpr int kBackgroundTag = 1;
  static constexpr int kResetTag = 3;
  static constexpr int kLevelTag = 10;
  static constexpr int kBadgeTag = 11;

  static engine::Scene* scene();
  static PreschoolResults* create();
  bool init() override;
  const char* className() const override { return "PreschoolResults"; }
  void onEnter() override;
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;
};
