// The effects of the widget set against the plainest work that does the same job, a pair each.
//
// Blur: AWTextureFilter::blur at radius 8 over the picture of a 1024 x 768 render texture,
// against a plain window sum without weights: the same two passes (rows into a buffer, then
// columns into the picture) over the same pixels, each value the mean of the 17 samples of its
// window, written with the same care (the sums of a block of bytes in registers, no bounds
// checks inside the picture, 32-bit sums), and the picture taken from and given back to the
// texture alike. What the ratio shows is the cost of
// the weights, of dividing by a divisor known only at run time and of the edge rule.
//
// Reset: KivoHandleReset::resetModal over the sample course (about 250 settings set, one write
// of the settings file) against one bare write of the same file after one change. The store
// holds what a learner who went through the course leaves: every key the reset sets and the
// score store's. What the ratio shows is the cost of setting the keys over the write itself.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "engine/base/Color.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/UserDefault.h"
#include "source/shell/Application.h"
#include "source/widgets/AWTextureFilter.h"
#include "source/widgets/KivoHandleReset.h"

using namespace engine;

namespace {

// ---- Blur ----

constexpr int kBlurWidth = 1024, kBlurHeight = 768, kBlurRadius = 8;

// A render texture with something to blur: colour blocks over a clear colour.
RefPtr<RenderTexture> blurTarget() {
  Director::reset();
  RefPtr<RenderTexture> target = RenderTexture::create(kBlurWidth, kBlurHeight);
  if (!target) return target;
  target->setClearColor(Color4B(20, 40, 60, 255));
  Node* root = Node::create();
  for (int i = 0; i < 24; ++i) {
    LayerColor* block = LayerColor::create(Color4B(uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 91), 200),
                                           float(60 + i * 13 % 200), float(40 + i * 29 % 160));
    block->setPosition(float(i * 97 % kBlurWidth), float(i * 61 % kBlurHeight));
    root->addChild(block);
  }
  target->renderNode(root);
  AutoreleasePool::current().drain();
  return target;
}

// out[j] = the mean of rows[k][j] over the window, for j < n; the sums of a block of bytes stay
// in registers while the rows go by.
void meanOfRows(uint8_t* __restrict out, const uint8_t* const* rows, int count, std::size_t n) {
  constexpr std::size_t kBlock = 16;
  constexpr uint32_t kTaps = 2 * kBlurRadius + 1;
  std::size_t j = 0;
  for (; j + kBlock <= n; j += kBlock) {
    uint32_t acc[kBlock] = {};
    for (int k = 0; k < count; ++k)
      for (std::size_t q = 0; q < kBlock; ++q) acc[q] += rows[k][j + q];
    for (std::size_t q = 0; q < kBlock; ++q) out[j + q] = uint8_t(acc[q] / kTaps);
  }
  for (; j < n; ++j) {
    uint32_t acc = 0;
    for (int k = 0; k < count; ++k) acc += rows[k][j];
    out[j] = uint8_t(acc / kTaps);
  }
}

// The unweighted window sum; samples beyond the picture are left out.
void plainWindowSum(Texture* texture) {
  constexpr int r = kBlurRadius, taps = 2 * r + 1, bpp = 4;
  const int w = texture->width(), h = texture->height();
  const std::size_t rowBytes = std::size_t(w) * bpp;
  std::vector<uint8_t> pixels = texture->pixels();
  std::vector<uint8_t> temp(pixels.size());
  const uint8_t* rows[taps];
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = pixels.data() + std::size_t(y) * rowBytes;
    uint8_t* out = temp.data() + std::size_t(y) * rowBytes;
    for (int k = 0; k < taps; ++k) rows[k] = src + std::size_t(k) * bpp;
    meanOfRows(out + std::size_t(r) * bpp, rows, taps, std::size_t(w - 2 * r) * bpp);
    for (int x : {0, w - r})
      for (int c = 0; c < r * bpp; ++c) {
        const int column = x + c / bpp;
        uint32_t sum = 0;
        for (int sx = std::max(0, column - r); sx <= std::min(w - 1, column + r); ++sx)
          sum += src[std::size_t(sx) * bpp + std::size_t(c % bpp)];
        out[std::size_t(x) * bpp + std::size_t(c)] = uint8_t(sum / taps);
      }
  }
  for (int y = 0; y < h; ++y) {
    int count = 0;
    for (int row = std::max(0, y - r); row <= std::min(h - 1, y + r); ++row)
      rows[count++] = temp.data() + std::size_t(row) * rowBytes;
    meanOfRows(pixels.data() + std::size_t(y) * rowBytes, rows, count, rowBytes);
  }
  texture->replacePixels(std::move(pixels));
}

