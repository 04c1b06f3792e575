// The history chart over any readings a store can hold: bytes are read as the readings' times
// (eight bytes a double, start then end), so damaged, huge, negative, unordered and non-finite
// times all reach the layout and the drawing. The layout must stay inside the picture and the
// drawing must finish.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "tools/HistoryChart.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogSink([](const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte picks the window (hours, 0 = the default), the second the picture's size.
  const double hours = data[0] < 128 ? 0 : double(data[0] - 127) * 12.5;
  const int width = tools::kChartMinWidth + data[1] * 5, height = tools::kChartMinHeight + data[1] * 3;
  std::vector<Reading> readings;
  for (size_t at = 2; at + 16 <= size && readings.size() < 5000; at += 16) {
    double start, end;
    std::memcpy(&start, data + at, 8);
    std::memcpy(&end, data + at + 8, 8);
    readings.push_back({start, end, true});
  }
  const tools::ChartLayout layout = tools::layoutChart(readings, {hours, width, height});
  if (!(layout.plotLeft < layout.plotRight && layout.plotTop < layout.plotBottom)) __builtin_trap();
  if (layout.shown.size() + layout.damaged > readings.size()) __builtin_trap();
  for (const Reading& r : layout.shown) {
    const float x = layout.xOf(r.start), y = layout.yOfDuration(r.end - r.start);
    if (!std::isfinite(x) || y < layout.plotTop - 0.5f || y > layout.plotBottom + 0.5f) __builtin_trap();
  }
  if (layout.ticks.size() > 13) __builtin_trap();
  engine::RecordingRenderer renderer;
  tools::drawChart(layout, renderer);
  engine::AutoreleasePool::current().drain();
  return 0;
}
