// A learner plays the sample chapter 1 from its first question to its results on the shipped
// content, right and wrong in turn, through the same taps, drags and keys the host's commands
// make; and the weight chapter 177 to its level text. After each verdict: the progress keys,
// the score store, the feedback sound (heard over the spoken sounds) and its "last..." key,
// the coloured background and the frame animation.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ShippedCourse.h"
#include "engine/audio/RecordingSoundEngine.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "hosts/desktop/HeadlessRunner.h"
#include "hosts/desktop/HostOptions.h"
#include "hosts/desktop/LaunchActions.h"
#include "hosts/desktop/Script.h"
#include "source/course/CourseDatabase.h"
#include "source/exercise/Question.h"
#include "source/exercise/QuestionMedia.h"
#include "source/shell/Application.h"
#include "source/shell/KivoDirector.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"
#include "support/ChapterOneAnswers.h"
#include "tools/ToolSession.h"

using namespace engine;
using Op = RecordingSoundEngine::Op;

namespace {

class ChapterScenario : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const host::DevicePreset* preset = host::findDevicePreset(GetParam());
    ASSERT_NE(preset, nullptr);
    std::string error;
    session = coursetest::shippedAtHome(*preset, error);
    ASSERT_NE(session, nullptr) << error;
    host::HeadlessRunner::Hooks hooks;
    hooks.open = [](const host::OpenTarget& t, std::string& e) { return host::openTarget(t, e); };
    hooks.command = [](const std::string& name, std::string& e) { return host::runNamedCommand(name, e); };
    runner = std::make_unique<host::HeadlessRunner>(session->clock(), hooks, out, err);
  }
  void TearDown() override {
    runner.reset();
    session.reset();
  }

  // Runs headless command lines as a script would.
  void play(const std::string& lines) {
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      host::ScriptCommand cmd;
      std::string error;
      ASSERT_TRUE(host::parseScriptLine(line, cmd, error)) << line << ": " << error;
      ASSERT_TRUE(runner->execute(cmd, error)) << line << ": " << error;
    }
  }
  // The answer lines with each "drop" worked out from the question as it shows now.
  std::string withDrops(const std::string& actions) {
    if (actions.find("drop ") == std::string::npos) return actions;
    const std::string json = host::HeadlessRunner::dumpJson();
    cJSON* dump = cJSON_Parse(json.c_str());
    std::vector<const cJSON*> fields;
    chapterone::fieldsOf(chapterone::findClass(cJSON_GetObjectItemCaseSensitive(dump, "scene"), "Question"), fields);
    const std::string out = chapterone::withDrops(actions, fields);
    cJSON_Delete(dump);
    return out;
  }
  static int stored(const std::string& key) { return UserDefault::instance().getIntegerForKey(key, 99); }
  static Question* question() { return host::HeadlessRunner::runningQuestion(); }
  RecordingSoundEngine& audio() { return session->sound(); }

  // The texts of every shown label of the running scene, in tree order.
  static std::vector<std::string> labels() {
    std::vector<std::string> out;
    tools::Session::forEachNode([&](Node* n) {
      if (auto* label = dynamic_cast<KivoLabelNode*>(n); label && tools::Session::isShown(label))
        out.push_back(label->getString());
    });
    return out;
  }
  static bool hasLabel(const std::string& text) {
    const std::vector<std::string> all = labels();
    return std::find(all.begin(), all.end(), text) != all.end();
  }

  std::unique_ptr<tools::Session> session;
  std::unique_ptr<host::HeadlessRunner> runner;
  std::ostringstream out, err;
};

