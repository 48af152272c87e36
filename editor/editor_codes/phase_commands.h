// The refinement commands of a phase in the editor's model: the VARY and FIX
// words of its name line and its COMMANDS lines (DLIM, VARY, FIX_, SAME,
// "FIX "), case-sensitive, gathered into the state that the phase symmetry
// applies to the cell and atom codewords.
//   VARY xyz 0.5 b cell         VARY xyz_O1 x_Nb1 b_Fe2
//   FIX xyz_O1 cell             FIX_ Fe Mn
//   SAME Fe -0.5 Mn 0.3         DLIM 1 1.2 DLIM 2 0.9
// DLIM sets the phase's d-spacing limit in a pattern at once (a pattern
// outside the job's, or a pair that cannot be read, is reported and not
// stored); SAME hands out parameter numbers above Maximum_Lcode at once and
// blanks the minus signs of its stored line. Labels beyond 48 in one list
// are dropped with one message naming the phase and the list; at most 48
// DLIM words of one line are read.
// Uses: the editor's model (phase tables, messages), the code state, the
// text basics, the run time's list-directed reads.
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::editor_codes {

constexpr int Max_Command_Labels = 48;  // per label list of a phase
constexpr int Max_Dlim_Words = 48;      // per line
constexpr int Max_Fix_Species = 10;
constexpr int Max_Same_Words = 20;

// The five label lists of VARY and of FIX, by prefix.
enum Label_List { List_xyz, List_x, List_y, List_z, List_b, N_Label_Lists };

struct Phase_Command_State {
  bool Vary_xyz = false, Vary_mxmymz = false, Vary_b = false, Vary_cell = false;
  bool Fix_xyz = false, Fix_mxmymz = false, Fix_b = false, Fix_cell = false;
  float Xyz_Multiplier = 0.0f, Moment_Multiplier = 0.0f, B_Multiplier = 0.0f;
  std::array<std::vector<runtime::Fixed_Text<6>>, N_Label_Lists> Vary_Labels, Fix_Labels;
  std::vector<runtime::Fixed_Text<4>> Fix_Species;  // FIX_
  std::vector<runtime::Fixed_Text<12>> Same_Words;  // species, value, species, value ...
  std::vector<int> Same_Numbers;                    // one per pair

  bool in_vary(Label_List l, std::string_view label) const;
  bool in_fix(Label_List l, std::string_view label) const;
};

// The commands of `phase`: its name line and its N_Commands command lines.
Phase_Command_State Editor_Interpret_Phase_Commands(int phase);

// Every DLIM word of `line`: the pattern number and d-spacing read from the
// second character after the word, " Values of n_pat and dlim: " with both,
// and the limit stored, or " => W A R N I N G: Dlim not applied!".
void Editor_Apply_Dlim_Words(int phase, std::string_view line);

}  // namespace qv::editor_codes
