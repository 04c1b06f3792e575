// A list menu of 300 rows at 1024 x 768, on the shipped scene file and pictures, pushed over the
// home screen as the course pushes its scenes: built (AlternanceLevelsMenu::create over a course
// whose group 1 lists 300 chapters: the rows read, the heading, the 300 row pictures and
// labels, the scroll view), entered and drawn once offscreen, against the same 300 styled labels
// ("list:label" / "label", the same titles, at the same places) made alone on a plain layer,
// entered and drawn once. Target <= 1.5.
//
// Pictures and fonts are warm in both: the first build loaded them.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "OffscreenHome.h"
#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "source/course/AlternanceLevelsMenu.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoLabelNode.h"

using namespace engine;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kRows = 300;
const std::string kContent = LUMARET_CONTENT_DIR;
const char* const kNoSetup = "no home screen: build the content first (the lumaret_content target)";

std::string title(int i) {
  static const char* const names[] = {"Découverte", "La famille", "Les couleurs", "La nourriture",
                                      "Les animaux", "À l'école",  "Les nombres",  "Le temps"};
  return "Cahier " + std::to_string(i / 8 + 1) + " : " + names[i % 8];
}

// The index of a course whose group 1 lists kRows chapters, every fifth one a "Section".
RefPtr<PlistDictionary> course() {
  RefPtr<PlistDictionary> db = PlistDictionary::create();
  PlistArray* list = PlistArray::create();
  for (int i = 0; i < kRows; ++i) {
    PlistArray* entry = PlistArray::create();
    entry->addObject(PlistString::create(title(i)));
    const bool section = i % 5 == 4;
    entry->addObject(PlistString::create(section ? "Section" : "Questions"));
    if (section) {
      entry->addObject(PlistArray::create());
    } else {
      entry->addObject(PlistString::create(std::to_string(i + 1)));
    }
    list->addObject(entry);
  }
  PlistDictionary* index = PlistDictionary::create();
  index->setObject(list, "1");
  db->setObject(index, "index");
  return db;
}

// The launch, the home screen a second, then a plain layer in a scene pushed over it.
struct MenuSetup : lumaret_bench::OffscreenHome {
  RefPtr<Layer> layer;
  bool ok = false;

  MenuSetup() {
    if (!start(kContent, "lumaret-list-menu-bench", kWidth, kHeight)) return;
    for (int i = 0; i < 60; ++i) frame();
    Application::db = course();
    Scene* scene = Scene::create();
    layer = Layer::create();
    if (!scene || !layer) return;
    scene->addChild(layer.get());
    Application::pushNavigationScene(scene, Application::NavigationTransition::None);
    for (int i = 0; i < 30; ++i) frame();
    ok = Director::instance().getRunningScene() == scene;
  }
  ~MenuSetup() {
    if (layer) layer->removeAllChildren();
    layer = nullptr;
  }
};

// Where the menu puts each row's label, in window pixels.
std::vector<Vec2> labelPlaces(MenuSetup& setup) {
  std::vector<Vec2> places;
  RefPtr<AlternanceLevelsMenu> menu = AlternanceLevelsMenu::create(0, {0, -1});
  if (!menu || !menu->getContentLayer()) return places;
  setup.layer->addChild(menu.get());
  for (Node* child : menu->getContentLayer()->getChildren())
    if (dynamic_cast<KivoLabelNode*>(child)) places.push_back(child->getParent()->convertToWorldSpace(child->getPosition()));
  Director::instance().drawScene();
  menu->removeFromParent();
  return places;
}

void BM_ListMenu(benchmark::State& state) {
  MenuSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoSetup);
    return;
  }
  if (labelPlaces(setup).size() != std::size_t(kRows)) {
    state.SkipWithError("the menu did not build its 300 rows");
    return;
  }
  AutoreleasePool::current().drain();
  for (auto _ : state) {
    RefPtr<AlternanceLevelsMenu> menu = AlternanceLevelsMenu::create(0, {0, -1});
    setup.layer->addChild(menu.get());
    Director::instance().drawScene();
    menu->removeFromParent();
    menu = nullptr;
    AutoreleasePool::current().drain();
  }
}

void BM_ListLabels(benchmark::State& state) {
  MenuSetup setup;
  if (!setup.ok) {
    state.SkipWithError(kNoSetup);
    return;
  }
  const std::vector<Vec2> places = labelPlaces(setup);
  if (places.size() != std::size_t(kRows)) {
    state.SkipWithError("the menu did not build its 300 rows");
    return;
  }
  AutoreleasePool::current().drain();
  for (auto _ : state) {
    RefPtr<Layer> labels = Layer::create();
    setup.layer->addChild(labels.get());
    for (int i = 0; i < kRows; ++i) {
      KivoLabelNode* label =
          KivoLabelNode::create(labels.get(), "list:label", "label", title(i), TextHAlignment::Center);
      if (!label) continue;
      label->setPosition(places[std::size_t(i)]);
      labels->addChild(label);
    }
    Director::instance().drawScene();
    labels->removeFromParent();
    labels = nullptr;
    AutoreleasePool::current().drain();
  }
}

BENCHMARK(BM_ListMenu)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ListLabels)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  return lumaret_bench::runWithRatios(argc, argv, {}, [](const lumaret_bench::RatioReporter& r) {
    const double menu = r.time("BM_ListMenu"), labels = r.time("BM_ListLabels");
    if (menu > 0 && labels > 0) lumaret_bench::printNamedRatio("menu/labels", menu / labels, 1.5);
  });
}
