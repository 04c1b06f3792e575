/*
 * Draws numbers from one seedable generator; a reversed or zero-width range returns its first
 * bound without drawing.
 */
#include "engine/base/Random.h"

namespace engine {

float Random::uniformFloat(float a, float b) {
  // Negated so that a NaN bound also returns a.
  if (!(b > a)) return a;
  double u = std::uniform_real_distribution<double>(0.0, 1.0)(gen_);
  float v = float(a + (double(b) - a) * u);
  return v < b ? v : a;  // rounding to float can land on b
}

int Random::uniformInt(int lo, int hi) {
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hi)(gen_);
}

Random& Random::shared() {
  static Random r;
  return r;
}

}  // namespace engine
