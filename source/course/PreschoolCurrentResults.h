#pragma once
// The results of one chapter, read from the score store: on the background "main:bg" /
// "bg.jpg" (tag 1), a dark panel (25, 21, 59, opacity 100), scaleRatio x 1500 wide and a
// 2.5th of the frame high, at (0, 0) in a container (tag 10) 1.2 panels high, shown by a
// vertical scroll view (tag 2) as tall as the frame along the right edge, the container's top
// at the top of the screen.
//
// The panel of an ordinary chapter N shows its picture "chapter-N.png", "TEMPS" with the
// section time and "RÉPONSES" with "<section score>/<questions of the chapter>", the section
// values read with N itself. A weight chapter (CourseDatabase::isWeightChapter) shows instead
// the level text of the sum of its question scores (negative ones left out).
//
// Every button press goes home (the "question:menubutton" / "home" command); the back arrow
// "navigation:back" / "qbackscroll" (tag 3) is the way to press.

#include <string>

#include "engine/base/Color.h"
#include "engine/scene/Scene.h"
#include "source/shell/KivoLayer.h"
#include "source/widgets/KivoButtonDelegate.h"

class PreschoolCurrentResults : public KivoLayer, public KivoButtonDelegate {
 public:
  static constexpr int kLayerTag = 1;  // in its scene
  static constexpr int kBackgroundTag = 1;
  static constexpr int kScrollTag = 2;
  static constexpr int kBackTag = 3;
  static constexpr int kContainerTag = 10;
  static constexpr float kPanelDesignWidth = 1500;

  // A new scene holding the results of chapter index `chapter` (from 0); the question index
  // changes nothing shown.
  static engine::Scene* scene(int chapter, int questionIndex);
  static PreschoolCurrentResults* create(int chapter, int questionIndex);
  using KivoLayer::init;
  bool init(int chapter, int questionIndex);
  const char* className() const override { return "PreschoolCurrentResults"; }
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;

  // The chapter number shown (from 1).
  int getChapterNumber() const { return number_; }
  bool isWeightMode() const { return weight_; }

  // The sum over chapter N's questions of their stored scores of 0 or more.
  static int questionScoreSum(int n);
  // The weight chapters' level text: up to 40, 41 to 70, above 70.
  static const std::string& levelText(int sum);

  // --- shared with the section overview -------------------------------------------------------
  static const engine::Color4B kPanelColor;
  // The dark panel the values lie on.
  static engine::LayerColor* createPanel(float width, float height);
  // The picture "chapter-<number>.png" ("results:logo") in the panel; a missing picture leaves
  // an empty node.
  static void addLogo(engine::Node* panel, int number);
  // A caption ("result-good" / captionElement) and its value ("result" / valueElement).
  static void addRow(engine::Node* panel, const char* captionElement, const std::string& caption,
                     const char* valueElement, const std::string& value);

 private:
  int number_ = 1;
  bool weight_ = false;
};
