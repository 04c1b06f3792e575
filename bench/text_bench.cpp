// Creating and measuring 1,000 labels with different texts (node, font lookup, layout, no
// drawing; the pool is drained inside the loop so the nodes are destroyed as well), against
// measuring the same texts with Label::measureText and with bare TTF_SizeUTF8.

#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "engine/base/Ref.h"
#include "engine/text/FontCache.h"
#include "engine/text/Label.h"

using namespace engine;

namespace {
constexpr int kLabels = 1000;
constexpr const char* kFont = "DejaVuSans.ttf";
constexpr float kSize = 24;

// The font search runs once, on the first call; the resolver and the bare TTF benchmark then share
// the stored path.
const std::string& dejavuPath() {
  static const std::string path = FontCache::findSystemFont("DejaVu Sans");
  return path;
}

const std::vector<std::string>& texts() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kLabels; ++i) {
      // The running number keeps the texts different from one another. The second number is spread
      // by the remainder: i = 28 gives 1036 % 1000 = 36.
      out.push_back("Ćwiczenie " + std::to_string(i) + " — gęś " + std::to_string(i * 37 % 1000));
    }
    return out;
  }();
  return list;
}

// Resolves kFont alone; other names get an empty string. Both label benchmarks call it first, so
// neither depends on the other having run.
void useDejaVu() {
  FontCache::instance().setResolver(
      [](const std::string& name) { return name == kFont ? dejavuPath() : std::string(); });
}

void BM_CreateAndMeasure1000Labels(benchmark::State& state) {
  useDejaVu();
  // The widths are summed and handed to DoNotOptimize after the loop, so the compiler cannot drop
  // the measuring as unused work.
  double width = 0;
  for (auto _ : state) {
    for (const std::string& text : texts()) {
      Label* label = Label::create(text, kFont, kSize);
      width += label->getContentSize().width;
    }
    AutoreleasePool::current().drain();
  }
  benchmark::DoNotOptimize(width);
}
BENCHMARK(BM_CreateAndMeasure1000Labels);

void BM_MeasureText1000(benchmark::State& state) {
  useDejaVu();
  double width = 0;
  for (auto _ : state) {
    for (const std::string& text : texts()) width += Label::measureText(text, kFont, kSize).width;
  }
  benchmark::DoNotOptimize(width);
}
BENCHMARK(BM_MeasureText1000);

void BM_TtfSizeUtf81000(benchmark::State& state) {
  if (!TTF_WasInit()) TTF_Init();
  // Opened once, before the timed loop, so that loading the font file is not counted.
  TTF_Font* font = TTF_OpenFont(dejavuPath().c_str(), int(kSize));
  if (!font) {
    state.SkipWithError("DejaVu Sans did not open");
    return;
  }
  double width = 0;
  for (auto _ : state) {
    for (const std::string& text : texts()) {
      int w = 0, h = 0;
      TTF_SizeUTF8(font, text.c_str(), &w, &h);
      width += w;
    }
  }
  benchmark::DoNotOptimize(width);
  TTF_CloseFont(font);
}
BENCHMARK(BM_TtfSizeUtf81000);
}  // namespace

int main(int argc, char** argv) {
  // The strings are the names BENCHMARK registers, taken from the functions, so renaming a
  // function means changing them here as well.
  return lumaret_bench::runWithRatios(
      argc, argv,
      {{"BM_CreateAndMeasure1000Labels", "BM_MeasureText1000", 2.0},
       {"BM_CreateAndMeasure1000Labels", "BM_TtfSizeUtf81000", 2.5}});
}
