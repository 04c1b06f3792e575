#pragma once
// One coordinate of a position text, with its marker characters: "%" percent of the parent,
// "#" before / after the number clamps at the low / high edge, "@" before / after.

#include <string_view>

struct KivoPointFloat {
  float value = 0;
  bool atBefore = false;
  bool atAfter = false;
  bool percent = false;
  bool clampLow = false;
  bool clampHigh = false;

  KivoPointFloat() = default;
  explicit KivoPointFloat(std::string_view text);
};
