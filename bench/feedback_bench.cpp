// The success feedback of the shipped course's busiest question at 2048 x 1536, frame by frame.
//
// The question is question 5:3 (chapter 5 from 1, question 3 from 0, as the content check names
// it), the "PutOnPlace[AnswerText]" of two sentences: its 21 fields (17 words and holes, 4
// answers) are the most of the course (the next has 12), and its feedback frames are among the
// slowest of the course's questions to draw. It is opened as the course opens it, over the home
// screen (Application::loadScene, the 0.4 s move-in), answered right by dragging "tante" and
// "cousin" into their holes with queued touches, and judged by a tap on the big arrow queued
// before the first timed frame, so that the verdict happens inside that frame as on a device.
// Then every frame of the feedback is timed: the frame animation over the question (the one of
// more pictures, 16 of 320 x 320, as after a success that showed the other), the coloured
// background fading in, the explanation 1.5 s later, its panel 1.5 s after that and the right
// answer shown 2 s after the explanation; 4 s in all, 240 frames at 60 Hz.
//
// The baseline is a bare SDL replay of the same frames (SdlReplay.h): the same run recorded
// frame by frame and its shapes replayed with SDL alone, every picture uploaded before the
// first frame. Our side preloads nothing beyond what the application does, so a picture it
// loads, decodes or uploads when judging shows in its worst frame. Each run launches the
// application again, so that every feedback is the first of a session.
//
// Prints each side's mean, median and worst frames (frame 0 judges), how many pixels the
// replay disagrees with ours on in the last frame (0 expected), then "ratio mean frame = X
// (target <= 1.3)" and "ratio worst frame = X (target <= 3)" (our worst frame against the
// replay's worst frame, medians over the runs).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "OffscreenHome.h"
#include "SdlReplay.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/course/PreschoolQuestions.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/Question.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoMenuButton.h"

using namespace engine;
using lumaret_bench::recordFrame;
using lumaret_bench::SdlReplay;

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
const std::string kContent = LUMARET_CONTENT_DIR;
constexpr int kChapter = 5;   // from 1
constexpr int kQuestion = 3;  // from 0
// Field indexes: the answers "cousin" (17) and "tante" (19) into the holes 16 and 7.
constexpr std::pair<int, int> kRightDrops[] = {{19, 7}, {17, 16}};
constexpr int kFieldCount = 21;
// The success animation the last success showed: the feedback then shows the other (1, of 16
// pictures), as the course never shows the same one twice in a row.
constexpr int kAnimationBefore = 0;
constexpr int kFeedbackFrames = 240;
// The move-in (0.4 s) and the background preloads (0.5 s on).
constexpr int kSettleFrames = 60;
constexpr int kDragSteps = 8;
const char* const kNoQuestion = "question 5:3 did not open: build the content first (the lumaret_content target)";

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Vec2 centre(const Node* node) {
  const Rect box = node->worldBoundingBox();
  return Vec2(box.midX(), box.midY());
}

// The application launched, the home screen shown, and question 5:3 opened over it and
// answered right; judge() taps the big arrow.
struct FeedbackSetup : lumaret_bench::OffscreenHome {
  Question* question = nullptr;
  bool ok = false;
  std::string failure = kNoQuestion;

  FeedbackSetup() {
    if (!start(kContent, "lumaret-feedback-bench", kWidth, kHeight)) return;
    Application::initiateDatabase();
    for (int i = 0; i < 60; ++i) frame();
    if (!Application::getMenu()) return;
    Application::loadScene("Questions", kChapter - 1, kQuestion);
    for (int i = 0; i < kSettleFrames; ++i) frame();
    Scene* running = Director::instance().getRunningScene();
    auto* player = running ? dynamic_cast<PreschoolQuestions*>(running->getChildByTag(PreschoolQuestions::kLayerTag))
                           : nullptr;
    question = player ? player->getQuestion() : nullptr;
    if (!question) return;
    int fields = 0;
    while (fields < kFieldCount + 1 && question->fieldAt(fields)) ++fields;
    if (fields != kFieldCount || question->getType() != "PutOnPlace[AnswerText]") {
      failure = "question 5:3 is no longer the 21-field PutOnPlace[AnswerText] this bench answers";
      return;
    }
    for (const auto& [answer, hole] : kRightDrops) drag(question->fieldAt(answer), question->fieldAt(hole));
    for (int i = 0; i < 60; ++i) frame();
    if (!question->isSuccessful() || !question->getNextButton() || !question->getNextButton()->isVisible()) {
      failure = "the drags did not answer question 5:3 right";
      return;
    }
    ok = true;
  }

