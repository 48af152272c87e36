// The extinction factors of the three intensity terms of a flipping-ratio
// reflection: F1^2 = |FN|^2 + q (|FM|^2 + 2X) (spin +), F2^2 = |FN|^2 +
// q (|FM|^2 - 2X) (spin -) and F3^2 = q (1 - q) |FM|^2, X = FN . FM,
// q = GAM, by the phase's Ext-Model: 1 one isotropic parameter, 2 and 3 the
// Becker-Coppens forms (Gaussian, Lorentzian mosaic), 4 six anisotropic
// parameters; Ext1 .. Ext6 are the phase's parameters 13 to 18 in the
// pattern.
// Uses: the run tables (phases, integrated-intensity tables, the pending
// extinction warning), the run arrays (GAM, REFS), the Becker-Coppens
// factor of the observed data, the edit formats.
#pragma once
#include <array>

namespace qv::magnetic_factors {

struct Flipping_Extinction {
  float y1 = 1.0f, y2 = 1.0f, y3 = 1.0f;
  // dy_j/dExt_m, m = 1..6 at [m-1].
  std::array<float, 6> E1{}, E2{}, E3{};
  // dy1/dFMre, dy1/dFMim, dy2/dFMre, dy2/dFMim, dy3/dFMre, dy3/dFMim
  // (models 1 and 4).
  std::array<float, 6> EF{};
  // dy_j/dF_j^2, j = 1..3 at [j-1], for every model: the derivatives of the
  // factors through both structure factors, FN and FM.
  std::array<float, 3> dF2{};
};

// h = (0, 0, 0), |iPow| >= 2 or a model outside 1..4 give factors of 1.
// Where the formulas have no value (sin 2 theta = 0, sin theta / lambda
// beyond 1/lambda, s2 = 0 in model 4, a factor that is not finite) the
// factors are 1 with zero derivatives, and the pending extinction warning
// " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: "
// names h, k and l.
Flipping_Extinction Calc_Flipping_Extinction(int pattern, int reflection, int phase, const float h[3], float s2,
                                             float FNre, float FNim, float FMre, float FMim);

}  // namespace qv::magnetic_factors
