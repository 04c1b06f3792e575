#pragma once
// The parents page ("GoToParents"): a white page with the background "main:bg" / "bg.png" and
// three wobbling pictures of the scene "main:levels": "tutorial.png" (tag 10), "programm.png"
// (tag 11) and "ourapps.png" (tag 12), and the home arrow "navigation:back" / "back" (tag 20).
//
// A touch on the tutorial picture is taken and does nothing; on the programme it clicks and
// opens chapter 177, the level test; on our apps it clicks and presses the pair
// "main:menubutton" / "catalog" (whose dispatch clicks once more). Touches elsewhere are not
// taken. On enter and exit it does what the section page does.

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "source/widgets/KivoButtonDelegate.h"

class KivoSpriteNode;

class SpecialSectionParents : public engine::LayerColor, public KivoButtonDelegate {
 public:
  static constexpr int kLayerTag = 100;  // in its scene
  static constexpr int kHomeTag = 20;    // the home arrow
  static constexpr int kTutorialTag = 10;
  static constexpr int kProgramTag = 11;
  static constexpr int kOurAppsTag = 12;
  static constexpr int kProgramChapter = 176;  // index of chapter 177

  // One page serves every name it is opened with ("parents").
  static engine::Scene* scene(const std::string& name);
  static SpecialSectionParents* create();
  bool init() override;
  ~SpecialSectionParents() override;
  const char* className() const override { return "SpecialSectionParents"; }
  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

  KivoSpriteNode* getTutorial() const { return tutorial_.get(); }
  KivoSpriteNode* getProgram() const { return program_.get(); }
  KivoSpriteNode* getOurApps() const { return ourApps_.get(); }

 private:
  engine::RefPtr<KivoSpriteNode> tutorial_;
  engine::RefPtr<KivoSpriteNode> program_;
  engine::RefPtr<KivoSpriteNode> ourApps_;
};
