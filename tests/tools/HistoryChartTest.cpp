// The history chart: where its window, bars, line and ticks go for known histories, what the
// drawn picture holds in its pixel columns, the empty state, damaged readings, and the command.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sys/wait.h>

#include <sstream>

#include "engine/render/ImageLoader.h"
#include "tools/HistoryChart.h"
#include "tools/HistoryExport.h"
#include "tools/ToolsTestSupport.h"

namespace {

using toolstest::listing;
using toolstest::read;
using toolstest::write;

// Checks tools::layoutChart by its numbers and tools::renderChart by its pixels. The layout cases
// build readings from kT0 and compare window, scales and ticks with worked-out values. Where a
// case also draws, it looks for the bar and line colours at places the same layout computes, so
// picture and layout are held against each other. Ticks follow local time, so Zone has to be set
// before the layout is made. The command cases go through the export instead, in the process or as
// the built program, and judge status, messages and files.
constexpr double kT0 = 1766397600;  // 2025-12-22 10:00:00 UTC

// Sets TZ for one scope.
class Zone {
 public:
  explicit Zone(const char* tz) {
    // The old value is copied before setenv, which may overwrite the text getenv points to; had_
    // tells an unset TZ from an empty one.
    if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
    setenv("TZ", tz, 1);
    // localtime_r need not look at TZ itself, so tzset has to follow each change of it.
    tzset();
  }
  ~Zone() {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

// Four bytes a pixel, row after row: in a picture 1000 wide, (3, 2) starts at byte (2 * 1000 + 3)
// * 4 = 8012. at() does no range check, so x and y must lie inside.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  engine::Color4B at(int x, int y) const {
    const uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    return engine::Color4B(p[0], p[1], p[2], p[3]);
  }
};

// The bars' pink and the line's blue, with the software rasteriser's rounding.
bool isBar(engine::Color4B c) { return std::abs(c.r - 205) <= 3 && std::abs(c.g - 72) <= 3 && std::abs(c.b - 110) <= 3; }
bool isLine(engine::Color4B c) { return std::abs(c.r - 40) <= 3 && std::abs(c.g - 96) <= 3 && std::abs(c.b - 170) <= 3; }

// A function that returns a value cannot use ASSERT, so after a failure here the caller still goes
// on with what came back.
Picture draw(const tools::ChartLayout& layout) {
  std::string error;
  Picture p{layout.width, layout.height, tools::renderChart(layout, error)};
  EXPECT_EQ(error, "");
  EXPECT_EQ(p.rgba.size(), std::size_t(layout.width) * std::size_t(layout.height) * 4);
  return p;
}

// The topmost and bottommost bar pixels of column x inside the plot; -1 when none.
std::pair<int, int> barSpan(const Picture& p, const tools::ChartLayout& l, int x) {
  int top = -1, bottom = -1;
  for (int y = int(l.plotTop); y <= int(l.plotBottom); ++y) {
    if (!isBar(p.at(x, y))) continue;
    // The first hit fixes the top and each later one moves the bottom, so pixels of another colour
    // in between do not cut the span short.
    if (top < 0) top = y;
    bottom = y;
  }
  return {top, bottom};
}

// The durations are taken in turn and repeat when there are fewer than count; the list must not be
// empty, as its size divides. regular(4, 300, {40}) starts at kT0 + 0, 300, 600 and 900.
std::vector<Reading> regular(int count, double every, const std::vector<double>& durations) {
  std::vector<Reading> readings;
  for (int i = 0; i < count; ++i) {
    const double start = kT0 + i * every;
    readings.push_back({start, start + durations[std::size_t(i) % durations.size()], true});
  }
  return readings;
}

TEST(HistoryChart, BarsStandAtTheirStartsAsTallAsTheyLasted) {
  Zone utc("UTC");
  // Five contractions ten minutes apart: 40 min, so the window runs from the first start.
  const std::vector<double> durations = {30, 60, 90, 45, 75};
  const std::vector<Reading> readings = regular(5, 600, durations);
  const tools::ChartLayout l = tools::layoutChart(readings, {0, 1000, 500});
  EXPECT_EQ(l.from, kT0);
  EXPECT_EQ(l.to, kT0 + 2400 + 75);
  ASSERT_EQ(l.shown.size(), 5u);
  EXPECT_FALSE(l.dense);
  EXPECT_EQ(l.durationTop, 100) << "90 s and some room, in steps of 20 s";
  // Nothing comes before the first reading, hence -1. The others count from start to start: from
  // the end of the 90 s reading to the next start would be 510.
  EXPECT_EQ(l.intervals[0], -1);
  EXPECT_EQ(l.intervals[3], 600);
  // The window and 2 % either side span the plot.
  const double margin = (l.to - l.from) * tools::kWindowMargin;
  EXPECT_NEAR(l.xOf(l.from - margin), l.plotLeft, 1e-3);
  EXPECT_NEAR(l.xOf(l.to + margin), l.plotRight, 1e-3);
  // Starts ten minutes apart stand equally far apart.
  EXPECT_NEAR(l.xOf(kT0 + 1200) - l.xOf(kT0 + 600), l.xOf(kT0 + 600) - l.xOf(kT0), 1e-3);

  const Picture p = draw(l);
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const Reading& r = readings[i];
    const int x = int(std::lround((l.xOf(r.start) + l.xOf(r.end)) / 2));
    const auto [top, bottom] = barSpan(p, l, x);
    EXPECT_NEAR(top, l.yOfDuration(durations[i]), 1.5) << "bar " << i;
    // Rows count downwards and the plot's bottom edge closes the bar, so its last row is the one
    // above that edge.
    EXPECT_NEAR(bottom, l.plotBottom - 1, 1.5) << "bar " << i;
    // Half way to the next start there is no bar.
    const int gap = int(l.xOf(r.start + 300));
    // The longest bar is 90 s, so 300 s after a start is at least 210 s past its end.
    EXPECT_EQ(barSpan(p, l, gap).first, -1) << "after bar " << i;
  }
  // The line goes through a point above each start but the first.
  for (std::size_t i = 1; i < readings.size(); ++i) {
    // The intervals are all 600 s, so the points share one height; their x is the bar's start, not
    // its middle.
    const int x = int(std::lround(l.xOf(readings[i].start))), y = int(std::lround(l.yOfInterval(600)));
    EXPECT_TRUE(isLine(p.at(x, y))) << "point " << i;
  }
}

