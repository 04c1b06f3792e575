// Launch to the first drawn frame, headless, against the work it cannot avoid: parsing both
// scene files and the course database, and decoding the splash picture, the one picture the
// first frame shows.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchRatio.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Device.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"

using namespace engine;

namespace {
const std::string kContent = LUMARET_CONTENT_DIR;

// Draws nothing but takes the pixels of every texture it is given, as any renderer must to
// upload them: the frame costs what its pictures cost, and only those.
class UploadingRenderer final : public Renderer {
 public:
  void beginFrame(Size) override { ++frames_; }
  void endFrame() override {}
  void drawTriangles(const Texture* texture, const Vertex*, std::size_t, BlendMode) override {
    if (texture) sum_ += texture->pixels().empty() ? 0 : texture->pixels()[0];
  }
  int frames() const { return frames_; }
  unsigned sum() const { return sum_; }

 protected:
  void applyScissor(const Rect*) override {}

 private:
  int frames_ = 0;
  unsigned sum_ = 0;
};

void prepare() {
  Director::reset();
  TextureCache::instance().removeAll();
  KivoDesigner::reset();
  Application::resetState();
  FileUtils::instance().setResourceRoot(kContent);
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
  setLogSink([](const std::string&) {});
  char tmpl[] = "/tmp/lumaret-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  FileUtils::instance().setWritablePath(tmpl);
  UserDefault::reset();
  Device::setDPI(160);
  UploadingRenderer renderer;
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    Director::instance().setRenderer(&renderer);
    Director::instance().setFrameSize(Size(2048, 1536));
    state.ResumeTiming();
    Application app;
    app.applicationDidFinishLaunching(nullptr);
    benchmark::DoNotOptimize(renderer.frames());
    benchmark::DoNotOptimize(renderer.sum());
  }
  prepare();
  setLogSink(nullptr);
  std::system((std::string("rm -rf '") + tmpl + "'").c_str());
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_ParseScenesAndDecodeSplash(benchmark::State& state) {
  const std::string scenes = kContent + "universal/Scenes2.plist";
  const std::string selectors = kContent + "universal/Selectors.plist";
  // The launch loads the course before the home scene is built: that parse cannot be avoided.
  const std::string course = kContent + "universal/db-tablet.plist";
  std::string picture = kContent + "universal/Default@2x~ipad.png";
  std::vector<uint8_t> a, b, p, c;
  if (!FileUtils::readFile(scenes, a) || !FileUtils::readFile(selectors, b) ||
      !FileUtils::readFile(picture, p)) {
    state.SkipWithError("build the content first (the lumaret_content target)");
    return;
  }
  for (auto _ : state) {
    // The files are read again each time, as the launch must.
    FileUtils::readFile(scenes, a);
    FileUtils::readFile(selectors, b);
    FileUtils::readFile(picture, p);
    FileUtils::readFile(course, c);
    auto s = readPlistDictionary(a.data(), a.size());
    auto d = readPlistDictionary(c.data(), c.size());
    benchmark::DoNotOptimize(d.get());
    auto t = readPlistDictionary(b.data(), b.size());
    DecodedImage image;
    ImageLoader::decode(p.data(), p.size(), image);
    benchmark::DoNotOptimize(s.get());
    benchmark::DoNotOptimize(t.get());
    benchmark::DoNotOptimize(image.rgba.data());
  }
}
BENCHMARK(BM_ParseScenesAndDecodeSplash)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  return lumaret_bench::runWithRatios(
      argc, argv, {{"BM_LaunchToFirstFrame", "BM_ParseScenesAndDecodeSplash", 1.5}});
}
