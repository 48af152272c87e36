// The editor's entry points of the control-file rules it shares with the
// refinement program: the label digit tests, the cell constraints of a
// phase's crystal system, the site constraints on positions and betas, and
// Biso to betas. Each is the shared rule called with the model's values, so
// that both programs constrain one file identically.
// Uses: the shared control-file rules, the model's tables.
#pragma once

#include <array>
#include <string_view>

#include "library/pcr_rules/site_constraints.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::editor_model {

// True when no character of the label up to its last non-blank is a digit
// 1 to 9 (a plain label: a group head).
bool Editor_Find_Digit_Code(std::string_view label);
// True when the integer read from character 2 of the label, or else from
// character 3, is 1.
bool Editor_Find_Digit_Code_Alt(std::string_view label);

// The cell constraints of the phase's crystal-system code on Work_Cell and on
// the codewords of slots 6 to 11 of (phase, pattern); the metric terms A..F in
// Work_Cell_Metric (A, B, C on the diagonal, D at (2,3), E at (1,3), F at
// (1,2)); the phase's cell record on the first call after the reader cleared
// Phase_Cell_Stored. False when the values form no cell: Work_Cell_Metric and
// the record are then left as they were (the caller reports the phase and
// pattern).
bool Editor_Apply_Cell_Constraints(int phase, int pattern);

// The site constraints of one position (codes x, y, z) and of its betas
// (beta11 beta22 beta33 beta12 beta13 beta23), numbering new parameters above
// max_code. The stabilizer is used when it is given; a debug unit > 0 gets
// the listings.
void Editor_Get_Atompos_Ctr(const std::array<float, 3>& x, const symmetry::SpaceGroup_Type& spg, int& max_code,
                            std::array<float, 3>& codes, const pcr_rules::Site_Stabilizer* stabilizer = nullptr,
                            int debug_unit = 0);
void Editor_Get_Atombet_Ctr(const std::array<float, 3>& x, std::array<float, 6>& betas,
                            const symmetry::SpaceGroup_Type& spg, int& max_code, std::array<float, 6>& codes,
                            const pcr_rules::Site_Stabilizer* stabilizer = nullptr, int debug_unit = 0);

// beta_ij = (B/4) a*_i . a*_j from the phase's stored cell; codewords
// (biso_code, 1, 1, 1, 1, 1) when |biso_code| > 1.0e-5, else all 0.
void Editor_Biso_To_Betas(int phase, float biso, float biso_code, std::array<float, 6>& betas,
                          std::array<float, 6>& codes);

}  // namespace qv::editor_model
