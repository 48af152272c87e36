// The code-names by which instruction lines, code routines and listings name
// a refinable quantity (its index in the table), and the name of a new
// vector entry made from a code-name and the label of its owner.
// Uses: nothing beyond the standard library and fixed-length text.
#pragma once
#include <array>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::refinement_codes {

constexpr int N_Code_Names = 21;
constexpr int N_Magnetic_Code_Names = 25;
constexpr int Code_Name_Length = 6;

// Code_Names[i - 1] is code-name i, stored without padding: 1 to 12 name the
// quantities of an atom ("X_", "Y_", "Z_", "B_", "Occ_", "B11_" ... "B23_",
// and "Bns_" for all six anisotropic coefficients), 13 to 21 those of a
// molecule ("Xc_" ... "Th_S_").
extern const std::array<std::string_view, N_Code_Names> Code_Names;
// Magnetic_Code_Names[i - 1] is magnetic code-name i: "Rx_" ... "Iz_",
// "Rm_" ... "Ith_", "MagPh_", "C1_" ... "C12_".
extern const std::array<std::string_view, N_Magnetic_Code_Names> Magnetic_Code_Names;

// Code-name i, or an empty text outside 1..21.
std::string_view code_name(int index);

// The index of the first entry of Code_Names equal to `part` without regard
// to letter case or trailing blanks ("x_" gives 1, "BNS_" 12); 0 when none.
int find_code_name(std::string_view part);

// The code-name that a word of a molecule or crystal instruction begins
// with: the text up to and including its first "_", except that a word
// beginning with a TLS code-name ("Th_L_", "Th_T_", "Th_S_", any case)
// takes the whole of it, whose own "_" would otherwise cut it short. Sets
// label_start to the position after the code-name; 0 when none matches
// (or the word holds no "_").
int molecule_code_name_of(std::string_view word, std::size_t& label_start);

// The name of a new vector entry: the trimmed code-name followed at once by
// the trimmed label, cut to 20 characters ("X_" and "O1" give "X_O1").
runtime::Fixed_Text<20> field_name(std::string_view code_name, std::string_view label);

}  // namespace qv::refinement_codes
