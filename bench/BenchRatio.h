#pragma once
// Runs the registered benchmarks, then prints each subject's time against its baseline from
// the same run as "ratio <subject>/<baseline> = X (target <= T)". Every benchmark prints its
// ratios in that one form, a line each (printRatio), so that scripts can read them all alike.
//
// Unless the command line says otherwise, each benchmark runs five times, interleaved with the
// others, and ratios compare medians: a busy machine then slows subject and baseline alike.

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

// Keeps each benchmark's seconds per iteration (the median when there are repetitions, else
// the first run), by the benchmark's name with its arguments ("BM_Recalculate/100").
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians_[name] = seconds;
      } else if (r.run_type == Run::RT_Iteration && !firsts_.count(name)) {
        firsts_[name] = seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  bool has(const std::string& name) const { return medians_.count(name) || firsts_.count(name); }
  // 0 when the benchmark did not run.
  double time(const std::string& name) const {
    if (auto it = medians_.find(name); it != medians_.end()) return it->second;
    auto it = firsts_.find(name);
    return it == firsts_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> medians_, firsts_;
};

// The one line of a ratio; one above its target is named again on a line of its own.
inline void printRatio(const std::string& subject, const std::string& baseline, double value, double target) {
  std::printf("ratio %s/%s = %.2f (target <= %.2f)\n", subject.c_str(), baseline.c_str(), value, target);
  if (!(value <= target)) std::printf("above target: %s/%s\n", subject.c_str(), baseline.c_str());
}

// The command line with five interleaved repetitions reported as aggregates, unless it
// chooses its own repetitions. The texts live as long as the program.
inline std::vector<char*> withRepetitions(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  bool chosen = false;
  for (int i = 1; i < argc; ++i) chosen |= std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  if (!chosen && !args.empty()) args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
  args.push_back(nullptr);
  return args;
}

inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  std::vector<char*> args = withRepetitions(argc, argv);
  int count = int(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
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
