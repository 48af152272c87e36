// The magnetic form factor of an atom whose species names a density model,
// by its exact upper-case code in the order DIPO, QUAD, HXAP, DISP, MULT,
// in scattering-length units: the model's F1 (real) and F2 (imaginary part)
// times 0.269542 (10^-12 cm per Bohr magneton). Any other code computes
// nothing and returns the caller's F1 and F2, scaled.
// Uses: the run tables (atoms) and the models of this folder.
//
// u is the unit scattering vector in the atom's local frame (the caller
// rotates it with the record's Local_Frame_Matrix); s2 = (sin theta /
// lambda)^2. D1 and D2 are slot-indexed arrays of 65 elements (1..64 the
// atom's parameters, element 0 unused).
#pragma once
#include "refinement/structure_factors/magnetic_factors/orbital_models.h"

namespace qv::magnetic_factors {

// The scattering length of one Bohr magneton, 10^-12 cm.
constexpr float Magnetic_Length = 0.269542f;

void Calc_Orbital_Form_Factor(int pattern, int atom, float s2, const Vector3& u, float& F1, float& F2);

// With derivatives: every present array is cleared; the model receives both
// arrays when both are given and neither otherwise; after a model ran,
// slots 19 to 32 whose refined-parameter number is 0 are cleared (slot 33,
// the HXAP Zeff, is not); F1, F2 and both arrays are then scaled.
void Calc_Orbital_Form_Factor_Deriv(int pattern, int atom, float s2, const Vector3& u, float& F1, float& F2,
                                    float* D1 = nullptr, float* D2 = nullptr);

// True when `typ` is exactly one of the five model codes.
bool Is_Form_Factor_Model(const char* typ);

}  // namespace qv::magnetic_factors
