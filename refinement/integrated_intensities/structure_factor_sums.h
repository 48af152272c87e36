// The per-(reflection, atom) scattering table of a range of reflections of
// a phase, filled once before they are evaluated again and again without
// derivatives, and the nuclear structure-factor sums that read it: over the
// atoms of the phase at their own positions (Sum_Atom_StrFactors) or at
// the positions its symmetry modes give (Sum_Mode_StrFactors).
// Uses: the run tables (atoms, phases, scattering species, symmetry), the
// run arrays (IREFS, IHKL, REFS, ASFA, BSFA, CORR), the extinction
// correction of this folder, the tabulated species of the structure
// factors, the annealing table and the mode positions of the kernels, the
// run's messages and stop box.
#pragma once

namespace qv::integrated_intensities {

// Pattern n, phase iph, its first atom after `natoff`, rows ilast (the
// highest) down to ifirst; M the reciprocal-metric coefficients in its upper
// triangle (M[0][0] = A, M[1][1] = B, M[2][2] = C, M[1][2] = D, M[0][2] = E,
// M[0][1] = F). Fills magnetic_sf::Annealing_Scattering_Table row
// (ilast - i) * Nat + j with f (column 1: the four Gaussians plus c plus
// Δf′, a tabulated species for Nsc < 0, the Mott formula for electrons) and
// g (column 2, atoms with a magnetic species) of atom j at reflection i, and
// CORR(i, n) by Calc_Extinction. Nat x rows above MaxPOINT stops the run
// with the message and the remedy. s² <= 0 gives f = g = 0.
void Check_Atoms_Reflections_Size(int n, int iph, int natoff, int ilast, int ifirst, const float M[3][3]);

// out = Fac (|F(H)|² + |F(-H)|²)/2, or |F(H)|² for |Irf| 4 with |iPow| < 2,
// of reflection i of phase iph from the table anchored at ilast: w = occ
// exp(-s² B), T from the betas, φ = 2π(h'·x + H·t) over the first nsym
// operators, the sine sums only for cen 1. Stores ASFA and BSFA, or adds the
// fixed parts found there for Irf 3 or -4. s² <= 0 gives 0.
void Sum_Atom_StrFactors(int n, int ilast, int i, int iph, int nsym, int nat, int natoff, int cen, const float H[3],
                         float s2, float& out);
// The same at the positions of the phase's symmetry modes
// (modes::Prepare_Mode_Positions; clearing the phase's ready flag makes
// them be built again).
void Sum_Mode_StrFactors(int n, int ilast, int i, int iph, int nsym, int nat, int natoff, int cen, const float H[3],
                         float s2, float& out);

}  // namespace qv::integrated_intensities
