// The flipping ratio of one reflection of a polarised-neutron single-crystal
// pattern whose phase describes its magnetic atoms by density models: the
// nuclear structure factor FN, the scalar magnetic amplitude FM summed over
// the atoms and operators with each model atom's form factor along the
// scattering vector in its rotated local frame (MPOL atoms by their radial
// expansion), R = I+ / I- with the polarisations and, by the phase's
// Ext-Model, the extinction of the three intensity terms, and dR by every
// refined model slot, the selected scale and Ext1 .. Ext6.
// Uses: the run tables and arrays, the slot derivative, the object form
// factors of the structure factors, the hkl unit vector of the reflections
// library, the models of this folder, the error box and the run messages.
//
// Writes, for reflection i of pattern n: BK(MaxPOINT - MaxREFLX + i) =
// |FM|^2 N^2, GGI and CCI = FN N, ASFA and BSFA = FM N (N = lattice points
// x cfactor / Occupancy_Factor), FHASEN when Fou is not 0, and for cfactor
// other than 1 ALFI, BETI and Aux_Arr (the magnetic amplitude solved from
// the observed ratio for |Fou| = 6, else ALFI = ASFA). Derivatives go to
// DERIV when parameters are refined and |Cry| < 2.
// Where I- vanishes (I- <= 1e-20 (FN^2 + FM^2 + 1e-30)) or R is not finite,
// R = 1 with zero derivatives; the reflections so set are counted and one
// message line per cycle gives the count. Nothing non-finite is stored.
// Not re-entrant: the per-atom work storage is kept and grown by phase.
#pragma once

namespace qv::magnetic_factors {

// One reflection of the phase: pattern, reflection, phase with its nops
// operators and natoms atoms after the first atom0, cfactor 1 acentric or
// 2 centric, h the scattering vector (three values, the caller's), s2 =
// (sin theta/lambda)^2.
struct Orbital_Reflection {
  int pattern = 0;
  int reflection = 0;
  int phase = 0;
  int nops = 0;
  int natoms = 0;
  int atom0 = 0;
  int cfactor = 1;
  const float* h = nullptr;
  float s2 = 0;
};

void Calc_Orbital_Magnetic_SF(const Orbital_Reflection& x, float& R);

// The message line of reflections whose ratio was undefined since the last
// report (" => Flipping ratios set to 1 (I- = 0 or undefined) in cycle ..."),
// written when the count is not 0; called at a change of cycle and by the
// end of a run.
void Report_Undefined_Flipping_Ratios();

}  // namespace qv::magnetic_factors
