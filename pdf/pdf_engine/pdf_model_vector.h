// The refinable vector carried into the PDF model: the non-atomic
// parameters of the patterns and phases, the cells under the constraints of
// their crystal systems, the asymmetric units and, from them, the cell (or
// super-cell) atoms.
// Uses: the run data and its super-cell builder, the non-atomic parameter
// list of the set-up, the code library's transfer routines, cells, the
// degree functions.
#pragma once
#include <string_view>

namespace qv::pdf_engine {

// The translation box (2na + 1)(2nb + 1)(2nc + 1) above which a trial cell
// is refused: its pair loops would not end in any useful time.
constexpr double Max_Translation_Box = 1.0e8;

// True after a call in which some phase's new cell was refused (a cell that
// Set_Cell_Params does not build, or one whose translation box over the
// job's range exceeds Max_Translation_Box): that phase kept its previous
// cell, and the model no longer follows the vector.
inline thread_local bool Pdf_Model_Refused = false;

// Mode "s"/"S" (or absent): the latest shifts times the multipliers are
// added; "v"/"V": the vector's values times the multipliers are set. Then
// per pattern scale, |Qdamp| and |Qbroad| (entries with a code), per phase
// the fraction (the last phase: 1 - the others, at every call), delta1 and
// delta2, the cell (only when one of its six entries has a code:
// constrained by the crystal system and the setting letter, rebuilt with
// its deviations, and the angle tables refreshed), size and sharpening
// factor, the atoms, and the cell atoms regenerated.
void Vector_To_Pdf_Model(std::string_view mode = "s");

// The cell part for phase p alone (1-based): the same test of the six
// codes, the constraints, the rebuilt cell and the angle tables. Returns
// false when the cell was refused (and kept).
bool Apply_Phase_Cell_Constraints(int p);

// The crystal-system rule on six cell values (a, b, c, alpha, beta, gamma):
// which of them follow another or take a fixed value.
struct Cell_Ties {
  int b_follows = 0;  // 0: its own; 1: b = a
  int c_follows = 0;  // 0: its own; 1: c = a
  bool fixed_angle[3] = {false, false, false};
  float angle_value[3] = {90, 90, 90};
};
Cell_Ties Cell_Constraints_Of(int p);

}  // namespace qv::pdf_engine
