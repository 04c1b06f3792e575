#pragma once
// The two scenes a move through a chapter shows: the question player for one question
// (PreschoolQuestions) and the chapter's current results (PreschoolCurrentResults). Tests
// replace the factories.

#include <functional>

#include "engine/io/PlistValue.h"
#include "engine/scene/Scene.h"

namespace CourseScenes {

constexpr int kLayerTag = 1;
// The question's tag on the layer is its index plus this.
constexpr int kQuestionTagBase = 100;

// PreschoolQuestions::scene(question dictionary, chapter index, question index, count, fresh).
using QuestionFactory =
    std::function<engine::Scene*(engine::PlistDictionary* question, int chapter, int index, int count, bool fresh)>;
// PreschoolCurrentResults::scene(chapter index, question index).
using ResultsFactory = std::function<engine::Scene*(int chapter, int index)>;

// An empty function puts the shipped screen back.
void setQuestionFactory(QuestionFactory factory);
void setResultsFactory(ResultsFactory factory);

engine::Scene* questionScene(engine::PlistDictionary* question, int chapter, int index, int count, bool fresh);
engine::Scene* resultsScene(int chapter, int index);

}  // namespace CourseScenes
