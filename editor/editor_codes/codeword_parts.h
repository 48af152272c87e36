// The codeword split and its inverse with the common case taken inline: a
// codeword without a number (|c| < 10: a fixed parameter or a bare
// multiplier) is most of the cells a numbering visits, and needs neither the
// division nor a call. Every result equals the library's bit for bit (-0.0
// becomes +0.0 as there; a NaN takes the library's path).
// Uses: library/pcr_rules (codewords).
#pragma once

#include <cmath>

#include "library/pcr_rules/codewords.h"

namespace qv::editor_codes {

inline pcr_rules::Code_Parts Split_Code(float c) {
  if (std::fabs(c) < 10.0f) return {0, c + 0.0f};
  return pcr_rules::Split_Codeword(c);
}

inline float Make_Code(int n, float m) {
  if (n == 0 && std::fabs(m) < 10.0f) return m + 0.0f;
  return pcr_rules::Make_Codeword(n, m);
}

}  // namespace qv::editor_codes
