#pragma once
// Questions under test: the answer fields' world (FieldFixture.h: pictures, field scenes, the
// menu overlay with its keyboard, a manual clock) plus every scene entry and picture the
// question's frame reads, a player layer in the running scene to build questions on, a
// recording delegate for the arrows, and small builders for question dictionaries.
//
// Sizes on the 1024 x 768 tablet (fit 0.5): the question 1024 x 768; the question node 800 x 400
// with a title ("box") and 900 x 550 without ("boxfull"); the title panel 600 x 80; the
// reference picture box ("question:imagebox") 200 x 150, so U = 125 and S = 240. The overlay's
// slots stay empty unless a test fills them (fillOverlay).

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "engine/scene/Scene.h"
#include "exercise/FieldFixture.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolSound.h"
#include "source/exercise/Question.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/KivoButtonDelegate.h"
#include "source/widgets/KivoMenuButton.h"

namespace questiontest {

// Writes down every press of the arrows it is the delegate of.
class RecordingButtons : public KivoButtonDelegate {
 public:
  void touchFinished(const std::string& name, engine::Touch*, engine::Event*) override { presses.push_back(name); }
  std::vector<std::string> presses;
};

class QuestionTest : public fieldtest::FieldTest {
 protected:
  void TearDown() override {
    if (menu) menu->clearQuestionControls();
    if (current) current->removeFromParent();
    current = nullptr;
    if (player) player->removeFromParent();
    player = nullptr;
    sound = nullptr;
    FieldTest::TearDown();
  }

  // Every entry the question's frame reads, in design units.
  static std::string questionScenes() {
    return dict("question:window",
                dict("Positions", at("window", "{50%,50%}")) + dict("Sizes", str("window", "{2048,1536}"))) +
           dict("question:node", dict("Positions", at("box", "{50%,55%}") + at("boxfull", "{50%,50%}")) +
                                     dict("Sizes", str("box", "{1600,800}") + str("boxfull", "{1800,1100}"))) +
           dict("question:imagebox", dict("Sizes", str("image", "{400,300}"))) +
           dict("question:questiontitle", dict("Positions", at("questiontitlebg.png", "{50%,25%}"))) +
           labelScene("question:titlelabel", str("label", "{1100,140}")) +
           labelScene("question:titlelabelshort", str("label", "{500,90}")) +
           labelScene("question:review", str("label", "{1400,200}")) +
           labelScene("question:numbermark", str("label", "{200,80}")) +
           dict("question:imagezoombox",
                dict("Positions", at("box", "{80%,40%}")) + dict("Sizes", str("box", "{2,2}")));
  }

  // The field world plus the question's scenes and pictures, and a player layer entered in the
  // running scene.
  void bootQuestion(float w = 1024, float h = 768, int dpi = 160, const std::string& extraScenes = "") {
    bootFields(w, h, dpi, questionScenes() + extraScenes);
    writeRgbaPicture("questiontitlebg.png", 1200, 160, [](int, int) { return engine::Color4B(90, 90, 160, 255); });
    writeRgbaPicture("content/tall.png", 100, 200, [](int, int) { return engine::Color4B(10, 120, 10, 255); });
    writeRgbaPicture("content/wide.png", 200, 100, [](int, int) { return engine::Color4B(10, 10, 120, 255); });
    player = engine::Layer::create();
    player->setContentSize(director().getWinSize());
    scene->addChild(player.get());
    sound = PreschoolSound::create();
  }

  // Fills the menu overlay's slots as a question screen does: the clue and explanation menu
  // buttons and the explanation panel, each in the running scene.
  void fillOverlay() {
    KivoMenuButton* clue = KivoMenuButton::create(scene.get(), "question:menubutton", "clueicon");
    KivoMenuButton* explanation = KivoMenuButton::create(scene.get(), "question:menubutton", "explanationicon");
    FoliaExplanation* panel = FoliaExplanation::create(scene.get(), "explanation", "panel");
    ASSERT_TRUE(clue && explanation && panel);
    for (engine::Node* n : {static_cast<engine::Node*>(clue), static_cast<engine::Node*>(explanation),
                            static_cast<engine::Node*>(panel)})
      scene->addChild(n, 50);
    menu->setClueButton(clue);
    menu->setExplanationButton(explanation);
    menu->setExplanationPanel(panel);
  }

  // A question dictionary of texts.
  static engine::RefPtr<engine::PlistDictionary> dictionaryOf(
      std::initializer_list<std::pair<const char*, std::string>> entries) {
    engine::RefPtr<engine::PlistDictionary> d = engine::PlistDictionary::create();
    for (const auto& [key, value] : entries) d->setString(key, value);
    return d;
  }

  // The question of `dictionary` built on the player layer and entered (one frame run); any
  // question opened before is removed first. Null when it cannot be built.
  Question* open(engine::PlistDictionary* dictionary) {
    if (current) current->removeFromParent();
    current = Question::create(player.get(), &buttons, dictionary, sound.get());
    if (!current) return nullptr;
    player->addChild(current.get());
    director().mainLoop(0);
    return current.get();
  }
  Question* open(std::initializer_list<std::pair<const char*, std::string>> entries) {
    return open(dictionaryOf(entries).get());
  }

  // The fields with tags 200 to 299 under the question node, in tag order.
  static std::vector<PreschoolField*> fieldsOf(const Question* q) {
    std::vector<PreschoolField*> out;
    for (int i = 0; i <= Question::kLastFieldTag - Question::kFirstFieldTag; ++i)
      if (PreschoolField* f = q->fieldAt(i)) out.push_back(f);
    return out;
  }

  engine::RefPtr<engine::Layer> player;
  engine::RefPtr<PreschoolSound> sound;
  engine::RefPtr<Question> current;
  RecordingButtons buttons;
};

}  // namespace questiontest
