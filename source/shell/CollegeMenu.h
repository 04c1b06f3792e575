#pragma once
// The menu overlay: one layer the director draws above every scene. It owns the application's
// one on-screen keyboard and the slots for the clue and explanation controls that questions
// look for. Touches pass through it to the scene below.
//
// The slots are empty unless a scene fills them (the home screen leaves them empty). They
// retain what they hold, so they never point to a node that has gone; a scene that fills them
// empties them in its exit (clearQuestionControls), so nothing it made outlives it there.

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
  ~CollegeMenu() override;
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
  // The slots; null when empty. Each setter retains its node (null empties the slot).
  KivoMenuButton* getClueButton() const { return clueButton_.get(); }
  KivoMenuButton* getExplanationButton() const { return explanationButton_.get(); }
  FoliaExplanation* getExplanationPanel() const { return explanationPanel_.get(); }
  virtual void setClueButton(KivoMenuButton* button);
  virtual void setExplanationButton(KivoMenuButton* button);
  virtual void setExplanationPanel(FoliaExplanation* panel);
  // Empties all three slots.
  virtual void clearQuestionControls();

 private:
  PreschoolKeyboard* keyboard_ = nullptr;  // a child, held by the tree
  engine::RefPtr<KivoMenuButton> clueButton_;
  engine::RefPtr<KivoMenuButton> explanationButton_;
  engine::RefPtr<FoliaExplanation> explanationPanel_;
};
