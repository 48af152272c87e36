// What the bond-valence and bond-valence-energy routines share inside the
// module: species looked up by a word of a user line, numbers read from its
// words, the cation-anion pair a line names, and the radius line of the
// pair listings.
#pragma once
#include <string>
#include <string_view>

#include "library/bond_valence/bv_config.h"

namespace qv::bond_valence::detail {

// Position 1..n of `word` (its first four characters, upper-cased) in
// Species; the last one counts; 0 when none.
int species_position(const BV_Config_Type& c, std::string_view word);

// A finite real from `word`; false, with `v` unchanged, otherwise.
bool read_real(std::string_view word, float& v);

// The pair (lo <= hi) of species that the first two words of a user line
// name. On failure: false, with BV_Error_State set to "The given Cation or
// Anion cannot be found in the atom list" or "One of the given cations is
// not found in the atom list".
bool user_line_pair(const BV_Config_Type& c, std::string_view w1, std::string_view w2, int& lo, int& hi);

// "   Cation (Eff. radius): ...   Anion  (Eff. radius): ..." of the pair i, j.
std::string radius_line(const BV_Config_Type& c, int i, int j);

}  // namespace qv::bond_valence::detail
