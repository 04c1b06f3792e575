#pragma once
// Runs the registered benchmarks, then prints each subject's time against its baseline from
// the same run as "ratio <subject>/<baseline> = X (target <= T)". Every benchmark prints its
// ratios in that one form, a line each (printRatio), so that scripts can read them all alike.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace lumaret_bench {

struct Ratio {
  std::string subject, baseline;
  double target;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> times_;
};

// The one line of a ratio; one above its target is named again on a line of its own.
inline void printRatio(const std::string& subject, const std::string& baseline, double value, double target) {
  std::printf("ratio %s/%s = %.2f (target <= %.2f)\n", subject.c_str(), baseline.c_str(), value, target);
  if (!(value <= target)) std::printf("above target: %s/%s\n", subject.c_str(), baseline.c_str());
}

inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Ratio& r : ratios) {
    double s = reporter.time(r.subject), b = reporter.time(r.baseline);
    if (s <= 0 || b <= 0) continue;
    printRatio(r.subject, r.baseline, s / b, r.target);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace lumaret_bench