  // A finger from the answer's picture to the hole's, as the host's drag-field moves it.
  void drag(PreschoolField* answer, PreschoolField* hole) {
    const Node* from = answer ? answer->getChildByTag(PreschoolField::kBackgroundTag) : nullptr;
    const Node* to = hole ? hole->getChildByTag(PreschoolField::kBackgroundTag) : nullptr;
    if (!from || !to) return;
    Director& director = Director::instance();
    const Vec2 a = centre(from), b = centre(to);
    director.queueTouch(TouchPhase::Began, a);
    frame();
    for (int step = 1; step <= kDragSteps; ++step) {
      director.queueTouch(TouchPhase::Moved, a + (b - a) * (float(step) / kDragSteps));
      frame();
    }
    director.queueTouch(TouchPhase::Ended, b);
    frame();
  }

  // The big arrow tapped; the next frame judges.
  void judge() {
    UserDefault::instance().setIntegerForKey("lastcorrectani", kAnimationBefore);
    const Vec2 arrow = centre(question->getNextButton());
    Director::instance().queueTouch(TouchPhase::Began, arrow);
    Director::instance().queueTouch(TouchPhase::Ended, arrow);
  }
};

// Per frame of a feedback, its seconds; and the worst.
struct FrameTimes {
  std::vector<double> seconds;
  double total() const {
    double t = 0;
    for (double s : seconds) t += s;
    return t;
  }
  std::size_t worst() const {
    return std::size_t(std::max_element(seconds.begin(), seconds.end()) - seconds.begin());
  }
};

FrameTimes ourFeedback(FeedbackSetup& setup) {
  FrameTimes t;
  setup.judge();
  for (int i = 0; i < kFeedbackFrames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    setup.frame();
    t.seconds.push_back(secondsSince(start));
  }
  return t;
}

// The same feedback recorded frame by frame into a replay; false when it did not happen.
bool recordFeedback(SdlReplay& bare, std::string& failure) {
  FeedbackSetup setup;
  if (!setup.ok) {
    failure = setup.failure;
    return false;
  }
  setup.judge();
  for (int i = 0; i < kFeedbackFrames; ++i) {
    setup.frame();
    bare.addFrame(recordFrame());
  }
  if (!setup.question->isAnswered() || !setup.question->isSuccessful()) {
    failure = "the arrow did not judge question 5:3 right";
    return false;
  }
  return int(bare.frameCount()) == kFeedbackFrames;
}

void BM_FeedbackFrames(benchmark::State& state) {
  double worst = 0;
  for (auto _ : state) {
    FeedbackSetup setup;
    if (!setup.ok) {
      state.SkipWithError(setup.failure.c_str());
      return;
    }
    const FrameTimes t = ourFeedback(setup);
    if (!setup.question->isAnswered() || !setup.question->isSuccessful()) {
      state.SkipWithError("the arrow did not judge question 5:3 right");
      return;
    }
    state.SetIterationTime(t.total() / kFeedbackFrames);
    worst += t.seconds[t.worst()];
  }
  state.counters["worst"] = worst / double(state.iterations());
}

