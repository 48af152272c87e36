/*
 * Splits a refinement codeword into parameter number and multiplier, and joins the two back
 * together.
 */
#include "library/pcr_rules/codewords.h"

#include <climits>
#include <cmath>

namespace qv::pcr_rules {

Code_Parts Split_Codeword(float c) {
  if (std::isnan(c)) return {};
  const float a = std::fabs(c);
  const float q = a / 10.0f;
  // Keeps the cast below within int range; an infinite codeword ends here too. -21.5 passes and
  // gives 2 and -1.5.
  if (!(q < 2147483520.0f)) return {INT_MAX, 0.0f};  // the largest float below 2^31
  const int n = static_cast<int>(q);
  const float s = c < 0.0f ? -1.0f : 1.0f;
  return {n, s * (a - 10.0f * static_cast<float>(n))};
}

float Make_Codeword(int n, float m) {
  const float s = m < 0.0f ? -1.0f : 1.0f;
  return s * (10.0f * static_cast<float>(n) + std::fabs(m));
}

}  // namespace qv::pcr_rules