// Each iteration blurs the picture the one before left: the same amount of work, whatever
// the pixels are.
void BM_BlurRenderTexture(benchmark::State& state) {
  RefPtr<RenderTexture> target = blurTarget();
  if (!target) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(AWTextureFilter::blur(target->getTexture(), kBlurRadius));
  Director::reset();
}
BENCHMARK(BM_BlurRenderTexture)->Unit(benchmark::kMillisecond);

void BM_PlainWindowSum(benchmark::State& state) {
  RefPtr<RenderTexture> target = blurTarget();
  if (!target) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  for (auto _ : state) {
    plainWindowSum(target->getTexture());
    benchmark::DoNotOptimize(target->getTexture()->pixels().data());
  }
  Director::reset();
}
BENCHMARK(BM_PlainWindowSum)->Unit(benchmark::kMillisecond);

// ---- Reset ----

// A scratch writable folder with the sample tablet course loaded and a store as a learner who
// went through it leaves it.
struct ResetFolder {
  ResetFolder() {
    char name[] = "/tmp/lumaret-effects-bench-XXXXXX";
    dir = ::mkdtemp(name) ? std::string(name) + "/" : std::string("/tmp/");
    FileUtils::instance().setWritablePath(dir);
    Application::db = readPlistDictionaryFile(std::string(LUMARET_CONTENT_DIR) + "universal/db-tablet.plist");
    UserDefault::reset();
    UserDefault::Batch batch;
    UserDefault& ud = UserDefault::instance();
    ud.setIntegerForKey("chapter", 3);
    for (int n = 1; n <= 100; ++n) {
      ud.setIntegerForKey(Application::chapterCurrentKey(n), 2);
      ud.setIntegerForKey(Application::chapterScoreKey(n), 4);
      const PlistArray* list = Application::db ? Application::db->arrayForKey("chapter" + std::to_string(n)) : nullptr;
      for (std::size_t q = 0; list && q < list->count(); ++q) {
        ud.setIntegerForKey(Application::questionKey(n, int(q)), 1);
        ud.setIntegerForKey("Score_" + std::to_string(n) + "_" + std::to_string(q), 1);
      }
    }
    ud.setIntegerForKey(KivoHandleReset::kMascotGenderKey, 1);
    handle = new KivoHandleReset();  // resetModal needs no dialog
    handle->release();
  }
  ~ResetFolder() {
    UserDefault::reset();
    Application::db = nullptr;
    FileUtils::reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  RefPtr<KivoHandleReset> handle;
};

ResetFolder& resetFolder() {
  static ResetFolder f;
  return f;
}

// One change, then the settings a reset sets: still one write.
void BM_ResetModal(benchmark::State& state) {
  ResetFolder& f = resetFolder();
  if (!Application::db) {
    state.SkipWithError("the sample course did not load");
    return;
  }
  UserDefault& ud = UserDefault::instance();
  const std::size_t writes = ud.fileWrites();
  for (auto _ : state) {
    UserDefault::Batch batch;
    ud.setIntegerForKey(KivoHandleReset::kMascotGenderKey, 1);
    f.handle->resetModal();
  }
  if (ud.fileWrites() - writes != std::size_t(state.iterations())) state.SkipWithError("not one write per reset");
}
BENCHMARK(BM_ResetModal)->Unit(benchmark::kMicrosecond);

void BM_OneFlush(benchmark::State& state) {
  resetFolder();
  UserDefault& ud = UserDefault::instance();
  const std::size_t writes = ud.fileWrites();
  for (auto _ : state) {
    UserDefault::Batch batch;
    ud.setIntegerForKey(KivoHandleReset::kMascotGenderKey, 1 - ud.getIntegerForKey(KivoHandleReset::kMascotGenderKey));
  }
  if (ud.fileWrites() - writes != std::size_t(state.iterations())) state.SkipWithError("not one write per flush");
}
BENCHMARK(BM_OneFlush)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // A ratio a pair, in the order of the sections above.
  const std::vector<lumaret_bench::Ratio> ratios = {
      {"BM_BlurRenderTexture", "BM_PlainWindowSum", 1.5},
      {"BM_ResetModal", "BM_OneFlush", 1.5},
  };
  return lumaret_bench::runWithRatios(argc, argv, ratios);
}
