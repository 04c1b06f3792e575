#pragma once
// The confirmation before a full reset of the course progress: a two-button modal alert
// (JACModalAlert.h) on the scene's main layer (tag 100). "Valider." clears the progress,
// "Annuler." closes and changes nothing. The object is the target of both buttons; the alert's
// blocks keep it alive until the dialog has closed.
//
// What the reset writes, as one write of the settings file: "chapter" 0; for chapters 1 to 100
// "chapter%d-current" and "chapter-score%d" 0, and "question-%d:%d" 0 for every question of
// the chapter in the course database; "mascot-gender" -1 (the first figure). Chapters past 100,
// "chapter-done-%d" and the score store stay as they were. Then the home screen, when it is the
// running scene's main layer, refreshes.

#include "engine/scene/Scene.h"

class KivoHandleReset : public engine::Layer {
 public:
  static constexpr int kMainLayerTag = 100;
  static constexpr int kLastChapter = 100;
  static constexpr const char* kMessage = "Attention toutes vos données seront perdues";
  static constexpr const char* kConfirm = "Valider.";
  static constexpr const char* kCancel = "Annuler.";
  static constexpr const char* kMascotGenderKey = "mascot-gender";  // the mascot companion's

  // Opens the dialog; null (and one log line) when the scene has no child with tag 100.
  static KivoHandleReset* create(engine::Scene* scene);
  using engine::Layer::init;
  bool init(engine::Scene* scene);
  const char* className() const override { return "KivoHandleReset"; }

  virtual void resetModal();
  virtual void doNothing() {}
};
