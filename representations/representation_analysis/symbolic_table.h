// The symbolic table of the irreps: the matrices of all irreps for all
// operators side by side, each complex element a short symbol for its phase
// factor exp(2 pi i phi) (a letter, i or -i, a minus sign for half a turn
// more), followed by the list of the symbols with their values. The
// constants are registered while the numeric listing runs and read back
// when the table is written.
// Uses: the run state, the tolerance tests of the mathematics core, the
// fraction texts and the edit-format layer.
#pragma once
#include <string>

#include "representations/representation_analysis/irreps_run_state.h"

namespace qv::representation_analysis {

// Letters of the first 20 constants; the next 20 take the same letters in
// upper case, and a constant from the 41st on has no symbol: its cells show
// the phase itself.
inline constexpr char Phase_Alphabet[] = "abcdefghkmnopqrstuvw";

void Empty_Phase_Constants(Irreps_Run_State& st);

// Registers the phase p (fraction of a turn, in [0, 1)) unless a constant
// lies within 0.001 of it (the comparison does not wrap round the turn).
void Register_Phase(Irreps_Run_State& st, float p);

// The first constant within 0.001 of p, from 1; 0 when none.
int Find_Phase_Constant(const Irreps_Run_State& st, float p);

// The cell of one element in the table, in the first m positions of its
// w: the symbol of its phase (with the modulus when it is not integral),
// or its real value.
std::string Symbolic_Cell(const Irreps_Run_State& st, float modulus, float phase, int m);

// The table and the list of constants, on `unit`.
void Write_Symbolic_Table(Irreps_Run_State& st, int unit);

}  // namespace qv::representation_analysis
