// Questions of the course at 1024 x 768, opened over the home screen as the course opens them
// (the menu overlay holds the keyboard), on the shipped scene file and pictures, two ways:
//
// - Building an 80-field "FillEmptyPlaces" under a title and a picture (Question::create, which
//   lays out its frame and places every field, entered and left again) against creating and
//   placing its fields alone: PreschoolField::create of the same definitions under a node of the
//   question node's size, each set at the place the question gives it, entered and left again.
//   Target <= 1.3.
// - A drop in a 100-field "PutInOrder" (touchEnded of the last field let go before the first:
//   the reading order found again, the rows laid out, a move started for every field, the answer
//   judged) against starting the same 100 moves directly (moveToXY of each field). Target <= 1.5.
//
// Pictures and fonts are warm in both: the first build loaded them.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "OffscreenHome.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/io/PlistValue.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolSound.h"
#include "source/exercise/Question.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoButtonDelegate.h"

using namespace engine;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
const std::string kContent = LUMARET_CONTENT_DIR;
constexpr int kFillFields = 80;
constexpr int kOrderFields = 100;

class NoButtons : public KivoButtonDelegate {
 public:
  void touchFinished(const std::string&, Touch*, Event*) override {}
};

std::string definitionsJson(const std::vector<std::string>& definitions) {
  std::string json = "[";
  for (std::size_t i = 0; i < definitions.size(); ++i) json += (i ? "," : "") + definitions[i];
  return json + "]";
}

// Words with a one-letter hole after each, wrapping over the question node's lines.
std::vector<std::string> fillDefinitions(std::string& holes) {
  static const char* const words[] = {"Le", "chat", "dort", "sur", "le", "lit", "de", "Léa"};
  std::vector<std::string> out;
  for (int i = 0; i < kFillFields; ++i) {
    if (i % 2 == 0) {
      out.push_back(std::string("[\"word\",\"") + words[(i / 2) % 8] + "\"]");
    } else {
      const std::string letter(1, char('a' + (i / 2) % 26));
      holes += letter;
      out.push_back("[\"keysholder\",\"" + letter + "\"]");
    }
  }
  return out;
}

std::vector<std::string> orderDefinitions() {
  std::vector<std::string> out;
  for (int i = 0; i < kOrderFields; ++i) out.push_back("[\"draglabel\",\"" + std::to_string(i + 1) + "\"]");
  return out;
}

RefPtr<PlistDictionary> fillQuestion(std::vector<std::string>& definitions) {
  std::string holes;
  definitions = fillDefinitions(holes);
  RefPtr<PlistDictionary> d = PlistDictionary::create();
  d->setString("type", "FillEmptyPlaces");
  d->setString("title", "Complète les mots avec les lettres qui manquent.");
  d->setString("image", "pomme.png");
  d->setString("questions", definitionsJson(definitions));
  d->setString("answer", "[\"" + holes + "\"," + std::to_string(holes.size()) + "]");
  return d;
}

RefPtr<PlistDictionary> orderQuestion() {
  RefPtr<PlistDictionary> d = PlistDictionary::create();
  d->setString("type", "PutInOrder");
  d->setString("title", "Range les nombres.");
  d->setString("questions", definitionsJson(orderDefinitions()));
  std::string answer = "[";
  for (int i = 0; i < kOrderFields; ++i) answer += (i ? "," : "") + std::to_string(i);
  d->setString("answer", answer + "]");
  return d;
}

// The launch, the home screen a second, then a player layer in a scene pushed over it, as the
// course pushes its question scene.
struct QuestionSetup : lumaret_bench::OffscreenHome {
  RefPtr<Layer> layer;
  RefPtr<PreschoolSound> sound;
  NoButtons buttons;
  bool ok = false;

  QuestionSetup() {
    if (!start(kContent, "lumaret-question-bench", kWidth, kHeight)) return;
    for (int i = 0; i < 60; ++i) frame();
    Scene* scene = Scene::create();
    layer = Layer::create();
    if (!scene || !layer || !Application::getMenu()) return;
    layer->setContentSize(Director::instance().getWinSize());
    scene->addChild(layer.get());
    Application::pushNavigationScene(scene, Application::NavigationTransition::None);
    for (int i = 0; i < 30; ++i) frame();
    sound = PreschoolSound::create();
    ok = Director::instance().getRunningScene() == scene;
  }

  // The question built and entered on the layer.
  RefPtr<Question> open(PlistDictionary* dictionary) {
    RefPtr<Question> q = Question::create(layer.get(), &buttons, dictionary, sound.get());
    if (q) layer->addChild(q.get());
    return q;
  }

  ~QuestionSetup() {
    if (layer) layer->removeAllChildren();
    layer = nullptr;
    sound = nullptr;
  }
};

const char* const kNoSetup = "no home screen: build the content first (the lumaret_content target)";

std::vector<PreschoolField*> fieldsOf(const Question& q) {
  std::vector<PreschoolField*> out;
  for (int i = 0; i <= Question::kLastFieldTag - Question::kFirstFieldTag; ++i)
    if (PreschoolField* f = q.fieldAt(i)) out.push_back(f);
  return out;
}

// --- building --------------------------------------------------------------------------------

