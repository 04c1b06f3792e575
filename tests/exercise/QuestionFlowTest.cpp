// A question over time: its spoken sound, the verdict on the next arrow and what it records,
// the feedback (sounds avoiding the last, frame animations, coloured backgrounds, the effects
// volume), the explanation and the right answer at their times, and the clue.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuestionFixture.h"
#include "engine/audio/RecordingSoundEngine.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Sprite.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/PreschoolMascotDelegate.h"
#include "source/exercise/QuestionMedia.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;
using Op = RecordingSoundEngine::Op;

namespace {

// Notes when the right answer is shown, in seconds since the question was opened.
class ProbeQuestion : public Question {
 public:
  // Notes the time before handing on to the real method. `now` is read without a null check, so it
  // has to be set before the question can reach this call; openProbe does so before the question
  // is added to the player.
  void showCorrectAnswers() override {
    shownAt.push_back(*now);
    Question::showCorrectAnswers();
  }
  // One entry per call, so its size also tells how often the answer was shown: an empty list means
  // it never was.
  std::vector<float> shownAt;
  // Points at the fixture's `elapsed`, which run() moves on; the probe doesn't own it.
  const float* now = nullptr;
};

// Keeps the moods in call order, so one mascot handed to two questions in turn shows both which
// mood each verdict gave and that it gave just one.
class RecordingMascot : public PreschoolMascotDelegate {
 public:
  void mascotHappy() override { moods.push_back("happy"); }
  void mascotSad() override { moods.push_back("sad"); }
  std::vector<std::string> moods;
};

// Each inner pair is a field kind and its text. Most tests share these three fields and vary only
// the type, the extra key or the verdict.
constexpr const char* kMarks = R"([["label","2"],["label","3"],["label","4"]])";

// Each test opens a question through openProbe or openMarks, gives the verdict by calling
// operationFinal or checkAnswers, moves the manual clock with run or step, then reads what the
// question left behind: stored settings, recorded audio calls, the current sound, overlay buttons,
// or nodes added to the question and the background. Settings carry over from one question to the
// next within a test, which the tests on repeated sounds and animations depend on.
class FlowTest : public questiontest::QuestionTest {
 protected:
  void SetUp() override {
    QuestionTest::SetUp();
    // The extra entries go into the scene file: two success sounds so that a choice exists, one
    // failure sound so that none does, and positions for both result backgrounds.
    bootQuestion(1024, 768, 160,
                 "<key>sounds-correct</key><array><string>good-1.mp3</string><string>good-2.mp3</string></array>"
                 "<key>sounds-bad</key><array><string>bad-1.mp3</string></array>" +
                     dict("main:bg", dict("Positions", at("bg-good.jpg", "{50%,50%}") + at("bg-bad.jpg", "{50%,50%}"))));
    writeRgbaPicture("bg-good.png", 64, 48, [](int, int) { return Color4B(0, 200, 0, 255); });
    writeRgbaPicture("bg-bad.png", 64, 48, [](int, int) { return Color4B(200, 0, 0, 255); });
    // The pictures are PNG files under the names the flow asks for.
    rename((content + "universal/bg-good.png").c_str(), (content + "universal/bg-good.jpg").c_str());
    rename((content + "universal/bg-bad.png").c_str(), (content + "universal/bg-bad.jpg").c_str());
    // Stands in for the player's own background. The question finds it by its tag and lays the
    // good or bad picture on it, where resultBackground() looks.
    background = Node::create();
    background->setContentSize(player->getContentSize());
    player->addChild(background.get(), -1, Question::kBackgroundTag);
    // Starts empty, so no frame animation plays until a test adds a list with setAnimations.
    db = PlistDictionary::create();
    Application::db = db;
    // The chapter counts from 0 and the stored keys from 1, while the question number is used as
    // it is: 2 and 4 give "question-3:4" and "Score_3_4".
    Application::currentChapter = 2;  // chapter 3
    Application::currentQuestion = 4;
  }
  void TearDown() override {
    // `probe` and `current` hold the same question, so this reference is dropped too before the
    // base class removes the question and takes the scene apart.
    probe = nullptr;
    background = nullptr;
    // This is static and outlives the fixture; left set, it would carry this test's dictionary
    // into the next one.
    Application::db = nullptr;
    QuestionTest::TearDown();
  }

