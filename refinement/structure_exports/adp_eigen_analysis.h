// The principal axes of an atom's displacement ellipsoid, listed after its
// betas in the results of the final cycle: eigenvalues and eigenvectors of U
// in the Cartesian frame of the phase's cell, Uequiv and Bequiv, and the
// r.m.s. displacements with the angles of their axes to a, b and c.
// Uses: the phase cells of the run tables, the 3x3 diagonalisation and the
// degree trigonometry of the math library, the run time's edit formats.
#pragma once

namespace qv::structure_exports {

// beta: beta11, beta22, beta33, beta12, beta13, beta23 times 10^4 of an atom
// of `phase`. Writes to the .out listing (unit 7); a tensor that is not
// positive definite gets one line per negative eigenvalue and no r.m.s.
// block.
void Write_ADP_Eigen_Analysis(int phase, const float beta[6]);

}  // namespace qv::structure_exports
