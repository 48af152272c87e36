// Fuzz target: the refinement commands of one phase. The first line of the
// input is the phase's name line, the others (at most 20) its COMMANDS
// lines; the phase (P 4/m m m, four atoms, one of them anisotropic, a pair
// of propagation vectors) is set up afresh each time and goes through the
// phase symmetry and the numbering. Whatever the text: no label list past
// 48, no NaN in a value or codeword, no number above MaxPARAM stored, and
// Maximum_Lcode past MaxPARAM only with the numbering's error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "editor/editor_codes/editor_codes.h"
#include "editor/editor_model/editor_model.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/text/findfmt.h"

using namespace qv;
namespace em = editor_model;

namespace {

void set_up() {
  static const symmetry::SpaceGroup_Type group = [] {
    symmetry::SpaceGroup_Type g;
    symmetry::Set_SpaceGroup("P 4/m m m", g);
    return g;
  }();
  static const bool once = [] {
    em::Run_Dimensions = {10, 10, 500, 10, 1};
    em::Editor_Reset_Job_Data();
    return em::Editor_Allocate_Refinement_Arrays();
  }();
  fuzz::require(once, "the arrays are allocated");
  em::Editor_Reset_Job_Data();
  editor_codes::Editor_Code_State = {};
  text::FindFMT_Error_Code = 0;
  em::Run_Dimensions.NPATT = 1;
  auto& jc = em::Job_Controls;
  jc.Nph = 1;
  jc.Aut = true;
  em::Pattern_Tables.Pattern_Flags(1) = 1;
  em::Phase_Pattern_Tables.Contribution(1, 1) = 1;
  em::Phase_Space_Group(1) = group;
  em::Phase_Tables.Laue(1) = 5;
  em::Phase_Tables.Nat(1) = 4;
  em::Phase_Tables.Nvk(1) = 1;
  em::Phase_Tables.Nvk_Negative(1) = "Y";
  em::Phase_Tables.Prop_Vector(1, 3, 1) = 0.5f;
  em::Phase_Tables.Prop_Vector_Code(1, 3, 1) = 1.0f;
  const char* labels[4] = {"Fe1", "O1", "O2", "Ba"};
  const char* species[4] = {"FE", "O", "O", "BA"};
  const float x[4][3] = {{0, 0, 0}, {0.5f, 0.5f, 0}, {0.3f, 0.3f, 0.2f}, {0.1f, 0.2f, 0.3f}};
  for (int j = 1; j <= 4; ++j) {
    em::Atom_Tables.Atom_Label(j) = labels[j - 1];
    em::Atom_Tables.Typ(j) = species[j - 1];
    for (int k = 1; k <= 3; ++k) em::Atom_Tables.Atom_Param_Value(k, j) = x[j - 1][k - 1];
    em::Atom_Tables.Atom_Param_Value(4, j) = 0.5f;
    em::Atom_Tables.Atom_Param_Code(4, j) = 10.0f * static_cast<float>(j) + 1.0f;
  }
  em::Atom_Tables.N_type(2) = 2;
  for (int k = 13; k <= 18; ++k) em::Atom_Tables.Atom_Param_Code(k, 2) = 1.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_up();
  std::string_view text = fuzz::text_of(data, size);
  int line = 0;
  while (!text.empty() && line <= em::Max_Command_Lines) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view l = text.substr(0, end);
    if (line == 0)
      em::Phase_Tables.Phase_Name(1) = l.substr(0, std::min<std::size_t>(l.size(), 164));
    else
      em::Phase_Tables.Phase_Commands(line, 1) = l.substr(0, std::min<std::size_t>(l.size(), 132));
    em::Phase_Tables.N_Commands(1) = line;
    ++line;
    text = end < text.size() ? text.substr(end + 1) : std::string_view{};
  }
  em::Set_Editor_Message_Recorder([](std::string_view) {});
  const editor_codes::Phase_Command_State s = editor_codes::Editor_Interpret_Phase_Commands(1);
  for (const auto& list : s.Vary_Labels) fuzz::require(list.size() <= 48, "at most 48 VARY labels in a list");
  for (const auto& list : s.Fix_Labels) fuzz::require(list.size() <= 48, "at most 48 FIX labels in a list");
  fuzz::require(s.Fix_Species.size() <= 10 && s.Same_Words.size() <= 20, "the word lists keep their capacity");
  editor_codes::Editor_Set_Phase_Symmetry(0);
  editor_codes::Editor_Assign_Refinement_Codes();
  em::Set_Editor_Message_Recorder({});
  const int max_param = em::Run_Dimensions.MaxPARAM;
  const bool refused = text::FindFMT_Error_Code != 0;
  fuzz::require(refused || editor_codes::Editor_Code_State.Maximum_Lcode <= max_param,
                "Maximum_Lcode past MaxPARAM only with the error");
  for (int j = 1; j <= 4; ++j)
    for (int k = 1; k <= em::N_Atom_Slots; ++k) {
      fuzz::require(std::isfinite(em::Atom_Tables.Atom_Param_Value(k, j)), "no NaN in a value");
      fuzz::require(std::isfinite(em::Atom_Tables.Atom_Param_Code(k, j)), "no NaN in a codeword");
      const int n = em::Atom_Tables.Atom_Param_Number(k, j);
      fuzz::require(n >= 0 && n <= max_param, "no number above MaxPARAM");
    }
  for (int k = 1; k <= em::N_Phase_Slots; ++k)
    fuzz::require(em::Phase_Pattern_Tables.Phase_Param_Number(1, k, 1) <= max_param, "no cell number above MaxPARAM");
  for (int n = 0; n <= 7; ++n) fuzz::require(std::isfinite(editor_codes::Editor_Code_State.Dlim[1][static_cast<std::size_t>(n)]), "finite d limits");
  return 0;
}