void BM_FeedbackBareSdl(benchmark::State& state) {
  SdlReplay bare(kWidth, kHeight);
  std::string failure;
  if (!recordFeedback(bare, failure)) {
    state.SkipWithError(failure.c_str());
    return;
  }
  double worst = 0;
  for (auto _ : state) {
    FrameTimes t;
    for (std::size_t i = 0; i < bare.frameCount(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      bare.frame(i);
      t.seconds.push_back(secondsSince(start));
    }
    state.SetIterationTime(t.total() / double(bare.frameCount()));
    worst += t.seconds[t.worst()];
  }
  state.counters["worst"] = worst / double(state.iterations());
}

// Each iteration is one whole feedback; its time is the mean frame's.
BENCHMARK(BM_FeedbackFrames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FeedbackBareSdl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// "<what>: mean, median and worst frame (which), the next worst".
void printFrames(const char* what, const FrameTimes& t) {
  std::vector<std::pair<double, std::size_t>> sorted;
  for (std::size_t i = 0; i < t.seconds.size(); ++i) sorted.emplace_back(t.seconds[i], i);
  std::sort(sorted.rbegin(), sorted.rend());
  std::printf("%s: mean %.2f ms, median %.2f ms, worst %.2f ms (frame %zu), then %.2f ms (frame %zu) and %.2f ms "
              "(frame %zu)\n",
              what, 1e3 * t.total() / double(t.seconds.size()), 1e3 * sorted[sorted.size() / 2].first,
              1e3 * sorted[0].first, sorted[0].second, 1e3 * sorted[1].first, sorted[1].second, 1e3 * sorted[2].first,
              sorted[2].second);
}

// What the feedback draws, where the worst frames fall on each side, how much of ours is the
// decoding of pictures the application loaded without decoding, and how many pixels the
// replay disagrees with ours on once the right answer shows. Frame 0 is the one that judges.
void compareOutputs() {
  SdlReplay bare(kWidth, kHeight);
  std::string failure;
  if (!recordFeedback(bare, failure)) {
    std::printf("%s\n", failure.c_str());
    return;
  }
  std::size_t least = bare.calls(0).size(), most = 0, busiest = 0;
  for (std::size_t i = 0; i < bare.frameCount(); ++i) {
    least = std::min(least, bare.calls(i).size());
    if (bare.calls(i).size() > most) most = bare.calls(i).size(), busiest = i;
  }
  std::printf("success feedback of question 5:3: %d frames; the bare side replays %zu to %zu shapes a frame "
              "(most in frame %zu)\n",
              kFeedbackFrames, least, most, busiest);
  FrameTimes replayed;
  for (std::size_t i = 0; i < bare.frameCount(); ++i) {
    const auto start = std::chrono::steady_clock::now();
    bare.frame(i);
    replayed.seconds.push_back(secondsSince(start));
  }
  printFrames("bare SDL frames", replayed);

  {
    FeedbackSetup setup;
    if (!setup.ok) return;
    printFrames("our frames", ourFeedback(setup));
    lumaret_bench::compareWithReplay(*setup.renderer, kWidth, kHeight,
                                     "last feedback frame (the right answer shown)", "feedback-end");
  }
  // Not what the application does: the pictures it has loaded but not decoded yet (the
  // coloured backgrounds among them), decoded before the tap.
  FeedbackSetup setup;
  if (!setup.ok) return;
  const std::size_t decoded = TextureCache::instance().decodePending();
  char what[96];
  std::snprintf(what, sizeof what, "our frames, %zu pending pictures decoded before the tap", decoded);
  printFrames(what, ourFeedback(setup));
}

}  // namespace

int main(int argc, char** argv) {
  compareOutputs();
  return lumaret_bench::runWithRatios(argc, argv, {}, [](const lumaret_bench::RatioReporter& r) {
    const double ours = r.time("BM_FeedbackFrames"), bare = r.time("BM_FeedbackBareSdl");
    if (ours > 0 && bare > 0) lumaret_bench::printNamedRatio("mean frame", ours / bare, 1.3);
    const double worst = r.counter("BM_FeedbackFrames", "worst"), bareWorst = r.counter("BM_FeedbackBareSdl", "worst");
    if (worst > 0 && bareWorst > 0) lumaret_bench::printNamedRatio("worst frame", worst / bareWorst, 3);
  });
}
