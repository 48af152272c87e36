// The state of the editor's refinement codes that the model's tables do not
// hold: the running highest parameter number, the split-state flag, per
// phase the excluded and fixed-structure flags and the d-spacing limits that
// DLIM commands set, and the notes of the last numbering.
// Uses: the model's limits.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "editor/editor_model/model_limits.h"

namespace qv::editor_codes {

struct Editor_Code_State_Type {
  // The highest parameter number in use, raised as new numbers are handed out.
  int Maximum_Lcode = 0;
  // True while the code cells hold multipliers and the number cells the
  // parameter numbers; false while the code cells hold whole codewords.
  bool Codes_Split = false;
  // Index 1..16: the phase contributes to no refined pattern.
  std::array<bool, editor_model::Max_Phases + 1> Phase_Excluded{};
  // Index 1..16: no parameter of the phase's structure is refined.
  std::array<bool, editor_model::Max_Phases + 1> Fixed_Structure{};
  // [phase 1..16][pattern 1..7]: the minimum d-spacing of a DLIM command.
  std::array<std::array<float, editor_model::Max_Patterns + 1>, editor_model::Max_Phases + 1> Dlim{};
  // What the last numbering changed beyond the numbers, one line each, for
  // the save to say (a limit entry whose parameter is no longer refined).
  std::vector<std::string> Notes;
};
inline Editor_Code_State_Type Editor_Code_State;

}  // namespace qv::editor_codes
