/*
 * Turns a list of readings into a PNG with bars for durations and a line for the intervals between
 * starts. layoutChart makes the decisions without drawing: which readings are usable, the time
 * window, both axes, the ticks and whether the picture is crowded. drawChart paints that layout
 * through Canvas, which flips picture coordinates to the renderer's, and renderChart runs it off
 * screen and reads the pixels back. writeHistoryChart sets up the fonts' search path first, then
 * runs these steps and writes the file only when all have succeeded. Times and durations are in
 * seconds, while the interval axis is in minutes.
 */
#include "tools/HistoryChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <ostream>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/SdlRenderer.h"
#include "engine/text/FontCache.h"
#include "engine/text/Label.h"
#include "source/timer/HistoryRow.h"

namespace tools {

using namespace engine;

namespace {

// In seconds, like the readings' times.
constexpr double kMinWindow = 1800;        // half an hour
constexpr double kDefaultHours = 24;
constexpr double kLastSecond = 253402300799;  // 9999-12-31T23:59:59Z
constexpr const char* kFont = "Fonts/SourceSansPro-Semibold.ttf";

const Color4B kBackground(255, 255, 255, 255);
const Color4B kPlot(248, 246, 247, 255);
const Color4B kGrid(226, 222, 227, 255);
const Color4B kText(60, 60, 72, 255);
const Color4B kBar(205, 72, 110, 255);
const Color4B kLine(40, 96, 170, 255);

// The bounds keep times within what time_t and a four-digit year can hold. A NaN fails the
// comparisons and so counts as damaged.
bool soundForChart(const Reading& r) { return r.isSound() && r.start >= 0 && r.end <= kLastSecond; }

// The smallest step of `steps` that divides [0, top] into at most `most` parts, and that top.
void niceAxis(double largest, const std::vector<double>& steps, int most, double& top, double& step) {
  // `steps` must be ascending and not empty. The coarsest step is the fallback, and may then give
  // more than `most` parts. With a largest value of 65 and at most 6 parts, 10 would need 7 and 15
  // needs 5, so the step is 15 and the top 75.
  step = steps.back();
  for (double s : steps) {
    if (std::ceil(largest / s) <= most) {
      step = s;
      break;
    }
  }
  // At least one step high, so that the axis has a height even when the largest value is 0.
  top = std::max(step, std::ceil(largest / step) * step);
}

std::tm localTime(double t) {
  // floor, not a plain cast, so that a time just before 1970 goes to the earlier second instead of
  // towards zero.
  const std::time_t seconds = std::time_t(std::floor(t));
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

std::string clockText(double t, bool withDate) {
  const std::tm local = localTime(t);
  char text[32];
  // With steps longer than a day every tick falls on midnight, so the clock would tell nothing and
  // the date is shown.
  if (withDate) {
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
  }
  return text;
}

std::string numberText(double v, const char* unit) {
  char text[48];
  // %g drops trailing zeros, giving "90 s" or "2.5 min", and turns to exponents from a million on.
  std::snprintf(text, sizeof text, "%g %s", v, unit);
  return text;
}

// Ticks on whole local times: a step of minutes (at most a day) counts from local midnight, a
// step of days from the window's first local midnight.
std::vector<double> timeTicks(double from, double to, int most, double& stepMinutes) {
  static const double kSteps[] = {10, 15, 30, 60, 120, 180, 240, 360, 720, 1440, 2880, 4320, 10080, 20160, 43200, 86400};
  const double spanMinutes = (to - from) / 60;
  stepMinutes = kSteps[std::size(kSteps) - 1];
  // The first step that fits wins, so the table must stay ascending: 1440 minutes with at most 12
  // ticks passes over 60, which needs 24, and takes 120.
  for (double s : kSteps) {
    if (spanMinutes / s <= most) {
      stepMinutes = s;
      break;
    }
  }
  std::vector<double> ticks;
  // Every zone's offset is a whole number of quarter hours, so whole local ten minutes fall on
  // whole UTC five minutes and whole local quarters on whole UTC quarters.
  const double look = stepMinutes < 15 ? 300 : 900;
  int midnights = 0;
  // Walks an even UTC grid and tests the local clock at each point, so ticks stay on round local
  // hours across a daylight-saving change, where adding the step itself would drift by an hour.
  for (double t = std::ceil(from / look) * look; t <= to; t += look) {
    const std::tm local = localTime(t);
    const int minuteOfDay = local.tm_hour * 60 + local.tm_min;
    if (stepMinutes <= 1440) {
      if (minuteOfDay % int(stepMinutes) == 0) ticks.push_back(t);
    } else if (minuteOfDay == 0) {
      // Counts midnights rather than hours, since a local day can last 23 or 25 hours. A step of
      // 2880 minutes keeps the first midnight and every second one after it.
      if (midnights++ % int(stepMinutes / 1440) == 0) ticks.push_back(t);
    }
  }
  return ticks;
}

// Drawing in picture pixels from the top-left corner onto the renderer's y-up space.
class Canvas {
 public:
  Canvas(Renderer& renderer, float height) : renderer_(renderer), height_(height) {}

  void box(float left, float top, float right, float bottom, Color4B colour) {
    if (right <= left || bottom <= top) return;
    // The rectangle starts at its lower edge in y-up space: in a picture 900 high, a box from 150
    // down to 820 starts at 80 and is 670 high.
    renderer_.drawQuad(AffineTransform(), Rect(left, height_ - bottom, right - left, bottom - top), colour);
  }
  void segment(float x0, float y0, float x1, float y1, float width, Color4B colour) {
    const float dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
    // A segment without length has no direction and would divide by zero below; written this way
    // round, the test turns away NaN as well.
    if (!(length > 0)) return;
    // Half the width along the perpendicular: a horizontal segment 3 wide gets an offset of (0,
    // 1.5) to each side.
    const float nx = -dy / length * width * 0.5f, ny = dx / length * width * 0.5f;
    const Vec2 a(x0 + nx, height_ - (y0 + ny)), b(x0 - nx, height_ - (y0 - ny));
    const Vec2 c(x1 + nx, height_ - (y1 + ny)), d(x1 - nx, height_ - (y1 - ny));
    // Two triangles that share the edge b-c make up the stroke.
    const Vertex quad[6] = {{a, 0, 0, colour}, {b, 0, 0, colour}, {c, 0, 0, colour},
                            {c, 0, 0, colour}, {b, 0, 0, colour}, {d, 0, 0, colour}};
    renderer_.drawTriangles(nullptr, quad, 6, BlendMode::Normal);
  }
  // A text whose anchor (0..1 each way, y down) sits at (x, y).
  void text(const std::string& s, float size, float x, float y, float anchorX, float anchorY, Color4B colour) {
    Label* label = Label::create(s, kFont, size);
    if (!label) return;
    // The vertical anchor is flipped like the position, so 0 means the top of the text for
    // callers.
    label->setAnchorPoint(Vec2(anchorX, 1 - anchorY));
    label->setPosition(x, height_ - y);
    label->setColor(Color3B{colour.r, colour.g, colour.b});
    label->visit(renderer_, AffineTransform());
  }

 private:
  Renderer& renderer_;
  float height_;
};

}  // namespace

float ChartLayout::xOf(double t) const {
  // The window with a margin each side, so that no bar stands on an axis.
  const double margin = (to - from) * kWindowMargin, start = from - margin, span = to - from + 2 * margin;
  // Worked out in double and narrowed only as a pixel: a float near today's epoch seconds has
  // steps of 128 seconds. An empty window puts everything at the left edge.
  return float(plotLeft + (span > 0 ? (t - start) / span : 0) * (plotRight - plotLeft));
}

float ChartLayout::yOfDuration(double seconds) const {
  // Values past the top are held at the plot's edge, and a top of 0, as in an empty layout, gives
  // the bottom line. With a top of 75, 30 seconds stand 40% up.
  const double f = std::clamp(durationTop > 0 ? seconds / durationTop : 0, 0.0, 1.0);
  return float(plotBottom - f * (plotBottom - plotTop));
}

float ChartLayout::yOfInterval(double seconds) const {
  // Takes seconds although intervalTop is in minutes. The axis stops at 60 minutes, so a 90-minute
  // interval is drawn at the top edge.
  const double f = std::clamp(intervalTop > 0 ? seconds / 60 / intervalTop : 0, 0.0, 1.0);
  return float(plotBottom - f * (plotBottom - plotTop));
}

ChartLayout layoutChart(const std::vector<Reading>& readings, const ChartOptions& options) {
  ChartLayout l;
  l.width = options.width;
  l.height = options.height;
  // Texts stay readable on the smallest pictures: at least half their size at 1600 x 900.
  l.scale = std::max(0.5f, std::min(float(l.width) / 1600.0f, float(l.height) / 900.0f));
  // At 1600 x 900 the scale is 1 and the plot spans 110 to 1480 across and 150 to 820 down.
  l.plotLeft = 110 * l.scale;
  l.plotRight = float(l.width) - 120 * l.scale;
  l.plotTop = 150 * l.scale;
  l.plotBottom = float(l.height) - 80 * l.scale;

  std::vector<Reading> sound;
  sound.reserve(readings.size());
  for (const Reading& r : readings) {
    if (soundForChart(r)) {
      sound.push_back(r);
    } else {
      ++l.damaged;
    }
  }
  // The window, axes and ticks are left unset here, so drawChart must test for an empty layout
  // before using them.
  if (sound.empty()) return l;
  // Start order makes every interval zero or more, which frees -1 to mean "no reading before".
  // Equal starts keep their given order and get an interval of 0.
  std::stable_sort(sound.begin(), sound.end(), [](const Reading& a, const Reading& b) { return a.start < b.start; });

  l.to = sound.front().end;
  // The reading that starts last need not end last, so the latest end is searched for.
  for (const Reading& r : sound) l.to = std::max(l.to, r.end);
  const double hours = options.hours > 0 ? options.hours : kDefaultHours;
  l.from = l.to - hours * 3600;
  // Only the default window shrinks to the first reading; hours asked for are kept even when they
  // reach back before it.
  if (options.hours <= 0) l.from = std::max(l.from, sound.front().start);
  // Applies to both kinds of window: a quarter of an hour asked for, or a single short reading, is
  // widened backwards to half an hour.
  l.from = std::min(l.from, l.to - kMinWindow);

  double longest = 0, widest = 0;
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const Reading& r = sound[i];
    // A reading that only partly overlaps the window is kept, and clipped when drawn.
    if (r.end < l.from || r.start > l.to) continue;
    l.shown.push_back(r);
    // Measured from the previous usable reading even when that lies before the window, so the
    // first bar shown can still have its true interval. `intervals` runs parallel to `shown`.
    l.intervals.push_back(i > 0 ? r.start - sound[i - 1].start : -1);
    longest = std::max(longest, r.end - r.start);
    if (i > 0) widest = std::max(widest, r.start - sound[i - 1].start);
  }
  // Some room above the longest bar, and above the widest interval.
  niceAxis(std::max(60.0, longest * 1.08),
           {10, 15, 20, 30, 60, 120, 300, 600, 1200, 1800, 3600, 7200, 14400, 28800, 86400, 1e6, 1e7, 1e9}, 6,
           l.durationTop, l.durationStep);
  // Held between 10 and 60 minutes, so that one long pause does not flatten the rest. A widest
  // interval of 7 minutes becomes 7.56 and then 10, giving a step of 2 and a top of 10.
  niceAxis(std::clamp(widest / 60 * 1.08, 10.0, 60.0), {1, 2, 5, 10, 15, 20, 30}, 6, l.intervalTop, l.intervalStep);
  // More than one reading to three pixels: a plot 1370 wide turns dense at 457 readings.
  l.dense = double(l.shown.size()) > double(l.plotRight - l.plotLeft) / 3;
  // As many time ticks as their labels have room for, at most twelve.
  const int most = std::clamp(int((l.plotRight - l.plotLeft) / (90 * l.scale)), 2, 12);
  const double margin = (l.to - l.from) * kWindowMargin;
  // The ticks cover the margins as well, so this margin has to match the one in xOf.
  l.ticks = timeTicks(l.from - margin, l.to + margin, most, l.tickMinutes);
  return l;
}

// Later shapes cover earlier ones, so the order is background, grid, bars, intervals and then the
// frame. Each beginFrame needs its endFrame, also on the early return for an empty layout.
void drawChart(const ChartLayout& l, Renderer& renderer) {
  const float s = l.scale, w = float(l.width), h = float(l.height);
  Canvas c(renderer, h);
  renderer.beginFrame(Size(w, h));
  c.box(0, 0, w, h, kBackground);
  c.text("Historia skurczy", 40 * s, l.plotLeft, 20 * s, 0, 0, kText);

  if (l.empty()) {
    c.box(l.plotLeft, l.plotTop, l.plotRight, l.plotBottom, kPlot);
    c.text("Brak skurczy do pokazania", 36 * s, (l.plotLeft + l.plotRight) / 2, (l.plotTop + l.plotBottom) / 2, 0.5f,
           0.5f, kText);
    renderer.endFrame();
    return;
  }
  c.text(historyDate(l.from) + " \u2013 " + historyDate(l.to), 26 * s, l.plotLeft, 70 * s, 0, 0, kText);
  // The legend, under the window's dates.
  const float legendY = 118 * s, swatch = 22 * s, second = l.plotLeft + 250 * s;
  c.box(l.plotLeft, legendY - swatch / 2, l.plotLeft + swatch * 0.6f, legendY + swatch / 2, kBar);
  c.text("czas trwania (s)", 24 * s, l.plotLeft + swatch, legendY, 0, 0.5f, kText);
  c.segment(second, legendY, second + swatch * 1.4f, legendY, 3 * s, kLine);
  c.text("odst\u0119p (min)", 24 * s, second + swatch * 1.8f, legendY, 0, 0.5f, kText);

  c.box(l.plotLeft, l.plotTop, l.plotRight, l.plotBottom, kPlot);
  const float line = std::max(1.0f, s);
  // Left axis: durations; right axis: intervals, at the same heights.
  const int rows = int(std::lround(l.durationTop / l.durationStep));
  // Both ends get a line, 0 and the top. The row count is rounded, as the division may come out
  // just under a whole number.
  for (int i = 0; i <= rows; ++i) {
    const float y = l.yOfDuration(i * l.durationStep);
    c.box(l.plotLeft, y - line / 2, l.plotRight, y + line / 2, kGrid);
    c.text(numberText(i * l.durationStep, "s"), 22 * s, l.plotLeft - 12 * s, y, 1, 0.5f, kText);
  }
  const int intervalRows = int(std::lround(l.intervalTop / l.intervalStep));
  for (int i = 0; i <= intervalRows; ++i) {
    // The step is in minutes and yOfInterval wants seconds.
    const float y = l.yOfInterval(i * l.intervalStep * 60);
    c.box(l.plotRight, y - line / 2, l.plotRight + 8 * s, y + line / 2, kLine);
    c.text(numberText(i * l.intervalStep, "min"), 22 * s, l.plotRight + 14 * s, y, 0, 0.5f, kLine);
  }
  for (double t : l.ticks) {
    const float x = l.xOf(t);
    c.box(x - line / 2, l.plotTop, x + line / 2, l.plotBottom + 8 * s, kGrid);
    c.text(clockText(t, l.tickMinutes > 1440), 22 * s, x, l.plotBottom + 14 * s, 0.5f, 0, kText);
  }

  // In a day's window a 30-second reading would be about half a pixel wide on a 1370-pixel plot,
  // so bars get a least width.
  const float minBar = std::max(2.0f, 4 * s);
  if (!l.dense) {
    for (const Reading& r : l.shown) {
      float x0 = l.xOf(std::max(r.start, l.from)), x1 = l.xOf(std::min(r.end, l.to));
      if (x1 - x0 < minBar) x1 = x0 + minBar;
      // A widened bar at the right edge is moved left rather than cut, which keeps its least
      // width.
      if (x1 > l.plotRight) {
        x0 -= x1 - l.plotRight;
        x1 = l.plotRight;
      }
      // The height is the whole duration, even when the window cuts off the bar's start.
      c.box(x0, l.yOfDuration(r.end - r.start), x1, l.plotBottom, kBar);
    }
    float px = 0, py = 0;
    bool have = false;
    for (std::size_t i = 0; i < l.shown.size(); ++i) {
      if (l.intervals[i] < 0) continue;
      const float x = l.xOf(l.shown[i].start), y = l.yOfInterval(l.intervals[i]);
      if (have) c.segment(px, py, x, y, 3 * s, kLine);
      px = x, py = y, have = true;
    }
    // The dots also show a lone interval, for which the loop above has no segment to draw.
    const float dot = std::max(3.0f, 5 * s);
    for (std::size_t i = 0; i < l.shown.size(); ++i) {
      if (l.intervals[i] < 0) continue;
      const float x = l.xOf(l.shown[i].start), y = l.yOfInterval(l.intervals[i]);
      c.box(x - dot, y - dot, x + dot, y + dot, kLine);
    }
  } else {
    // One column a pixel: the tallest bar, and the span of the intervals that start there.
    const int columns = std::max(1, int(l.plotRight - l.plotLeft));
    // -1 marks a column that nothing fell into, which works because durations and intervals are
    // not negative.
    std::vector<double> tallest(std::size_t(columns), -1), low(std::size_t(columns), -1), high(std::size_t(columns), -1),
        first(std::size_t(columns), -1), last(std::size_t(columns), -1);
    for (std::size_t i = 0; i < l.shown.size(); ++i) {
      const Reading& r = l.shown[i];
      const int col = std::clamp(int(l.xOf(std::max(r.start, l.from)) - l.plotLeft), 0, columns - 1);
      const std::size_t k = std::size_t(col);
      tallest[k] = std::max(tallest[k], r.end - r.start);
      const double v = l.intervals[i];
      if (v < 0) continue;
      // Readings arrive in start order, so first and last follow time while low and high follow
      // size. Intervals of 300, 120 and 240 in one column give low 120, high 300, first 300 and
      // last 240.
      if (low[k] < 0 || v < low[k]) low[k] = v;
      if (v > high[k]) high[k] = v;
      if (first[k] < 0) first[k] = v;
      last[k] = v;
    }
    for (int col = 0; col < columns; ++col) {
      const std::size_t k = std::size_t(col);
      if (tallest[k] < 0) continue;
      const float x = l.plotLeft + float(col);
      c.box(x, l.yOfDuration(tallest[k]), x + 1, l.plotBottom, kBar);
    }
    const float stroke = std::max(2.0f, 2 * s);
    float px = 0, py = 0;
    bool have = false;
    for (int col = 0; col < columns; ++col) {
      const std::size_t k = std::size_t(col);
      // Skipping leaves px and py at the last filled column, so the next segment bridges the gap.
      if (low[k] < 0) continue;
      const float x = l.plotLeft + float(col) + 0.5f;
      const float top = l.yOfInterval(high[k]), bottom = l.yOfInterval(low[k]);
      // Joins the previous column's last interval to this one's first, which keeps the line in
      // time order; the box then covers the column's whole range.
      if (have) c.segment(px, py, x, l.yOfInterval(first[k]), stroke, kLine);
      // Half a stroke is added at both ends, so a column with a single value still shows a mark.
      c.box(x - stroke / 2, top - stroke / 2, x + stroke / 2, std::max(bottom, top) + stroke / 2, kLine);
      px = x, py = l.yOfInterval(last[k]), have = true;
    }
  }
  // The plot's frame on top of what it holds.
  c.box(l.plotLeft - line, l.plotTop, l.plotLeft, l.plotBottom + line, kText);
  c.box(l.plotLeft - line, l.plotBottom, l.plotRight + line, l.plotBottom + line, kText);
  // In the interval line's colour, since this axis measures the intervals.
  c.box(l.plotRight, l.plotTop, l.plotRight + line, l.plotBottom + line, kLine);
  renderer.endFrame();
}

std::vector<uint8_t> renderChart(const ChartLayout& layout, std::string& error) {
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(layout.width, layout.height);
  if (!renderer) {
    error = "cannot draw a picture of " + std::to_string(layout.width) + "x" + std::to_string(layout.height);
    return {};
  }
  renderer->setClearColor(kBackground);
  drawChart(layout, *renderer);
  // Drained only after drawing, as the labels made in Canvas::text are used until the frame is
  // done.
  AutoreleasePool::current().drain();
  std::vector<uint8_t> pixels = renderer->readPixels();
  if (pixels.empty()) error = "cannot read the picture back";
  return pixels;
}

bool parseChartSize(const std::string& text, int& width, int& height, std::string& error) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  // The fourth conversion catches trailing text: "800x600" fills three values, "800x600px" four
  // and "800x" two, and only three pass. Signs pass here and are left to the range test.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) {
    error = "--size wants WxH, got '" + text + "'";
    return false;
  }
  if (w < kChartMinWidth || h < kChartMinHeight || w > kChartMaxSide || h > kChartMaxSide) {
    error = "--size must be from " + std::to_string(kChartMinWidth) + "x" + std::to_string(kChartMinHeight) + " to " +
            std::to_string(kChartMaxSide) + "x" + std::to_string(kChartMaxSide) + ", got '" + text + "'";
    return false;
  }
  // Set only on success, so the caller's values survive a refused text.
  width = w;
  height = h;
  return true;
}