  // Qualified because plain `sound` means the fixture's PreschoolSound here, not the engine that
  // records the calls.
  RecordingSoundEngine& audio() { return testsupport::AppTest::sound; }
  // 99 stands for a key that isn't stored, which keeps "nothing written" apart from a stored 0 or
  // -1. No test expects 99 as a real value.
  int stored(const std::string& key) { return UserDefault::instance().getIntegerForKey(key, 99); }

  // The question of `entries` built as a probe on the player and entered.
  ProbeQuestion* openProbe(std::initializer_list<std::pair<const char*, std::string>> entries) {
    RefPtr<PlistDictionary> d = dictionaryOf(entries);
    if (current) current->removeFromParent();
    // Same arguments as Question::create in open(), but building the subclass so that
    // showCorrectAnswers can be watched.
    probe = createAutoreleasedWith<ProbeQuestion>(
        [&](ProbeQuestion& q) { return q.init(player.get(), &buttons, d.get(), sound.get()); });
    if (!probe) return nullptr;
    probe->now = &elapsed;
    current = probe.get();
    player->addChild(probe.get());
    // A frame of zero length lets the question enter the scene without using up any time; the
    // count of seconds then starts from 0.
    director().mainLoop(0);
    elapsed = 0;
    return probe.get();
  }
  // Without an extra key the dictionary has three entries. With one, such as "clue" or
  // "explanation_sound", it becomes the fourth.
  ProbeQuestion* openMarks(const std::string& extraKey = "", const std::string& extraValue = "") {
    if (extraKey.empty()) return openProbe({{"type", "MarkCorrectAnswers"}, {"questions", kMarks}, {"answer", "[1]"}});
    return openProbe(
        {{"type", "MarkCorrectAnswers"}, {"questions", kMarks}, {"answer", "[1]"}, {extraKey.c_str(), extraValue}});
  }
  // Frame by frame, so that the probe notes the time of the frame it is called in.
  void run(float seconds) {
    // Rounds to whole frames: 1.4 s is 84 frames and 0.2 s is 12. Adding 0.5 keeps a product that
    // falls just below a whole number from losing a frame.
    const int frames = int(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) {
      // Moved on before the step, so a call made during the frame reads the time at that frame's
      // end.
      elapsed += 1.0f / 60;
      step(1.0f / 60);
    }
  }
  // The frame animation's sprite on the question (z 10000), or null.
  Sprite* animationSprite() const {
    // The z order alone isn't enough: the child must also be a Sprite, so another kind of node at
    // 10000 is passed over.
    for (Node* child : current->getChildren())
      if (child->getZOrder() == 10000)
        if (auto* s = dynamic_cast<Sprite*>(child)) return s;
    return nullptr;
  }
  // The good or bad background laid on the player's background, or null.
  KivoSpriteNode* resultBackground() const {
    // Returns the first match, and pictures from earlier questions stay on the background. A test
    // that opens several questions must clear it in between to see the latest one.
    for (Node* child : background->getChildren())
      if (auto* s = dynamic_cast<KivoSpriteNode*>(child); s && s->getZOrder() == 10) return s;
    return nullptr;
  }
  // Builds a list of lists whose numbers are texts, as the question reads them, and replaces any
  // list set before. An entry's place picks its folder: the first success entry plays "yes1", the
  // second "yes2"; failures use "no1" and "no2".
  void setAnimations(bool correct, std::initializer_list<std::vector<const char*>> entries) {
    PlistArray* list = PlistArray::create();
    for (const auto& e : entries) {
      PlistArray* entry = PlistArray::create();
      for (const char* v : e) entry->addObject(PlistString::create(v));
      list->addObject(entry);
    }
    db->setObject(list, correct ? "ani-correct" : "ani-bad");
  }
  void writeFrames(const std::string& folder, int count, int w = 40, int h = 60) {
    // File names count from 1 with four digits, as in "yes1/0001.png". Writing fewer pictures than
    // an entry asks for is how a missing frame is made.
    for (int i = 1; i <= count; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "%s/%04d.png", folder.c_str(), i);
      writeRgbaPicture(name, w, h, [i](int, int) { return Color4B(uint8_t(i * 20), 0, 0, 255); });
    }
  }

