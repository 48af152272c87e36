// The nuclear sums of the configuration cost with the atoms packed once per
// cost evaluation instead of once per reflection: the same terms as the
// integrated intensities' Sum_Atom_StrFactors (the form factor from the
// annealing table, w = occ exp(-s² B), the first nsym operators, the sine
// sums only for acentric phases, the Friedel rule of |Irf| 4), for phases
// whose atoms are all isotropic and whose Irf keeps no fixed part.
// Uses: the run tables (atoms, phases, scattering species), the run arrays
// (ASFA, BSFA), the annealing table and the lane helpers of the math
// module, the processor probe.
#pragma once

namespace qv::searches {

// Packs the atoms and operators of phase iph in pattern n; false when the
// phase needs the general sums (an anisotropic atom, Irf 3 or -4).
bool Pack_Nuclear_Atoms(int n, int iph, int nsym, int nat, int natoff, int cen);

// Sum_Atom_StrFactors of reflection i from the packed atoms (the table
// anchored at ilast): out, ASFA(i, n) and BSFA(i, n).
void Packed_Atom_StrFactors(int n, int ilast, int i, const float H[3], float s2, float& out);

}  // namespace qv::searches
