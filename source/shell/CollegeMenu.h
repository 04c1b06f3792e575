#pragma once
// The menu overlay: one layer the director draws above every scene. It owns the application's
// one on-screen keyboard and the slots for the clue and explanation controls that questions
// look for (empty in this application). Touches pass through it to the scene below.

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

class PreschoolKeyboard;
class KivoMenuButton;
class KivoSpriteNode;
class FoliaExplanation;

class CollegeMenu : public engine::Layer {
 public:
  static constexpr int kKeyboardZ = 1000;

  static CollegeMenu* create();
  bool init() override;
  const char* className() const override { return "CollegeMenu"; }

  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

  // Both hide the keyboard; the flag changes nothing else.
  virtual void switchView(bool flag);
  virtual void showBackButton(bool flag);
  virtual void updateProjection() {}
  virtual void hideAnimation() {}
  virtual void setChildName(const std::string&) {}
  virtual engine::Node* getAnimation(bool) { return nullptr; }
  // The node's debug box (tag 555), if it has one, waits `delay` s and slides out to the left /
  // back to (0, 0) in 0.8 s.
  virtual void hideDebugBox(engine::Node* node, float delay);
  virtual void animateDebugBox(engine::Node* node, float delay);

  PreschoolKeyboard* getKeyboard() const { return keyboard_; }
  KivoMenuButton* getClueButton() const { return nullptr; }
  KivoMenuButton* getExplanationButton() const { return nullptr; }
  FoliaExplanation* getExplanationPanel() const { return nullptr; }

 private:
  PreschoolKeyboard* keyboard_ = nullptr;  // a child, held by the tree
};
