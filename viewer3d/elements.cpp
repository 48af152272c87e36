/*
 * Looks up an element's default colour and radius by scanning the table for the species field;
 * both public functions share one search and supply their own fallback when it finds no row.
 */
#include "viewer3d/elements.h"

#include <cctype>

namespace qv::viewer3d {

namespace {

// The row whose symbol the field names in one of the two accepted forms.
const Element_Row* find_row(std::string_view species) {
  // A missing character counts as a blank, so "H" matches like "H ". Characters after the second
  // are ignored.
  const char c1 = species.size() > 0 ? species[0] : ' ';
  const char c2 = species.size() > 1 ? species[1] : ' ';
  for (const auto& row : Element_Rows) {
    if (row.symbol[0] != c1) continue;
    // A one-letter symbol needs the blank, so "CO" passes over carbon and goes on to match cobalt.
    if (row.symbol[1] == '\0') {
      if (c2 == ' ') return &row;
    } else if (c2 == row.symbol[1] ||
               c2 == static_cast<char>(std::toupper(static_cast<unsigned char>(row.symbol[1])))) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

Rgba Set_Element_Colour(std::string_view species) {
  const Element_Row* row = find_row(species);
  if (row == nullptr) return {0.50f, 0.50f, 0.50f, 1.00f};
  return {row->red, row->green, row->blue, 1.00f};
}

float Set_Element_Radius(std::string_view species) {
  const Element_Row* row = find_row(species);
  return row == nullptr ? 1.00f : row->radius;
}

}  // namespace qv::viewer3d
