/*
 * Selects a density model by the atom's species code and converts its result to scattering
 * lengths. Both calculating functions go through dispatch; the one with derivatives also prepares
 * the arrays, removes slots that are not refined, and scales derivatives and values by the same
 * factor so that they stay consistent.
 */
#include "refinement/structure_factors/magnetic_factors/form_factor_dispatch.h"

#include <algorithm>
#include <string_view>

#include "refinement/structure_factors/magnetic_factors/hybrid_multipole_models.h"
#include "refinement/tables/phase_tables.h"

namespace qv::magnetic_factors {
namespace {

constexpr int N_Slots = 64;

// Runs the model of the atom's code; false when none matched.
bool dispatch(int pattern, int atom, float s2, const Vector3& u, float& F1, float& F2, float* D1, float* D2) {
  const std::string_view typ = tables::Atom_Tables(atom).Typ.view();
  if (typ == "DIPO") {
    Calc_P_Orbital_FF(pattern, atom, s2, u, F1, F2, D1, D2);
  } else if (typ == "QUAD") {
    Calc_D_Orbital_FF(pattern, atom, s2, u, F1, F2, D1, D2);
  } else if (typ == "HXAP") {
    Calc_F_Orbital_FF(pattern, atom, s2, u, F1, F2, D1, D2);
  } else if (typ == "DISP") {
    Calc_Disp_Form_Factor(atom, s2, u, F1, F2, D1, D2);
  } else if (typ == "MULT") {
    Calc_Mult_Form_Factor(atom, s2, u, F1, F2, D1, D2);
  } else {
    // F1 and F2 are left untouched here, yet the callers still scale them.
    return false;
  }
  return true;
}

}  // namespace

bool Is_Form_Factor_Model(const char* typ) {
  const std::string_view t(typ);
  // Must list the same codes as dispatch; a model added there alone would not be recognised here.
  return t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP" || t == "MULT";
}

void Calc_Orbital_Form_Factor(int pattern, int atom, float s2, const Vector3& u, float& F1, float& F2) {
  dispatch(pattern, atom, s2, u, F1, F2, nullptr, nullptr);
  F1 *= Magnetic_Length;
  F2 *= Magnetic_Length;
}

void Calc_Orbital_Form_Factor_Deriv(int pattern, int atom, float s2, const Vector3& u, float& F1, float& F2,
                                    float* D1, float* D2) {
  // Needed because a model may write just its own slots: Calc_Disp_Form_Factor fills 19 to 28 and
  // leaves the others as it finds them.
  if (D1) std::fill(D1, D1 + N_Slots + 1, 0.0f);
  if (D2) std::fill(D2, D2 + N_Slots + 1, 0.0f);
  const bool both = D1 && D2;
  const bool ran = dispatch(pattern, atom, s2, u, F1, F2, both ? D1 : nullptr, both ? D2 : nullptr);
  if (ran) {
    const auto& a = tables::Atom_Tables(atom);
    for (int k = 19; k <= 32; ++k) {
      if (a.Number[static_cast<std::size_t>(k)] != 0) continue;
      if (D1) D1[k] = 0.0f;
      if (D2) D2[k] = 0.0f;
    }
  }
  F1 *= Magnetic_Length;
  F2 *= Magnetic_Length;
  for (float* D : {D1, D2})
    if (D)
      for (int k = 0; k <= N_Slots; ++k) D[k] *= Magnetic_Length;
}

}  // namespace qv::magnetic_factors
