// Marker shapes by number. Sizes are fractions of the marker size (the
// character height of the moment, in pixels).
// Uses: nothing beyond the standard library.
#pragma once
#include <iterator>

namespace qv::guikit {

enum class Marker_Shape { Dot, Plus, Cross, Asterisk, Square, Circle, Triangle, Diamond,
                          Filled_Square, Filled_Circle, Filled_Triangle, Filled_Diamond,
                          Triangle_Down, Hexagon, Star };

struct Marker_Row {
  int number;
  Marker_Shape shape;
  // Two colours: the inside in the item's second colour, the outline in its
  // colour (the data-set symbols of the presentation graphics).
  bool two_colour = false;
};

// 14 is the observed-point marker of the pattern plots: a plus sign, whose
// centre is always painted in the marker's colour. 221 to 227 are the
// data-set symbols of the plotter's marker types 2 ("circle") to 8
// ("custom1" to "custom6").
constexpr Marker_Row marker_rows[] = {
    {1, Marker_Shape::Dot},           {2, Marker_Shape::Plus},
    {3, Marker_Shape::Asterisk},      {4, Marker_Shape::Circle},
    {5, Marker_Shape::Cross},         {6, Marker_Shape::Square},
    {7, Marker_Shape::Triangle},      {8, Marker_Shape::Diamond},
    {9, Marker_Shape::Filled_Circle}, {10, Marker_Shape::Filled_Square},
    {11, Marker_Shape::Filled_Triangle}, {12, Marker_Shape::Filled_Diamond},
    {14, Marker_Shape::Plus},
    {221, Marker_Shape::Circle, true},   {222, Marker_Shape::Square, true},
    {223, Marker_Shape::Triangle, true}, {224, Marker_Shape::Diamond, true},
    {225, Marker_Shape::Triangle_Down, true}, {226, Marker_Shape::Hexagon, true},
    {227, Marker_Shape::Star, true},
};

inline const Marker_Row* find_marker(int number) {
  for (const auto& r : marker_rows)
    if (r.number == number) return &r;
  return nullptr;
}

}  // namespace guikit
