/*
 * Sums the complex magnetic amplitude of one reflection over the density-model atoms and the
 * symmetry operators, and returns its modulus and phase. For each atom the operator loop collects
 * cosine and sine sums, and the factors common to all operators are applied after it. MPOL atoms
 * use one radial factor for all operators, while the other models get a form factor per operator
 * from the scattering direction in the rotated local frame. The total is scaled before modulus and
 * phase are formed.
 */
#include "refinement/structure_factors/magnetic_factors/spin_density_amplitudes.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "library/structure/reflections.h"
#include "refinement/structure_factors/magnetic_factors/form_factor_dispatch.h"
#include "refinement/structure_factors/magnetic_factors/multipole_radial.h"
#include "refinement/structure_factors/magnetic_factors/phase_occupancy.h"
#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::magnetic_factors {

void Calc_Spin_Density_Amplitudes(int n, int p, int nops, int nat, int off, int cf, const float h[3], float s2,
                                  float A[2], float* C) {
  constexpr float Two_Pi = 6.2831855f, Pi = 3.1415927f;
  const auto& grp = tables::Phase_Tables(p).Space_Group;
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
  auto& st = tables::Scattering_Tables;
  nops = std::clamp(nops, 0, static_cast<int>(grp.Ops.size()));
  const Vector3 u = reflections::Make_Hkl_Unit_Vector({h[0], h[1], h[2]}, cell);
  const auto& CO = cell.Cr_Orth_cel;
  const auto& OC = cell.Orth_Cr_cel;
  float re = 0.0f, im = 0.0f;
  for (int k = 1; k <= nat; ++k) {
    const int a = off + k;
    const auto& at = tables::Atom_Tables(a);
    const int j = st.Atom_Species(a, n);
    if (j >= 1) continue;
    const std::string_view typ = at.Typ.view();
    const auto& v = at.Value;
    float F1 = 1.0f, F2 = 0.0f;
    const bool mpol = typ == "MPOL";
    const bool orbital = !mpol && (typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "OCTU" ||
                                   typ == "DISP" || typ == "MULT");
    float w0[3] = {};
    if (mpol) {
      Calc_Multipole_Radial_Value(n, -st.Atom_Mag_Species(a, n), a, s2, F1, F2);
    } else if (orbital && at.Spc >= 1 && at.Spc <= tables::Max_Atoms) {
      const auto& L = tables::Orbital_Model_Records(at.Spc).Local_Frame_Matrix;
      float mu[3];
      for (int i = 0; i < 3; ++i)
        mu[i] = L[0][static_cast<std::size_t>(i)] * u[0] + L[1][static_cast<std::size_t>(i)] * u[1] +
                L[2][static_cast<std::size_t>(i)] * u[2];
      // OC brings the direction to the basis in which the operators' rotations act, and CO brings
      // it back after the rotation. This half does not depend on the operator, so it is done once
      // per atom.
      for (int i = 0; i < 3; ++i) w0[i] = OC(i + 1, 1) * mu[0] + OC(i + 1, 2) * mu[1] + OC(i + 1, 3) * mu[2];
    }
    const float DW = std::exp(-v[4] * s2);
    float A1 = 0, A2 = 0, B1 = 0, B2 = 0;
    for (int o = 0; o < nops; ++o) {
      const auto& op = grp.Ops[static_cast<std::size_t>(o)];
      // h.(Rx + t) = (hR).x + h.t, so positions go with hp and translations with the original h.
      // An operator swapping x and y turns h = (1, 2, 3) into hp = (2, 1, 3).
      float hp[3];
      for (int c = 1; c <= 3; ++c)
        hp[c - 1] = h[0] * float(op.Rotation(1, c)) + h[1] * float(op.Rotation(2, c)) + h[2] * float(op.Rotation(3, c));
      const float phi = Two_Pi * (v[1] * hp[0] + v[2] * hp[1] + v[3] * hp[2] + op.Translation[0] * h[0] +
                                  op.Translation[1] * h[1] + op.Translation[2] * h[2]);
      const float T = std::exp(-(v[13] * hp[0] * hp[0] + v[14] * hp[1] * hp[1] + v[15] * hp[2] * hp[2] +
                                 2.0f * v[16] * hp[0] * hp[1] + 2.0f * v[17] * hp[0] * hp[2] +
                                 2.0f * v[18] * hp[1] * hp[2]));
      // An orbital atom with species 0, or a type outside the list above, keeps f1 = f2 = 0 and
      // adds nothing.
      float f1 = mpol ? 1.0f : 0.0f, f2 = 0.0f;
      if (orbital && j < 0) {
        float rw[3];
        for (int i = 1; i <= 3; ++i)
          rw[i - 1] = float(op.Rotation(i, 1)) * w0[0] + float(op.Rotation(i, 2)) * w0[1] + float(op.Rotation(i, 3)) * w0[2];
        Vector3 qloc;
        for (int i = 1; i <= 3; ++i) qloc[static_cast<std::size_t>(i - 1)] = CO(i, 1) * rw[0] + CO(i, 2) * rw[1] + CO(i, 3) * rw[2];
        Calc_Orbital_Form_Factor(n, a, s2, qloc, f1, f2);
      }
      const float c = std::cos(phi), s = std::sin(phi);
      A1 += T * f1 * c;
      A2 += T * f2 * c;
      // With cf = 2 the sine terms of inverse positions cancel, so only cosines are summed and N
      // doubles them.
      if (cf == 1) {
        B1 += T * f1 * s;
        B2 += T * f2 * s;
      }
    }
    const float F1w = F1 * DW * v[5], F2w = F2 * DW * v[5];
    // Real and imaginary parts of (F1w + i F2w) times ((A1 - B2) + i (B1 + A2)).
    re += F1w * (A1 - B2) - F2w * (B1 + A2);
    im += F1w * (B1 + A2) + F2w * (A1 - B2);
  }
  const float N = static_cast<float>(std::max(grp.Num_Lattice_Points, 1)) * static_cast<float>(cf) /
                  Occupancy_Factor[static_cast<std::size_t>(p)];
  re *= N;
  im *= N;
  A[0] = std::sqrt(re * re + im * im);
  if (cf == 1) {
    const float m2 = A[0] * A[0];
    float r = m2 >= 1.0e-5f ? im / A[0] : 0.0f;
    r = std::clamp(r, -1.0f, 1.0f);
    const float a = m2 < 1.0e-6f ? 0.0f : std::asin(r);
    // asin covers only -Pi/2 to Pi/2, so the sign of re picks the half plane, and negative angles
    // are raised by 2 Pi. For re = im = -1, a = -Pi/4 and ph = 5 Pi/4.
    float ph = re < 0.0f ? Pi - a : a;
    if (ph < 0.0f) ph += Two_Pi;
    A[1] = ph;
  } else {
    A[1] = re >= 0.0f ? 0.0f : Pi;
  }
  if (C) {
    C[0] = re;
    C[1] = im;
  }
}

}  // namespace qv::magnetic_factors
