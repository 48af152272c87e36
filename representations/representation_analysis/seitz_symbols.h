// Seitz symbols of operators, {2_00z| 0 0 p}: the compact element symbol
// with the orientation of its axis or plane, and the translation with each
// component coded by the letter of its fraction.
// Uses: nothing beyond the standard library.
#pragma once
#include <string>
#include <string_view>

namespace qv::representation_analysis {

constexpr int Num_Seitz_Fractions = 11;
// The fractions a Seitz symbol names, and their letters: 1/2 is p, 1/3 q,
// ..., 7/8 z.
inline constexpr const char* Seitz_Fractions[Num_Seitz_Fractions] = {"1/2", "1/3", "2/3", "1/4", "3/4", "1/6",
                                                                     "5/6", "1/8", "3/8", "5/8", "7/8"};
inline constexpr char Seitz_Fraction_Letters[] = "pqrstuvwxyz";

// The symbol from the operator's x,y,z text ("-x,-y,z+1/2") and its
// element symbol ("  2 ( 0, 0, z) ->  h4"): "{2_00z| 0 0 p}". A component
// whose translation is none of the eleven fractions shows 0 ("z+1/12").
std::string Make_Seitz_Symbol(std::string_view op_text, std::string_view element_symbol);

}  // namespace qv::representation_analysis
