#pragma once
// The two scenes a move through a chapter shows: the question player for one question and the
// chapter's current results. Until those screens exist, stand-ins take their place: a layer
// (child tag 1 of its scene) on a light page (child tag 1 of the layer, the question's
// background) with the menu button "question:menubutton" / "home", which runs its selector
// command. Tests and later screens replace the factories.
//
// Question stand-in: the layer builds the real Question from a copy of the question
// dictionary, with itself as parent and button delegate, no mascot and the shared sound area
// (hidden, a child of the layer), and adds it with tag index + 100. For the typing kinds it
// hands the question the menu overlay's keyboard (when there is one): the digit keys when the
// answer's text is made of "0123456789,." only, else the letters, as many slots as the answer
// says, the question as its delegate. As button delegate: "qback" steps back (currentQuestion
// - 1, startQuestion backwards); "next" and "nextBIG" go to the question's checkAnswers, which
// judges the answer the first time and runs the "next" navigation once the way is open.
// Results stand-in: "course:standin" / "label" "chapter N: results".

#include <functional>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "engine/scene/Scene.h"
#include "source/shell/KivoLayer.h"
#include "source/widgets/KivoButtonDelegate.h"

class PreschoolSound;
class Question;

namespace CourseScenes {

constexpr int kLayerTag = 1;
// The question's tag on the layer is its index plus this.
constexpr int kQuestionTagBase = 100;

// PreschoolQuestions::scene(question dictionary, chapter index, question index, count, fresh).
using QuestionFactory =
    std::function<engine::Scene*(engine::PlistDictionary* question, int chapter, int index, int count, bool fresh)>;
// PreschoolCurrentResults::scene(chapter index, question index).
using ResultsFactory = std::function<engine::Scene*(int chapter, int index)>;

// An empty function puts the stand-in back.
void setQuestionFactory(QuestionFactory factory);
void setResultsFactory(ResultsFactory factory);

engine::Scene* questionScene(engine::PlistDictionary* question, int chapter, int index, int count, bool fresh);
engine::Scene* resultsScene(int chapter, int index);

}  // namespace CourseScenes

// The stand-in layer of both scenes.
class CourseStandIn : public KivoLayer, public KivoButtonDelegate {
 public:
  // `question` null: the results stand-in.
  static CourseStandIn* create(engine::PlistDictionary* question, int chapter, int index, int count);
  bool init(engine::PlistDictionary* question, int chapter, int index, int count);
  const char* className() const override { return "CourseStandIn"; }
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;
  // The overlay's view goes off before the question enters, so that the keyboard a typing
  // question shows on its enter stays up.
  void onEnter() override;

  // The question shown (child tag index + 100), or null: the results stand-in, or a question
  // that could not be made.
  Question* getQuestion() const;
  // The hidden sound area shared with the question; null for the results stand-in.
  PreschoolSound* getSound() const { return sound_.get(); }
  // What the scene was made for: the chapter index and question index (both from 0), the count.
  int getChapter() const { return chapter_; }
  int getQuestionIndex() const { return questionIndex_; }
  int getQuestionCount() const { return questionCount_; }

 private:
  engine::RefPtr<PreschoolSound> sound_;
  int chapter_ = 0;
  int questionIndex_ = 0;
  int questionCount_ = 0;
};
