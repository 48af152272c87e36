// The squared structure factor of one integrated-intensity reflection: the
// kernel of the phase by its Jbt (with Hel, Isy and the propagation vector
// of the reflection), the nuclear and magnetic parts added, the magnetic
// part summed over the magnetic domains of the phase with their
// populations and mixed over the two chiralities with the chiral fraction,
// the derivatives of F² by the refined populations and chiral fraction
// added to DERIV, the magnetic part kept for the summaries
// (cycle::Set_Magnetic_Intensity) and, in cycle 1 with Hkl 10, a line of the
// magnetic-domain list.
// Uses: the run tables and arrays, the slot derivative, the nuclear,
// rigid-body, mode, modulated, magnetic and flipping-ratio kernels, the
// magnetic part store
// of the cycle, the edit formats.
#pragma once
#include <array>

#include "refinement/structure_factors/magnetic_factors/orbital_structure_factor.h"
#include "refinement/structure_factors/magnetic_sf/jbt10_kernel.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/structure_factors/modes/magnetic_mode_kernel.h"
#include "refinement/structure_factors/sf_kernel.h"

namespace qv::integrated_intensities {

// The kernels the dispatch calls, in the landed argument order; tests put
// recorders in their place and then Reset_Intensity_Kernels.
struct Intensity_Kernels {
  using Nuclear = void (*)(const structure_factors::Nuclear_Reflection& x, float& F2);
  using Magnetic = void (*)(const magnetic_sf::Magnetic_Reflection& x, float& F2,
                            const magnetic_sf::Call_Options& options);
  using Conical = void (*)(const magnetic_sf::Cone_Reflection& x, float& F2);
  using Combined = void (*)(const magnetic_sf::Jbt10_Reflection& x, float& In, float& Im,
                            const magnetic_sf::Call_Options& options);
  using Mode_Magnetic = void (*)(const modes::Mode_Reflection& x, float& nuclear, float& magnetic,
                                 const modes::Mode_Domain& domain);
  using Flipping = void (*)(const magnetic_factors::Orbital_Reflection& x, float& R);
  Nuclear Jbt0, Jbt4, Jbt6, Jbt15;
  Magnetic Jbt1, Jbt1_Isy, Jbt1_Hel;
  Conical Jbt5;
  Combined Jbt10;
  Mode_Magnetic Jbt6_Magnetic;
  // The calculated flipping ratio R = I+/I- of a Jbt +-10 phase whose data
  // are flipping ratios (Itypdata 2), with dR of the refined parameters.
  Flipping Orbital;
};
Intensity_Kernels& Kernels();
void Reset_Intensity_Kernels();

// Pattern n, reflection row r (its IHKL, ICOD, IWW and code look-ups), phase
// p with its nsym operators, nat atoms after the first `off`, centring cen;
// hi the integer indices, h the scattering vector (hi plus the propagation
// vector), s2 = (sin θ/λ)². F2 = 0 on entry: a Jbt without a kernel gives 0.
void Calc_Intensity_StrFactor(int n, int r, int p, int nsym, int nat, int off, int cen, const int hi[3],
                              const float h[3], float s2, float& F2);

// The same for a Laue reflection: r the observed row whose arrays the
// kernels read and fill, kvec its propagation vector (0 none) in place of
// the row's IHKL; Jbt -6 computed as 6 (no domain loop), Jbt +-10 without
// the flipping-ratio and combined branches (the nuclear part of a reflection
// without vector always computed), Jbt +-15 and a Jbt without a kernel
// leave F2 as the caller set it.
void Calc_Laue_StrFactor(int n, int r, int p, int nsym, int nat, int off, int cen, const int hi[3],
                         const float h[3], float s2, float& F2, int kvec);

// The magnetic part of kernel K for row r of phase p, summed over the
// phase's domain set with its populations (mode 'T' for a twinned set) or,
// without one, mixed over the two chiralities with the chiral fraction when
// the phase has it. `mix`: the chirality mixing and the partners of a set
// with chirality; `derivatives`: those of the refined populations and
// chiral fraction; `domains`: the set is used; `translations_to_all`: every
// kernel takes the set's translations (else only Calc_SF_Jbt1).
struct Magnetic_Sum_Options {
  bool mix = true, derivatives = true, domains = true, translations_to_all = false;
};
float Magnetic_Domain_Sum(int n, int r, int p, int nsym, int nat, int off, int cen, const float h[3], float s2,
                          Intensity_Kernels::Magnetic K, const Magnetic_Sum_Options& options);

// The line of the magnetic-domain list for the reflection just summed
// (its scattering vector, the magnetic sum and the domain values when a
// domain loop ran), when the list is open.
void Write_Domain_List_Line(const float h[3], float sum);

// The unit on which the set-up opened the magnetic-domain list.
constexpr int Domain_List_Unit = 33;

}  // namespace qv::integrated_intensities
