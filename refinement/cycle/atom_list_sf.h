// The structure factor of one reflection of a phase straight from its atom
// list and operators: an alternative to the kernels chosen by the phase type,
// with their data and the conventions of their result and derivatives
// (anomalous terms, tabulated and electron scattering factors, objects,
// anisotropic displacements, each atom's own operator range).
// Uses: the run tables (atoms, phases, patterns, scattering data), the run
// arrays (ASFA, BSFA, FHASEN, DERIV), the structure factors' scattering
// tables and the object form-factor hook.
#pragma once

namespace qv::cycle {

// Pattern n, reflection r, phase ph, nsym the default count of operators
// (for an atom whose In or Fin is 0), its nat atoms off+1..off+nat, acentric
// 1 to take the sine sums, h the indices, v = (sin theta / lambda)^2; F2 out:
// A^2 + B^2 + A''^2 + B''^2, or (A - B'')^2 + (A'' + B)^2 when |Irf| is 4 and
// |iPow| < 2. Irf 3 adds the stored ASFA and BSFA to A and B and leaves
// them; otherwise ASFA = A - B'', BSFA = A'' + B. FHASEN is the phase of
// (A, B) in [0, 2 pi) when the pattern's Fou is not 0 or Rpa is -5, -4 or -1.
// An object atom (species below 0) takes its complex factor fr + i fi at
// each operator's h', fi entering as f'' does. With refined parameters and
// |Cry| < 2 the derivatives of F2 go to DERIV through each slot's multiplier:
// positions, Biso, occupancy (at unit occupancy) and, for an atom whose N_t
// is above 1, the six betas and the 46 object slots 19 to 64.
void Calc_Atom_List_SF(int n, int r, int ph, int nsym, int nat, int off, int acentric, const float h[3], float v,
                       float& F2);

}  // namespace qv::cycle
