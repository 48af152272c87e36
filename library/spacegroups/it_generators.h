// The 230 space-group types: short Hermann-Mauguin symbol and generators of
// each type in its IT setting, and the look-up by IT number or symbol.
// Uses: numerics (Upper_Case), the run time's list-directed read and
// fixed-length text, and the tables' error state.
//
// The IT setting is the standard setting of International Tables A with
// unique axis b and cell choice 1 (monoclinic), origin choice 2 (the 24 types
// with two origins) and hexagonal axes (the 7 rhombohedral types).
#pragma once
#include <string_view>

#include "library/spacegroups/tables_error_state.h"
#include "platform/runtime/fixed_text.h"

namespace qv::sg_tables {

constexpr int Num_Space_Group_Types = 230;
constexpr int IT_Entry_Length = 120;

// One entry of IT_Generator_Table: the symbol in positions 1-10 (blank
// padded), ":" in 11, a blank in 12, and from 13 the generators separated by
// "; " (entries 227 and 228: "; " after the first, then a bare ";"), blank
// padded to 120. Entry 227 is the longest, 114 characters.
using IT_Generator_Entry = runtime::Fixed_Text<IT_Entry_Length>;

// Writes the 230 entries of IT_Generator_Table and sets IT_Table_Filled.
// The entries never change afterwards; a second call changes nothing. Safe to
// call from several threads at once.
void Fill_IT_Generators();

// IT_Table_Filled: false until the first fill (by Fill_IT_Generators or
// Get_IT_Generators), true afterwards.
bool IT_Table_Filled();

// Entry n (1..230) of IT_Generator_Table; nullptr when n is outside 1..230 or
// the table is not filled yet.
const IT_Generator_Entry* it_generator_entry(int n);

// `Spg` is an IT number or a short Hermann-Mauguin symbol; `Gen` receives
// positions 12-120 of the matching entry (109 characters beginning with the
// blank), cut or blank-padded to its capacity. Fills the table on first use.
//
// A number is read from `Spg` as a list-directed integer: blanks, then an
// optionally signed run of digits ended by a blank, a comma, a slash or the
// end ("14", " 14 ", "14 P 21/c"). Otherwise `Spg` is a symbol, compared in
// upper case, after its trailing blanks, with the stored symbols for
// equality: blanks must stand where the symbol has them ("p 21/c" is 14,
// "P21/c" and "P 1 21/c 1" are unknown, and "I m" is no abbreviation of
// "I m m 2").
//
// Tables_Error_State: the flag is cleared on entry (the message is kept).
// On failure the flag is set with " Error in the symbol or number of the
// space group" and:
//   - a number outside 1..230: `Gen` receives the generators of entry 1;
//   - an unknown symbol: `Gen` is left as it was.
void Get_IT_Generators(std::string_view Spg, runtime::Text_Ref Gen);

}  // namespace sg_tables
