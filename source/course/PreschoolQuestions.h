#pragma once
// The question player: the layer (child tag 1 of its scene) that shows one question of a
// chapter. It draws the background (and the logo on tablets and wide screens), makes the hidden
// sound area the question shares, builds the Question from a copy of the question dictionary
// (tag index + 100, no mascot), connects the menu overlay's keyboard for the typing kinds, and
// answers the question's buttons: back, home, the previous question and the big next arrow,
// with the weight chapters' shortcut to the chapter results.

#include <string>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "engine/scene/Scene.h"
#include "source/shell/KivoLayer.h"
#include "source/shell/KivoResumeDelegate.h"
#include "source/widgets/KivoButtonDelegate.h"

class PreschoolSound;
class Question;

class PreschoolQuestions : public KivoLayer, public KivoButtonDelegate, public KivoResumeDelegate {
 public:
  static constexpr int kLayerTag = 1;
  static constexpr int kBackgroundTag = 1;
  static constexpr int kLogoTag = 888;
  // The question's tag on the layer is its index plus this.
  static constexpr int kQuestionTagBase = 100;
  static constexpr float kBackSeconds = 0.4f;
  static constexpr float kResultsSeconds = 0.66f;
  // After the 0.4 s move-in.
  static constexpr float kPreloadDelay = 0.5f;

  // A new scene holding a new player (tag 1). `question` null: a player without a question,
  // whose buttons lead home. `fresh` is accepted and not used.
  static engine::Scene* scene(engine::PlistDictionary* question, int chapter, int index, int count, bool fresh);
  static PreschoolQuestions* create(engine::PlistDictionary* question, int chapter, int index, int count);
  bool init(engine::PlistDictionary* question, int chapter, int index, int count);
  const char* className() const override { return "PreschoolQuestions"; }

  // Does nothing: a question lets go of its overlay on its own exit.
  void willFinish() override {}
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;
  bool haveWillFinish() override { return false; }
  // The mascot's "go on": stops the sound, the question's actions and its spoken sound, then
  // runs the "next" navigation.
  virtual void mascotIterate();
  // Passes the return to the foreground on to the question.
  void resumeKivoNode() override;
  void showCurrentMp3(float seconds) { (void)seconds; }

  // Stops every sound effect and switches the overlay's view off before the children's enter:
  // a typing question shows the keyboard on its own enter.
  void onEnter() override;
  void onExit() override;

  // The question shown, or null (none given, or it could not be made).
  Question* getQuestion() const { return question_.get(); }
  PreschoolSound* getSound() const { return sound_.get(); }
  int getChapter() const { return chapter_; }
  int getQuestionIndex() const { return questionIndex_; }
  int getQuestionCount() const { return questionCount_; }

 private:
  void connectKeyboard();

  engine::RefPtr<Question> question_;
  engine::RefPtr<PreschoolSound> sound_;
  int chapter_ = 0;
  int questionIndex_ = 0;
  int questionCount_ = 0;
};
