// The cell constraints of a crystal-system code and the metric that the
// refinement refines: 1/d^2 = A h^2 + B k^2 + C l^2 + D k l + E h l + F h k,
// the six terms that slots 6 to 11 of a phase hold after reading. Also the
// isotropic to anisotropic conversion of an atom's B.
// Uses: the cell record.
#pragma once
#include <array>
#include <string_view>

#include "library/structure/cell.h"

namespace qv::pcr_rules {

// The unique axis of a monoclinic setting text: its first character, or
// its second after a leading "-" (blanks skipped first); 'a', 'b', 'c' or
// ' ' when it names none.
char Unique_Axis(std::string_view setting);

// Imposes the constraints of crystal-system code 1..14 (the Laue classes
// -1, 2/m, mmm, 4/m, 4/mmm, -3 R, -3m R, -3, -3m1, -31m, 6/m, 6/mmm, m-3,
// m-3m; any other value none) on the six cell values (a, b, c, alpha,
// beta, gamma) and ties the six codewords of the metric terms A..F. The
// monoclinic unique axis comes from the setting text; without one, code 2
// changes nothing. In the hexagonal codes F takes A's codeword: F = A there.
void Constrain_Cell(int code, std::string_view setting, std::array<float, 6>& cell, std::array<float, 6>& codes);

// The ties of Constrain_Cell as slots: for each of the six codewords, the
// slot whose codeword it takes (itself when it is free, -1 when it is fixed).
std::array<int, 6> Cell_Code_Sources(int code, std::string_view setting);

// The cell codewords as a reader of a control file takes them, for a save:
// tied by Constrain_Cell, and a tied slot whose source is only flagged (a
// codeword without a parameter number, below 10 in size) cleared, so that
// the flag gives one parameter, not one for each slot that shares it; a
// reader gives the tied slots the source's number again.
void Tie_Cell_Codes_For_Save(int code, std::string_view setting, std::array<float, 6>& cell,
                             std::array<float, 6>& codes);

// A..F of a cell record: G*11, G*22, G*33, 2 G*23, 2 G*13, 2 G*12.
std::array<float, 6> Metric_Terms(const cell::Cell_Type& record);

// Constrain_Cell, then the cell record of the constrained values (frame
// "A") and its metric terms. False when the values form no cell (lengths
// <= 0 or impossible angles): record and metric are then left as they
// were, while cell and codes keep the constraints.
bool Apply_Cell_Rule(int code, std::string_view setting, std::array<float, 6>& cell, std::array<float, 6>& codes,
                     cell::Cell_Type& record, std::array<float, 6>& metric);

// beta_ij = (B/4) a*_i . a*_j from the rows of the record's Orth_Cr_cel, in
// the order beta11, beta22, beta33, beta12, beta13, beta23. Codewords:
// (code_b, 1, 1, 1, 1, 1) when |code_b| > 1.0e-5, else all 0.
void Biso_To_Betas(const cell::Cell_Type& record, float b, float code_b, std::array<float, 6>& betas,
                   std::array<float, 6>& codes);

}  // namespace qv::pcr_rules