  RefPtr<Node> background;
  RefPtr<PlistDictionary> db;
  RefPtr<ProbeQuestion> probe;
  // Seconds since the question was opened, or since a test set it back to 0. Only run() moves it
  // on; a direct step() doesn't.
  float elapsed = 0;
};

// --- the verdict and what it records --------------------------------------------------------------

TEST_F(FlowTest, AVerdictRecordsItsScoreProgressAndSounds) {
  const struct {
    const char* name;
    const char* type;
    bool success;
    int outcome;       // "question-3:4", 99 for none
    int chapterScore;  // "chapter-score3", 99 for none
    int score;         // "Score_3_4", 99 for none
    const char* sound;
  } cases[] = {
      {"a right answer", "MarkCorrectAnswers", true, 1, 6, 1, "good-"},
      {"a wrong answer", "MarkCorrectAnswers", false, -1, 5, 0, "bad-1.mp3"},
      {"a right review writes nothing", "Review", true, 99, 5, 99, "good-"},
      {"a wrong review writes nothing", "Review", false, 99, 5, 99, "bad-1.mp3"},
      {"a weight records the weight chosen", "WeightQuestions", true, 0, 6, 0, "good-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a chapter score of 5 and no stored outcome or score, so 6 means the
    // verdict added a point and 99 means it wrote nothing.
    UserDefault::instance().setIntegerForKey("chapter-score3", 5);
    UserDefault::instance().removeValueForKey("question-3:4");
    UserDefault::instance().removeValueForKey("Score_3_4");
    Question* q = openProbe({{"type", c.type}, {"questions", kMarks}, {"answer", "[1]"}});
    ASSERT_NE(q, nullptr);
    audio().clearCalls();
    q->operationFinal(c.success);
    EXPECT_TRUE(q->isAnswered());
    EXPECT_EQ(q->isSuccessful(), c.success);
    EXPECT_EQ(stored("question-3:4"), c.outcome);
    EXPECT_EQ(stored("chapter-score3"), c.chapterScore);
    EXPECT_EQ(stored("Score_3_4"), c.score);
    const RecordingSoundEngine::Call* effect = audio().last(Op::PlayEffect);
    ASSERT_NE(effect, nullptr);
    // A search held to position 0 is a prefix test: "good-" accepts either success sound, since
    // which one plays isn't fixed.
    EXPECT_EQ(effect->name.rfind(c.sound, 0), 0u) << effect->name;
    // A wrong answer opens the way on at once, a right one with its explanation 1.5 s later
    // (a review or weight question's explanation comes at once).
    EXPECT_EQ(q->isNextAllowed(), !c.success || std::string(c.type) != "MarkCorrectAnswers");
    step(1.5f);
    EXPECT_TRUE(q->isNextAllowed());
  }
}

TEST_F(FlowTest, AVerdictIsOneWriteOfTheSettingsFile) {
  for (bool success : {true, false}) {
    Question* q = openMarks();
    // Read after the question is open, so that only the verdict's writes count. The verdict sets
    // several keys, yet the file may be written just once, and automatic flushing must be on again
    // afterwards.
    const std::size_t before = UserDefault::instance().fileWrites();
    q->operationFinal(success);
    EXPECT_EQ(UserDefault::instance().fileWrites(), before + 1) << (success ? "right" : "wrong");
    EXPECT_TRUE(UserDefault::instance().isAutoFlush());
  }
}

TEST_F(FlowTest, TheUntouchedNextArrowJudgesWrongThenMovesOn) {
  RefPtr<PlistDictionary> selectors = PlistDictionary::create();
  Question* q = openMarks();
  ASSERT_NE(q, nullptr);
  // No field has been tapped, so this counts as a wrong answer.
  q->checkAnswers();
  EXPECT_TRUE(q->isAnswered());
  EXPECT_FALSE(q->isSuccessful());
  EXPECT_EQ(stored("question-3:4"), -1);
  EXPECT_EQ(audio().last(Op::PlayEffect)->name, "bad-1.mp3");
  EXPECT_TRUE(q->fieldAt(0)->isDisabled()) << "a wrong answer can no longer be changed";
  // The second press leaves the verdict alone: it is the way on.
  audio().clearCalls();
  q->checkAnswers();
  // last() gives null when no effect was played, and an empty text then takes its place. Another
  // effect may play; only the failure sound must not repeat.
  EXPECT_NE(audio().last(Op::PlayEffect) ? audio().last(Op::PlayEffect)->name : "", "bad-1.mp3");
  EXPECT_EQ(stored("question-3:4"), -1);
}

TEST_F(FlowTest, FeedbackSoundsAvoidTheLastOne) {
  // Two success sounds alternate; the one failure sound plays every time.
  std::vector<std::string> good, bad;
  // Even rounds are right and odd ones wrong, giving three of each. The wrong verdicts in between
  // must not disturb which success sound is remembered.
  for (int i = 0; i < 6; ++i) {
    Question* q = openMarks();
    q->operationFinal(i % 2 == 0);
    (i % 2 == 0 ? good : bad).push_back(audio().last(Op::PlayEffect)->name);
  }
  ASSERT_EQ(good.size(), 3u);
  EXPECT_NE(good[0], good[1]);
  EXPECT_EQ(good[0], good[2]);
  EXPECT_EQ(bad, std::vector<std::string>(3, "bad-1.mp3"));
  // The stored values are places in the sound lists, counted from 0. With a single failure sound
  // there is nothing to switch to, so 0 is chosen again and again.
  EXPECT_EQ(stored("lastbadsound"), 0);
  EXPECT_EQ(stored("lastgoodsound"), good[2] == "good-1.mp3" ? 0 : 1);
}

TEST_F(FlowTest, FeedbackNamesOutsideTheContentOrNotTextsPlayNothing) {
  KivoDesigner::scene()->setString("sounds-bad", "bad-1.mp3");  // not a list
  // The list itself is well formed here, but its one name climbs out of the content folder and
  // must be refused.
  PlistArray* good = PlistArray::create();
  good->addObject(PlistString::create("../../escape.mp3"));
  KivoDesigner::scene()->setObject(good, "sounds-correct");
  Question* q = openMarks();
  q->operationFinal(false);
  q = openMarks();
  q->operationFinal(true);
  EXPECT_EQ(audio().count(Op::PlayEffect), 0u);
}

TEST_F(FlowTest, TheEffectsVolumeRisesForTheFeedbackOnlyWithSoundOn) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "sound on" : "sound off");
    UserDefault::instance().setIntegerForKey("soundOn", on ? 1 : 0);
    Application::operationToogleSound(nullptr, false);
    // Needed for the case with sound off, where the volume must stay as it was.
    const float before = audio().getEffectsVolume();
    Question* q = openMarks();
    audio().clearCalls();
    q->operationFinal(true);
    const auto& calls = audio().calls();
    auto play = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.op == Op::PlayEffect; });
    ASSERT_NE(play, calls.end());
    if (on) {
      // The search stops at the effect, so a volume set only after the sound began isn't found and
      // the check fails.
      auto set = std::find_if(calls.begin(), play, [](const auto& c) { return c.op == Op::SetEffectsVolume; });
      ASSERT_NE(set, play) << "set before the sound plays";
      EXPECT_FLOAT_EQ(set->volume, 1.0f) << "2.0, as loud as the sound engine goes";
    } else {
      EXPECT_EQ(audio().count(Op::SetEffectsVolume), 0u);
      EXPECT_FLOAT_EQ(audio().getEffectsVolume(), before);
    }
  }
}

