// The nuclear structure-factor kernel: the squared structure factor of one
// reflection of one phase in one pattern (X-ray, neutron or electron), its
// real and imaginary parts, its phase angle and its derivatives by atom
// parameter.
// Uses: the run tables (atoms, phases, patterns, scattering), the run arrays
// (ASFA, BSFA, FHASEN, DERIV), the object form-factor hook of this folder.
#pragma once
#include <vector>

#include "library/spacegroups/symmetry_types.h"
#include "refinement/structure_factors/reflection_inputs.h"

namespace qv::structure_factors {

// One reflection as the nuclear kernels take it (cen: the centric factor,
// 1 acentric; h: the indices).
using Nuclear_Reflection = Reflection_Inputs<float>;
using Nuclear_Reflection_Double = Reflection_Inputs<double>;

// For the reflection x: F2 = the Friedel average of |F(h)|^2 and
// |F(-h)|^2, or |F(h)|^2 when |Irf| = 4 and |iPow| < 2, F the structure factor
// of the cell. Stores ASFA + i BSFA = F (for Irf 3 and -4 it reads the fixed
// part kept there instead), FHASEN = arg F in [0, 2 pi) when Fou is not 0 or
// Rpa is -5, -4 or -1, and adds m dF2/dslot to DERIV for every refined slot
// when Number_Of_Refined_Parameters is not 0, |Cry| < 2 and the phase's
// structure is not fixed. s2 <= 0 gives F2 = 0. Not re-entrant.
void Calc_SF_Jbt0(const Nuclear_Reflection& x, float& F2);

// The atom values the single-precision kernel reads (positions, Biso,
// occupancies, betas, species, operator ranges) change between least-squares
// cycles. Keep_Nuclear_Atoms(true), called by the cycle driver where a cycle
// starts, promises that they, the species' scattering coefficients and the
// phases' operators stay as they are until Keep_Nuclear_Atoms(false):
// meanwhile the kernel keeps its sorted atoms per phase and pattern, with
// the operators and coefficients it prepares from them, between calls and
// prepares them again when the cycle number (Job_Controls.Current_Cycle)
// changes or Clear_Nuclear_Prepared is called.
// Outside it, and for the positions of Calc_SF_Jbt0_Shifted, every call
// reads the atoms afresh. Either way the results are the same; turning it on
// also clears.
// The coordinates of an atom at xyz that the symmetry of its site holds:
// bit i - 1 set for coordinate i when the operators of the group that send
// xyz to itself (modulo whole cells, within 1.0e-5 per component) add up
// to rotations whose column i is zero. Moving such a coordinate alone
// leaves every structure factor stationary: its first derivative is zero
// by symmetry, and the kernel gives it as exactly zero instead of the
// rounding left by the operator sums (z of an atom on a mirror z = 0, any
// coordinate of an atom on an inversion centre). 0 when the group does not
// hold all its Multiplicity operators.
unsigned Site_Held_Axes(const float xyz[3], const symmetry::SpaceGroup_Type& group);

void Keep_Nuclear_Atoms(bool on);
void Clear_Nuclear_Prepared();

// The single-precision kernel's vector loops run in AVX2 when the processor
// has it, else in the base x86-64 set, with the same results. Chooses the
// base set (false) or AVX2 where available (true) for this thread; returns
// whether AVX2 is used. For checks that both give the same results.
bool Use_AVX2_Kernel(bool on);

// The same sums carried in double precision, for checks of the single-
// precision kernel: F2 and A + iB in double, the derivatives (m dF2/dslot)
// added to deriv[L] (deriv sized MaxPARAM + 1) instead of DERIV. Writes none
// of the run arrays.
void Calc_SF_Jbt0_Double(const Nuclear_Reflection_Double& x, double& F2, double& A, double& B,
                         std::vector<double>& deriv);

// Positions that replace the atoms' slots 1..3: atom a of the phase
// (0-based) at xyz[3a..3a+2]. When moved[a] is not 0 the position depends on
// refined parameters other than the atom's own coordinates: for each of its
// coordinates k (0..2) without a refined-parameter number, dF2/dx_k (no
// multiplier applied) goes to sink(context, a, k, value).
struct Shifted_Positions {
  const float* xyz = nullptr;
  const unsigned char* moved = nullptr;
  void (*sink)(void* context, int atom, int coordinate, double dF2) = nullptr;
  void* context = nullptr;
};

// Calc_SF_Jbt0 with the positions of `positions`; everything else (species,
// objects, betas, sums, stores, derivatives of the other slots) unchanged.
void Calc_SF_Jbt0_Shifted(const Shifted_Positions& positions, const Nuclear_Reflection& x, float& F2);
// Its double-precision form, as Calc_SF_Jbt0_Double.
void Calc_SF_Jbt0_Double_Shifted(const Shifted_Positions& positions, const Nuclear_Reflection_Double& x, double& F2,
                                 std::vector<double>& deriv);

}  // namespace qv::structure_factors
