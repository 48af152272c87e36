/*
 * Computes the neutron, X-ray and electron structure factors of a single reflection in one pass,
 * straight from the atom and species lists rather than from work tables. The species index of
 * every atom is checked before any sum is formed; then each atom gets one geometric sum over the
 * operators, which is weighted three ways. A failure is reported through the shared
 * Strf_Error_State.
 */
#include "library/optimisation_sf/strf_variants.h"

#include <algorithm>
#include <cmath>

#include "library/optimisation_sf/strf_data.h"

namespace qv::optimisation_sf {
namespace {

float form_factor_s2(float s2, const std::array<float, 4>& a, const std::array<float, 4>& b, float c) {
  return a[0] * std::exp(-b[0] * s2) + a[1] * std::exp(-b[1] * s2) + a[2] * std::exp(-b[2] * s2) +
         a[3] * std::exp(-b[3] * s2) + c;
}

}  // namespace

float Xray_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c) {
  return form_factor_s2(s * s, a, b, c);
}

void Calc_Strf_All_Radiations(const math3d::Vector3<float>& h, float s2, const atoms::Atom_Site_List_Type& atoms,
                              const symmetry::SpaceGroup_Type& group, const Species_Scattering_Type& species,
                              std::complex<float>& fn, std::complex<float>& fx, std::complex<float>& fe) {
  Strf_Error_State.flag = false;
  // Cleared before the check, so a failed call returns three zeros.
  fn = fx = fe = {};
  const int n_at = atoms::atom_count(atoms);
  // The shortest array sets the limit: Num = 5 with only four Dfp values makes index 5 an error
  // instead of a read past the end.
  const int n_species = std::min({lib::cut_count(species.Num, species.Symb.size()), static_cast<int>(species.Br.size()),
                                  static_cast<int>(species.Bi.size()), static_cast<int>(species.Dfp.size()),
                                  static_cast<int>(species.Dfpp.size()), static_cast<int>(species.Xcoef.size())});
  for (int j = 0; j < n_at; ++j) {
    const int k = atoms.Atoms[static_cast<std::size_t>(j)].Index[0];
    if (k < 1 || k > n_species) {
      lib::Set_Error(Strf_Error_State, "Scattering data not set up for this atom list");
      return;
    }
  }
  const int n_op = sum_op_count(group);
  const bool acentric = group.Centrosymmetry != 2;
  float nr = 0, ni = 0, xr = 0, xi = 0, er = 0, ei = 0;
  for (int j = 0; j < n_at; ++j) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(j)];
    const bool aniso = a.Thermal_Type.view() == "aniso";
    float C = 0, S = 0;
    for (int kk = 0; kk < n_op; ++kk) {
      const symmetry::Symmetry_Operator_Type& op = group.Ops[static_cast<std::size_t>(kk)];
      float q[3];
      for (int n = 1; n <= 3; ++n) {
        q[n - 1] = 0.0f;
        // The index row times the rotation: h = (1, 2, 3) with R(1,2) = -1, R(2,1) = 1, R(3,3) = 1
        // and zeros elsewhere gives q = (2, -1, 3).
        for (int i = 1; i <= 3; ++i) q[n - 1] += h[static_cast<std::size_t>(i - 1)] * float(op.Rotation(i, n));
      }
      // The fraction in double, reduced to (-1/2, 1/2] before the factor 2 pi.
      double f = 0;
      for (std::size_t n = 0; n < 3; ++n) f += double(q[n]) * double(a.X[n]) + double(h[n]) * double(op.Translation[n]);
      f -= std::nearbyint(f);
      const double p = 6.283185307179586 * f;
      float T = 1.0f;
      if (aniso) {
        const auto& b = a.U;
        T = std::exp(-(b[0] * q[0] * q[0] + b[1] * q[1] * q[1] + b[2] * q[2] * q[2] + 2.0f * b[3] * q[0] * q[1] +
                       2.0f * b[4] * q[0] * q[2] + 2.0f * b[5] * q[1] * q[2]));
      }
      C += T * static_cast<float>(std::cos(p));
      // S stays zero for code 2, so the imaginary parts then come from bi and fi alone.
      if (acentric) S += T * static_cast<float>(std::sin(p));
    }
    const auto sk = static_cast<std::size_t>(a.Index[0] - 1);
    const float w = a.Occ * std::exp(-a.Biso * s2);
    const chem_tables::Xray_FF_Coeff_Type& x = species.Xcoef[sk];
    const float f0 = form_factor_s2(s2, x.A, x.B, x.C);
    const float br = species.Br[sk], bi = species.Bi[sk], fr = f0 + species.Dfp[sk], fi = species.Dfpp[sk];
    // The electron weight is formed from f0 without Dfp and Dfpp, unlike fr and fi.
    const float z = static_cast<float>(x.Z) - f0;
    nr += w * (br * C - bi * S);
    ni += w * (br * S + bi * C);
    xr += w * (fr * C - fi * S);
    xi += w * (fr * S + fi * C);
    er += w * z * C;
    ei += w * z * S;
  }
  // The centre and the lattice points enter as factors, not as summed operators: code 2 with four
  // lattice points gives 8. Lattice counts below 2 are taken as 1.
  const float m = (group.Centrosymmetry == 2 ? 2.0f : 1.0f) *
                  (group.Num_Lattice_Points >= 2 ? float(group.Num_Lattice_Points) : 1.0f);
  fn = {m * nr, m * ni};
  fx = {m * xr, m * xi};
  fe = {m * er, m * ei};
}

}  // namespace qv::optimisation_sf
