// A small editor model built by hand for the code tests: patterns refined,
// phases contributing to every pattern, the arrays allocated for MaxPARAM.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_codes/editor_codes.h"
#include "editor/editor_model/editor_model.h"
#include "library/text/findfmt.h"

namespace editor_codes_test {

namespace em = qv::editor_model;
namespace ec = qv::editor_codes;

// npatt patterns, phases of the given atom counts, MaxPARAM max_param.
inline void make_model(int npatt, std::initializer_list<int> atoms, int max_param = 500) {
  em::Editor_Reset_Job_Data();
  // The code state lives outside the model, so the reset above is paired with clearing it; a
  // Codes_Split left by an earlier test would otherwise carry over.
  ec::Editor_Code_State = {};
  qv::text::FindFMT_Error_Code = 0;
  qv::text::FindFMT_Message_Lines.count = 0;
  // The dimensions are set before the allocation, which takes no arguments and has to find them in
  // place.
  em::Run_Dimensions.MaxPOINT = 10;
  em::Run_Dimensions.MaxREFLX = 10;
  em::Run_Dimensions.MaxOVERL = 10;
  em::Run_Dimensions.MaxPARAM = max_param;
  em::Run_Dimensions.NPATT = npatt;
  em::Editor_Free_Refinement_Arrays();
  // A failed ASSERT returns from this helper only: the calling test goes on with no phases set up.
  ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
  em::Job_Controls.Nph = static_cast<int>(atoms.size());
  em::Job_Controls.Aut = false;
  em::Job_Controls.N_Refined_Params = 0;
  // Flag 1 keeps the pattern in the refinement; a test excludes one by setting its flag to 0
  // afterwards.
  for (int n = 1; n <= npatt; ++n) em::Pattern_Tables.Pattern_Flags(n) = 1;
  int u = 0;
  for (int nat : atoms) {
    ++u;
    em::Phase_Tables.Nat(u) = nat;
    em::Phase_Tables.Jbt(u) = 0;
    em::Phase_Tables.Nvk_Negative(u) = "N";
    for (int n = 1; n <= npatt; ++n) {
      // With npatt 0 this loop never runs, so no phase contributes anywhere and the numbering
      // treats each as excluded.
      em::Phase_Pattern_Tables.Contribution(u, n) = 1;
      for (int k = 1; k <= 3; ++k) em::Phase_Pattern_Tables.Cell_Params(u, k, n) = 5.0f;
      for (int k = 4; k <= 6; ++k) em::Phase_Pattern_Tables.Cell_Params(u, k, n) = 90.0f;
    }
  }
}

// Atoms are counted through all phases: with counts {2, 1}, atom 3 is the first of phase 2. The
// cell holds a codeword before the split and the multiplier after it: -21.5 becomes number 2 and
// -1.5.
inline float& atom_code(int atom, int slot) { return em::Atom_Tables.Atom_Param_Code(slot, atom); }
inline float& atom_value(int atom, int slot) { return em::Atom_Tables.Atom_Param_Value(slot, atom); }
inline int& atom_number(int atom, int slot) { return em::Atom_Tables.Atom_Param_Number(slot, atom); }
inline float& phase_code(int phase, int slot, int pattern = 1) {
  return em::Phase_Pattern_Tables.Phase_Param_Code(phase, slot, pattern);
}
inline int& phase_number(int phase, int slot, int pattern = 1) {
  return em::Phase_Pattern_Tables.Phase_Param_Number(phase, slot, pattern);
}
inline float& global_code(int slot, int pattern = 1) { return em::Pattern_Tables.Global_Param_Code(slot, pattern); }
inline float& global_value(int slot, int pattern = 1) { return em::Pattern_Tables.Global_Param_Value(slot, pattern); }
inline int& global_number(int slot, int pattern = 1) { return em::Pattern_Tables.Global_Param_Number(slot, pattern); }

// The trim keeps leading blanks, which the expected message texts include.
inline std::string message_line(int i) { return std::string(qv::text::FindFMT_Message_Lines.line(i).trimmed()); }

}  // namespace editor_codes_test
