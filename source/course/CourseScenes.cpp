#include "source/course/CourseScenes.h"

#include <cstdio>
#include <string>

#include "engine/scene/Director.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoMenuButton.h"

using namespace engine;

namespace {

CourseScenes::QuestionFactory& questionFactory() {
  static CourseScenes::QuestionFactory f;
  return f;
}
CourseScenes::ResultsFactory& resultsFactory() {
  static CourseScenes::ResultsFactory f;
  return f;
}

Scene* wrap(Layer* layer) {
  Scene* scene = Scene::create();
  if (scene && layer) scene->addChild(layer, 0, CourseScenes::kLayerTag);
  return scene;
}

}  // namespace

namespace CourseScenes {

void setQuestionFactory(QuestionFactory factory) { questionFactory() = std::move(factory); }
void setResultsFactory(ResultsFactory factory) { resultsFactory() = std::move(factory); }

Scene* questionScene(PlistDictionary* question, int chapter, int index, int count, bool fresh) {
  if (questionFactory()) return questionFactory()(question, chapter, index, count, fresh);
  return wrap(CourseStandIn::create(question, chapter, index, count));
}

Scene* resultsScene(int chapter, int index) {
  if (resultsFactory()) return resultsFactory()(chapter, index);
  return wrap(CourseStandIn::create(nullptr, chapter, index, 0));
}

}  // namespace CourseScenes

CourseStandIn* CourseStandIn::create(PlistDictionary* question, int chapter, int index, int count) {
  return createAutoreleased<CourseStandIn>(question, chapter, index, count);
}

bool CourseStandIn::init(PlistDictionary* question, int chapter, int index, int count) {
  if (!Layer::init()) return false;
  setContentSize(Director::instance().getWinSize());
  // A light page behind the texts, as the player's background will be.
  if (LayerColor* page = LayerColor::create(Color4B(246, 242, 234, 255))) addChild(page, -1);
  char text[160];
  if (question) {
    std::snprintf(text, sizeof text, "%d/%d", index + 1, count);
    if (KivoLabelNode* mark = KivoLabelNode::create(this, "question:numbermark", "label", text,
                                                     TextHAlignment::Center)) {
      addChild(mark, 1);
    }
    const PlistString* type = question->objectForKey<PlistString>("type");
    std::snprintf(text, sizeof text, "chapter %d, question %d of %d: ", chapter + 1, index + 1, count);
    std::string line = text + (type ? type->value() : std::string("?"));
    if (KivoLabelNode* label = KivoLabelNode::create(this, "course:standin", "label", line, TextHAlignment::Center))
      addChild(label, 1);
    if (KivoButton* back = KivoButton::create(this, "navigation:back", "qback")) {
      back->setDelegate(this);
      addChild(back, 2);
    }
    if (KivoMenuButton* next = KivoMenuButton::create(this, "navigation:next", "nextBIG")) {
      next->setDelegate(this);
      addChild(next, 2);
    }
  } else {
    std::snprintf(text, sizeof text, "chapter %d: results", chapter + 1);
    if (KivoLabelNode* label = KivoLabelNode::create(this, "course:standin", "label", text, TextHAlignment::Center))
      addChild(label, 1);
  }
  if (KivoMenuButton* home = KivoMenuButton::create(this, "question:menubutton", "home")) addChild(home, 2);
  return true;
}

void CourseStandIn::touchFinished(const std::string& name, Touch* touch, Event*) {
  if (name == "qback") {
    Application::playClick();
    Application::operationGoBack();
  } else if (name == "nextBIG") {
    Application::buttonPressed("navigation:next", "next", touch, this);
  }
}
