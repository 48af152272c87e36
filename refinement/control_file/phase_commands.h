// The refinement commands of a phase: the VARY and FIX words of its name
// line and its command lines (DLIM, VARY, FIX_, SAME, "FIX "), all
// case-sensitive, turned into what the phase symmetry set-up applies to the
// cell and atom codewords. DLIM sets the phase's minimum d-spacing in a
// pattern at once; SAME hands out parameter numbers at once and blanks the
// minus signs of its stored line.
//   VARY xyz 0.5 b cell         VARY xyz_O1 x_Nb1 b_Fe2
//   FIX xyz_O1 cell             FIX_ Fe Mn
//   SAME Fe -0.5 Mn 0.3         DLIM 1 1.2 DLIM 2 0.9
// Uses: the run tables, the text basics, the run's message lines.
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::control_file {

constexpr int Max_Command_Labels = 48;   // per label list of a phase
constexpr int Max_Fix_Species = 10;
constexpr int Max_Same_Words = 20;

// The five label lists of VARY and of FIX, by prefix.
enum Label_List { List_xyz, List_x, List_y, List_z, List_b, N_Label_Lists };

struct Phase_Command_State {
  bool Vary_xyz = false, Vary_mxmymz = false, Vary_b = false, Vary_cell = false;
  bool Fix_xyz = false, Fix_mxmymz = false, Fix_b = false, Fix_cell = false;
  float Xyz_Multiplier = 0.0f, Moment_Multiplier = 0.0f;
  std::array<std::vector<runtime::Fixed_Text<6>>, N_Label_Lists> Vary_Labels, Fix_Labels;
  std::vector<runtime::Fixed_Text<4>> Fix_Species;     // FIX_
  std::vector<runtime::Fixed_Text<12>> Same_Words;     // SAME: species, value, species, value ...
  std::vector<int> Same_Numbers;                       // one per pair

  bool in_vary(Label_List l, const runtime::Fixed_Text<6>& label) const;
  bool in_fix(Label_List l, const runtime::Fixed_Text<6>& label) const;
};

// The state of phase `phase` from its name line and its Command_Count
// command lines. Raises Maximum_Lcode by the SAME pairs, sets dlim of the
// phase for DLIM lines (with their message lines) and blanks the minus signs
// of SAME lines. Labels beyond 48 in one list are dropped with one message
// naming the phase and the list.
Phase_Command_State Interpret_Phase_Commands(int phase);

// Every DLIM word of `line` (searched one after the other): the pattern
// number and the d-spacing read from the second character after the word,
// the line " Values of n_pat and dlim: " with both, and dlim of (phase,
// pattern) set, or " => W A R N I N G: Dlim not applied!" when they cannot
// be read or the pattern is not one of the job's.
void Apply_Dlim_Words(int phase, std::string_view line);

}  // namespace qv::control_file
