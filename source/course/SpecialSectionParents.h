#pragma once
// The parents page ("GoToParents"): three pictures leading to the tutorial (nothing yet), the
// level test chapter and our other apps (through the selector file, so content decides where).
// It takes touches only on its pictures; the menu overlay is handled as on the section page.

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
