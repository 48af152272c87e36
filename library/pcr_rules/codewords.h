// Refinement codewords. A codeword c beside a refinable value names the
// refined parameter n = trunc(|c|/10) that drives it and the multiplier
// m = s(c)(|c| - 10n) with which a shift of n reaches it. Codewords are
// 32-bit reals and the quotient is formed in single precision, so that
// 10*MaxPARAM + 9.99 still gives MaxPARAM.
#pragma once

namespace qv::pcr_rules {

struct Code_Parts {
  int n = 0;       // refined-parameter number, 0 fixed or unnumbered
  float m = 0.0f;  // multiplier, |m| < 10
};

// The split of one codeword in single precision; -0.0 counts as positive.
// A codeword whose number does not fit an int gives INT_MAX (always above
// MaxPARAM); a NaN codeword counts as 0.
Code_Parts Split_Codeword(float c);
// s(m)(10n + |m|) in single precision, s(m) = -1 for m < 0, else +1.
float Make_Codeword(int n, float m);

}  // namespace qv::pcr_rules
