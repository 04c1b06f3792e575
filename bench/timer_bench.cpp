// The contraction store and the analysis. Loading a history of 10,000 readings (readDb)
// against libplist's own read and parse of the same file, and saving it (saveDb) against
// libplist writing the same XML through the same atomic write, so the sync costs the same on
// both sides (targets <= 1.3). The analysis on a log of 100,000 readings against one of 100:
// it looks only at the recent readings, so the log's length must not show (target <= 1.5).

#include <plist/plist.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/scene/Director.h"
#include "source/timer/Home.h"

using namespace engine;

namespace {

constexpr int kStoreReadings = 10000;
constexpr int64_t kNow = 1766397600;

// A log of `n` readings five minutes apart, the newest ending a minute ago.
ContractionLog logOf(int n) {
  ContractionLog log;
  for (int i = 0; i < n; ++i) {
    const double start = double(kNow) - 60 - 60 - double(n - 1 - i) * 300;
    log.append(start, start + 45 + i % 30);
  }
  return log;
}

// A scratch writable folder holding the store of 10,000 readings.
struct StoreFolder {
  StoreFolder() {
    char name[] = "/tmp/lumaret-timer-bench-XXXXXX";
    dir = ::mkdtemp(name) ? std::string(name) + "/" : std::string("/tmp/");
    FileUtils::instance().setWritablePath(dir);
    Home::resetState();
    Home::contractionLog() = logOf(kStoreReadings);
    Home::saveDb();
    path = Home::dbPath();
  }
  ~StoreFolder() {
    Home::resetState();
    FileUtils::reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir, path;
};

StoreFolder& folder() {
  static StoreFolder f;
  return f;
}

void BM_LibplistReadStore(benchmark::State& state) {
  const std::string& path = folder().path;
  std::size_t size = 0;
  for (auto _ : state) {
    std::vector<uint8_t> bytes;  // a new buffer per read, as readDb has
    FileUtils::readFile(path, bytes);
    size = bytes.size();
    plist_t tree = nullptr;
    plist_from_xml(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), &tree);
    benchmark::DoNotOptimize(tree);
    plist_free(tree);
  }
  state.counters["bytes"] = double(size);
}
BENCHMARK(BM_LibplistReadStore)->Unit(benchmark::kMillisecond);

void BM_ReadDb(benchmark::State& state) {
  folder();
  for (auto _ : state) {
    Home::readDb();
    benchmark::DoNotOptimize(Home::readings().data());
  }
  if (Home::currentReading() != kStoreReadings) state.SkipWithError("the store did not load");
}
BENCHMARK(BM_ReadDb)->Unit(benchmark::kMillisecond);

void BM_LibplistWriteStore(benchmark::State& state) {
  const std::string& path = folder().path;
  std::vector<uint8_t> bytes;
  FileUtils::readFile(path, bytes);
  plist_t tree = nullptr;
  plist_from_xml(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), &tree);
  const std::string scratch = folder().dir + "libplist.plist";
  for (auto _ : state) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(tree, &xml, &length);
    FileUtils::writeFileAtomically(scratch, xml, length);
    plist_to_xml_free(xml);
  }
  plist_free(tree);
}
BENCHMARK(BM_LibplistWriteStore)->Unit(benchmark::kMillisecond);

void BM_SaveDb(benchmark::State& state) {
  folder();
  Home::contractionLog() = logOf(kStoreReadings);
  for (auto _ : state) {
    if (!Home::saveDb()) state.SkipWithError("the store was not written");
  }
}
BENCHMARK(BM_SaveDb)->Unit(benchmark::kMillisecond);

void BM_Recalculate(benchmark::State& state) {
  ManualClock clock{double(kNow)};
  Clock::setCurrent(&clock);
  folder();
  RefPtr<Home> home(Home::create());
  Home::contractionLog() = logOf(int(state.range(0)));
  for (auto _ : state) {
    home->recalculate();
    benchmark::DoNotOptimize(home->verdict().headline.data());
  }
  if (home->verdict().headline != "Możliwe, że to już!") state.SkipWithError("unexpected verdict");
  home = nullptr;
  AutoreleasePool::current().drain();
  Clock::setCurrent(nullptr);
}
BENCHMARK(BM_Recalculate)->Arg(100)->Arg(100000)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  setLogSink([](const std::string&) {});
  Director::instance().setFrameSize(Size(1024, 768));
  int result = lumaret_bench::runWithRatios(
      argc, argv,
      {{"BM_ReadDb", "BM_LibplistReadStore", 1.3},
       {"BM_SaveDb", "BM_LibplistWriteStore", 1.3},
       {"BM_Recalculate/100000", "BM_Recalculate/100", 1.5}});
  setLogSink({});
  return result;
}
