/*
 * Creates the question and results scenes through replaceable functions shared by the whole
 * program. A factory that is set receives the arguments unchanged; otherwise the Preschool screens
 * are built.
 */
#include "source/course/CourseScenes.h"

#include "source/course/PreschoolCurrentResults.h"
#include "source/course/PreschoolQuestions.h"

using engine::PlistDictionary;
using engine::Scene;

namespace {

// A function-local static is constructed on first use, so a factory can be set even during another
// file's static initialisation.
CourseScenes::QuestionFactory& questionFactory() {
  static CourseScenes::QuestionFactory f;
  return f;
}
CourseScenes::ResultsFactory& resultsFactory() {
  static CourseScenes::ResultsFactory f;
  return f;
}

}  // namespace

namespace CourseScenes {

void setQuestionFactory(QuestionFactory factory) { questionFactory() = std::move(factory); }
void setResultsFactory(ResultsFactory factory) { resultsFactory() = std::move(factory); }

Scene* questionScene(PlistDictionary* question, int chapter, int index, int count, bool fresh) {
  // The test is needed because calling an empty std::function throws.
  if (questionFactory()) return questionFactory()(question, chapter, index, count, fresh);
  return PreschoolQuestions::scene(question, chapter, index, count, fresh);
}

Scene* resultsScene(int chapter, int index) {
  if (resultsFactory()) return resultsFactory()(chapter, index);
  return PreschoolCurrentResults::scene(chapter, index);
}

}  // namespace CourseScenes
