// The structure factor of one reflection for the three radiations at once,
// from a species scattering record instead of the module's scattering data,
// and the four-Gaussian X-ray form factor of one species.
// Uses: the species scattering record, the atom and space-group records and
// this module's error state.
#pragma once
#include <array>
#include <complex>

#include "library/atoms/atom_records.h"
#include "library/math/math3d.h"
#include "library/optimisation_sf/species_record.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::optimisation_sf {

// f(s) = a1 exp(-b1 s^2) + a2 exp(-b2 s^2) + a3 exp(-b3 s^2) + a4 exp(-b4 s^2)
// + c in single precision, s = sin(theta)/lambda (not squared).
float Xray_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c);

// For the indices h (reals) and s2 = (sin(theta)/lambda)^2, with the
// operators of the sums and the symmetry multiplier m of Calc_Strf_Hkl and
// each atom's species k = Index[0] of `species`, C_j and S_j its cosine and
// sine sums (S_j = 0 for a centre at the origin) and w_j = occ exp(-B s2):
//   fn = m sum w_j ((Br C_j - Bi S_j) + i (Br S_j + Bi C_j)),
//   fx = m sum w_j (((f0 + Dfp) C_j - Dfpp S_j) + i ((f0 + Dfp) S_j + Dfpp C_j)),
//   fe = m sum w_j (Z - f0) (C_j + i S_j),
// f0 from Xcoef(k) at s2 and Z its atomic number. fe carries Z - f0 alone,
// without the Mott-Bethe factor 0.023934 / s2. The fraction q . x + h . t
// is reduced in double before the factor 2 pi (h need not be integral).
// Clears the flag of Strf_Error_State; an atom whose species index lies
// outside 1 .. Num of the record gives fn = fx = fe = 0 and
// "Scattering data not set up for this atom list".
void Calc_Strf_All_Radiations(const math3d::Vector3<float>& h, float s2, const atoms::Atom_Site_List_Type& atoms,
                              const symmetry::SpaceGroup_Type& group, const Species_Scattering_Type& species,
                              std::complex<float>& fn, std::complex<float>& fx, std::complex<float>& fe);

}  // namespace qv::optimisation_sf