TEST(HistoryChart, TheWindowIsTheLastHoursAskedOrAtMostADay) {
  Zone utc("UTC");
  // One contraction an hour for 30 hours.
  const std::vector<Reading> readings = regular(30, 3600, {60});
  const double last = kT0 + 29 * 3600 + 60;

  tools::ChartLayout l = tools::layoutChart(readings, {0, 1600, 900});
  EXPECT_EQ(l.to, last);
  EXPECT_EQ(l.from, last - 24 * 3600) << "all, but at most the last 24 hours";
  // The window opens at kT0 + 18060, the very second the sixth reading ends. It counts, and with
  // the 24 after it makes 25.
  EXPECT_EQ(l.shown.size(), 25u) << "the reading that ends just inside counts";

  l = tools::layoutChart(readings, {2.5, 1600, 900});
  EXPECT_EQ(l.from, last - 2.5 * 3600);
  // The window now opens at kT0 + 95460. The reading of hour 26 ended at 93660 and is out; those
  // of hours 27, 28 and 29 remain.
  ASSERT_EQ(l.shown.size(), 3u);
  EXPECT_EQ(l.shown.front().start, kT0 + 27 * 3600);
  // Taken from the shown readings alone, this interval would be -1.
  EXPECT_EQ(l.intervals.front(), 3600) << "measured from the reading before the window";

  l = tools::layoutChart(regular(1, 0, {60}), {0, 1600, 900});
  EXPECT_EQ(l.to - l.from, 1800) << "never less than half an hour";
}

TEST(HistoryChart, HourTicksFallOnWholeLocalHours) {
  const std::vector<Reading> readings = regular(13, 900, {50});  // three hours
  // Two of the zones are half an hour off UTC's whole hours, where ticks set on UTC hours would
  // miss the local ones. The names need the system's time zone database.
  for (const char* zone : {"UTC", "Asia/Kolkata", "Europe/Warsaw", "America/St_Johns"}) {
    Zone z(zone);
    const tools::ChartLayout l = tools::layoutChart(readings, {0, 1600, 900});
    ASSERT_FALSE(l.ticks.empty()) << zone;
    EXPECT_LE(l.ticks.size(), 12u);
    const double margin = (l.to - l.from) * tools::kWindowMargin;
    for (double t : l.ticks) {
      EXPECT_GE(t, l.from - margin);
      EXPECT_LE(t, l.to + margin);
      const std::time_t s = std::time_t(t);
      std::tm local{};
      localtime_r(&s, &local);
      // Minutes since local midnight: with ticks every 60 minutes, 10:30 would give 630 % 60 = 30
      // and fail.
      EXPECT_EQ((local.tm_hour * 60 + local.tm_min) % int(l.tickMinutes), 0) << zone << " at " << t;
    }
  }
  // Ten hours take hourly ticks; at +05:30 whole local hours are half past in UTC.
  Zone kolkata("Asia/Kolkata");
  const tools::ChartLayout l = tools::layoutChart(regular(11, 3600, {50}), {0, 1600, 900});
  EXPECT_EQ(l.tickMinutes, 60);
  for (double t : l.ticks) EXPECT_EQ(std::fmod(t, 3600), 1800) << t;
}

