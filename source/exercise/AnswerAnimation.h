#pragma once
// The base of the two ready-made feedback layers (AnswerAnimationGood, AnswerAnimationBad): a
// main picture (child tag 1), a second picture on it (its child, z 11, tag 2), a caption under
// the second picture (a child of the main picture, z 20) and small pictures, children of the
// layer with tags from 100 on. No scene places them; one that wants them creates a layer,
// calls prepare(), setName() and animate(), and the layer hides itself again.
//
// Every picture is a laid-out sprite node made without a parent, so its layout is in the
// window's pixels (or percent of the window) even where it stands in the main picture. A
// picture whose file is missing is an empty node with a null sprite: what acts on its sprite
// skips it, and everything else goes on as before.
//
// Showing, both kinds (times in seconds, opacities 0 to 255, "exp-out" the exponential ease):
//  - the main picture scales to 1 in 0.94 (exp-out), its sprite fades to a random opacity in
//    [200, 245) in 1.3, and it wobbles;
//  - the second picture's sprite fades to 255 in 1.3 and the picture scales to 1 in 0.9, the
//    caption fades in in 1.4 (all exp-out);
//  - each small picture's sprite fades to a random opacity in [150, 220) in 0.7; it wobbles,
//    drifts 20 points down in 4.5 and scales to its remembered scale in a random time in
//    [0.4, 0.9) (exp-out);
//  - after the kind's delay hide() runs: that delayed call is the pending hide.
// The caption's fades act on its text label (a node's opacity does not reach its children).

#include <string>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"

class AnswerAnimation : public engine::Layer {
 public:
  static constexpr int kMainTag = 1;
  static constexpr int kSecondTag = 2;
  static constexpr int kSecondZ = 11;
  static constexpr int kCaptionZ = 20;
  static constexpr int kFirstSmallTag = 100;
  // The small pictures' drift, so that a hide that moves them can end it first.
  static constexpr int kDriftTag = 0x4141;
  static constexpr float kDriftSeconds = 4.5f;
  static constexpr float kDriftPoints = 20;

  const char* className() const override { return "AnswerAnimation"; }

  // Remembers `text` and shows it in the caption followed by "!".
  virtual void setName(const std::string& text);
  // Stops the pending hide and the pictures' actions; every picture goes back to its laid-out
  // position at scale 0 with a transparent sprite, and the caption's text turns transparent
  // (its fades stopped, so that it stays so until the next show).
  virtual void prepare() = 0;
  virtual void animate() = 0;
  // Forgets the pending hide, then takes the pictures away as the kind does.
  virtual void hide() = 0;
  // Stops the pictures' actions (not the layer's own: the pending hide stays).
  void stopAllActions() override = 0;
  // Also ends the layer's own actions, which stopAllActions() leaves: a layer taken out of
  // the scene never hides later.
  void cleanup() override;

  KivoLabelNode* getCaption() const { return caption_.get(); }
  KivoSpriteNode* getMainPicture() const { return mainPicture_.get(); }
  KivoSpriteNode* getSecondPicture() const { return secondPicture_.get(); }
  const std::string& getLastName() const { return lastName_; }
  // The delayed hide() that animate() started and that has not run yet; null otherwise.
  engine::Action* getPendingHide() const { return pendingHide_.get(); }
  // The small picture of tag 100 + `index`; null past the last one.
  KivoSpriteNode* smallPicture(int index) const;
  int smallPictureCount() const;

 protected:
  // The main picture, the second picture on it and the caption under the second picture:
  // x = the second picture's x, y = its y - its height - half the caption's height.
  bool initParts(const std::string& scene, const std::string& mainElement,
                 const std::string& secondElement, const std::string& captionElement);
  // A small picture of `scene` / `element` laid out at `position` (a position text), as the
  // child of the next free small tag.
  KivoSpriteNode* addSmallPicture(const std::string& scene, const std::string& element,
                                  const std::string& position);
  void prepareParts();
  // The showing above, with hide() after `hideDelay` s.
  void animateParts(float hideDelay);
  // Stops the main, second and small pictures' actions, and the caption's when `caption`.
  void stopParts(bool caption);
  // Runs `action` on the caption's text label.
  void runOnCaption(engine::Action* action);

  engine::RefPtr<KivoLabelNode> caption_;
  engine::RefPtr<KivoSpriteNode> mainPicture_;
  engine::RefPtr<KivoSpriteNode> secondPicture_;
  std::string lastName_;
  engine::RefPtr<engine::Action> pendingHide_;
};
