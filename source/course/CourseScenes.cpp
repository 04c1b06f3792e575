#include "source/course/CourseScenes.h"

#include <climits>
#include <cstdio>
#include <string>

#include "engine/scene/Director.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/PreschoolSound.h"
#include "source/exercise/Question.h"
#include "source/exercise/QuestionData.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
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

// The question keeps what it is given; a copy leaves the course's own dictionary untouched.
PlistDictionary* copyOf(const PlistDictionary& source) {
  PlistDictionary* copy = PlistDictionary::create();
  if (!copy) return nullptr;
  for (const auto& entry : source) copy->setObject(entry.value.get(), entry.key);
  return copy;
}

// The typing kinds type on the overlay's keyboard, set up for the answer.
void connectKeyboard(Question& question) {
  const QuestionKind kind = question.getKind();
  if (kind != QuestionKind::TypeOnKeyboard && kind != QuestionKind::FillEmptyPlaces) return;
  CollegeMenu* menu = Application::getMenu();
  PreschoolKeyboard* keyboard = menu ? menu->getKeyboard() : nullptr;
  if (!keyboard) return;
  const QuestionData& data = question.getData();
  keyboard->setType(answerTypesDigits(data.answerWord));
  keyboard->setLength(data.answerLength);
  keyboard->setDelegate(&question);
  question.setKeyboard(keyboard);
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
  chapter_ = chapter;
  questionIndex_ = index;
  questionCount_ = count;
  setContentSize(Director::instance().getWinSize());
  // A light page behind everything, as the player's background picture will be.
  if (LayerColor* page = LayerColor::create(Color4B(246, 242, 234, 255))) addChild(page, -1, Question::kBackgroundTag);
  if (question) {
    sound_ = PreschoolSound::create();
    if (sound_) sound_->setVisible(false);
    PlistDictionary* copy = copyOf(*question);
    Question* shown = copy ? Question::create(this, this, copy, sound_.get()) : nullptr;
    if (shown) {
      shown->setMascot(nullptr);
      const int tag = index < INT_MAX - CourseScenes::kQuestionTagBase ? index + CourseScenes::kQuestionTagBase : INT_MAX;
      addChild(shown, 0, tag);
      connectKeyboard(*shown);
    }
    if (sound_) addChild(sound_.get(), 1);
  } else {
    char text[80];
    std::snprintf(text, sizeof text, "chapter %d: results", chapter < INT_MAX ? chapter + 1 : INT_MAX);
    if (KivoLabelNode* label = KivoLabelNode::create(this, "course:standin", "label", text, TextHAlignment::Center))
      addChild(label, 1);
  }
  if (KivoMenuButton* home = KivoMenuButton::create(this, "question:menubutton", "home")) addChild(home, 2);
  return true;
}

Question* CourseStandIn::getQuestion() const {
  for (Node* child : getChildren())
    if (auto* question = dynamic_cast<Question*>(child)) return question;
  return nullptr;
}

void CourseStandIn::onEnter() {
  // Before the children's enter: a typing question shows the keyboard on its own enter.
  if (CollegeMenu* menu = Application::getMenu()) menu->switchView(false);
  KivoLayer::onEnter();
}

void CourseStandIn::touchFinished(const std::string& name, Touch*, Event*) {
  if (name == "qback") {
    Application::playClick();
    Application::operationGoBack();
  } else if (name == "next" || name == "nextBIG") {
    if (Question* question = getQuestion()) question->checkAnswers();
  }
}
