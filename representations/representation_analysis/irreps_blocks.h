// Irreps blocks of the input file: a group of operators and the matrices
// of its irreps given in the file (LITTLE_GROUP, FULL_GROUP_IR or
// EXTENDED_LITTLE_GROUP), read into the run state in place of the
// calculation, and their echo in the listing.
// Uses: the run state, the operator reader, the list-directed reads of the
// edit-format layer, the space-group set-up of the little-group step.
//
// A block, lines in this order:
//   LITTLE_GROUP   4   1  2             keyword, n_ops, n_irreps, d(1..n_irreps)
//   SG_SYMM: x,y,z                      the operator from column 10 to the end
//   IRREPR#1 Y1:   1 0 0 1              after the colon |d|^2 values, row by row
//   (a phase line of |d|^2 phases, read from the same column, when d < 0)
//   ... one operator line and its matrix lines per operator
#pragma once
#include <string_view>

#include "representations/representation_analysis/irreps_run_state.h"

namespace qv::representation_analysis {

// Reads the block whose header is line `line` (from 1) of st.Input_Lines;
// `keyword` is the header's keyword in upper case. Sets the flags of the
// kind, n_ops, n_irreps, irrep_dim, op_name, op_rot, op_trans, irrep_mod
// and irrep_phase. A header, operator, matrix or phase line that does not
// read, counts beyond 48 operators, 24 irreps or dimension 48, and a file
// that ends inside the block stop the run: Input_Error names the line.
bool Read_Irreps_Block(Irreps_Run_State& st, int line, std::string_view keyword);

// At the KVEC line of a run with a block: builds st.SpG from spg_symbol
// (the listing of the group and its generators), then writes the title of
// the kind of block, k with its label, and the echo of the first block of
// the file. False after a failure that was reported.
bool Read_Given_Irreps(Irreps_Run_State& st, int unit);

}  // namespace qv::representation_analysis
