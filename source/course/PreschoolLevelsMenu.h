#pragma once
// The levels page of page p = _chapter of the course (from 0): on the background "main:bg" /
// "bg.jpg", the back arrow "navigation:back" / "back" and two pictures of the scene
// "main:levels" showing whether the page's beginner chapter (number p + 1) and intermediate
// chapter (number p + 5) are done: "level-beginner-on.png" (tag 1) when the stored integer
// "chapter-done-<p + 1>" is exactly 1, else "level-beginner.png"; "level-intermediate-on.png"
// (tag 2) when "chapter-done-<p + 5>" is exactly 1, else "level-intermediate.png".
//
// The pictures are made again at every enter, so a chapter finished while the page lay under
// it shows as done; the page writes nothing. They show the state and take no touch. Every
// button press goes home (the "question:menubutton" / "home" command).
//
// While in the running scene the page is a touch delegate (priority 0, swallowing what it
// claims, which is nothing); it unregisters on exit and when destroyed.

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "source/widgets/KivoButtonDelegate.h"

class KivoButton;
class KivoSpriteNode;

class PreschoolLevelsMenu : public engine::Layer, public KivoButtonDelegate {
 public:
  static constexpr int kLayerTag = 200;  // in its scene
  static constexpr int kBeginnerTag = 1;
  static constexpr int kIntermediateTag = 2;
  static constexpr const char* kLevelsScene = "main:levels";

  // The page shown, from 0.
  static int _chapter;

  // Sets _chapter, Application::curentRelativeChapter and Application::currentChapter to
  // `page` and returns a new scene holding a new page.
  static engine::Scene* scene(int page);
  // A page for _chapter.
  static PreschoolLevelsMenu* create();
  bool init() override;
  ~PreschoolLevelsMenu() override;
  const char* className() const override { return "PreschoolLevelsMenu"; }
  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;

  // The chapter numbers (from 1) whose state page p shows; past INT_MAX they stay there.
  static int beginnerChapter(int page);
  static int intermediateChapter(int page);

  int getBeginnerDone() const { return beginnerDone_; }
  int getIntermediateDone() const { return intermediateDone_; }
  KivoSpriteNode* getBeginnerPicture() const { return beginner_.get(); }
  KivoSpriteNode* getIntermediatePicture() const { return intermediate_.get(); }
  KivoButton* getBackButton() const { return back_.get(); }

 private:
  // Reads the stored states of page _chapter and adds the two pictures for them.
  void addPictures();
  void removePictures();

  int beginnerDone_ = 0;
  int intermediateDone_ = 0;
  engine::RefPtr<KivoSpriteNode> beginner_;
  engine::RefPtr<KivoSpriteNode> intermediate_;
  engine::RefPtr<KivoButton> back_;
};
