#pragma once
// Runs the registered benchmarks, then prints each subject's time against its baseline from
// the same run as "ratio <subject>/<baseline> = X (target <= T)". Every benchmark prints its
// ratios in that one form, a line each (printRatio), so that scripts can read them all alike.
//
// Unless the command line says otherwise, each benchmark runs five times, interleaved with the
// others, and ratios compare medians: a busy machine then slows subject and baseline alike.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lumaret_bench {

struct Ratio {
  std::string subject, baseline;
  double target;
};

// Keeps each benchmark's seconds per iteration and its counters (the medians when there are
// repetitions, else the first run's), by the benchmark's name with its arguments
// ("BM_Recalculate/100").
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians_[name] = seconds;
        for (const auto& [counter, value] : r.counters) medianCounters_[name][counter] = value.value;
      } else if (r.run_type == Run::RT_Iteration && !firsts_.count(name)) {
        firsts_[name] = seconds;
        for (const auto& [counter, value] : r.counters) firstCounters_[name][counter] = value.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Counter `counter` of benchmark `name`; 0 when it did not run or has none.
  double counter(const std::string& name, const std::string& counter) const {
    for (const auto* kept : {&medianCounters_, &firstCounters_}) {
      auto it = kept->find(name);
      if (it == kept->end()) continue;
      auto c = it->second.find(counter);
      return c == it->second.end() ? 0 : c->second;
    }
    return 0;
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
  std::map<std::string, std::map<std::string, double>> medianCounters_, firstCounters_;
};

// The one line of a ratio; one above its target is named again on a line of its own.
inline void printRatio(const std::string& subject, const std::string& baseline, double value, double target) {
  std::printf("ratio %s/%s = %.2f (target <= %.2f)\n", subject.c_str(), baseline.c_str(), value, target);
  if (!(value <= target)) std::printf("above target: %s/%s\n", subject.c_str(), baseline.c_str());
}

// A ratio named by what it compares rather than by two benchmarks ("ratio mean frame = X
// (target <= T)"), in the same form otherwise.
inline void printNamedRatio(const std::string& name, double value, double target) {
  std::printf("ratio %s = %.2f (target <= %g)\n", name.c_str(), value, target);
  if (!(value <= target)) std::printf("above target: %s\n", name.c_str());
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

// `after`, when given, prints what the plain ratios cannot say, from the same runs.
inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios,
                         const std::function<void(const RatioReporter&)>& after = {}) {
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
  if (after) after(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace lumaret_bench
