// One frame of the director over 1,000 nodes that each run RepeatForever(Sequence(MoveBy,
// RotateBy)), against updating 1,000 plain structs with the same arithmetic.

#include <cmath>
#include <numbers>
#include <vector>

#include "BenchRatio.h"
#include "engine/actions/Actions.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {
constexpr int kNodes = 1000;
constexpr float kDt = 1.0f / 60;

void BM_MainLoop1000Nodes(benchmark::State& state) {
  Director::reset();
  Director& d = Director::instance();
  RecordingRenderer renderer;
  d.setRenderer(&renderer);
  Scene* scene = Scene::create();
  for (int i = 0; i < kNodes; ++i) {
    Node* n = Node::create();
    n->setContentSize(Size(10, 10));
    // Integer division and remainder lay the nodes out 40 to a row, 10 apart: node 41 lands at
    // (10, 10).
    n->setPosition(float(i % 40) * 10, float(i / 40) * 10);
    n->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(1, {5, 0}), RotateBy::create(1, 90))));
    scene->addChild(n);
  }
  d.runWithScene(scene);
  // One untimed frame with a zero step keeps first-frame work out of the measured loop.
  d.mainLoop(0);
  for (auto _ : state) d.mainLoop(kDt);
  // The rate is iterations per second; inverting it gives seconds per frame, so 2,000 frames in
  // 0.5 s yield 0.00025.
  state.counters["us_per_step"] = benchmark::Counter(
      double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The director was handed the address of the local renderer, so the reset comes while that
  // object still exists.
  Director::reset();
}
BENCHMARK(BM_MainLoop1000Nodes);

// The same work by hand: interpolate each value, then build the transform.
struct Plain {
  float x, y, rotation;
  float startX, startRotation;
  double elapsed;
  // 0 while x moves, 1 while the rotation turns.
  int phase;
  float a, b, c, d, tx, ty;
};

void BM_Baseline1000Structs(benchmark::State& state) {
  std::vector<Plain> items(kNodes);
  for (int i = 0; i < kNodes; ++i)
    items[size_t(i)] = {float(i % 40) * 10, float(i / 40) * 10, 0, float(i % 40) * 10, 0, 0, 0,
                        1, 0, 0, 1, 0, 0};
  for (auto _ : state) {
    for (Plain& p : items) {
      p.elapsed += kDt;
      if (p.elapsed >= 1) {
        // Subtracting rather than zeroing carries the overshoot into the next phase: 1.01 becomes
        // 0.01.
        p.elapsed -= 1;
        p.phase ^= 1;
        p.startX = p.x;
        p.startRotation = p.rotation;
      }
      float t = float(p.elapsed);
      if (p.phase == 0) {
        p.x = p.startX + 5 * t;
      } else {
        p.rotation = p.startRotation + 90 * t;
      }
      // Negated because positive degrees turn clockwise here: 90 gives cs near 0 and sn near -1.
      double rad = -double(p.rotation) * std::numbers::pi / 180.0;
      float cs = float(std::cos(rad)), sn = float(std::sin(rad));
      p.a = cs;
      p.b = sn;
      p.c = -sn;
      p.d = cs;
      // The offset pins the local point (5, 5), the middle of a 10 x 10 box, to (x, y) at any
      // angle.
      p.tx = p.x - 5 * cs + 5 * sn;
      p.ty = p.y - 5 * sn - 5 * cs;
    }
    // Together with the clobber, this makes the compiler keep the stores, since nothing else reads
    // the results.
    benchmark::DoNotOptimize(items.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Baseline1000Structs);
}  // namespace

int main(int argc, char** argv) {
  return lumaret_bench::runWithRatios(argc, argv,
                                      {{"BM_MainLoop1000Nodes", "BM_Baseline1000Structs", 4.0}});
}
