// Laying out nodes from a scene file of 500 elements, per node, against only looking the same
// keys up in the same dictionaries.

#include <string>
#include <vector>

#include "BenchRatio.h"
#include "engine/base/Log.h"
#include "engine/io/PlistValue.h"
#include "engine/io/TextReading.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesigner.h"
#include "source/layout/KivoNode.h"
#include "source/shell/Application.h"

using namespace engine;

namespace {
constexpr int kElements = 500;
// One timed iteration handles this many nodes, so each of the 500 names comes round 20 times.
constexpr int kNodes = 10000;

// setUp and both benchmarks take their names from here, so every key looked up exists in the
// dictionaries.
std::vector<std::string> elementNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kElements; ++i) names.push_back("element" + std::to_string(i) + ".png");
  return names;
}

// Runs outside the timed loops, again each time the library calls a benchmark function to settle
// its iteration count, so it starts by resetting the director.
void setUp() {
  Director::reset();
  Director::instance().setFrameSize(Size(1024, 768));
  Application::classifyDevice(Size(1024, 768), 160);
  RefPtr<PlistDictionary> root = PlistDictionary::create();
  PlistDictionary* scene = PlistDictionary::create();
  PlistDictionary* positions = PlistDictionary::create();
  PlistDictionary* sizes = PlistDictionary::create();
  int i = 0;
  for (const std::string& name : elementNames()) {
    PlistDictionary* entry = PlistDictionary::create();
    // Element 250 gets the position "{#50%,250#}" and the size "{350,80}"; the modulo keeps the
    // percentage within 0 to 99.
    entry->setString("tablet", "{#" + std::to_string(i % 100) + "%," + std::to_string(i) + "#}");
    entry->setString("phone", "{50%,50%}");
    positions->setObject(entry, name);
    sizes->setString(name, "{" + std::to_string(100 + i) + ",80}");
    ++i;
  }
  scene->setObject(positions, "Positions");
  scene->setObject(sizes, "Sizes");
  scene->setString("ScaleSize", "{2048,1536}");
  root->setObject(scene, "bench");
  KivoDesigner::setDictionaries(root.get(), nullptr);
  // Lets go of the creation references; the nested dictionaries stay alive through the ones that
  // hold them.
  AutoreleasePool::current().drain();
}

void BM_LayOutNode(benchmark::State& state) {
  setUp();
  const std::vector<std::string> names = elementNames();
  Node* parent = Node::create();
  // Without this reference the drain inside the loop would free the parent after the first
  // iteration.
  parent->retain();
  parent->setContentSize(Size(1024, 768));
  std::size_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kNodes; ++i) {
      KivoNode* node = KivoNode::create(parent, "bench", names[std::size_t(i % kElements)], true);
      benchmark::DoNotOptimize(node->getPosition());
    }
    // The nodes are never added to the parent, so the pool frees them here, and that cost is part
    // of the measured time.
    AutoreleasePool::current().drain();
    n += kNodes;
  }
  // Inverting the rate gives seconds per node: 10000 nodes in 5 ms come out as 500 ns.
  state.counters["ns_per_node"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate |
                                                                    benchmark::Counter::kInvert);
  parent->release();
  KivoDesigner::reset();
}
BENCHMARK(BM_LayOutNode)->Unit(benchmark::kMillisecond);

// The same dictionary lookups and text readings a layout makes, nothing else.
void BM_LookUpTheSameKeys(benchmark::State& state) {
  setUp();
  const std::vector<std::string> names = elementNames();
  for (auto _ : state) {
    for (int i = 0; i < kNodes; ++i) {
      const std::string& name = names[std::size_t(i % kElements)];
      PlistDictionary* scene = KivoDesigner::sceneDictionary("bench");
      PlistDictionary* entry = scene->dictionaryForKey("Positions")->dictionaryForKey(name);
      benchmark::DoNotOptimize(entry->objectForKey("tablet"));
      // setUp stores neither this key nor "Stretch", so both lookups measure a miss.
      benchmark::DoNotOptimize(entry->objectForKey("overscaley"));
      benchmark::DoNotOptimize(textToSize(scene->dictionaryForKey("Sizes")->valueForKey(name)));
      benchmark::DoNotOptimize(textToSize(scene->valueForKey("ScaleSize")));
      benchmark::DoNotOptimize(scene->objectForKey("Stretch"));
    }
  }
  KivoDesigner::reset();
}
BENCHMARK(BM_LookUpTheSameKeys)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  // Both loops handle kNodes names per iteration, so their times divide directly: 6 ms against 2
  // ms gives 3.0.
  return lumaret_bench::runWithRatios(argc, argv, {{"BM_LayOutNode", "BM_LookUpTheSameKeys", 3.0}});
}