TEST_P(ChapterScenario, ChapterOneFromItsFirstQuestionToItsResults) {
  play("open chapter 1\nadvance 1\n");
  const PlistArray* chapter = CourseDatabase::chapterQuestions(Application::db.get(), 1);
  ASSERT_NE(chapter, nullptr);
  const int count = int(chapter->count());
  ASSERT_EQ(count, int(std::size(chapterone::kChapterOne)));
  int right = 0;
  for (const chapterone::Answering& a : chapterone::kChapterOne) {
    SCOPED_TRACE("question 1:" + std::to_string(a.index) + " " + a.type);
    ASSERT_NE(question(), nullptr);
    ASSERT_EQ(question()->getType(), a.type);
    ASSERT_EQ(question()->getTag(), 100 + a.index);
    // Right and wrong in turn; question 15 is left untouched, which is wrong.
    const bool wantRight = a.index % 2 == 0 || !a.wrong;
    const bool untouched = a.index == 15;
    play("advance 3\n");
    play(withDrops(untouched ? "" : wantRight ? a.right : a.wrong));
    play("advance 1\n");
    audio().clearCalls();
    play("tap navigation:next nextBIG\nadvance 0.1\n");

    if (a.movesOn) {
      // Review and weight questions pass unjudged in an ordinary chapter: nothing written.
      EXPECT_EQ(stored("question-1:" + std::to_string(a.index)), 99);
      EXPECT_EQ(stored("Score_1_" + std::to_string(a.index)), 99);
      for (const auto& c : audio().calls())
        if (c.op == Op::PlayEffect) {
          EXPECT_EQ(c.name.rfind("Click", 0), 0u) << c.name << ": no feedback, clicks only";
        }
      play("advance 1\n");
      continue;
    }

    Question* q = question();
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->getTag(), 100 + a.index) << "the arrow judges and stays";
    EXPECT_TRUE(q->isAnswered());
    EXPECT_EQ(q->isSuccessful(), wantRight && !untouched);
    const bool success = q->isSuccessful();
    if (success) ++right;
    EXPECT_EQ(stored("question-1:" + std::to_string(a.index)), success ? 1 : -1);
    EXPECT_EQ(stored("chapter-score1"), right == 0 ? 99 : right);
    EXPECT_EQ(stored("Score_1_" + std::to_string(a.index)), success ? 1 : 0);
    EXPECT_EQ(stored("ScoreCount_1"), a.index + 1);

    // The feedback sound, the volume raised just before it, and the key naming it.
    const auto& calls = audio().calls();
    const auto effect = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.op == Op::PlayEffect; });
    ASSERT_NE(effect, calls.end());
    const auto volume = std::find_if(calls.begin(), effect, [](const auto& c) { return c.op == Op::SetEffectsVolume; });
    ASSERT_NE(volume, effect);
    EXPECT_FLOAT_EQ(volume->volume, 1.0f);
    const int last = stored(success ? "lastgoodsound" : "lastbadsound");
    EXPECT_EQ(effect->name, Application::soundAtIndex(success, last));

    // The coloured background on the player's picture, and the frames of the animation chosen.
    Node* background = q->getBackground();
    ASSERT_NE(background, nullptr);
    bool coloured = false;
    for (Node* child : background->getChildren())
      if (auto* s = dynamic_cast<KivoSpriteNode*>(child))
        coloured = coloured || s->layoutElementName() == (success ? "bg-good.jpg" : "bg-bad.jpg");
    EXPECT_TRUE(coloured);
    const int ani = stored(success ? "lastcorrectani" : "lastbadani");
    FeedbackAnimation entry;
    ASSERT_TRUE(readFeedbackAnimation(Application::animationAtIndex(success, ani), entry));
    Sprite* frames = nullptr;
    for (Node* child : q->getChildren())
      if (child->getZOrder() == 10000) frames = dynamic_cast<Sprite*>(child);
    ASSERT_NE(frames, nullptr);
    const float fadeAfter = float(entry.frames) / float(entry.fps) * float(entry.repeats);
    if (fadeAfter > 0.2f) {
      EXPECT_EQ(frames->getOpacity(), 255);
    }
    play("advance " + std::to_string(fadeAfter + 0.4f) + "\n");
    EXPECT_EQ(frames->getOpacity(), 0);

    // The second press moves on.
    play("advance 3\ntap navigation:next nextBIG\nadvance 1\n");
  }
  // Past the last question: the chapter is done and its results show.
  EXPECT_EQ(stored("chapter-done-1"), 1);
  EXPECT_TRUE(hasLabel("TEMPS"));
  EXPECT_TRUE(hasLabel("RÉPONSES"));
  EXPECT_TRUE(hasLabel(std::to_string(right) + "/" + std::to_string(count))) << "right answers of the chapter";
}

TEST_P(ChapterScenario, BackFromTheFirstQuestionIsTheMenuBelow) {
  play("open chapter 1\nadvance 1\n");
  ASSERT_NE(question(), nullptr);
  const std::size_t before = KivoDirector::getSceneCount();
  play("tap navigation:back qback\nadvance 1\n");
  EXPECT_EQ(KivoDirector::getSceneCount(), before - 1);
  EXPECT_EQ(question(), nullptr);
}

TEST_P(ChapterScenario, TheWeightChapterEndsAtItsLevelText) {
  // 20 + 20 + 0 + 0 + 0: the first level text. The last arrow goes to the results at once.
  play("open chapter 177\nadvance 1\n");
  for (const char* tap : {"tap-field 200", "tap-field 201", "tap-field 201", "tap-field 200", "tap-field 200"}) {
    ASSERT_NE(question(), nullptr);
    play(std::string("advance 1\n") + tap + "\nadvance 0.5\ntap navigation:next nextBIG\nadvance 1\n");
  }
  EXPECT_EQ(question(), nullptr) << "the results show";
  int sum = 0;
  for (int q = 0; q < 5; ++q) sum += std::max(0, stored("Score_177_" + std::to_string(q)));
  EXPECT_EQ(sum, 40);
  EXPECT_EQ(stored("chapter-done-177"), 99) << "the shortcut marks no chapter done";
  bool levelText = false;
  for (const std::string& text : labels())
    levelText = levelText ||
                text.rfind("RÉSULTATS:\nFélicitations !  Vous avez passé la version courte du KAPRIS avec succès !", 0) == 0;
  EXPECT_TRUE(levelText);
  EXPECT_FALSE(hasLabel("TEMPS")) << "a weight chapter shows no numbers";
}

INSTANTIATE_TEST_SUITE_P(Devices, ChapterScenario, ::testing::Values("tablet", "phone"));

}  // namespace
