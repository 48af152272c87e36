// The cell constraints of a phase's Laue class and the metric that the
// refinement refines: 1/d^2 = A h^2 + B k^2 + C l^2 + D k l + E h l + F h k,
// with A..F in slots 6 to 11 of the phase parameters, by the shared rule of
// library/pcr_rules/cell_rules.h on the run tables.
// Uses: the shared cell rule, the run tables.
#pragma once

namespace qv::control_file {

// Imposes the constraints of the phase's Laue class (1..14 in the order -1,
// 2/m, mmm, 4/m, 4/mmm, -3 R, -3m R, -3, -3m1, -31m, 6/m, 6/mmm, m-3, m-3m;
// any other value none) on the six cell values of Working_Cell and ties the
// codewords of slots 6 to 11 of (phase, pattern); the monoclinic unique axis
// is the first letter of the space group's setting choice ("-b1" is b).
// Then builds the cell record (frame "A") and puts A..F in Working_Cell.Q
// (diagonal A, B, C; (1,2) F, (1,3) E, (2,3) D). The first call for a phase
// stores the record in Phase_Cell.
// Returns false, with code 100 and a line naming the phase and pattern in
// the error store, when the constrained values form no cell; Working_Cell's
// metric is then left as it was and nothing is stored.
bool Apply_Cell_Constraints(int phase, int pattern);

}  // namespace qv::control_file
