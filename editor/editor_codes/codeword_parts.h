// The codeword split and its inverse, inline: the numbering splits and
// rebuilds every live cell of a job. A codeword without a number (|c| < 10:
// a fixed parameter or a bare multiplier) needs no division; the others
// take the library's formula step by step, and a number too large for an
// int or a NaN the library itself. Every result equals the library's bit
// for bit (-0.0 becomes +0.0 as there).
// Uses: library/pcr_rules (codewords).
#pragma once

#include <cmath>

#include "library/pcr_rules/codewords.h"

namespace qv::editor_codes {

inline pcr_rules::Code_Parts Split_Code(float c) {
  const float a = std::fabs(c);
  if (a < 10.0f) return {0, c + 0.0f};
  const float q = a / 10.0f;
  if (!(q < 2147483520.0f)) return pcr_rules::Split_Codeword(c);
  const int n = static_cast<int>(q);
  const float s = c < 0.0f ? -1.0f : 1.0f;
  return {n, s * (a - 10.0f * static_cast<float>(n))};
}

inline float Make_Code(int n, float m) {
  const float s = m < 0.0f ? -1.0f : 1.0f;
  return s * (10.0f * static_cast<float>(n) + std::fabs(m));
}

}  // namespace qv::editor_codes