TEST_F(FlowTest, TheMascotTakesTheMoodOfTheVerdict) {
  RecordingMascot mascot;
  Question* q = openMarks();
  // The mascot belongs to one question, so it is set again on the next.
  q->setMascot(&mascot);
  q->operationFinal(true);
  q = openMarks();
  q->setMascot(&mascot);
  q->operationFinal(false);
  EXPECT_EQ(mascot.moods, (std::vector<std::string>{"happy", "sad"}));
}

// --- timings ---------------------------------------------------------------------------------------

TEST_F(FlowTest, TheRightAnswerShowsAtItsTime) {
  // A right answer waits 1.5 s, then the length of the explanation sound, up to 3.5 s: a sound of
  // 1 s gives 2.5 s and one of 10 s gives 5 s. A wrong answer with an explanation sound doesn't
  // show the right answer within the 7 s watched.
  const struct {
    const char* name;
    bool success;
    const char* explanationSound;  // "" for none
    std::vector<float> shownAt;
  } cases[] = {
      {"right, no explanation sound", true, "", {3.5f}},  // 1.5 s to the explanation, then 2 s
      {"wrong, no explanation sound", false, "", {2.0f}},
      {"right, a short explanation sound", true, R"(["v","e.mp3",1.0])", {2.5f}},
      {"right, a long explanation sound", true, R"(["v","e.mp3",10])", {5.0f}},  // 1.5 + 3.5
      {"wrong, an explanation sound", false, R"(["v","e.mp3",1.0])", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeQuestion* q = *c.explanationSound ? openMarks("explanation_sound", c.explanationSound) : openMarks();
    run(0.5f);  // past the question's own sound
    // Counts from the verdict, not from the opening, so the expected times leave out the half
    // second above.
    elapsed = 0;
    q->operationFinal(c.success);
    run(7);
    // Stops the case when the counts differ, as the loop below uses the same index in both lists.
    ASSERT_EQ(q->shownAt.size(), c.shownAt.size()) << (q->shownAt.empty() ? -1.0f : q->shownAt[0]);
    for (std::size_t i = 0; i < c.shownAt.size(); ++i) EXPECT_NEAR(q->shownAt[i], c.shownAt[i], 0.05f);
    if (*c.explanationSound) {
      EXPECT_EQ(Application::currentMp3.value_or(""), "content/e.mp3");
    }
  }
}

TEST_F(FlowTest, TheExplanationOpensAndTheArrowTakesItsSecondState) {
  // The slots have to be filled before the question opens, because the question takes its clue and
  // explanation controls from them.
  fillOverlay();
  Question* q = openMarks("explanation", "Parce que.");
  FoliaExplanation* panel = menu->getExplanationPanel();
  KivoMenuButton* explanationButton = menu->getExplanationButton();
  q->operationFinal(false);
  EXPECT_TRUE(q->getNextButton()->isVisible());
  EXPECT_TRUE(explanationButton->isVisible()) << "a question with an explanation offers it";
  // The two runs stand on either side of 1.5 s: the panel is still shut after 1.4 s and open at
  // 1.6 s.
  run(1.4f);
  EXPECT_NE(panel->getOpenName(), "explanation");
  run(0.2f);
  EXPECT_EQ(panel->getOpenName(), "explanation");
  EXPECT_EQ(panel->getZOrder(), 1000);
  EXPECT_FALSE(explanationButton->isVisible()) << "toggled off while the panel shows it";
}

TEST_F(FlowTest, AnAnsweredQuestionLetsGoOfTheOverlay) {
  fillOverlay();
  Question* q = openMarks("clue", "Un indice");
  KivoMenuButton* clue = menu->getClueButton();
  EXPECT_TRUE(clue->isVisible());
  q->operationFinal(true);
  // Past the 1.5 s that a right answer holds back the way on.
  run(2);
  EXPECT_TRUE(q->allowNext());
  EXPECT_FALSE(clue->isVisible());
  EXPECT_FALSE(menu->getExplanationButton()->isVisible());
  // The overlay outlives the question, so its buttons must not keep a question that has been left
  // as their delegate.
  EXPECT_EQ(clue->getDelegate(), nullptr);
  EXPECT_EQ(menu->getExplanationButton()->getDelegate(), nullptr);
}

TEST_F(FlowTest, TheClueOpensThePanel) {
  fillOverlay();
  Question* q = openMarks("clue", "Un indice");
  q->showClue();
  EXPECT_EQ(menu->getExplanationPanel()->getOpenName(), "clue");
  EXPECT_FALSE(menu->getClueButton()->isVisible());
}

// --- the spoken sounds ----------------------------------------------------------------------------

TEST_F(FlowTest, TheQuestionSpeaksOnlyAFullSoundValue) {
  // Only the first value is complete: three parts, with a text name and a number for the length.
  // The others each break one thing: no length, a name that isn't text, a length given as text, a
  // path out of the content, and text that isn't JSON.
  const struct {
    const char* sound;
    const char* plays;  // "" for nothing
  } cases[] = {
      {R"(["v","q.mp3",1.5])", "content/q.mp3"},
      {R"(["v","q.mp3"])", ""},
      {R"(["v",3,1.5])", ""},
      {R"(["v","q.mp3","1.5"])", ""},
      {R"(["v","../q.mp3",1.5])", ""},
      {R"(not json)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sound);
    // Puts another sound in place first, so an empty result proves that it was cleared and not
    // merely never set.
    Application::playSound("before.mp3");
    openMarks("sound", c.sound);
    run(0.5f);
    EXPECT_EQ(Application::currentMp3.value_or(""), *c.plays ? c.plays : "") << "otherwise the sound is cleared";
  }
}

TEST_F(FlowTest, AListeningQuestionPlaysItsExplanationAfterItsSound) {
  Question* q = openProbe({{"type", "Listening"},
                           {"questions", "[]"},
                           {"sound", R"(["v","ecoute.mp3",2])"},
                           {"explanation_sound", R"(["v","explication.mp3",1])"}});
  ASSERT_NE(q, nullptr);
  // The question's sound starts 0.4 s after opening and its explanation at 4.4 s. The checks fall
  // at 0.5 s and 4.5 s, one just after each start, and no verdict is given in between.
  run(0.5f);
  EXPECT_EQ(Application::currentMp3.value_or(""), "content/ecoute.mp3");
  run(4.0f);  // 0.4 + 2 + 2 s
  EXPECT_EQ(Application::currentMp3.value_or(""), "content/explication.mp3");
}

// --- frame animations and backgrounds --------------------------------------------------------------

TEST_F(FlowTest, FrameAnimationsFollowTheirEntry) {
  writeFrames("yes1", 3);
  writeFrames("yes2", 2);  // the third frame is missing
  // An entry holds the frames F, the frames per second R and the repeats P. Three frames at 12 per
  // second, once, last 0.25 s. With the third picture missing, two frames at 8 per second, twice,
  // last 0.5 s. Negative repeats count as 0, so the fade starts at once.
  const struct {
    const char* name;
    std::vector<const char*> entry;
    const char* folder;
    bool shown;
    float fadeAfter;  // (F / R) x P
  } cases[] = {
      {"three frames, one repeat", {"3", "12", "1"}, "yes1", true, 0.25f},
      {"no repeat below none", {"3", "12", "-2"}, "yes1", true, 0},
      {"frames end at the first missing picture", {"3", "8", "2"}, "yes2", true, 0.5f},
      {"no frames per second", {"10", "0", "1"}, "yes1", false, 0},
      {"no frames", {"0", "12", "1"}, "yes1", false, 0},
      {"a short entry", {"3", "12"}, "yes1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The one entry of the list sits where its folder's number says.
    if (std::string(c.folder) == "yes1") {
      setAnimations(true, {c.entry});
    } else {
      setAnimations(true, {{"1", "1", "0"}, c.entry});
      // Marks the first entry as the last one played, so the choice must fall on the second, whose
      // folder is "yes2".
      UserDefault::instance().setIntegerForKey("lastcorrectani", 0);
    }
    Question* q = openMarks();
    q->operationFinal(true);
    Sprite* s = animationSprite();
    if (!c.shown) {
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->getScale(), 768.0f / 768.0f);
    // From the centre of the question (the window): right of the middle, on the bottom edge.
    EXPECT_NEAR(s->getPosition().x, 512 + 1024 * 0.25f, 0.01f);
    // 384 - 384 + 30 = 30, half the height of a 60 pixel frame, so its lower edge lies on the
    // bottom of the screen.
    EXPECT_NEAR(s->getPosition().y, 384 - (768 * 0.5f) + 60 * 0.5f, 0.01f);
    EXPECT_EQ(s->getOpacity(), 255);
    if (c.fadeAfter > 0) {
      step(c.fadeAfter - 0.05f);
      EXPECT_EQ(s->getOpacity(), 255) << "still shown";
    }
    // Covers the 0.05 s left before the fade and the 0.3 s of the fade itself.
    step(0.4f);
    EXPECT_EQ(s->getOpacity(), 0) << "faded over 0.3 s";
  }
}

TEST_F(FlowTest, TheAnimationPickedIsStoredAndAvoidedNextTime) {
  writeFrames("no1", 1);
  writeFrames("no2", 1);
  setAnimations(false, {{"1", "10", "0"}, {"1", "10", "0"}});
  std::vector<int> picks;
  for (int i = 0; i < 4; ++i) {
    openMarks()->operationFinal(false);
    picks.push_back(stored("lastbadani"));
  }
  // The picks are 0 and 1 in either order, so a sum of 1 shows that they differ. The later picks
  // must then alternate in the same order.
  EXPECT_EQ(picks[0] + picks[1], 1);
  EXPECT_EQ(picks[0], picks[2]);
  EXPECT_EQ(picks[1], picks[3]);
  EXPECT_EQ(stored("lastcorrectani"), 99) << "no success animation chosen";
}

TEST_F(FlowTest, TheFrameSpriteScalesWithTheScreenHeight) {
  // On a 2048 x 1536 screen a frame is drawn twice its size.
  QuestionTest::TearDown();
  // Calls the base SetUp, as this class's own would boot the small screen again. The background
  // and dictionary that the test needs are therefore made by hand below.
  QuestionTest::SetUp();
  bootQuestion(2048, 1536, 160);
  background = Node::create();
  player->addChild(background.get(), -1, Question::kBackgroundTag);
  db = PlistDictionary::create();
  Application::db = db;
  writeFrames("yes1", 2, 100, 50);
  setAnimations(true, {{"2", "10", "0"}});
  openMarks()->operationFinal(true);
  Sprite* s = animationSprite();
  ASSERT_NE(s, nullptr);
  // Screen height over 768: 1536 / 768 = 2. The 50 pixel frame is thus drawn 100 high, and its
  // centre lies 50 above the bottom edge.
  EXPECT_FLOAT_EQ(s->getScale(), 2.0f);
  EXPECT_NEAR(s->getPosition().x, 1024 + 512, 0.01f);
  EXPECT_NEAR(s->getPosition().y, 50, 0.01f);
}

TEST_F(FlowTest, TheColouredBackgroundFadesInOverThePlayers) {
  for (bool success : {true, false}) {
    SCOPED_TRACE(success ? "right" : "wrong");
    // Goes through a copy, because removing a child changes the list being walked. Without the
    // clearing, the second round would find the picture of the first.
    for (Node* child : std::vector<Node*>(background->getChildren().begin(), background->getChildren().end()))
      child->removeFromParent();
    Question* q = openMarks();
    q->operationFinal(success);
    KivoSpriteNode* shown = resultBackground();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->layoutElementName(), success ? "bg-good.jpg" : "bg-bad.jpg");
    ASSERT_NE(shown->sprite(), nullptr);
    EXPECT_EQ(shown->sprite()->getOpacity(), 0);
    step(0.5f);
    // Half a second in, the picture is more than half opaque but not yet full; after 2 s in all it
    // must be complete.
    const int mid = shown->sprite()->getOpacity();
    EXPECT_GT(mid, 128) << "an exponential ease-out is well on its way";
    EXPECT_LT(mid, 255);
    step(1.5f);
    EXPECT_EQ(shown->sprite()->getOpacity(), 255);
  }
}

TEST_F(FlowTest, AReviewOrWeightQuestionIsOpenToMoveOnAtOnce) {
  for (const char* type : {"Review", "WeightQuestions"}) {
    SCOPED_TRACE(type);
    Question* q = openProbe({{"type", type}, {"questions", kMarks}, {"answer", "[1]"}});
    buttons.presses.clear();
    EXPECT_TRUE(q->allowNext());
    // The same call judges a marks question, but for these two types it stores no outcome.
    q->checkAnswers();
    EXPECT_FALSE(q->isAnswered()) << "moves on without a verdict";
    EXPECT_EQ(stored("question-3:4"), 99);
  }
}

TEST_F(FlowTest, TheWeightIsRecordedWhenAsked) {
  Question* q = openProbe({{"type", "WeightQuestions"},
                           {"questions", R"([["longlabel","Oui"],["longlabel","Un peu"],["longlabel","Non"]])"},
                           {"answer", "[3,2,1]"}});
  // The weights follow the order of the fields, so tapping the second field, at index 1, chooses
  // the 2 of [3,2,1].
  tapAt(backgroundCentre(q->fieldAt(1)));
  q->setWeight();
  EXPECT_EQ(q->getChosenWeight(), 2);
  EXPECT_EQ(stored("Score_3_4"), 2);
  EXPECT_EQ(stored("question-3:4"), 99) << "setWeight alone writes no outcome";
}

}  // namespace
