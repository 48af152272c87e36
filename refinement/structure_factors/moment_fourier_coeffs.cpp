/*
 * Lists the real and imaginary Fourier components of the magnetic moments of one phase along the
 * crystal axes, and fills that phase's moment table for the atoms that qualify. Each atom's
 * modulus and two angles become a Cartesian vector, which the phase's matrix and the cell lengths
 * turn into crystal components. The same conversion applied to the partial derivatives carries the
 * refined sigmas over to the components.
 */
#include "refinement/structure_factors/moment_fourier_coeffs.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/magnetic_moment_table.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_factors {
namespace {

constexpr int Listing_Unit = 7;
constexpr float Degree = 0.017453292519943295f;
using V3 = std::array<float, 3>;

// Theta is measured from z and phi from x in the xy plane, so phi = 90 and theta = 90 give (0, 1,
// 0).
V3 unit(float phi, float theta) {
  return {math::Sin_Degrees(theta) * math::Cos_Degrees(phi), math::Sin_Degrees(theta) * math::Sin_Degrees(phi),
          math::Cos_Degrees(theta)};
}

// L o (C v).
V3 crystal(const std::array<std::array<float, 3>, 3>& C, const V3& L, const V3& v) {
  V3 out{};
  for (int i = 0; i < 3; ++i) out[i] = L[i] * (C[i][0] * v[0] + C[i][1] * v[1] + C[i][2] * v[2]);
  return out;
}

float refined_sigma(const tables::Atom_Entry& a, int slot) {
  const int k = a.Number[static_cast<std::size_t>(slot)];
  const auto& R = dimensions::Refinement_Arrays;
  // A parameter that is not refined has number 0 and so sigma 0. The last valid index is extent -
  // 1 + lower: 10 for ten elements starting at 1.
  if (k < 1 || !R.SVALX.allocated() || k > R.SVALX.extent(1) - 1 + R.SVALX.lower()) return 0.0f;
  return R.SVALX(k);
}

}  // namespace

void Write_Moment_Fourier_Coeffs(int n, int p, int offset) {
  runtime::Write_Formatted(Listing_Unit, "(/,A,/)",
                           {" => Crystallographic components of Fourier Coefficients of Magnetic Moments"});
  runtime::Write_Formatted(Listing_Unit, "(A,/)",
                           {"    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)"});
  const auto& ph = tables::Phase_Tables(p);
  if (ph.Nat < 1) return;
  const auto& pc = tables::Phase_Line_Tables(p, n).Pattern_Cell;
  const V3 L{pc[0], pc[1], pc[2]};
  const auto& own = tables::Phase_Cell[static_cast<std::size_t>(p)].Lengths;
  const V3 Lp{own[0], own[1], own[2]};
  const auto& C = tables::Phase_Matrix_Tables[static_cast<std::size_t>(p)].Orth_Cr_Copy;
  int entry = 0;
  const int end = std::min(offset + ph.Nat, tables::Max_Atoms);
  for (int k = offset + 1; k <= end; ++k) {
    const auto& a = tables::Atom_Tables(k);
    const auto& v = a.Value;
    const V3 sr = unit(v[7], v[8]), si = unit(v[10], v[11]);
    const V3 R = crystal(C, L, {v[6] * sr[0], v[6] * sr[1], v[6] * sr[2]});
    const V3 I = crystal(C, L, {v[9] * si[0], v[9] * si[1], v[9] * si[2]});
    runtime::Write_Formatted(Listing_Unit, "(T6,A,7F10.4)", {a.Label, R[0], R[1], R[2], I[0], I[1], I[2], v[12]});
    const bool entered = a.N_t == 1 || (a.N_t == 3 && (ph.Jbt == -1 || ph.Jbt == -10));
    if (!entered) continue;
    // Entries are numbered without gaps, so an entry's number can differ from its atom's position.
    ++entry;
    auto& e = tables::Magnetic_Moment_Table(p, entry);
    e.Moment = R;
    e.Occupancy = v[5];
    const float M = v[6];
    const float st = math::Sin_Degrees(v[8]), ct = math::Cos_Degrees(v[8]);
    const float sp = math::Sin_Degrees(v[7]), cp = math::Cos_Degrees(v[7]);
    const V3 dM = crystal(C, Lp, sr);
    // The derivatives by phi and theta are per radian.
    const V3 dphi = crystal(C, Lp, {-M * st * sp, M * st * cp, 0.0f});
    const V3 dtheta = crystal(C, Lp, {M * ct * cp, M * ct * sp, -M * st});
    // The angle sigmas are in degrees and must be converted: with M = 4 at theta = 90, 1 degree in
    // theta moves the moment by 4 * 0.01745 = 0.07.
    const float sM = refined_sigma(a, 6), sphi = refined_sigma(a, 7) * Degree, stheta = refined_sigma(a, 8) * Degree;
    for (int i = 0; i < 3; ++i) {
      const float x = dM[i] * sM, y = dphi[i] * sphi, z = dtheta[i] * stheta;
      // Adds the three contributions in quadrature, taking modulus and angles as uncorrelated.
      e.Sigma[i] = std::sqrt(x * x + y * y + z * z);
    }
  }
  tables::Magnetic_Moment_Table.Count(p) = entry;
}

}  // namespace qv::structure_factors
