// Reading a ~1 MB XML property list through our reader against libplist's own parse of the same
// bytes (the reader is that parse plus the conversion to our tree: the ratio shows what the
// conversion costs; target <= 1.3), and one stored-settings change with its atomic write
// against a plain unsynced write of the same bytes.

#include <plist/plist.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "engine/io/UserDefault.h"

using namespace engine;

namespace {

// A content-like document: many small dictionaries of every kind of value.
const std::string& megabyteXml() {
  static const std::string xml = [] {
    RefPtr<PlistDictionary> root(PlistDictionary::create());
    root->setString("name", "benchmark");
    RefPtr<PlistArray> items(PlistArray::create());
    root->setObject(items.get(), "items");
    std::string text;
    for (int i = 0; text.size() < (1u << 20); ++i) {
      PlistDictionary* item = PlistDictionary::create();
      item->setString("name", "element number " + std::to_string(i));
      item->setString("position", "{" + std::to_string(i % 320) + ", " + std::to_string(i % 480) + "}");
      item->setInteger("tag", i);
      item->setReal("scale", 0.5 + i * 0.001);
      item->setBoolean("visible", i % 3 != 0);
      PlistArray* frames = PlistArray::create();
      for (int f = 0; f < 3; ++f) frames->addObject(PlistString::create("frame_" + std::to_string(f) + ".png"));
      item->setObject(frames, "frames");
      item->setObject(PlistDate::create(1797981300 + i), "created");
      item->setObject(PlistData::create(std::vector<uint8_t>(12, uint8_t(i))), "blob");
      items->addObject(item);
      if (i % 256 == 0) text = writePlistXml(root.get());
    }
    text = writePlistXml(root.get());
    AutoreleasePool::current().drain();
    return text;
  }();
  return xml;
}

void BM_LibplistParseXml(benchmark::State& state) {
  const std::string& xml = megabyteXml();
  for (auto _ : state) {
    plist_t tree = nullptr;
    plist_from_xml(xml.data(), uint32_t(xml.size()), &tree);
    benchmark::DoNotOptimize(tree);
    plist_free(tree);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_LibplistParseXml)->Unit(benchmark::kMillisecond);

void BM_ReadPlistXml(benchmark::State& state) {
  const std::string& xml = megabyteXml();
  for (auto _ : state) {
    RefPtr<PlistValue> tree = readPlist(xml);
    benchmark::DoNotOptimize(tree.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_ReadPlistXml)->Unit(benchmark::kMillisecond);

// A settings store of typical size in a scratch writable folder.
struct SettingsFolder {
  SettingsFolder() {
    char name[] = "/tmp/lumaret-io-bench-XXXXXX";
    dir = ::mkdtemp(name) ? std::string(name) + "/" : std::string("/tmp/");
    FileUtils::instance().setWritablePath(dir);
    UserDefault::reset();
    UserDefault& ud = UserDefault::instance();
    for (int i = 0; i < 20; ++i) ud.setStringForKey("setting" + std::to_string(i), "value " + std::to_string(i));
  }
  ~SettingsFolder() {
    UserDefault::reset();
    FileUtils::reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

void BM_SettingsChangeAtomic(benchmark::State& state) {
  SettingsFolder folder;
  UserDefault& ud = UserDefault::instance();
  int value = 0;
  for (auto _ : state) ud.setIntegerForKey("counter", ++value);  // a new value: one write each
  state.counters["bytes_written"] =
      benchmark::Counter(double(std::filesystem::file_size(ud.getFilePath())));
}
BENCHMARK(BM_SettingsChangeAtomic)->Unit(benchmark::kMicrosecond);

// The same bytes written in place without syncing: what the safety costs.
void BM_PlainWriteSameBytes(benchmark::State& state) {
  SettingsFolder folder;
  UserDefault::instance().setIntegerForKey("counter", 1);
  std::vector<uint8_t> bytes;
  FileUtils::readFile(UserDefault::instance().getFilePath(), bytes);
  const std::string path = folder.dir + "plain.plist";
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) break;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  state.counters["bytes_written"] = benchmark::Counter(double(bytes.size()));
}
BENCHMARK(BM_PlainWriteSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args = lumaret_bench::withRepetitions(argc, argv);
  int count = int(args.size()) - 1;
  setLogSink([](const std::string&) {});
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  std::printf("property list: %zu bytes of XML\n", megabyteXml().size());
  lumaret_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto has = [&](const char* a, const char* b) { return reporter.has(a) && reporter.has(b) && reporter.time(b) > 0; };
  if (has("BM_ReadPlistXml", "BM_LibplistParseXml"))
    lumaret_bench::printRatio("BM_ReadPlistXml", "BM_LibplistParseXml",
                              reporter.time("BM_ReadPlistXml") / reporter.time("BM_LibplistParseXml"), 1.3);
  // The sync to the disk makes this one depend on the disk, so it has no target.
  if (has("BM_SettingsChangeAtomic", "BM_PlainWriteSameBytes"))
    std::printf("a settings change with its atomic write takes %.2f times a plain write of the same bytes\n",
                reporter.time("BM_SettingsChangeAtomic") / reporter.time("BM_PlainWriteSameBytes"));
  setLogSink({});
  return 0;
}
