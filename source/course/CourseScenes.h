#pragma once
// The two scenes a move through a chapter shows: the question player for one question and the
// chapter's current results. Until those screens exist, stand-ins take their place: a layer
// (child tag 1 of its scene) that names the question and offers the moves a learner has.
// Tests and later screens replace the factories.
//
// Question stand-in: "question:numbermark" / "label" shows "%d/%d" (index + 1, count),
// "course:standin" / "label" "chapter N, question Q of C: TYPE"; the back button
// "navigation:back" / "qback" steps back (currentQuestion - 1, startQuestion backwards); the big
// arrow "navigation:next" / "nextBIG" presses as ("navigation:next", "next") would; the menu
// button "question:menubutton" / "home" runs its selector command.
// Results stand-in: "course:standin" / "label" "chapter N: results" and the same home button.

#include <functional>

#include "engine/io/PlistValue.h"
#include "engine/scene/Scene.h"
#include "source/shell/KivoLayer.h"
#include "source/widgets/KivoButtonDelegate.h"

namespace CourseScenes {

constexpr int kLayerTag = 1;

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
};
