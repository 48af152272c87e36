// Default colours and radii of the elements hydrogen to radon, looked up by
// the two-character species field of an atom.
// Uses: nothing beyond the standard library.
//
// A one-letter element matches only its capital followed by a blank ("H ");
// a two-letter one its standard form ("Fe") and its all-capital form
// ("FE"). Anything else (lower case, "O2", a blank field, elements after
// radon) gives the grey (0.5, 0.5, 0.5, 1) and the radius 1.0; neon and
// argon have the grey with radii of their own.
#pragma once
#include <array>
#include <string_view>

namespace qv::viewer3d {

using Rgba = std::array<float, 4>;  // red, green, blue, alpha, 0 to 1

Rgba Set_Element_Colour(std::string_view species);
float Set_Element_Radius(std::string_view species);

// One row of the element table.
struct Element_Row {
  char symbol[3];
  float red, green, blue;
  float radius;            // angstrom
};
extern const Element_Row Element_Rows[86];

}  // namespace qv::viewer3d