int writeHistoryChart(const std::vector<Reading>& readings, const std::string& chartPath, const ChartOptions& options,
                      const std::string& contentRoot, std::ostream& err) {
  std::string error;
  FileUtils& files = FileUtils::instance();
  files.setResourceRoot(contentRoot);
  files.setSearchPaths({"universal"});
  setLogSink([](const std::string&) {});  // a missing font falls back; the chart says nothing of it

  const ChartLayout layout = layoutChart(readings, options);
  if (layout.damaged > 0)
    err << "lumaret-tools export: " << layout.damaged << " damaged reading(s) left out of the chart\n";
  std::vector<uint8_t> pixels = renderChart(layout, error);
  std::vector<uint8_t> png;
  // Encoding is skipped when there are no pixels, which keeps the reason renderChart gave in
  // `error`.
  const bool encoded = !pixels.empty() && ImageLoader::encodePng(layout.width, layout.height, pixels.data(), png);
  // Put back before any of the returns below, so that failures do not leave the log silenced.
  setLogSink(nullptr);
  FontCache::instance().purge();
  if (!encoded) {
    err << "lumaret-tools export: " << (error.empty() ? "cannot encode the chart" : error) << '\n';
    return 1;
  }
  // The target is first touched here, so a failed drawing or encoding leaves an earlier chart as
  // it was.
  if (!FileUtils::writeFileAtomically(chartPath, png.data(), png.size())) {
    err << "lumaret-tools export: cannot write " << chartPath << '\n';
    return 1;
  }
  return 0;
}

}  // namespace tools
