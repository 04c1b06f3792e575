/*
 * Holds 8-bit RGB and RGBA colours that default to white, fully opaque where there is an alpha,
 * and compare channel by channel.
 */
#pragma once
#include <cstdint>

namespace engine {

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr bool operator==(const Color3B&) const = default;
  static constexpr Color3B white() { return {255, 255, 255}; }
  static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Pairs an RGB colour with a separate alpha; rgb() goes back and drops the alpha.
  constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
  constexpr Color3B rgb() const { return {r, g, b}; }
  constexpr bool operator==(const Color4B&) const = default;
};

}  // namespace engine
