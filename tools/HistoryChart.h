#pragma once
// The history as a picture a midwife reads at a glance: each contraction a bar standing at its
// start (its width its span in time, at least a few pixels), as tall as it lasted on the left
// axis ("s"); the interval from the start before it as a line with points on the right axis
// ("min"); hour ticks in local time (TZ) along the bottom.
//
// The window ends with the last contraction's end. It reaches back `hours` hours when given,
// else to the first contraction but at most 24 hours; never less than half an hour. Readings
// that are not sound (not ended, not finite, ending before they start, outside the years 1970
// to 9999) are left out and counted. With more contractions than a few per pixel column the
// chart is drawn per column: the tallest bar of the column, and the line from the column's
// smallest to its largest interval.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "source/timer/ContractionLog.h"

namespace tools {

struct ChartOptions {
  double hours = 0;  // 0: everything, at most the last 24 hours
  int width = 1600, height = 900;
};

// Sizes a chart can be drawn at, and the longest window.
constexpr int kChartMinWidth = 320, kChartMinHeight = 200, kChartMaxSide = 8192;
constexpr double kChartMaxHours = 24.0 * 366;
// The time axis shows the window and this share of it before and after.
constexpr double kWindowMargin = 0.02;

// Where everything of one chart goes, in pixels from the picture's top-left corner.
struct ChartLayout {
  int width = 0, height = 0;
  float scale = 1;  // of texts, margins and strokes, against 1600 x 900
  float plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0;
  double from = 0, to = 0;     // the window, seconds since the epoch
  double durationTop = 60;     // seconds at the top of the plot (left axis)
  double durationStep = 10;    // between its ticks
  double intervalTop = 10;     // minutes at the top of the plot (right axis)
  double intervalStep = 2;
  std::vector<Reading> shown;      // the sound readings in the window, by start
  std::vector<double> intervals;   // seconds since the sound reading before; < 0 for none
  std::size_t damaged = 0;         // readings left out as not sound
  bool dense = false;              // drawn per pixel column
  std::vector<double> ticks;       // on whole local times, tickMinutes apart, in the shown span
  double tickMinutes = 60;

  bool empty() const { return shown.empty(); }
  float xOf(double t) const;
  float yOfDuration(double seconds) const;  // clamped to the plot
  float yOfInterval(double seconds) const;  // clamped to the plot
};

ChartLayout layoutChart(const std::vector<Reading>& readings, const ChartOptions& options);
// Draws the chart into `renderer`, whose output must be layout.width x layout.height.
void drawChart(const ChartLayout& layout, engine::Renderer& renderer);
// The chart as RGBA pixels, rows from the top; empty (with the reason) when it cannot be drawn.
std::vector<uint8_t> renderChart(const ChartLayout& layout, std::string& error);

// "WxH" within the limits above.
bool parseChartSize(const std::string& text, int& width, int& height, std::string& error);

// Writes the chart of `readings` to `chartPath` (PNG, atomically), with the fonts of
// `contentRoot`; tells `err` how many damaged readings were left out. Status 0 written, 1 not.
int writeHistoryChart(const std::vector<Reading>& readings, const std::string& chartPath, const ChartOptions& options,
                      const std::string& contentRoot, std::ostream& err);

}  // namespace tools
