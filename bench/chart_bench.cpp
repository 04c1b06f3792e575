// Drawing the history chart of 100,000 contractions (the last 24 hours of them) offscreen at
// 1600 x 900, against drawing the same number of plain rectangles with the same renderer: the
// chart must cost no more than its readings would as bare shapes. Prints
// "ratio BM_Chart100k/BM_Rectangles100k = X (target <= 1.50)".

#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "tools/HistoryChart.h"

using namespace engine;

namespace {
constexpr int kReadings = 100000;
constexpr int kWidth = 1600, kHeight = 900;

std::vector<Reading> history() {
  // Starts a little under a second apart, lasting 20 to 90 s: a day's worth, beyond any labour.
  std::vector<Reading> readings;
  readings.reserve(kReadings);
  double t = 1766397600;
  unsigned seed = 7;
  for (int i = 0; i < kReadings; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double d = 20 + double(seed >> 16 & 0xFF) * 70 / 255;
    readings.push_back({t, t + d, true});
    t += 0.5 + double(seed >> 8 & 0xFF) / 255.0 * 0.7;
  }
  return readings;
}

void BM_Chart100k(benchmark::State& state) {
  setLogSink([](const std::string&) {});
  FileUtils::instance().setResourceRoot(LUMARET_CONTENT_DIR);
  FileUtils::instance().setSearchPaths({"universal"});
  const std::vector<Reading> readings = history();
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
  if (!renderer) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  for (auto _ : state) {
    const tools::ChartLayout layout = tools::layoutChart(readings, {0, kWidth, kHeight});
    tools::drawChart(layout, *renderer);
    benchmark::DoNotOptimize(renderer->readPixel(kWidth / 2, kHeight / 2));
    AutoreleasePool::current().drain();
  }
  setLogSink(nullptr);
}
BENCHMARK(BM_Chart100k)->Unit(benchmark::kMillisecond);

// The readings as bare rectangles: a 2 x 40 pixel shape each, spread over the same picture.
void BM_Rectangles100k(benchmark::State& state) {
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
  if (!renderer) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  const Color4B colour(205, 72, 110, 255);
  for (auto _ : state) {
    renderer->beginFrame(Size(kWidth, kHeight));
    for (int i = 0; i < kReadings; ++i) {
      const float x = float(i % (kWidth - 2)), y = float((i * 37) % (kHeight - 40));
      renderer->drawQuad(AffineTransform(), Rect(x, y, 2, 40), colour);
    }
    renderer->endFrame();
    benchmark::DoNotOptimize(renderer->readPixel(kWidth / 2, kHeight / 2));
  }
}
BENCHMARK(BM_Rectangles100k)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  return lumaret_bench::runWithRatios(argc, argv, {{"BM_Chart100k", "BM_Rectangles100k", 1.5}});
}
