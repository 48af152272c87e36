// The reflections of a phase in a powder pattern read from its reflections
// file (Irf 1, 2 and 3): indices, multiplicities and, by Irf, the structure
// factor, its parts or its phase, placed on the pattern's scale for each
// wavelength with widths, Lorentz factor and codes, then sorted by position.
// Uses: the run tables and arrays, the run files and messages, the library's
// cell and reflection routines, the strain, size and shift models and the
// peak widths of the cycle, the intensity corrections and the sort of the
// reflection lists, the resolution-model terms, the edit formats.
//
// Every line of the file is read once. A reflection line that cannot be read
// (a short line, a field that is not a number, an index outside -128..127,
// a multiplicity that is not positive, a propagation-vector number the phase
// does not have) stops the run naming the file, the line and the field.
#pragma once

namespace qv::reflection_lists {

// Pattern n, capacity MaxREFLX, phase p: the phase's block after those of
// phases 1..p-1 of the pattern; Nref of (p, n) is set.
void Read_Reflections(int n, int capacity, int p);

}  // namespace qv::reflection_lists
