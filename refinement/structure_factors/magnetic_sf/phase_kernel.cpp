/*
 * Routes one reflection to the kernel that suits its phase and hands back the total and, for some
 * phases, the magnetic part. Magnetic_Phase_Kernel branches on |Jbt|, Isy and IHKL, and leaves the
 * choice among the three moment kernels to moment_kernel. Each kernel gets the atom offset from
 * atoms_before.
 */
#include "refinement/structure_factors/magnetic_sf/phase_kernel.h"

#include <cmath>
#include <cstdlib>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/magnetic_sf/jbt10_kernel.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::magnetic_sf {

namespace {

// Atoms of all phases lie in one table: with 5 and 3 atoms in phases 1 and 2, phase 3 starts after
// 8.
int atoms_before(int p) {
  int off = 0;
  for (int q = 1; q < p; ++q) off += tables::Phase_Tables(q).Nat;
  return off;
}

// Hel is tested before Isy, so a helical phase with Isy -2 takes the helical kernel.
void moment_kernel(int n, int i, int p, const float h[3], float s2, float& F2, bool helix_allowed) {
  const auto& ph = tables::Phase_Tables(p);
  const auto& sym = tables::Phase_Symmetry_Tables(p);
  const int off = atoms_before(p);
  if (helix_allowed && ph.Hel == 2)
    Calc_SF_Jbt1_Hel({n, i, p, sym.Nsym, ph.Nat, off, sym.Cen, h, s2}, F2);
  else if (ph.Isy == -2)
    Calc_SF_Jbt1_Isy({n, i, p, sym.Nsym, ph.Nat, off, sym.Cen, h, s2}, F2);
  else
    Calc_SF_Jbt1({n, i, p, sym.Nsym, ph.Nat, off, sym.Cen, h, s2}, F2);
}

}  // namespace

void Magnetic_Phase_Kernel(int n, int i, int p, const float h[3], float s2, float& F2, float& magnetic) {
  F2 = 0.0f;
  magnetic = 0.0f;
  const auto& ph = tables::Phase_Tables(p);
  const auto& sym = tables::Phase_Symmetry_Tables(p);
  const auto& ra = dimensions::Refinement_Arrays;
  const int jbt = std::abs(ph.Jbt);
  const int k = ra.IHKL.allocated() ? ra.IHKL(i, n) : 0;
  if (jbt == 1) {
    moment_kernel(n, i, p, h, s2, F2, true);
  } else if (jbt == 5) {
    int hkl[3];
    if (ra.IREFS.allocated() && ra.IREFS(i, n) != 0) {
      const int c = std::abs(ra.IREFS(i, n));
      // Each index is stored in a byte with 128 added: -2 is kept as 126.
      hkl[0] = (c >> 16) % 256 - 128;
      hkl[1] = (c >> 8) % 256 - 128;
      hkl[2] = c % 256 - 128;
    } else {
      // h includes k, so rounding recovers hkl only while each component of k is below 0.5 in
      // size.
      for (int q = 0; q < 3; ++q) hkl[q] = static_cast<int>(std::lround(h[q]));
    }
    Calc_SF_Jbt5({n, i, p, ph.Nat, atoms_before(p), hkl, h, s2, k}, F2);
  } else if (jbt == 10 && ph.Isy == 2) {
    float In = 0.0f, Im = 0.0f;
    Calc_SF_Jbt10({n, i, p, ph.Nat, atoms_before(p), sym.Cen, h, s2}, In, Im);
    F2 = In + Im;
    magnetic = Im;
  } else if (jbt == 10) {
    if (k != 0) {
      // Purely magnetic reflection: F2 holds it all and `magnetic` stays 0.
      moment_kernel(n, i, p, h, s2, F2, true);
      return;
    }
    structure_factors::Calc_SF_Jbt0({n, i, p, sym.Nsym, ph.Nat, atoms_before(p), sym.Cen, h, s2}, F2);
    if (sym.MagMat >= 1 && ph.Nvk == 0) {
      float m = 0.0f;
      moment_kernel(n, i, p, h, s2, m, false);
      F2 += m;
      magnetic = m;
    }
  }
}

}  // namespace qv::magnetic_sf
