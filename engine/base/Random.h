#pragma once
// A seedable source of pseudo-random numbers; tests seed it for repeatable runs.

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 5489u) : gen_(seed) {}
  void seed(uint64_t s) { gen_.seed(s); }
  // Uniform in [a, b); gives a when b <= a.
  float uniformFloat(float a, float b);
  // Uniform in [lo, hi]; gives lo when hi <= lo.
  int uniformInt(int lo, int hi);

  // The engine-wide source.
  static Random& shared();

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
