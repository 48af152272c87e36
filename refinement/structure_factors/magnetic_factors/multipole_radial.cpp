/*
 * Weights four tabulated radial integrals into F1, which depends on s2 but not on direction, so
 * atom_sums calls it once per atom, before its operator loop.
 */
#include "refinement/structure_factors/magnetic_factors/multipole_radial.h"

#include <algorithm>
#include <cmath>

#include "refinement/structure_factors/magnetic_factors/form_factor_dispatch.h"
#include "refinement/structure_factors/magnetic_factors/radial_functions.h"
#include "refinement/tables/phase_tables.h"

namespace qv::magnetic_factors {

void Calc_Multipole_Radial_FF(int pattern, int slot, int atom, float s2, float& F1, float& F2, float* D1, float* D2) {
  float J[4] = {}, D[4] = {};
  Calc_Tabulated_Radial(pattern, slot, s2, J, D);
  const auto& a = tables::Atom_Tables(atom);
  const auto& w = a.Value;
  F1 = Magnetic_Length * (w[19] * J[0] + w[20] * J[1] + w[21] * J[2] + w[22] * J[3]);
  F2 = 0.0f;
  // F1 is linear in the weights, so each derivative is the scaled integral itself and survives a
  // weight of 0; slots whose Number is 0 stay cleared.
  if (D1) {
    std::fill(D1, D1 + 65, 0.0f);
    for (int k = 0; k < 4; ++k)
      if (a.Number[static_cast<std::size_t>(19 + k)] != 0) D1[19 + k] = Magnetic_Length * J[k];
  }
  if (D2) std::fill(D2, D2 + 65, 0.0f);
}

void Calc_Multipole_Radial_Value(int pattern, int slot, int atom, float s2, float& F1, float& F2) {
  Calc_Multipole_Radial_FF(pattern, slot, atom, s2, F1, F2);
}

}  // namespace qv::magnetic_factors
