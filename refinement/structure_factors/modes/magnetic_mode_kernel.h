// The nuclear and magnetic structure factors of a Jbt -6 phase: positions
// shifted by the structural modes, moments built from the atoms' moments
// and the magnetic modes (components along the cell axes), both summed
// over the operators of the phase's magnetic space group; optional domain
// matrices; the derivatives of coordinates, Biso, Occ, betas, moments and
// amplitudes; and the form without derivatives of the annealing cost.
//
// The magnetic space group of a phase is the run tables' entry
// (tables::Phase_Magnetic_Groups, the one the Jbt 10 kernel and the
// reflection generator read, filled by the control-file reader from the
// phase's magnetic-group lines); without one both results
// are 0.
// Uses: the mode, phase, atom and scattering tables, the magnetic
// space-group record, the reflection struct of the Jbt 10 kernel, the
// shifted positions of the mode kernel, the run arrays and the slot
// derivative of the dimensions.
#pragma once
#include <array>

#include "library/magnetic/magnetic.h"
#include "refinement/structure_factors/magnetic_sf/jbt10_kernel.h"

namespace qv::modes {

// Stores a copy of the group as phase p's entry of the run tables (nullptr:
// none). Refused (false, none kept) above 384 operators.
bool Set_Phase_Magnetic_Group(int p, const magnetic::Magnetic_Space_Group_Type* group);

// A domain: P in column order (P(i,j) at [(j-1)*3 + i-1]); the translation
// t (with P) moves the positions to P x + t; mode 'T' applies P to the
// scattering vector, any other character to the magnetic matrices.
struct Mode_Domain {
  const std::array<int, 9>* P = nullptr;
  const std::array<float, 3>* t = nullptr;
  char mode = 'N';
};

// One reflection of a Jbt -6 phase, as the other kernels of a magnetic
// space group take it: pattern n, reflection r, phase ph, nat atoms
// off+1.., cen 1 or 2, hkl the scattering vector (three values, the
// caller's), s2 = (sin theta/lambda)^2.
using Mode_Reflection = magnetic_sf::Jbt10_Reflection;

// For the reflection x: the nuclear part when IHKL is 0 or 2 and the phase
// has no MAG_ONLY (else 0), the magnetic part (the squared interaction
// vector with the cell metric) when IHKL is not 0 (else 0, with a zero Mhv
// column). ASFA, BSFA, FHASEN (Fou not 0 or Rpa -5, -4,
// -1) of the nuclear part; Mhv(1..3, r) = centring factor x F. Derivatives
// m dI/dslot to DERIV when parameters are refined, |Cry| < 2 and the
// structure is not fixed: unrefined coordinates pass theirs to the refined
// structural amplitudes, unrefined moment components to the refined
// magnetic amplitudes.
void Calc_SF_Jbt6_Magnetic(const Mode_Reflection& x, float& nuclear, float& magnetic, const Mode_Domain& domain = {});
// The same results without derivatives and without FHASEN.
void Calc_SF_Jbt6_Magnetic_Cost(const Mode_Reflection& x, float& nuclear, float& magnetic,
                                const Mode_Domain& domain = {});

// The form the per-reflection routines call for a Jbt -6 phase: its atoms,
// centring and magnetic group from the run tables; F2 the nuclear plus the
// magnetic intensity, `magnetic` the magnetic part.
void Magnetic_Mode_Phase_Kernel(int n, int i, int p, const float h[3], float s2, float& F2, float& magnetic);

// The magnetic prepared flag of phase p (the moments are built once per
// cycle and flag).
void Clear_Mode_Moments_Prepared(int p);

}  // namespace qv::modes
