// The listing of the Fourier coefficients of the magnetic moments of a phase
// in spherical form (negative Jbt): the crystallographic components of the
// real and imaginary parts of every atom's coefficient on the main listing
// (unit 7), and the real parts with their standard deviations (from SVALX)
// in the phase's moment table for the structure-file writers.
// Uses: the run tables (atoms, phases, the cell of the phase in the pattern
// and its own cell, the matrix tables), the run arrays, the moment table,
// the library's degree functions, the edit formats.
#pragma once

namespace qv::structure_factors {

// Pattern n, phase p whose atoms follow `offset` atoms of earlier phases.
// Every atom is listed; the atoms with N_t 1, and those with N_t 3 in a
// phase with Jbt -1 or -10, get entries 1, 2, ... of the moment table.
void Write_Moment_Fourier_Coeffs(int n, int p, int offset);

}  // namespace qv::structure_factors
