// The phase symmetry of the editor's model: per phase the -k vectors of a
// phase whose vectors come in pairs (Nvk counts the +k vectors on entry and
// is doubled), the DLIM limits and, with Aut on outside single-crystal jobs
// (Cry 3), the VARY, FIX, FIX_ and SAME commands, the cell codewords tied by
// the phase's Laue class and the codewords of every atom of a Jbt 0, +-6 or
// +-10 phase constrained by its site (positions, betas, and the moments of a
// phase with a magnetic group, Isy 2 and |Jbt| 10). New parameters get
// numbers above Maximum_Lcode, which is first recomputed from the codewords.
// With bit 0 of `debug` set the file code + "_debug.inf" is written on unit
// 98. Works on an unsplit model (the codes of a split model are rebuilt
// first).
// Uses: the editor's model, the code state and numbering, the phase
// commands, the shared cell and site rules, the space-group, lattice and
// magnetic records, the moment constraints, the math tolerances, the run
// time's units.
#pragma once
#include <array>

namespace qv::editor_codes {

void Editor_Set_Phase_Symmetry(int debug);

// The cell codewords of phase `phase` in pattern `pattern` (slots 6 to 11:
// a, b, c, alpha, beta, gamma) tied by its Laue class; the values are not
// changed. With `count`, an unnumbered codeword of a (and of alpha for the
// rhombohedral classes 6 and 7) of size at least 0.01 first takes the
// number *count + 1, and *count is raised.
void Editor_Apply_Cell_Code_Constraints(int phase, int pattern, int* count);

}  // namespace qv::editor_codes
