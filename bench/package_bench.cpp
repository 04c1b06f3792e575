// Installing a content package of about 20 MB (200 small files of 1-20 KB in ten folders and
// four of 4.5 MB, deflated) the way the updater does — verifyPackage with its size and
// SHA-256, unpackToStaging, swapIn, removeTree of the tree it replaced — against minizip's own
// plain extraction loop of the same archive into a fresh folder (fopen/fwrite, the same chunk
// size, no checks, no syncs).
//
// Each pair runs twice: in a memory file system (/dev/shm), where a sync costs nothing and the
// ratio shows the cost of the checks, the descriptors beneath the staging folder and the swap
// (target <= 1.5); and on the disk ($LUMARET_BENCH_DIR, else /tmp), where the install's syncs
// wait for the disk and the plain loop's writes never reach it, so that ratio says what the
// disk makes durability cost and has no target.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "engine/base/Log.h"
#include "source/content/PackageFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSmallFiles = 200, kFolders = 10, kLargeFiles = 4;
constexpr std::size_t kLargeBytes = 4718592;  // 4.5 MB

// Text-like bytes: words of a small alphabet, so that deflate has work to do and wins a little.
std::string compressibleBytes(std::size_t size, std::uint32_t seed) {
  std::string out(size, ' ');
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const unsigned pick = seed >> 27;
    out[i] = pick < 5 ? ' ' : char('a' + pick % 20);
  }
  return out;
}

struct Scratch {
  explicit Scratch(const std::string& base) {
    std::string pattern = base + "/lumaret-package-bench-XXXXXX";
    dir = !base.empty() && ::mkdtemp(pattern.data()) ? pattern + "/" : std::string();
  }
  ~Scratch() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  std::string dir;  // "" when it could not be made
};

Scratch& memoryScratch() {
  static Scratch s(fs::is_directory("/dev/shm") ? "/dev/shm" : "");
  return s;
}

Scratch& diskScratch() {
  const char* chosen = std::getenv("LUMARET_BENCH_DIR");
  static Scratch s(chosen && *chosen ? chosen : "/tmp");
  return s;
}

struct Package {
  std::string zip, sha256;
  std::uint64_t size = 0, contentBytes = 0;
  int entries = 0;
};

bool addEntry(zipFile zip, const std::string& name, const std::string& data) {
  zip_fileinfo info{};
  info.tmz_date = {0, 0, 12, 1, 0, 2024};
  if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION, 0) != ZIP_OK) {
    return false;
  }
  if (!data.empty() && zipWriteInFileInZip(zip, data.data(), unsigned(data.size())) != ZIP_OK) return false;
  return zipCloseFileInZip(zip) == ZIP_OK;
}

// Made once, in memory when there is a memory file system: where it is read from hardly
// matters, it stays in the page cache.
const Package& package() {
  static const Package made = [] {
    Package p;
    p.zip = (memoryScratch().dir.empty() ? diskScratch().dir : memoryScratch().dir) + "package.zip";
    zipFile zip = zipOpen64(p.zip.c_str(), APPEND_STATUS_CREATE);
    bool ok = zip != nullptr;
    for (int f = 0; ok && f < kFolders; ++f) {
      const std::string folder = "folder" + std::to_string(f) + "/";
      ok = addEntry(zip, folder, "");
      ++p.entries;
      for (int i = f; ok && i < kSmallFiles; i += kFolders) {
        const std::size_t bytes = 1024 + std::size_t(i) * 19 * 1024 / kSmallFiles;  // 1 to 20 KB
        ok = addEntry(zip, folder + "file" + std::to_string(i) + ".bin", compressibleBytes(bytes, std::uint32_t(i)));
        p.contentBytes += bytes;
        ++p.entries;
      }
    }
    for (int i = 0; ok && i < kLargeFiles; ++i) {
      ok = addEntry(zip, "large" + std::to_string(i) + ".bin", compressibleBytes(kLargeBytes, 1000u + std::uint32_t(i)));
      p.contentBytes += kLargeBytes;
      ++p.entries;
    }
    if (zip && zipClose(zip, nullptr) != ZIP_OK) ok = false;
    if (!ok) {
      std::fprintf(stderr, "package_bench: cannot write %s\n", p.zip.c_str());
      std::exit(1);
    }
    p.size = fs::file_size(p.zip);
    p.sha256 = content::sha256OfFile(p.zip);
    return p;
  }();
  return made;
}