void BM_QuestionBuild(benchmark::State& state) {
  QuestionSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoSetup);
    return;
  }
  std::vector<std::string> definitions;
  RefPtr<PlistDictionary> dictionary = fillQuestion(definitions);
  {
    RefPtr<Question> warm = setup.open(dictionary.get());
    if (!warm || fieldsOf(*warm).size() != std::size_t(kFillFields) || !warm->getTitleNode() ||
        !warm->getPictureBox()) {
      state.SkipWithError("the question did not build its title, picture and 80 fields");
      return;
    }
    warm->removeFromParent();
  }
  AutoreleasePool::current().drain();
  for (auto _ : state) {
    RefPtr<Question> q = setup.open(dictionary.get());
    benchmark::DoNotOptimize(q.get());
    q->removeFromParent();
    q = nullptr;
    AutoreleasePool::current().drain();
  }
}

void BM_QuestionFieldsAlone(benchmark::State& state) {
  QuestionSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoSetup);
    return;
  }
  std::vector<std::string> definitions;
  RefPtr<PlistDictionary> dictionary = fillQuestion(definitions);
  // Where the question puts each field, and the size of the node it puts them in.
  std::vector<Vec2> places;
  Size box;
  {
    RefPtr<Question> warm = setup.open(dictionary.get());
    if (!warm || fieldsOf(*warm).size() != std::size_t(kFillFields)) {
      state.SkipWithError("the question did not build its 80 fields");
      return;
    }
    for (PreschoolField* f : fieldsOf(*warm)) places.push_back(f->getPosition());
    box = warm->getQuestionNode()->getContentSize();
    warm->removeFromParent();
  }
  AutoreleasePool::current().drain();
  for (auto _ : state) {
    RefPtr<Node> node = Node::create();
    node->setContentSize(box);
    setup.layer->addChild(node.get());
    for (int i = 0; i < kFillFields; ++i) {
      PreschoolField* f = PreschoolField::create(node.get(), i, definitions[std::size_t(i)]);
      if (!f) continue;
      f->setPosition(places[std::size_t(i)]);
      node->addChild(f, 1, Question::kFirstFieldTag + i);
    }
    benchmark::DoNotOptimize(node.get());
    node->removeFromParent();
    node = nullptr;
    AutoreleasePool::current().drain();
  }
}

// --- a drop ----------------------------------------------------------------------------------

struct OrderSetup {
  RefPtr<Question> question;
  std::vector<PreschoolField*> fields;
  std::vector<Vec2> places;  // where each field stands once laid out
  bool ok = false;

  explicit OrderSetup(QuestionSetup& setup) {
    RefPtr<PlistDictionary> dictionary = orderQuestion();
    question = setup.open(dictionary.get());
    if (!question) return;
    // The answers laid out and at rest.
    for (int i = 0; i < 60; ++i) setup.frame();
    fields = fieldsOf(*question);
    for (PreschoolField* f : fields) places.push_back(f->getPosition());
    ok = fields.size() == std::size_t(kOrderFields);
  }
  ~OrderSetup() {
    if (question) question->removeFromParent();
  }

  // Every field back at rest where it was, its moves dropped.
  void reset() {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      fields[i]->stopAllActions();
      fields[i]->setPosition(places[i]);
    }
    // As a frame would: the moves of the run before are let go.
    AutoreleasePool::current().drain();
  }
};

void BM_QuestionDrop(benchmark::State& state) {
  QuestionSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoSetup);
    return;
  }
  OrderSetup order(setup);
  if (!order.ok) {
    state.SkipWithError("the question did not build its 100 fields");
    return;
  }
  // The last field let go a little before the first: every field moves one place on.
  PreschoolField* dropped = order.fields.back();
  const Vec2 at = order.places.front() - Vec2(4, 0);
  Touch touch;
  touch.begin(order.question->getQuestionNode()->convertToWorldSpace(at));
  for (auto _ : state) {
    state.PauseTiming();
    order.reset();
    dropped->setPosition(at);
    state.ResumeTiming();
    benchmark::DoNotOptimize(order.question->touchEnded(dropped, &touch, nullptr));
  }
  state.counters["first"] = double(order.question->getOrderList().empty() ? -1 : order.question->getOrderList()[0]);
}

void BM_QuestionMovesAlone(benchmark::State& state) {
  QuestionSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoSetup);
    return;
  }
  OrderSetup order(setup);
  if (!order.ok) {
    state.SkipWithError("the question did not build its 100 fields");
    return;
  }
  // The same moves: each field to the place of the next.
  std::vector<Vec2> targets(order.places.begin() + 1, order.places.end());
  targets.push_back(order.places.front());
  for (auto _ : state) {
    state.PauseTiming();
    order.reset();
    state.ResumeTiming();
    for (std::size_t i = 0; i < order.fields.size(); ++i) order.fields[i]->moveToXY(targets[i], true);
  }
}

BENCHMARK(BM_QuestionBuild)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_QuestionFieldsAlone)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_QuestionDrop)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_QuestionMovesAlone)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  return lumaret_bench::runWithRatios(argc, argv,
                                      {{"BM_QuestionBuild", "BM_QuestionFieldsAlone", 1.3},
                                       {"BM_QuestionDrop", "BM_QuestionMovesAlone", 1.5}});
}
