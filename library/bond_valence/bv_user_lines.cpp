/*
 * Turns words of user lines into species positions and finite numbers, and formats the radius line
 * of a pair. The pair lookup resolves both words through the species lookup and sets
 * BV_Error_State when it fails; the two single-word readers report failure by their return value
 * alone.
 */
#include "library/bond_valence/bv_user_lines.h"

#include <algorithm>
#include <cmath>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::bond_valence::detail {

int species_position(const BV_Config_Type& c, std::string_view word) {
  // Padding to four characters lets a short word match a stored key: "o-2" becomes "O-2 ".
  std::string key = text::Upper_Case(word.substr(0, std::min<std::size_t>(4, word.size())));
  key.resize(4, ' ');
  int pos = 0;
  for (int s = 1; s <= c.Num_Species && s <= static_cast<int>(c.Species.size()); ++s) {
    if (c.Species[static_cast<std::size_t>(s - 1)].view() == key) pos = s;
  }
  return pos;
}

bool read_real(std::string_view word, float& v) {
  float x = 0.0f;
  // Reading into x first keeps v untouched when the text is unreadable or gives an infinity or
  // NaN.
  if (runtime::List_Read_Text(word, {x}) != runtime::Io_Ok || !std::isfinite(x)) return false;
  v = x;
  return true;
}

bool user_line_pair(const BV_Config_Type& c, std::string_view w1, std::string_view w2, int& lo, int& hi) {
  const int i1 = species_position(c, w1);
  const int i2 = species_position(c, w2);
  if (i1 == 0 || i2 == 0) {
    lib::Set_Error(BV_Error_State, "The given Cation or Anion cannot be found in the atom list");
    return false;
  }
  lo = std::min(i1, i2);
  hi = std::max(i1, i2);
  // Cations hold positions 1 to Num_Cations, so the smaller position must fall there. With two
  // cations, positions 3 and 1 become lo 1, hi 3, and word order does not matter; 3 and 4 are
  // refused.
  if (lo > c.Num_Cations) {
    lib::Set_Error(BV_Error_State, "One of the given cations is not found in the atom list");
    return false;
  }
  return true;
}

// Both i and j count from 1 and are not range-checked here.
std::string radius_line(const BV_Config_Type& c, int i, int j) {
  return runtime::Format_Text("(a,a,a,f6.3,a,a,a,a,f6.3,a)",
                              {"   Cation (Eff. radius): ", c.Species[static_cast<std::size_t>(i - 1)], "(",
                               c.Species_Radius[static_cast<std::size_t>(i - 1)], ")   ",
                               "   Anion  (Eff. radius): ", c.Species[static_cast<std::size_t>(j - 1)], "(",
                               c.Species_Radius[static_cast<std::size_t>(j - 1)], ")"});
}

}  // namespace qv::bond_valence::detail