void BM_InstallPackage(benchmark::State& state, Scratch& (*where)()) {
  const std::string& dir = where().dir;
  if (dir.empty()) {
    state.SkipWithError("no folder to work in");
    return;
  }
  const Package& p = package();
  const std::string storage = dir + "storage/";
  fs::create_directory(storage);
  for (auto _ : state) {
    std::string error;
    if (!content::verifyPackage(p.zip, p.size, p.sha256, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    const content::UnpackResult r = content::unpackToStaging(p.zip, storage);
    std::string old;
    if (!r.ok || !content::swapIn(storage, r.stagingDir, "0123456789abcdef0123456789abcdef", &old, &error)) {
      state.SkipWithError((r.ok ? error : r.error).c_str());
      break;
    }
    if (!old.empty()) content::removeTree(old);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(p.contentBytes));
  content::removeTree(storage);
}
BENCHMARK_CAPTURE(BM_InstallPackage, memory, memoryScratch)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InstallPackage, disk, diskScratch)->Unit(benchmark::kMillisecond);

// The loop of minizip's own extractor, with nothing around it.
bool plainExtract(const std::string& zipPath, const std::string& target, char* buffer, unsigned chunk) {
  unzFile zip = unzOpen64(zipPath.c_str());
  if (!zip) return false;
  bool ok = unzGoToFirstFile(zip) == UNZ_OK;
  while (ok) {
    char name[512];
    unz_file_info64 info;
    ok = unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK;
    if (!ok) break;
    const std::string path = target + name;
    if (path.back() == '/') {
      ok = ::mkdir(path.c_str(), 0700) == 0;
    } else if ((ok = unzOpenCurrentFile(zip) == UNZ_OK)) {
      FILE* out = std::fopen(path.c_str(), "wb");
      ok = out != nullptr;
      int n = 0;
      while (ok && (n = unzReadCurrentFile(zip, buffer, chunk)) > 0) ok = std::fwrite(buffer, 1, std::size_t(n), out) == std::size_t(n);
      if (n < 0) ok = false;
      if (out && std::fclose(out) != 0) ok = false;
      if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    }
    if (!ok) break;
    const int next = unzGoToNextFile(zip);
    if (next == UNZ_END_OF_LIST_OF_FILE) break;
    ok = next == UNZ_OK;
  }
  unzClose(zip);
  return ok;
}

void BM_MinizipExtract(benchmark::State& state, Scratch& (*where)()) {
  const std::string& dir = where().dir;
  if (dir.empty()) {
    state.SkipWithError("no folder to work in");
    return;
  }
  const Package& p = package();
  const std::string target = dir + "plain/";
  std::unique_ptr<char[]> buffer(new char[content::kCopyChunkBytes]);
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directory(target);
    state.ResumeTiming();
    if (!plainExtract(p.zip, target, buffer.get(), unsigned(content::kCopyChunkBytes))) {
      state.SkipWithError("minizip's extraction failed");
      break;
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(p.contentBytes));
  std::error_code ec;
  fs::remove_all(target, ec);
}
BENCHMARK_CAPTURE(BM_MinizipExtract, memory, memoryScratch)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MinizipExtract, disk, diskScratch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  engine::setLogSink([](const std::string&) {});
  const Package& p = package();
  std::printf("package: %d entries, %.1f MB of content, %.1f MB deflated; memory %s, disk %s\n", p.entries,
              double(p.contentBytes) / 1048576.0, double(p.size) / 1048576.0, memoryScratch().dir.c_str(),
              diskScratch().dir.c_str());
  const int result = lumaret_bench::runWithRatios(
      argc, argv, {{"BM_InstallPackage/memory", "BM_MinizipExtract/memory", 1.5}},
      [](const lumaret_bench::RatioReporter& reporter) {
        const double install = reporter.time("BM_InstallPackage/disk"), plain = reporter.time("BM_MinizipExtract/disk");
        if (install > 0 && plain > 0) {
          std::printf("on the disk, the install with its syncs takes %.2f times the plain extraction\n", install / plain);
        }
      });
  engine::setLogSink({});
  return result;
}