TEST(HistoryChart, DamagedReadingsAreLeftOutAndCounted) {
  Zone utc("UTC");
  std::vector<Reading> readings = regular(4, 300, {40});
  const double nan = std::nan("");
  readings.insert(readings.begin() + 2, {kT0 + 700, kT0 + 650, true});  // ends before it starts
  readings.push_back({nan, kT0 + 2000, true});
  readings.push_back({kT0 + 3000, 0, false});  // never ended
  // The flag is true, both numbers are finite and the end follows the start, so none of the checks
  // that catch the other three would catch this one.
  readings.push_back({kT0, 1e300, true});
  const tools::ChartLayout l = tools::layoutChart(readings, {0, 800, 400});
  EXPECT_EQ(l.damaged, 4u);
  EXPECT_EQ(l.shown.size(), 4u);
  EXPECT_EQ(l.to, kT0 + 900 + 40) << "the damaged ends do not stretch the window";
}

TEST(HistoryChart, NothingToDrawGivesTheEmptyState) {
  for (const std::vector<Reading>& readings :
       {std::vector<Reading>{}, std::vector<Reading>{{kT0, kT0 - 5, true}}}) {
    const tools::ChartLayout l = tools::layoutChart(readings, {0, 640, 360});
    EXPECT_TRUE(l.empty());
    const Picture p = draw(l);
    int bar = 0, dark = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        bar += isBar(p.at(x, y));
        // The message's dark letters in the middle of the plot.
        const bool middle = std::abs(y - p.height / 2) < 30 && std::abs(x - p.width / 2) < 150;
        // Counting dark pixels shows that some text is there, not what it says.
        dark += middle && p.at(x, y).r < 120;
      }
    EXPECT_EQ(bar, 0);
    EXPECT_GT(dark, 50) << "the empty-state message";
  }
}

TEST(HistoryChart, ManyReadingsAreDrawnAColumnAtATime) {
  Zone utc("UTC");
  // 20,000 contractions five seconds apart, of 20 and 59 s in turn: far more than pixel columns.
  std::vector<Reading> readings;
  // A 59 s reading begins every 10 s, so after the first few seconds there is a long bar over
  // every moment, whichever column is looked at.
  for (int i = 0; i < 20000; ++i) readings.push_back({kT0 + i * 5.0, kT0 + i * 5.0 + (i % 2 ? 59 : 20), true});
  const tools::ChartLayout l = tools::layoutChart(readings, {0, 1200, 600});
  EXPECT_TRUE(l.dense);
  // The readings cover 19999 * 5 + 59 = 100054 s, more than a day's 86400, so the window opens
  // 13654 s after kT0.
  EXPECT_EQ(l.from, kT0 + 19999 * 5.0 + 59 - 24 * 3600);
  EXPECT_EQ(l.durationTop, 75) << "59 s and some room, in steps of 15 s";
  const Picture p = draw(l);
  // Every column under the window's readings holds the column's tallest bar (59 s).
  for (double t = l.from + 600; t < l.to - 600; t += 1800) {
    const int x = int(l.xOf(t));
    EXPECT_NEAR(barSpan(p, l, x).first, l.yOfDuration(59), 2.0) << t;
  }
}

