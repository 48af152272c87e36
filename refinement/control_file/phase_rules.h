// The presence rules of the phase blocks that the reader and the writer
// share, so that every line written is a line read back, and the refusal
// hook of phase kinds that cannot be read (none in this build).
// Uses: the phase tables.
#pragma once
#include <string>

namespace qv::control_file {

// The atom block of phase n is read and written (not for |Jbt| 3, nor for
// |Jbt| 2 without atoms).
bool Atom_Block_Present(int n);
// The three multiple-cell transformation lines close the atom block: |Jdi| 2.
bool Transformation_Lines_Present(int n);
// The symmetry-mode lines close the atom block: |Jbt| 6.
bool Symmetry_Mode_Lines_Present(int n);
// The time-reversal line follows the space-group line: |Jbt| 10 or 15 with
// Isy 0 and the magnetic symmetry below the symbol (the reader's rule; the
// writer follows it, so a Jbt -6 phase gets none).
bool Time_Reversal_Line_Present(int n);
// Betas lines of a nuclear or free rigid-body atom: N_t 2 or 5 exactly.
bool Betas_Lines_Present(int n_t);
// Form-factor line pairs (and a SASH record): |N_t| 4 or 5.
bool Form_Factor_Lines_Present(int n_t);

// Empty when phase n can be read with what is built; otherwise the line of
// the refusal (code 100), naming the phase, its Jbt and what is missing.
std::string Phase_Refusal(int n, bool after_header);

}  // namespace qv::control_file
