/*
 * Animates strands of points along sine waves and draws them as lines of varying width. The
 * scheduled tick calls constructWind for each strand, which adds a point at the head and drops the
 * oldest ones; draw only reads the stored points. Position and wave settings belong to the strand
 * and are renewed together when it restarts.
 */
#include "source/widgets/WindEffect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/base/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

using namespace engine;

float windFastSin(float radians) {
  const float t = radians / std::numbers::pi_v<float>;
  // Splits the angle into the nearest whole number of half turns and a rest e from -0.5 to 0.5.
  // For pi / 2, t = 0.5 rounds to g = 1, so e = -0.5 and value = -1; g is odd, so the result is 1.
  const float g = std::round(t);
  const float e = t - g;
  const float q = 4 * e - 4 * e * std::fabs(e);
  const float value = q + 0.225f * (q * std::fabs(q) - q);
  return std::fmod(g, 2.0f) != 0 ? -value : value;
}

WindEffect* WindEffect::create(int strands) { return createAutoreleased<WindEffect>(strands); }

uint32_t WindEffect::random32() {
  // The whole int range maps one to one onto the unsigned one.
  return uint32_t(Random::shared().uniformInt(INT_MIN, INT_MAX));
}

float WindEffect::startX(float screenWidth) { return -screenWidth - float(random32() % 100 + 50); }

bool WindEffect::init(int strands) {
  if (!Layer::init()) return false;
  const float width = Director::instance().getWinSize().width;
  strands_.resize(std::size_t(std::max(strands, 0)));
  for (std::size_t i = 0; i < strands_.size(); ++i) {
    strands_[i].texts.reserve(kPointCapacity);
    strands_[i].values.reserve(kPointCapacity);
    instanceWindSetting(int(i));
    strands_[i].x = startX(width);
  }
  schedule([this](float dt) { tick(dt); }, "wind");
  return true;
}

void WindEffect::instanceWindSetting(int index) {
  if (index < 0 || std::size_t(index) >= strands_.size()) return;
  Setting& s = strands_[std::size_t(index)].setting;
  s.phase = float(random32() % 15);
  s.base = float(random32() % 30 + 10);
  s.amplitude = float(random32() % 50 + 30);
  s.frequency = kFrequency;
  // Gives 30 to 89 points, well under kPointCapacity, so the reserved vectors need not grow.
  s.maxLength = float(random32() % 60 + 30);
}

void WindEffect::tick(float) {
  for (int i = 0; i < strandCount(); ++i) constructWind(i);
}

void WindEffect::constructWind(int index) {
  if (index < 0 || std::size_t(index) >= strands_.size()) return;
  Strand& strand = strands_[std::size_t(index)];
  const float width = Director::instance().getWinSize().width;
  if (strand.x > width + 100) {
    strand.x = startX(width);
    // Without clearing, a line would join the old head at the right to the new start at the left.
    strand.texts.clear();
    strand.values.clear();
    instanceWindSetting(index);
  }
  const Setting& s = strand.setting;
  strand.x += kStepX;
  strand.y = s.amplitude * fastSin(strand.x * s.frequency + s.phase) + s.base;
  char text[96];
  std::snprintf(text, sizeof text, "{%f, %f}", double(strand.x), double(strand.y));
  strand.texts.emplace_back(text);
  strand.values.emplace_back(strand.x, strand.y);
  // Both vectors lose the same point so that they stay in step. It loops because a fresh setting
  // can shorten maxLength by more than one.
  while (float(strand.texts.size()) > s.maxLength) {
    strand.texts.erase(strand.texts.begin());
    strand.values.erase(strand.values.begin());
  }
}

void WindEffect::draw(Renderer& renderer, const AffineTransform& world) {
  float width = 1;
  for (const Strand& strand : strands_) {
    const std::vector<Vec2>& p = strand.values;
    const std::size_t m = p.size();
    // One point makes no line, and the step would divide by the count.
    if (m < 2) continue;
    const float step = width * 20 / float(m);
    const float edge = float(m) * 0.3f;
    // Runs from the newest point to the oldest: the width grows over the first 30 percent, holds,
    // then shrinks over the last. With 30 points and width 1, nine steps of 0.67 reach 7 and eight
    // bring it back to about 1.67.
    for (std::size_t i = m - 1; i >= 1; --i) {
      if (float(m - 1 - i) < edge) width += step;
      if (float(i) < edge) width -= step;
      if (i + 1 < m) renderer.drawLine(world, p[i + 1], p[i], std::min(width, kMaxLineWidth), kColor, BlendMode::Normal);
    }
  }
}
