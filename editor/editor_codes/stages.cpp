#include "editor/editor_codes/stages.h"

#include "editor/editor_codes/code_state.h"
#include "editor/editor_codes/numbering.h"
#include "editor/editor_codes/phase_symmetry.h"
#include "library/text/findfmt.h"

namespace qv::editor_codes {

namespace {

bool stored_lines(std::string& why) {
  if (text::FindFMT_Error_Code == 0) return true;
  why.clear();
  for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i) {
    if (!why.empty()) why += "\n";
    why += std::string(text::FindFMT_Message_Lines.line(i).trimmed());
  }
  return false;
}

}  // namespace

// A reading has just filled a reset model with codewords: nothing of the
// code state of the job before it holds.
void Reader_Phase_Symmetry(bool debug) {
  Editor_Code_State = {};
  Editor_Set_Phase_Symmetry(debug ? 1 : 0);
}

bool Assign_Codes_Stage(std::string& why) {
  text::FindFMT_Error_Code = 0;
  Editor_Assign_Refinement_Codes();
  return stored_lines(why);
}

bool Save_Codes_Stage(std::string& why) {
  text::FindFMT_Error_Code = 0;
  Editor_Number_Codes_For_Save();
  return stored_lines(why);
}

bool Make_Codewords_Stage(std::string&) {
  Editor_Make_Atom_Codewords();
  return true;
}

bool Phase_Symmetry_Stage(bool debug, std::string& why) {
  // What an earlier stage or write left (a failed save's line) is not this
  // stage's refusal.
  text::FindFMT_Error_Code = 0;
  Editor_Set_Phase_Symmetry(debug ? 1 : 0);
  return stored_lines(why);
}

}  // namespace qv::editor_codes
