// Creating and laying out 1,000 styled labels with different texts (scene-file lookups, layout,
// style, the text label's own measuring; the pool is drained inside the loop so the nodes are
// destroyed as well), against measuring the same texts, at the same size and wrap width, with
// Label::measureText alone.

#include <string>
#include <vector>

#include "BenchRatio.h"
#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "engine/scene/Director.h"
#include "engine/text/FontCache.h"
#include "engine/text/Label.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoLabelNode.h"

using namespace engine;

namespace {
constexpr int kLabels = 1000;
constexpr int kElements = 100;
constexpr const char* kFont = "DejaVuSans.ttf";

struct Element {
  std::string name;
  float width = 0;  // on screen: the label's wrapping box
};

const std::vector<std::string>& texts() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kLabels; ++i)
      out.push_back("Skurcz " + std::to_string(i) + ": co " + std::to_string(3 + i % 17) + " min, trwał " +
                    std::to_string(30 + i * 7 % 60) + " s");
    return out;
  }();
  return list;
}

std::vector<Element>& elements() {
  static std::vector<Element> list;
  return list;
}

const std::string& dejavuPath() {
  static const std::string path = FontCache::findSystemFont("DejaVu Sans");
  return path;
}

float fontSize = 0;

// A 1024 x 768 tablet (fit 0.5) and a scene of 100 label elements sharing the "*" style.
void setUp() {
  FontCache::instance().setResolver(
      [](const std::string& name) { return name == kFont ? dejavuPath() : std::string(); });
  Director::reset();
  Director::instance().setFrameSize(Size(1024, 768));
  Application::classifyDevice(Size(1024, 768), 160);
  RefPtr<PlistDictionary> root = PlistDictionary::create();
  PlistDictionary* scene = PlistDictionary::create();
  PlistDictionary* positions = PlistDictionary::create();
  PlistDictionary* sizes = PlistDictionary::create();
  elements().clear();
  for (int i = 0; i < kElements; ++i) {
    Element e{"label" + std::to_string(i), 0};
    PlistDictionary* entry = PlistDictionary::create();
    entry->setString("tablet", "{" + std::to_string(10 + i % 80) + "%,#" + std::to_string(i * 7) + "}");
    entry->setString("phone", "{50%,50%}");
    positions->setObject(entry, e.name);
    const int w = 600 + 8 * i;
    sizes->setString(e.name, "{" + std::to_string(w) + ",120}");
    e.width = float(w) * 0.5f;
    elements().push_back(e);
  }
  PlistDictionary* style = PlistDictionary::create();
  PlistArray* colour = PlistArray::create();
  for (const char* part : {"40", "60", "200"}) colour->addObject(PlistString::create(part));
  style->setObject(colour, "color");
  style->setString("font", kFont);
  PlistDictionary* size = PlistDictionary::create();
  size->setString("tablet", "48");
  size->setString("phone", "32");
  style->setObject(size, "size");
  PlistDictionary* styles = PlistDictionary::create();
  styles->setObject(style, "*");
  scene->setObject(positions, "Positions");
  scene->setObject(sizes, "Sizes");
  scene->setObject(styles, "Style");
  root->setObject(scene, "bench");
  KivoDesigner::setDictionaries(root.get(), nullptr);
  fontSize = 48 * 0.5f;
  AutoreleasePool::current().drain();
}

void BM_CreateAndLayOut1000StyledLabels(benchmark::State& state) {
  setUp();
  Node* parent = Node::create();
  parent->retain();
  parent->setContentSize(Size(1024, 768));
  double width = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLabels; ++i) {
      KivoLabelNode* label =
          KivoLabelNode::create(parent, "bench", elements()[std::size_t(i % kElements)].name, texts()[std::size_t(i)]);
      width += label->textLabel()->getTextSize().width;
    }
    AutoreleasePool::current().drain();
  }
  benchmark::DoNotOptimize(width);
  parent->release();
  KivoDesigner::reset();
}
BENCHMARK(BM_CreateAndLayOut1000StyledLabels);

// The text engine's share of the same work: each text measured at the label's size and
// wrapped at its box's width.
void BM_MeasureSameTexts(benchmark::State& state) {
  setUp();
  double width = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLabels; ++i)
      width += Label::measureText(texts()[std::size_t(i)], kFont, fontSize,
                                  elements()[std::size_t(i % kElements)].width)
                   .width;
  }
  benchmark::DoNotOptimize(width);
  KivoDesigner::reset();
}
BENCHMARK(BM_MeasureSameTexts);
}  // namespace

int main(int argc, char** argv) {
  return lumaret_bench::runWithRatios(
      argc, argv, {{"BM_CreateAndLayOut1000StyledLabels", "BM_MeasureSameTexts", 1.5}});
}