TEST(HistoryChart, SizesParseWithinTheLimits) {
  // The pairs sit on both sides of a limit: 320 and 319, 8192 and 8193 for the width, 200 and 199
  // for the height. The other refusals show that the whole text must be two plain numbers with one
  // x between.
  const struct {
    const char* text;
    bool ok;
    int w, h;
  } cases[] = {{"800x400", true, 800, 400},  {"320X200", true, 320, 200}, {"8192x8192", true, 8192, 8192},
               {"319x200", false, 0, 0},     {"800x199", false, 0, 0},    {"8193x400", false, 0, 0},
               {"800", false, 0, 0},         {"800x400x2", false, 0, 0},  {"-800x400", false, 0, 0},
               {"800x400px", false, 0, 0},   {"", false, 0, 0}};
  for (const auto& c : cases) {
    int w = 0, h = 0;
    std::string error;
    EXPECT_EQ(tools::parseChartSize(c.text, w, h, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    } else {
      EXPECT_NE(error.find("--size"), std::string::npos) << c.text;
    }
  }
}

// Runs the export in the process on a store in the fixture's own directory. dir ends in a slash,
// so file names are joined to it directly.
class ChartCommandTest : public toolstest::TempDirTest {
 protected:
  static std::string store(const std::vector<std::string>& readings) { return toolstest::historyStore(readings); }
  int run(const tools::ExportOptions& options, std::string& out, std::string& err) {
    return toolstest::runExport(options, out, err);
  }
  tools::ExportOptions chartOptions(const std::string& chart) {
    tools::ExportOptions o(dir);
    o.chart = chart;
    o.contentRoot = LUMARET_CONTENT_DIR;
    o.chartOptions.width = 900;
    o.chartOptions.height = 500;
    return o;
  }
};

TEST_F(ChartCommandTest, WritesAPictureOfTheAskedSizeAtomicallyAndTellsOfDamage) {
  write(dir + "dbc.plist", store({"{1766397600.000000,1766397660.000000}", "{1766397900.000000,1766397945.000000}",
                                  "{nan,1766398000.000000}", "{1766398200.000000,1766398100.000000}"}));
  std::string out, err;
  ASSERT_EQ(run(chartOptions(dir + "chart.png"), out, err), 0) << err;
  EXPECT_EQ(out, "") << "the chart takes the table's place";
  EXPECT_EQ(err, "lumaret-tools export: 2 damaged reading(s) left out of the chart\n");
  std::vector<uint8_t> png;
  ASSERT_TRUE(engine::ImageLoader::readFile(dir + "chart.png", png));
  engine::DecodedImage image;
  ASSERT_TRUE(engine::ImageLoader::decode(png.data(), png.size(), image));
  EXPECT_EQ(image.width, 900);
  EXPECT_EQ(image.height, 500);
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"chart.png", "dbc.plist"})) << "no temporary file left";

  // With --output the table is written as well.
  tools::ExportOptions both = chartOptions(dir + "chart.png");
  both.output = dir + "table.csv";
  ASSERT_EQ(run(both, out, err), 0) << err;
  EXPECT_EQ(read(dir + "table.csv").substr(0, 9), "start,end");
}

TEST_F(ChartCommandTest, AnUnreadableHistoryGivesStatusOneAndStaysUntouched) {
  const std::string broken = "this is not a property list";
  write(dir + "dbc.plist", broken);
  std::string out, err;
  EXPECT_EQ(run(chartOptions(dir + "chart.png"), out, err), 1);
  EXPECT_NE(err.find("not a history"), std::string::npos) << err;
  EXPECT_EQ(read(dir + "dbc.plist"), broken);
  EXPECT_EQ(listing(dir), std::vector<std::string>{"dbc.plist"}) << "no chart, nothing moved aside";

  // The store is still broken, which alone would give 1, so refusing the target takes precedence
  // over the unreadable history.
  EXPECT_EQ(run(chartOptions(dir + "dbc.plist"), out, err), 2) << "never over the history";
  EXPECT_EQ(read(dir + "dbc.plist"), broken);
}

TEST_F(ChartCommandTest, TheProgramTakesTheChartOptions) {
  write(dir + "dbc.plist", store({"{1766397600.000000,1766397660.000000}"}));
  auto tool = [&](const std::string& args) {
    const std::string cmd = std::string(LUMARET_TOOLS_BINARY) + " export " + dir + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // system returns a wait status, not the exit code. A program ended by a signal gives -1, which
    // matches neither 0 nor 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(tool("--chart " + dir + "c.png --hours 1.5 --size 640x360"), 0);
  std::vector<uint8_t> png;
  ASSERT_TRUE(engine::ImageLoader::readFile(dir + "c.png", png));
  int w = 0, h = 0;
  EXPECT_TRUE(engine::ImageLoader::inspectPng(png.data(), png.size(), w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  // The first two lack the --chart they belong to; the others give a value out of range or no
  // number. Status 2 marks a wrong call, apart from the 1 of an unreadable history.
  for (const char* bad : {"--hours 2", "--size 640x360", "--chart x.png --hours 0", "--chart x.png --hours abc",
                          "--chart x.png --hours 9000", "--chart x.png --size 10x10"})
    EXPECT_EQ(tool(bad), 2) << bad;
}

}  // namespace
