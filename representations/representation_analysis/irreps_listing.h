// The listing of the irreps and what it leaves for the later steps: every
// operator translation brought into [0, 1) with the matrices multiplied by
// the phase exp(2 pi i k.L) of the lattice vector L added; the operator
// texts, element, international and Seitz symbols; the numeric matrices of
// all irreps, the symbolic table with its constants; then the determinants
// of the rotations and the characters.
// Uses: the run state, the symbolic table, the Seitz symbols, the operator
// texts and symbols, the tolerance tests, the edit-format layer.
#pragma once
#include <string>

#include "representations/representation_analysis/irreps_run_state.h"

namespace qv::representation_analysis {

// The text of a matrix element Re + i Im in a cell of the numeric listing:
// " 1", "-1", " i", "-i", " 1+i", " 0.5000+0.8660i". An element is written
// with integers only when both of its parts are integral.
std::string Numeric_Cell(float re, float im);

// On st.n_ops, st.op_rot, st.op_trans, st.irrep_mod and st.irrep_phase, as
// the irreps step left them; writes the listing.
void Write_Irreps(Irreps_Run_State& st);

}  // namespace qv::representation_analysis
